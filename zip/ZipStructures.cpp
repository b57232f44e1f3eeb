#include "zip/ZipStructures.h"

namespace ZipFormat {

THeureDos HeureDos(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    const int annee = qBound(1980, d.year(), 2107);
    THeureDos r;
    r.heure = quint16(t.hour() * 2048 + t.minute() * 32 + t.second() / 2);
    r.date = quint16((annee - 1980) * 512 + d.month() * 32 + d.day());
    return r;
}

} // namespace ZipFormat
