#pragma once
// Writing side of the container: raw Deflate compression of the source and the
// three records of a one-entry archive.
#include "zip/ZipStructures.h"

#include <QByteArray>
#include <QIODevice>

struct TResultatCompression {
    quint32 Crc = 0;         // CRC-32 of what was read
    qint64 TailleSource = 0; // bytes read from the source
};

// Streams `source` to its end through a raw Deflate compressor (default level,
// window 2^15) into `sortie`, in 256 KiB blocks. A source that reaches 0xF0000000
// bytes is refused.
TResultatCompression Compresser(QIODevice &source, QIODevice &sortie);

// What the local header and the central directory entry both say of the entry.
struct TDescriptionEntree {
    QByteArray Nom; // UTF-8
    ZipFormat::THeureDos Heure{};
    quint32 Crc = 0;
    quint32 TailleC = 0; // data written (Deflate output, or the file itself when stored) + 12
    quint32 TailleU = 0;
    quint16 Methode = ZipFormat::METHODE_DEFLATE;
};

// Local header followed by the name.
QByteArray EnteteLocale(const TDescriptionEntree &e);
// Central directory entry for a local header at offset 0, followed by the name.
QByteArray EntreeCentrale(const TDescriptionEntree &e);
// End of central directory record for the one entry at `posRepertoire`.
QByteArray FinRepertoire(const TDescriptionEntree &e, quint32 posRepertoire);
