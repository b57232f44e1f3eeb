#include "screens/reports/GraduationsTemps.h"
#include "base/DatesLangue.h"

#include <QDateTime>
#include <QTimeZone>

double AbscisseJour(const QDate &jour)
{
    return double(QDateTime(jour, QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch());
}

QVector<TGraduation> GraduationsTemps(const QDate &du, const QDate &au, bool parMois, int maxMois, int maxJours)
{
    QVector<TGraduation> r;
    if (!du.isValid() || !au.isValid() || au < du)
        return r;
    if (parMois) {
        // First month start on or after the first day.
        QDate debut(du.year(), du.month(), 1);
        if (debut < du)
            debut = debut.addMonths(1);
        const int mois = (au.year() - debut.year()) * 12 + au.month() - debut.month() + 1;
        int pas = 1;
        for (const int p : {1, 2, 3, 4, 6, 12}) {
            pas = p;
            if ((mois + p - 1) / p <= maxMois)
                break;
        }
        while ((mois + pas - 1) / pas > maxMois)
            pas += 12;
        // Aligned on January (quarters, half-years, years read as such).
        while (debut <= au && (pas <= 12 ? (debut.month() - 1) % pas != 0 : debut.month() != 1))
            debut = debut.addMonths(1);
        for (QDate d = debut; d <= au; d = d.addMonths(pas))
            r.append({AbscisseJour(d), DateEnLangue(d, QStringLiteral("MMM yyyy"))});
        return r;
    }
    const qint64 jours = du.daysTo(au) + 1;
    const qint64 pas = qMax<qint64>(1, (jours + maxJours - 1) / qMax(1, maxJours));
    for (QDate d = du; d <= au; d = d.addDays(pas))
        r.append({AbscisseJour(d), d.toString(QStringLiteral("dd/MM/yyyy"))});
    return r;
}
