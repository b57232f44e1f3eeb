#pragma once
// Reading side of the container: finding the entry through the central directory,
// then decrypting, decompressing and checking it. Works on any random-access
// device (a file, or a buffer for the fuzz target).
#include <QByteArray>
#include <QIODevice>
#include <QString>

// The entry of an archive as read from its central directory.
struct TEntree {
    QString Nom;           // UTF-8 when flag bit 11 is set, otherwise code page 437
    quint16 Methode = 0;   // 0 stored, 8 Deflate
    quint16 Drapeaux = 0;  // bit 0 encrypted, bit 3 data descriptor, bit 11 UTF-8 name
    quint32 Crc = 0;       // CRC-32 of the uncompressed data
    quint32 TailleC = 0;   // compressed size, with the 12-byte encryption header
    quint32 TailleU = 0;   // uncompressed size
    quint32 PosLocale = 0; // offset of the local header
};

// Finds the end record (searched back from the end, at most 70 000 bytes) and reads
// the first central directory entry; further entries are ignored.
TEntree LocaliserEntree(QIODevice &archive);

// Decrypts (when encrypted), decompresses and checks the CRC of `entree`, writing
// the data to `destination` when there is one. Nothing is inflated before the
// password has passed the encryption header's check.
void ExtraireEntree(QIODevice &archive, const TEntree &entree, const QByteArray &motDePasse,
                    QIODevice *destination);
