#pragma once
// The local server "." made the plant's server: it listens on one address of the plant's
// network besides its socket and 127.0.0.1, on a fixed port, accepts from the network only
// TLS connections of the allowed networks with a SCRAM password, and presents a certificate
// signed by the plant's own authority, whose fingerprint the workstations approve once.
// State in <server folder>/reseau.ini; certificates and keys in <server folder>/tls/.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace ReseauServeur {

struct TReseau {
    bool actif = false;
    QString adresse;      // canonical IP address the server listens on
    int port = 5432;
    QStringList reseaux;  // allowed networks, canonical CIDR
};

QString DossierTls();
QString FichierAutorite();  // authority certificate (public, what workstations approve)
QString FichierCertificat(); // server certificate followed by the authority's
QString FichierCle();       // server key, readable by the server alone

// The server's network state (inactive when never set).
TReseau Lire();
// The server has its certificate and key.
bool TlsPresent();

// Canonical text of an IP address, or of a network "IP/n" (a bare IP is a /32 or /128; the
// host bits are cleared). Throws EOrmizan with a French message for anything else.
QString AdresseCanonique(const QString &texte);
QString ReseauCanonique(const QString &texte);

// Lines of the server's settings that depend on the network state (listening addresses,
// TLS), and the whole client authentication file.
QByteArray Reglages(const TReseau &r, bool tls);
QByteArray TexteHba(const TReseau &r);

using TJournal = std::function<void(const QString &)>;

// Makes the local server the plant's server (created when missing, restarted when running),
// creates the authority on the first call and a server certificate naming the address, and
// returns the authority's SHA-256 fingerprint. Started at boot through systemd when run as
// root on a systemd machine.
QString Activer(const TReseau &voulu, const QDateTime &maintenant, const TJournal &journal = {});
// Back to local only (socket and 127.0.0.1); certificates are kept for a later activation.
void Desactiver(const TJournal &journal = {});
// Readable state: address, port, allowed networks, fingerprint, and each session's TLS state.
QStringList Etat();

} // namespace ReseauServeur
