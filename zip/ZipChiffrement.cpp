#include "zip/ZipChiffrement.h"

#include <array>

namespace {

constexpr std::array<quint32, 256> ConstruireTable()
{
    std::array<quint32, 256> t{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        t[n] = c;
    }
    return t;
}

constexpr std::array<quint32, 256> TABLE_CRC = ConstruireTable();

// One CRC-32 step (reflected polynomial 0xEDB88320) of `crc` with `octet`.
inline quint32 Pas(quint32 crc, quint8 octet)
{
    return TABLE_CRC[(crc ^ octet) & 0xFF] ^ (crc >> 8);
}

} // namespace

inline void TChiffreZip::TCles::MettreAJour(quint8 octetClair)
{
    k0 = Pas(k0, octetClair);
    k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1u;
    k2 = Pas(k2, quint8(k1 >> 24));
}

inline quint8 TChiffreZip::TCles::OctetFlux() const
{
    const quint32 t = (k2 & 0xFFFF) | 2;
    return quint8((t * (t ^ 1)) >> 8);
}

TChiffreZip::TChiffreZip(const QByteArray &motDePasse)
{
    for (char c : motDePasse)
        FCles.MettreAJour(quint8(c));
}

// The loops work on a local copy of the keys so that they stay in registers
// (the data pointer could otherwise alias them).
void TChiffreZip::Chiffrer(char *donnees, qint64 n)
{
    TCles c = FCles;
    for (qint64 i = 0; i < n; ++i) {
        const quint8 clair = quint8(donnees[i]);
        donnees[i] = char(clair ^ c.OctetFlux());
        c.MettreAJour(clair);
    }
    FCles = c;
}

void TChiffreZip::Dechiffrer(char *donnees, qint64 n)
{
    TCles c = FCles;
    for (qint64 i = 0; i < n; ++i) {
        const quint8 clair = quint8(donnees[i]) ^ c.OctetFlux();
        donnees[i] = char(clair);
        c.MettreAJour(clair);
    }
    FCles = c;
}
