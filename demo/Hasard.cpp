#include "demo/Hasard.h"

#include <cmath>

namespace {

quint64 SplitMix(quint64 &x)
{
    quint64 z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

quint64 Rotation(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }

} // namespace

THasard::THasard(quint64 graine) : FGraine(graine)
{
    quint64 x = graine;
    for (quint64 &e : FEtat)
        e = SplitMix(x);
}

// xoshiro256**
quint64 THasard::Suivant()
{
    const quint64 resultat = Rotation(FEtat[1] * 5, 7) * 9;
    const quint64 t = FEtat[1] << 17;
    FEtat[2] ^= FEtat[0];
    FEtat[3] ^= FEtat[1];
    FEtat[1] ^= FEtat[2];
    FEtat[0] ^= FEtat[3];
    FEtat[2] ^= t;
    FEtat[3] = Rotation(FEtat[3], 45);
    return resultat;
}

double THasard::Reel() { return double(Suivant() >> 11) * (1.0 / 9007199254740992.0); }

int THasard::Entier(int min, int max)
{
    if (max <= min)
        return min;
    const quint64 etendue = quint64(qint64(max) - qint64(min)) + 1;
    return int(qint64(min) + qint64(Suivant() % etendue));
}

bool THasard::Chance(double probabilite) { return Reel() < probabilite; }

double THasard::Entre(double min, double max) { return min + (max - min) * Reel(); }

double THasard::Triangle(double min, double mode, double max)
{
    if (max <= min)
        return min;
    const double u = Reel();
    const double f = (mode - min) / (max - min);
    if (u < f)
        return min + std::sqrt(u * (max - min) * (mode - min));
    return max - std::sqrt((1.0 - u) * (max - min) * (max - mode));
}

THasard THasard::Branche(quint64 sujet) const
{
    quint64 x = FGraine ^ (sujet * 0xD1B54A32D192ED03ULL);
    return THasard(SplitMix(x));
}
