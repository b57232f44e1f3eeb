// libFuzzer target: any bytes read as an archive, through the same path as
// ZipVerifier and ZipExtraire (locating the entry, its name, decryption with the
// archive password, decompression, CRC). Refusals are expected; a crash, a hang,
// a leak or any other exception is a finding.
#include "base/Deploiement.h"
#include "base/Erreurs.h"
#include "zip/ZipLecture.h"
#include "zip/ZipNoms.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    static const QByteArray motDePasse = Deploiement::MotDePasseArchives().toUtf8();
    QBuffer archive;
    archive.setData(QByteArray::fromRawData(reinterpret_cast<const char *>(donnees), qsizetype(taille)));
    archive.open(QIODevice::ReadOnly);
    try {
        const TEntree entree = LocaliserEntree(archive);
        NomFichierSansDossier(entree.Nom);
        ExtraireEntree(archive, entree, motDePasse, nullptr);
    } catch (const EOrmizan &) {
    }
    return 0;
}
