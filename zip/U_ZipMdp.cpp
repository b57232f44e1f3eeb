#include "zip/U_ZipMdp.h"
#include "base/CheminsSurs.h"
#include "zip/ZipChiffrement.h"
#include "zip/ZipEcriture.h"
#include "zip/ZipFichiers.h"
#include "zip/ZipLecture.h"
#include "zip/ZipNoms.h"
#include "zip/ZipStructures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <utility>
#include <zlib.h>

using namespace ZipFormat;

namespace {

// Removes the compressed data's temporary file however the creation ends.
struct TFichierTemporaire {
    QFile fichier;
    explicit TFichierTemporaire(const QString &chemin) : fichier(chemin) {}
    ~TFichierTemporaire()
    {
        fichier.close();
        QFile::remove(fichier.fileName());
    }
};

// The encryption header: 11 random bytes and the CRC's high byte, encrypted.
QByteArray EnteteChiffrement(TChiffreZip &chiffre, quint32 crc)
{
    quint32 alea[3];
    QRandomGenerator::system()->fillRange(alea);
    QByteArray entete(reinterpret_cast<const char *>(alea), TAILLE_ENTETE_CHIFFRE - 1);
    entete.append(char(crc >> 24));
    chiffre.Chiffrer(entete.data(), entete.size());
    return entete;
}

// File name of the entry inside the destination folder: a relative folder part is dropped
// (archives packed again by a standard archiver), a name leaving the folder is refused.
QString NomExtrait(const TEntree &e)
{
    if (NomHorsDossier(e.Nom))
        throw EZipMdp(ZipMessages::NomHorsDossier(e.Nom.left(200).replace(QChar(0), QLatin1Char(' '))));
    const QString nom = NomFichierSansDossier(e.Nom);
    if (nom.isEmpty())
        throw EZipMdp(ZipMessages::Illisible());
    return nom;
}

void OuvrirArchive(QFile &f)
{
    if (!f.open(QIODevice::ReadOnly))
        ErreurLectureFichier(f, true);
}

// CRC-32 and size of the whole of `source`, read from its start.
std::pair<quint32, qint64> Empreinte(QFile &source)
{
    QByteArray bloc(BLOC, Qt::Uninitialized);
    quint32 crc = quint32(crc32(0, nullptr, 0));
    qint64 taille = 0;
    for (;;) {
        const qint64 n = source.read(bloc.data(), BLOC);
        if (n < 0)
            ErreurLecture(source);
        if (n == 0)
            return {crc, taille};
        taille += n;
        if (taille >= TAILLE_MAX) // the source grew since it was opened
            throw EZipMdp(ZipMessages::SourceTropGrande());
        crc = quint32(crc32(uLong(crc), reinterpret_cast<const Bytef *>(bloc.constData()), uInt(n)));
    }
}

// Opens the archive beside its final name and writes the entry's local header and
// encryption header; returns the local header's size (the central directory needs it).
qsizetype CommencerArchive(QSaveFile &sortie, const TDescriptionEntree &e, TChiffreZip &chiffre)
{
    if (!sortie.open(QIODevice::WriteOnly))
        ErreurEcritureFichier(sortie, true);
    const QByteArray locale = EnteteLocale(e);
    EcrireTout(sortie, locale.constData(), locale.size());
    const QByteArray entete = EnteteChiffrement(chiffre, e.Crc);
    EcrireTout(sortie, entete.constData(), entete.size());
    return locale.size();
}

// Writes the central directory after the entry's data and renames the archive over its
// final name.
void TerminerArchive(QSaveFile &sortie, const TDescriptionEntree &e, qsizetype tailleLocale)
{
    const QByteArray fin = EntreeCentrale(e) + FinRepertoire(e, quint32(tailleLocale + e.TailleC));
    EcrireTout(sortie, fin.constData(), fin.size());
    if (!sortie.commit())
        ErreurEcritureFichier(sortie, false);
}

// The stored entry in one pass over the data: the CRC the encryption header needs is read
// first, then the file is encrypted straight into the archive, no temporary copy.
void CreerStockee(QFile &src, TDescriptionEntree e, const QString &archive, const QString &motDePasse)
{
    const auto [crc, taille] = Empreinte(src);
    if (taille + TAILLE_ENTETE_CHIFFRE >= TAILLE_MAX)
        throw EZipMdp(ZipMessages::ArchiveTropGrande());
    e.Methode = METHODE_STOCKEE;
    e.Crc = crc;
    e.TailleU = quint32(taille);
    e.TailleC = quint32(taille + TAILLE_ENTETE_CHIFFRE);

    QSaveFile sortie(archive);
    TChiffreZip chiffre(motDePasse.toUtf8());
    const qsizetype tailleLocale = CommencerArchive(sortie, e, chiffre);

    if (!src.seek(0))
        ErreurLecture(src);
    QByteArray bloc(BLOC, Qt::Uninitialized);
    quint32 relu = quint32(crc32(0, nullptr, 0));
    qint64 total = 0;
    for (;;) {
        const qint64 n = src.read(bloc.data(), qMin<qint64>(BLOC, taille - total + 1));
        if (n < 0)
            ErreurLecture(src);
        if (n == 0)
            break;
        total += n;
        if (total > taille)
            break;
        relu = quint32(crc32(uLong(relu), reinterpret_cast<const Bytef *>(bloc.constData()), uInt(n)));
        chiffre.Chiffrer(bloc.data(), n);
        EcrireTout(sortie, bloc.constData(), n);
    }
    // What was written must be what the headers describe.
    if (total != taille || relu != crc)
        throw EZipMdp(ZipMessages::SourceModifiee());
    TerminerArchive(sortie, e, tailleLocale);
}

} // namespace

