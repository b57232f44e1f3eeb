#pragma once
// Which servers this workstation trusts, decided in one place for every connection of the
// program and for the PostgreSQL tools it starts:
// - the local server "." is reached on 127.0.0.1; when it has TLS on (its authority in
//   <server folder>/tls/autorite.crt) the connection is verified against that authority,
//   otherwise it is made without TLS (loopback only: nothing leaves the machine);
// - any other server is reached with TLS and verified (certificate signed by the trusted
//   authority and naming the address used), never in clear text: the trusted authority is
//   the file named by the deployment setting [SQL] AutoriteServeur when set, else the one
//   approved on this workstation for that server (connection memory);
// - a server whose authority is not known yet receives nothing but the TLS handshake,
//   from which its authority is read to be shown for approval (EServeurNonApprouve).
#include "base/Erreurs.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// A server that answered but is not trusted by this workstation: it presents another
// certificate than the trusted authority's, offers no TLS, or is not approved yet. Never
// taken for a lost server (nature ServeurNonVerifie): no waiting, no retry.
class ERefusServeur : public EBaseDonnees {
public:
    ERefusServeur(const QString &serveur, const QString &message);
    QString Serveur() const { return FServeur; }

private:
    QString FServeur;
};

// A server whose authority this workstation has not approved yet (nothing but the TLS
// handshake reached it): the authority it presents, to be compared with the fingerprint
// that « ormizan-admin reseau etat » shows on the server, then approved.
class EServeurNonApprouve : public ERefusServeur {
public:
    EServeurNonApprouve(const QString &serveur, const QString &empreinte, const QByteArray &pem);
    QString Empreinte() const { return FEmpreinte; }
    QByteArray Pem() const { return FPem; }

private:
    QString FEmpreinte;
    QByteArray FPem;
};

// The TLS side of a connection to one server.
struct TTlsServeur {
    enum Origine { Aucune, ServeurLocal, Deploiement, Memoire };
    Origine origine = Aucune; // Aucune: the local server without TLS (no encryption)
    QString autorite;         // file of the trusted authority
    QString empreinte;        // its SHA-256 fingerprint
};

// The rule for server `serveur` (as configured) reached at `hote`:`port`. When no authority
// is known, reads the server's presentation (within `delaiS` seconds) and throws
// EServeurNonApprouve, or ERefusServeur when it cannot be approved at all, or EBaseDonnees
// (server gone) when it does not answer.
TTlsServeur TlsServeur(const QString &serveur, const QString &hote, int port, int delaiS);

// libpq keywords and values of the rule (sslmode, sslrootcert, gssencmode).
QList<QPair<QByteArray, QByteArray>> MotsClesTls(const TTlsServeur &t);

// After a connection failed while TLS was being set up: throws ERefusServeur when the
// server is not the trusted one (another certificate, a certificate that does not name
// `hote`, no TLS); returns when the failure is something else (the caller's error stands).
void ExpliquerEchecTls(const QString &serveur, const QString &hote, int port, const TTlsServeur &t, int delaiS);

// The file named by the deployment setting [SQL] AutoriteServeur (a relative path is read
// beside the executables); empty when the setting is empty.
QString FichierAutoriteDeploiement();
