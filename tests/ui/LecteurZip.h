#pragma once
// Reads the entries of a ZIP file (stored or deflated), to look inside .xlsx files.
#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>
#include <zlib.h>

inline QMap<QString, QByteArray> LireZip(const QString &chemin)
{
    QMap<QString, QByteArray> entrees;
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return entrees;
    const QByteArray z = f.readAll();
    auto u16 = [&](qsizetype p) { return quint32(quint8(z[p])) | quint32(quint8(z[p + 1])) << 8; };
    auto u32 = [&](qsizetype p) { return u16(p) | u16(p + 2) << 16; };
    qsizetype fin = z.size() - 22;
    while (fin >= 0 && u32(fin) != 0x06054b50)
        --fin;
    if (fin < 0)
        return entrees;
    const quint32 nombre = u16(fin + 10);
    qsizetype p = u32(fin + 16);
    for (quint32 i = 0; i < nombre && u32(p) == 0x02014b50; ++i) {
        const quint32 methode = u16(p + 10), tailleC = u32(p + 20), tailleU = u32(p + 24);
        const quint32 n = u16(p + 28), e = u16(p + 30), c = u16(p + 32), local = u32(p + 42);
        const QString nom = QString::fromUtf8(z.mid(p + 46, n));
        const qsizetype donnees = local + 30 + u16(local + 26) + u16(local + 28);
        QByteArray brut = z.mid(donnees, tailleC);
        if (methode == 8) {
            QByteArray sortie(qsizetype(tailleU), '\0');
            z_stream s{};
            inflateInit2(&s, -MAX_WBITS);
            s.next_in = reinterpret_cast<Bytef *>(brut.data());
            s.avail_in = uInt(brut.size());
            s.next_out = reinterpret_cast<Bytef *>(sortie.data());
            s.avail_out = uInt(sortie.size());
            inflate(&s, Z_FINISH);
            inflateEnd(&s);
            brut = sortie;
        }
        entrees.insert(nom, brut);
        p += 46 + n + e + c;
    }
    return entrees;
}