void ZipCreer(const QString &source, const QString &archive, const QString &motDePasse, EModeZip mode)
{
    QFile src(source);
    if (!src.open(QIODevice::ReadOnly))
        ErreurLectureFichier(src, true);
    if (src.size() >= TAILLE_MAX)
        throw EZipMdp(ZipMessages::SourceTropGrande());

    TDescriptionEntree e;
    e.Nom = QFileInfo(source).fileName().toUtf8();
    e.Heure = HeureDos(src.fileTime(QFileDevice::FileModificationTime));
    if (mode == EModeZip::Stocke) {
        CreerStockee(src, e, archive, motDePasse);
        return;
    }

    // The Deflate output waits in the archive's path + ".tmp" until its CRC and size are known.
    TFichierTemporaire temporaire(archive + QStringLiteral(".tmp"));
    QFile &tmp = temporaire.fichier;
    if (!tmp.open(QIODevice::ReadWrite | QIODevice::Truncate))
        ErreurEcritureFichier(tmp, true);
    const TResultatCompression compression = Compresser(src, tmp);
    src.close();
    const qint64 tailleC = tmp.size() + TAILLE_ENTETE_CHIFFRE;
    if (tailleC >= TAILLE_MAX)
        throw EZipMdp(ZipMessages::ArchiveTropGrande());
    e.Crc = compression.Crc;
    e.TailleC = quint32(tailleC);
    e.TailleU = quint32(compression.TailleSource);

    // Written beside the archive and renamed over it once complete.
    QSaveFile sortie(archive);
    TChiffreZip chiffre(motDePasse.toUtf8());
    const qsizetype tailleLocale = CommencerArchive(sortie, e, chiffre);

    if (!tmp.seek(0))
        ErreurLecture(tmp);
    QByteArray bloc(BLOC, Qt::Uninitialized);
    for (;;) {
        const qint64 n = tmp.read(bloc.data(), BLOC);
        if (n < 0)
            ErreurLecture(tmp);
        if (n == 0)
            break;
        chiffre.Chiffrer(bloc.data(), n);
        EcrireTout(sortie, bloc.constData(), n);
    }

    TerminerArchive(sortie, e, tailleLocale);
}

QString ZipExtraire(const QString &archive, const QString &dossier, const QString &motDePasse)
{
    QFile f(archive);
    OuvrirArchive(f);
    const TEntree e = LocaliserEntree(f);
    // The file, or the link already there under its name, must really lie in the folder.
    const QString nom = NomExtrait(e);
    try {
        CheminDansDossier(dossier, nom);
    } catch (const EZipMdp &) {
        throw;
    } catch (const EOrmizan &e) {
        throw EZipMdp(e.Message());
    }
    const QString chemin = QDir(dossier).filePath(nom);

    // Written beside its final name and renamed once checked: a failure leaves
    // neither a partial file nor a damaged previous one.
    QSaveFile sortie(chemin);
    if (!sortie.open(QIODevice::WriteOnly))
        ErreurEcritureFichier(sortie, true);
    ExtraireEntree(f, e, motDePasse.toUtf8(), &sortie);
    if (!sortie.commit())
        ErreurEcritureFichier(sortie, false);
    return chemin;
}

bool ZipVerifier(const QString &archive, const QString &motDePasse)
{
    try {
        QFile f(archive);
        OuvrirArchive(f);
        const TEntree e = LocaliserEntree(f);
        NomExtrait(e);
        ExtraireEntree(f, e, motDePasse.toUtf8(), nullptr);
        return true;
    } catch (...) {
        return false;
    }
}
