#include "zip/ZipLecture.h"
#include "zip/U_ZipMdp.h"
#include "zip/ZipChiffrement.h"
#include "zip/ZipFichiers.h"
#include "zip/ZipNoms.h"
#include "zip/ZipStructures.h"

#include <zlib.h>

#include <new>
#include <optional>

using namespace ZipFormat;

namespace {

// `n` bytes at `pos`; EZipMdp(`message`) when the device does not hold them.
QByteArray LireA(QIODevice &d, qint64 pos, qint64 n, const QString &message)
{
    if (pos < 0 || n < 0 || pos + n > d.size() || !d.seek(pos))
        throw EZipMdp(message);
    QByteArray b(n, Qt::Uninitialized);
    qint64 lu = 0;
    while (lu < n) {
        const qint64 r = d.read(b.data() + lu, n - lu);
        if (r < 0)
            ErreurLecture(d);
        if (r == 0)
            throw EZipMdp(message);
        lu += r;
    }
    return b;
}

// Reads the entry's data in blocks of at most 256 KiB, decrypting them on the way.
class TLecteurDonnees {
public:
    TLecteurDonnees(QIODevice &d, qint64 reste, std::optional<TChiffreZip> &chiffre)
        : FDevice(d), FReste(reste), FChiffre(chiffre), FBloc(qMin(reste, BLOC), Qt::Uninitialized)
    {
    }

    bool Fini() const { return FReste == 0; }

    // Next block; a read that returns nothing before the end means a truncated archive.
    QByteArrayView Suivant()
    {
        const qint64 r = FDevice.read(FBloc.data(), qMin(FReste, BLOC));
        if (r < 0)
            ErreurLecture(FDevice);
        if (r == 0)
            throw EZipMdp(ZipMessages::Tronquee());
        FReste -= r;
        if (FChiffre)
            FChiffre->Dechiffrer(FBloc.data(), r);
        return QByteArrayView(FBloc.constData(), r);
    }

private:
    QIODevice &FDevice;
    qint64 FReste;
    std::optional<TChiffreZip> &FChiffre;
    QByteArray FBloc;
};

constexpr quint64 TAILLE_DECOMPRESSEE_MAX = 0xF0000000u;

quint32 Crc32(quint32 crc, QByteArrayView b)
{
    return quint32(crc32(uLong(crc), reinterpret_cast<const Bytef *>(b.data()), uInt(b.size())));
}

quint32 CopierStocke(TLecteurDonnees &lecteur, QIODevice *destination)
{
    quint32 crc = Crc32(0, {});
    while (!lecteur.Fini()) {
        const QByteArrayView b = lecteur.Suivant();
        crc = Crc32(crc, b);
        if (destination)
            EcrireTout(*destination, b.data(), b.size());
    }
    return crc;
}

// Inflates the raw Deflate stream; bytes after the end of the stream are ignored. Output
// beyond `limite` bytes means a damaged or hostile entry: refused at once, before more
// of it is written.
quint32 Decompresser(TLecteurDonnees &lecteur, QIODevice *destination, quint64 limite)
{
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        throw std::bad_alloc();
    struct TFin {
        z_stream &z;
        ~TFin() { inflateEnd(&z); }
    } fin{z};

    QByteArray sortie(BLOC, Qt::Uninitialized);
    quint32 crc = Crc32(0, {});
    for (;;) {
        if (z.avail_in == 0 && !lecteur.Fini()) {
            const QByteArrayView b = lecteur.Suivant();
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(b.data()));
            z.avail_in = uInt(b.size());
        }
        z.next_out = reinterpret_cast<Bytef *>(sortie.data());
        z.avail_out = uInt(sortie.size());
        const int r = inflate(&z, Z_NO_FLUSH);
        if (r == Z_MEM_ERROR)
            throw std::bad_alloc();
        // Z_BUF_ERROR: no progress possible, the data ends inside the stream.
        if (r != Z_OK && r != Z_STREAM_END)
            throw EZipMdp(ZipMessages::DonneesCompresseesInvalides());
        const QByteArrayView produit(sortie.constData(), sortie.size() - qsizetype(z.avail_out));
        if (quint64(z.total_out) > limite)
            throw EZipMdp(ZipMessages::DonneesCompresseesInvalides());
        crc = Crc32(crc, produit);
        if (destination)
            EcrireTout(*destination, produit.data(), produit.size());
        if (r == Z_STREAM_END)
            return crc;
    }
}

} // namespace

