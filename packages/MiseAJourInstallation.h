#pragma once
// Installing a downloaded executable: its product version read from the file without
// running it, its detached Ed25519 signature checked against the publisher's public key
// (OpenSSL), then the swap with the running executable, which is never left missing.
#include <QByteArray>
#include <QString>

// Product version stamped in an executable of this program ("" when none is found).
QString VersionDuFichier(const QString &fichier);

// Checks the detached signature `signature` (64 bytes, Ed25519) of `fichier` against
// `cleBase64` (DER SubjectPublicKeyInfo in base64, the deployment setting). Returns an
// empty text when it holds, otherwise the reason for the user.
QString VerifierSignature(const QString &fichier, const QByteArray &signature, const QString &cleBase64);

// Public key of the publisher from the deployment settings.
QString CleSignatureDeploiement();

// Smallest file accepted as an executable (1 MiB).
constexpr qint64 TAILLE_MINIMUM_EXECUTABLE = 1048576;

// Swaps `executable` with `executable` + ".new": the old file becomes ".bak", the new one
// takes its name. Returns an empty text on success, else the message (the old executable
// is in place whatever happens; ".new" is deleted when the first rename fails).
QString RemplacerExecutable(const QString &executable);
