#pragma once
// Fixed values of the ZIP records written and read by the container, the refusal
// texts, and the little-endian field helpers shared by the writer and the reader.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace ZipFormat {

constexpr quint32 SIG_LOCALE = 0x04034B50;
constexpr quint32 SIG_CENTRALE = 0x02014B50;
constexpr quint32 SIG_FIN = 0x06054B50;

constexpr int TAILLE_LOCALE = 30;   // local header without name and extra field
constexpr int TAILLE_CENTRALE = 46; // central directory entry without name, extra, comment
constexpr int TAILLE_FIN = 22;      // end of central directory without comment
constexpr int TAILLE_ENTETE_CHIFFRE = 12;
constexpr qint64 RECHERCHE_FIN_MAX = 70000; // how far from the end the end record is sought

constexpr quint16 VERSION = 20;
// "Version made by" and external attributes of the central directory: a Unix host
// with a plain rw-r--r-- file. With an MS-DOS host (0) Info-ZIP's unzip ignores the
// UTF-8 flag and mangles non-ASCII names; with a Unix host and no mode it creates
// the file without any permission.
constexpr quint16 VERSION_CREATION = (3 << 8) | VERSION;
constexpr quint32 ATTRIBUTS_EXTERNES = 0100644u << 16;
constexpr quint16 DRAPEAU_CHIFFRE = 0x0001;
constexpr quint16 DRAPEAU_DESCRIPTEUR = 0x0008; // sizes and CRC after the data
constexpr quint16 DRAPEAU_UTF8 = 0x0800;
constexpr quint16 METHODE_STOCKEE = 0;
constexpr quint16 METHODE_DEFLATE = 8;

constexpr qint64 TAILLE_MAX = 0xF0000000LL; // sources and archives stay below 3 840 MiB
constexpr qint64 BLOC = 0x40000;            // 256 KiB

} // namespace ZipFormat

// Texts of the refusals (raised as EZipMdp).
namespace ZipMessages {
inline QString SourceTropGrande() { return QStringLiteral("Fichier trop volumineux pour une archive zip (4 Go maximum)."); }
inline QString ArchiveTropGrande() { return QStringLiteral("Archive trop volumineuse (4 Go maximum)."); }
inline QString Illisible() { return QStringLiteral("Archive zip illisible."); }
// An entry named outside the destination folder (a ".." part, an absolute name).
inline QString NomHorsDossier(const QString &nom)
{
    return QStringLiteral("Archive refusée : le fichier « %1 » de l'archive zip sortirait de son dossier.").arg(nom);
}
inline QString MethodeNonGeree() { return QStringLiteral("Methode de compression non geree (chiffrement AES ?). Utiliser un zip standard."); }
inline QString MotDePasseIncorrect() { return QStringLiteral("Mot de passe de l'archive incorrect."); }
inline QString Tronquee() { return QStringLiteral("Archive zip tronquee."); }
inline QString CrcIncorrect() { return QStringLiteral("Archive zip corrompue (CRC incorrect)."); }
// Deflate data that the decompressor refuses (damaged archive, or a wrong password
// that passed the one-byte check).
// The file to pack changed while it was read (another program writing it).
inline QString SourceModifiee() { return QStringLiteral("Le fichier a changé pendant sa mise en archive : recommencer."); }
inline QString DonneesCompresseesInvalides() { return QStringLiteral("Archive zip corrompue (données compressées invalides)."); }
} // namespace ZipMessages

namespace ZipFormat {

inline void Ajouter16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

inline void Ajouter32(QByteArray &b, quint32 v)
{
    Ajouter16(b, quint16(v & 0xFFFF));
    Ajouter16(b, quint16(v >> 16));
}

// Reads a field at `pos`; the caller has checked that the bytes are there.
inline quint16 Lire16(const QByteArray &b, qsizetype pos)
{
    return quint16(quint8(b[pos]) | (quint8(b[pos + 1]) << 8));
}

inline quint32 Lire32(const QByteArray &b, qsizetype pos)
{
    return quint32(Lire16(b, pos)) | (quint32(Lire16(b, pos + 2)) << 16);
}

// MS-DOS time and date of a local moment; years before 1980 count as 1980 and
// years after 2107 (the last one the field holds) as 2107.
struct THeureDos {
    quint16 heure;
    quint16 date;
};
THeureDos HeureDos(const QDateTime &moment);

} // namespace ZipFormat