TEntree LocaliserEntree(QIODevice &archive)
{
    const qint64 taille = archive.size();
    if (taille < TAILLE_FIN)
        throw EZipMdp(ZipMessages::Illisible());

    // The end record starts between 22 and 70 000 bytes before the end.
    const qint64 etendue = qMin(taille, RECHERCHE_FIN_MAX);
    const QByteArray queue = LireA(archive, taille - etendue, etendue, ZipMessages::Illisible());
    qint64 i = etendue - TAILLE_FIN;
    while (i >= 0 && Lire32(queue, i) != SIG_FIN)
        --i;
    if (i < 0)
        throw EZipMdp(ZipMessages::Illisible());

    const qint64 posRepertoire = Lire32(queue, i + 16);
    const QByteArray c = LireA(archive, posRepertoire, TAILLE_CENTRALE, ZipMessages::Illisible());
    if (Lire32(c, 0) != SIG_CENTRALE)
        throw EZipMdp(ZipMessages::Illisible());

    TEntree e;
    e.Drapeaux = Lire16(c, 8);
    e.Methode = Lire16(c, 10);
    e.Crc = Lire32(c, 16);
    e.TailleC = Lire32(c, 20);
    e.TailleU = Lire32(c, 24);
    e.PosLocale = Lire32(c, 42);
    const QByteArray nom = LireA(archive, posRepertoire + TAILLE_CENTRALE, Lire16(c, 28), ZipMessages::Illisible());
    e.Nom = NomDepuisOctets(nom, e.Drapeaux & DRAPEAU_UTF8);
    return e;
}

void ExtraireEntree(QIODevice &archive, const TEntree &entree, const QByteArray &motDePasse, QIODevice *destination)
{
    if (entree.Methode != METHODE_STOCKEE && entree.Methode != METHODE_DEFLATE)
        throw EZipMdp(ZipMessages::MethodeNonGeree());

    const QByteArray locale = LireA(archive, entree.PosLocale, TAILLE_LOCALE, ZipMessages::Illisible());
    if (Lire32(locale, 0) != SIG_LOCALE)
        throw EZipMdp(ZipMessages::Illisible());
    qint64 pos = qint64(entree.PosLocale) + TAILLE_LOCALE + Lire16(locale, 26) + Lire16(locale, 28);
    qint64 reste = entree.TailleC;

    std::optional<TChiffreZip> chiffre;
    if (entree.Drapeaux & DRAPEAU_CHIFFRE) {
        if (reste < TAILLE_ENTETE_CHIFFRE)
            throw EZipMdp(ZipMessages::Illisible());
        QByteArray entete = LireA(archive, pos, TAILLE_ENTETE_CHIFFRE, ZipMessages::Tronquee());
        chiffre.emplace(motDePasse);
        chiffre->Dechiffrer(entete.data(), entete.size());
        // The last header byte repeats the CRC's high byte; an archiver that writes
        // the CRC after the data (flag bit 3) puts the high byte of the time there.
        const quint8 attendu = (entree.Drapeaux & DRAPEAU_DESCRIPTEUR) ? quint8(Lire16(locale, 10) >> 8)
                                                                        : quint8(entree.Crc >> 24);
        if (quint8(entete.back()) != attendu)
            throw EZipMdp(ZipMessages::MotDePasseIncorrect());
        pos += TAILLE_ENTETE_CHIFFRE;
        reste -= TAILLE_ENTETE_CHIFFRE;
    }
    if (pos + reste > archive.size())
        throw EZipMdp(ZipMessages::Tronquee());
    if (!archive.seek(pos))
        ErreurLecture(archive);

    TLecteurDonnees lecteur(archive, reste, chiffre);
    // The declared size bounds the output (an archive never holds more than 0xF0000000 bytes).
    const quint64 limite = qMin<quint64>(entree.TailleU, TAILLE_DECOMPRESSEE_MAX);
    const quint32 crc = entree.Methode == METHODE_DEFLATE ? Decompresser(lecteur, destination, limite)
                                                          : CopierStocke(lecteur, destination);
    if (crc != entree.Crc)
        throw EZipMdp(ZipMessages::CrcIncorrect());
}
