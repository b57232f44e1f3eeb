#include "data/HorodatagePg.h"

#include <QVector>
#include <algorithm>
#include <climits>
#include <ctime>

namespace {

// Value of `n` decimal digits at `t`, or -1 when one of them is not a digit.
int Chiffres(const char *t, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned c = unsigned(t[i]) - '0';
        if (c > 9)
            return -1;
        v = v * 10 + int(c);
    }
    return v;
}

// One change of the zone's offset: at instant `utc` (seconds), from `avant` to `apres`.
// `cle` is the wall-clock time at which it happens, read with the offset before it: wall
// times from there on take the new offset (so the first of a repeated hour keeps the old one).
struct TChangement {
    qint64 cle;
    qint64 utc;
    int avant;
    int apres;
};

// The local zone's offsets from 1901 to 2200, read once from the C library (localtime_r
// does not look at the zone's file again once it was read).
struct TZoneLocale {
    static constexpr qint64 DEBUT = -2145916800; // 1902-01-01 00:00 UTC
    static constexpr qint64 FIN = 7258118400;    // 2200-01-01 00:00 UTC
    int initial = 0;
    QVector<TChangement> changements;
    bool lisible = true;

    static bool Decalage(qint64 t, int &d)
    {
        const time_t tt = time_t(t);
        tm r{};
        if (!localtime_r(&tt, &r))
            return false;
        d = int(r.tm_gmtoff);
        return true;
    }

    TZoneLocale()
    {
        tzset();
        // Offsets are compared two days apart; a change found is then placed to the second.
        constexpr qint64 PAS = 2 * 86400;
        qint64 t = DEBUT;
        int d = 0;
        lisible = Decalage(t, d);
        initial = d;
        while (lisible && t < FIN) {
            const qint64 suivant = qMin(FIN, t + PAS);
            int ds = 0;
            if (!(lisible = Decalage(suivant, ds)))
                break;
            if (ds == d) {
                t = suivant;
                continue;
            }
            qint64 bas = t, haut = suivant; // offset `d` at bas, another one at haut
            while (haut - bas > 1) {
                const qint64 milieu = bas + (haut - bas) / 2;
                int dm = 0;
                if (!(lisible = Decalage(milieu, dm)))
                    break;
                (dm == d ? bas : haut) = milieu;
            }
            int apres = 0;
            lisible = lisible && Decalage(haut, apres);
            changements.append({haut + d, haut, d, apres});
            t = haut;
            d = apres;
        }
    }
};

const TZoneLocale &Zone()
{
    static const TZoneLocale z;
    return z;
}

} // namespace

bool DecalageLocal(qint64 local, int &decalage)
{
    const TZoneLocale &z = Zone();
    if (!z.lisible || local < TZoneLocale::DEBUT + 86400 || local >= TZoneLocale::FIN - 86400)
        return false;
    const auto apres = std::upper_bound(z.changements.cbegin(), z.changements.cend(), local,
                                        [](qint64 v, const TChangement &c) { return v < c.cle; });
    if (apres == z.changements.cbegin()) {
        decalage = z.initial;
        return true;
    }
    const TChangement &c = *(apres - 1);
    if (local - c.apres < c.utc)
        return false; // skipped by the change (spring)
    decalage = c.apres;
    return true;
}

QDate DatePg(const char *texte, int longueur)
{
    if (longueur != 10 || texte[4] != '-' || texte[7] != '-')
        return QDate();
    const int a = Chiffres(texte, 4), m = Chiffres(texte + 5, 2), j = Chiffres(texte + 8, 2);
    if (a < 1 || m < 0 || j < 0)
        return QDate();
    return QDate(a, m, j);
}

QTime HeurePg(const char *texte, int longueur)
{
    if (longueur < 8 || texte[2] != ':' || texte[5] != ':')
        return QTime();
    const int h = Chiffres(texte, 2), mn = Chiffres(texte + 3, 2), s = Chiffres(texte + 6, 2);
    if (h < 0 || mn < 0 || s < 0)
        return QTime();
    int ms = 0;
    if (longueur > 8) {
        const int n = longueur - 9;
        if (texte[8] != '.' || n < 1 || n > 9)
            return QTime();
        const int f = Chiffres(texte + 9, n);
        if (f < 0)
            return QTime();
        qint64 p = 1;
        for (int i = 0; i < n; ++i)
            p *= 10;
        // Nearest millisecond; a fraction that rounds to the next second is left to Qt's
        // reading (which carries it over the second, the minute, the day...).
        ms = int((qint64(f) * 2000 + p) / (2 * p));
        if (ms > 999)
            return QTime();
    }
    return QTime(h, mn, s, ms);
}

QDateTime HorodatagePg(const char *texte, int longueur)
{
    if (longueur < 19 || (texte[10] != ' ' && texte[10] != 'T'))
        return QDateTime();
    const QDate d = DatePg(texte, 10);
    if (!d.isValid())
        return QDateTime();
    // The time runs to the offset's sign, if any.
    int fin = 11;
    while (fin < longueur && texte[fin] != '+' && texte[fin] != '-')
        ++fin;
    const QTime h = HeurePg(texte + 11, fin - 11);
    if (!h.isValid())
        return QDateTime();
    if (fin < longueur) {
        const int n = longueur - fin - 1;
        const char *o = texte + fin + 1;
        int hh = -1, mm = 0;
        if (n == 2)
            hh = Chiffres(o, 2);
        else if (n == 5 && o[2] == ':')
            hh = Chiffres(o, 2), mm = Chiffres(o + 3, 2);
        if (hh < 0 || mm < 0)
            return QDateTime();
        const int decalage = (hh * 3600 + mm * 60) * (texte[fin] == '-' ? -1 : 1);
        return QDateTime(d, h, Qt::OffsetFromUTC, decalage);
    }
    const qint64 local = QDate(1970, 1, 1).daysTo(d) * 86400 + h.msecsSinceStartOfDay() / 1000;
    int decalage = 0;
    if (!DecalageLocal(local, decalage))
        return QDateTime();
    return QDateTime(d, h, Qt::OffsetFromUTC, decalage);
}
