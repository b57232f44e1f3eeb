#pragma once
// How a server name of the configuration maps to a network address: "." (or empty,
// or "(local)") is the local default server, anything else host[:port] or
// [ipv6]:port with the deployment's default port.
#include <QString>

struct TAdresseServeur {
    QString hote;
    int port = 0;
    bool local = false;
};

// Pure reading of the name: the local server's port is read from its folder, the
// server itself is not started here.
TAdresseServeur AnalyserServeur(const QString &serveur);
