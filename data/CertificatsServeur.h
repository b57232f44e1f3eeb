#pragma once
// The plant's own certificate authority and the server certificate it signs: the
// workstations trust the authority once, then every connection to the plant server is
// verified against it. Keys are ECDSA P-256, certificates X.509 v3 signed with SHA-256.
#include <QByteArray>
#include <QDateTime>
#include <QStringList>

namespace CertificatsServeur {

struct TPaire {
    QByteArray certificatPem;
    QByteArray clePem; // private key, PKCS#8 PEM
};

// A new self-signed authority named `nom`, valid 20 years from `maintenant`.
TPaire CreerAutorite(const QString &nom, const QDateTime &maintenant);

// A server certificate signed by `autorite`, valid 10 years from `maintenant`, naming the
// IP addresses `adresses` and the host names `noms` (subjectAltName), for TLS servers only.
TPaire CreerCertificatServeur(const TPaire &autorite, const QStringList &adresses, const QStringList &noms,
                              const QDateTime &maintenant);

// IP addresses named by the subjectAltName of a PEM certificate (canonical text form).
QStringList AdressesCertificat(const QByteArray &pem);

// The PEM certificate `pem` is signed by the authority `autoritePem`.
bool SigneePar(const QByteArray &pem, const QByteArray &autoritePem);

} // namespace CertificatsServeur
