#pragma once
// What a PostgreSQL server shows of itself before anyone logs in: a raw TCP connection
// sends the protocol's SSLRequest and, when the server accepts, runs the TLS handshake
// without trusting anything, keeps the certificates presented, closes the TLS session and
// the connection. No user name, database name or password travels on it. Then the check
// of such a chain against an authority, as the PostgreSQL client does it (verify-full).
#include <QByteArray>
#include <QList>
#include <QString>

struct TPresentationServeur {
    enum Issue { Chiffre, SansTls, Injoignable };
    Issue issue = Injoignable;
    QList<QByteArray> chaine; // DER certificates as presented, the server's own first
    QString erreur;           // why the server could not be reached (Injoignable)
};

// Reads the presentation of the server at `hote`:`port` within `delaiMs`.
TPresentationServeur LirePresentationServeur(const QString &hote, int port, int delaiMs);

// The self-signed certificate that ends `chaine` (the authority the server presents),
// empty when the chain does not end with one.
QByteArray AutoritePresentee(const QList<QByteArray> &chaine);

// How `chaine` departs from a chain that leads from the server's certificate to the
// authority `autoriteDer` (trusted as is), in force today and naming `hote` (an IP address
// or a host name): Aucun when it does not.
enum class EEcartChaine { Aucun, AutreAutorite, AutreNom, HorsValidite };
EEcartChaine VerifierChaine(const QList<QByteArray> &chaine, const QByteArray &autoriteDer, const QString &hote);
