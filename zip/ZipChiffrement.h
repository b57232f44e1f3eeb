#pragma once
// Traditional PKWARE encryption of ZIP entries (the classic stream cipher of the
// ZIP application note): three 32-bit keys driven by the password, then by each
// plain byte.
#include <QByteArray>
#include <QtGlobal>

class TChiffreZip {
public:
    // Keys initialised with the password's bytes (UTF-8), in order.
    explicit TChiffreZip(const QByteArray &motDePasse);

    // In place; the keys move on with every plain byte.
    void Chiffrer(char *donnees, qint64 n);
    void Dechiffrer(char *donnees, qint64 n);

    struct TCles {
        quint32 k0 = 0x12345678;
        quint32 k1 = 0x23456789;
        quint32 k2 = 0x34567890;
        void MettreAJour(quint8 octetClair);
        quint8 OctetFlux() const;
    };

private:
    TCles FCles;
};
