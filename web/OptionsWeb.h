#pragma once
// Command line of ormizan-web: the server and database, the address to listen on, the
// certificate and key of HTTPS (the plant's server certificate by default) and the
// inactivity after which a session ends.
#include "data/U_Data1.h"

#include <QHostAddress>
#include <QStringList>

struct TOptionsWeb {
    TParametresConnexion Connexion; // the software's SQL login
    QHostAddress Adresse;
    quint16 Port = 0;
    QString Certificat;             // PEM: the certificate, then any intermediate one
    QString Cle;                    // PEM private key
    int InactiviteS = 1800;         // a session unused this long ends
};

// Reads the arguments (without the program name). `config` gives the defaults of the
// server, the database and the SQL login (the workstation's configuration file), the
// password being replaced by `motDePasseEnv` when that is not empty. Returns an empty
// text when the line is valid, the French reason otherwise.
QString LireOptionsWeb(const QStringList &arguments, const TParametresConnexion &config, const QString &motDePasseEnv,
                       TOptionsWeb &options);

// Text of --help.
QString AideWeb();
