#pragma once
// Reproducible random draws of the demonstration history: the same seed gives the same
// sequence on every machine and compiler (own generator and own distributions, no
// implementation-defined standard distribution).
#include <QtGlobal>

class THasard {
public:
    explicit THasard(quint64 graine);

    quint64 Suivant();                       // next raw 64-bit value
    double Reel();                           // uniform in [0, 1)
    int Entier(int min, int max);            // uniform in [min, max], both included
    bool Chance(double probabilite);         // true with this probability
    double Entre(double min, double max);    // uniform in [min, max)
    // Triangular draw in [min, max] peaking at `mode` (plausible figures around a usual value).
    double Triangle(double min, double mode, double max);
    // Independent generator for one subject (a day, a line...), so that adding a draw
    // somewhere does not shift every later figure.
    THasard Branche(quint64 sujet) const;

private:
    quint64 FEtat[4];
    quint64 FGraine;
};
