#include "zip/ZipEcriture.h"
#include "zip/U_ZipMdp.h"
#include "zip/ZipFichiers.h"

#include <zlib.h>

#include <new>

using namespace ZipFormat;

namespace {

constexpr quint16 DRAPEAUX_ECRITS = DRAPEAU_CHIFFRE | DRAPEAU_UTF8;

// The fields from "version needed" to "uncompressed size", the same in both headers.
void AjouterDescription(QByteArray &b, const TDescriptionEntree &e)
{
    Ajouter16(b, VERSION);
    Ajouter16(b, DRAPEAUX_ECRITS);
    Ajouter16(b, e.Methode);
    Ajouter16(b, e.Heure.heure);
    Ajouter16(b, e.Heure.date);
    Ajouter32(b, e.Crc);
    Ajouter32(b, e.TailleC);
    Ajouter32(b, e.TailleU);
}

} // namespace

TResultatCompression Compresser(QIODevice &source, QIODevice &sortie)
{
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    struct TFin {
        z_stream &z;
        ~TFin() { deflateEnd(&z); }
    } fin{z};

    QByteArray entree(BLOC, Qt::Uninitialized);
    QByteArray produit(BLOC, Qt::Uninitialized);
    TResultatCompression r;
    r.Crc = quint32(crc32(0, nullptr, 0));
    int etat = Z_OK;
    while (etat != Z_STREAM_END) {
        const qint64 n = source.read(entree.data(), BLOC);
        if (n < 0)
            ErreurLecture(source);
        r.TailleSource += n;
        if (r.TailleSource >= TAILLE_MAX) // the source grew while it was read
            throw EZipMdp(ZipMessages::SourceTropGrande());
        r.Crc = quint32(crc32(uLong(r.Crc), reinterpret_cast<const Bytef *>(entree.constData()), uInt(n)));
        z.next_in = reinterpret_cast<Bytef *>(entree.data());
        z.avail_in = uInt(n);
        const int vidage = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef *>(produit.data());
            z.avail_out = uInt(produit.size());
            etat = deflate(&z, vidage);
            if (etat == Z_STREAM_ERROR)
                throw EOrmizan(EOrmizan::Interne, QStringLiteral("Erreur interne du compresseur zlib."));
            EcrireTout(sortie, produit.constData(), produit.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    }
    return r;
}

QByteArray EnteteLocale(const TDescriptionEntree &e)
{
    QByteArray b;
    Ajouter32(b, SIG_LOCALE);
    AjouterDescription(b, e);
    Ajouter16(b, quint16(e.Nom.size()));
    Ajouter16(b, 0); // extra field
    b.append(e.Nom);
    return b;
}

QByteArray EntreeCentrale(const TDescriptionEntree &e)
{
    QByteArray b;
    Ajouter32(b, SIG_CENTRALE);
    Ajouter16(b, VERSION_CREATION);
    AjouterDescription(b, e);
    Ajouter16(b, quint16(e.Nom.size()));
    Ajouter16(b, 0); // extra field
    Ajouter16(b, 0); // comment
    Ajouter16(b, 0); // disk number start
    Ajouter16(b, 0); // internal attributes
    Ajouter32(b, ATTRIBUTS_EXTERNES);
    Ajouter32(b, 0); // local header offset
    b.append(e.Nom);
    return b;
}

QByteArray FinRepertoire(const TDescriptionEntree &e, quint32 posRepertoire)
{
    QByteArray b;
    Ajouter32(b, SIG_FIN);
    Ajouter16(b, 0); // this disk
    Ajouter16(b, 0); // disk with the directory
    Ajouter16(b, 1); // entries on this disk
    Ajouter16(b, 1); // total entries
    Ajouter32(b, quint32(e.Nom.size() + TAILLE_CENTRALE));
    Ajouter32(b, posRepertoire);
    Ajouter16(b, 0); // comment
    return b;
}
