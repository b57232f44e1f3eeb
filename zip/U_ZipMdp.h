#pragma once
// Password-protected ZIP container: one file per archive, raw Deflate (or stored as is, for
// a file compressed already), traditional PKWARE encryption, readable by any standard
// archiver given the password.
#include "base/Deploiement.h"
#include "base/Erreurs.h"

#include <QString>

// Refusal of the container (unreadable, damaged or unsupported archive, wrong
// password, size limit); its message is meant for the user as it stands.
class EZipMdp : public EOrmizan {
public:
    explicit EZipMdp(const QString &message) : EOrmizan(Autre, message) {}
};

// How the entry's data are written: compressed (Deflate) or stored as they are (a file
// that its writer compressed already gains nothing from a second compression).
enum class EModeZip { Compresse, Stocke };

// Writes `archive` holding the one file `source` (under its file name, no folder),
// replacing any file at that path. The previous archive stays untouched until the
// new one is complete.
// Raises EZipMdp on a size limit or a source that changes while it is read, EOrmizan
// (file kinds) on a file-system error.
void ZipCreer(const QString &source, const QString &archive,
              const QString &motDePasse = Deploiement::MotDePasseArchives(), EModeZip mode = EModeZip::Compresse);

// Extracts the first entry of `archive` into `dossier` under the entry's file name
// (folder part dropped) and returns the path of the extracted file. On failure no
// partial file is left and any previous file of that name is kept.
QString ZipExtraire(const QString &archive, const QString &dossier,
                    const QString &motDePasse = Deploiement::MotDePasseArchives());

// Reads, decrypts and checks the first entry without writing anything; false on any
// error. Never raises.
bool ZipVerifier(const QString &archive, const QString &motDePasse = Deploiement::MotDePasseArchives());
