#include "base/DatesLangue.h"
#include "base/U_Langue.h"

#include <QLocale>

namespace {

const QLocale &Francais()
{
    static const QLocale l(QLocale::French, QLocale::France);
    return l;
}

// The pattern with every name token replaced by the quoted translated name; the other
// tokens and the quoted parts are kept for QLocale.
QString MotifTraduit(const QDate &date, const QString &motif)
{
    QString r;
    r.reserve(motif.size() + 16);
    const auto citer = [&r](const QString &texte) {
        r += QLatin1Char('\'');
        for (const QChar c : texte) {
            if (c == QLatin1Char('\''))
                r += QLatin1Char('\'');
            r += c;
        }
        r += QLatin1Char('\'');
    };
    for (qsizetype i = 0; i < motif.size();) {
        const QChar c = motif.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted literal (with '' for a quote): copied as it is.
            qsizetype j = i + 1;
            while (j < motif.size()) {
                if (motif.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < motif.size() && motif.at(j + 1) == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            r += motif.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        qsizetype n = 1;
        while (i + n < motif.size() && motif.at(i + n) == c)
            ++n;
        if ((c == QLatin1Char('d') || c == QLatin1Char('M')) && n >= 3) {
            // Arabic has no short forms of the names: the whole name is written.
            const QString nom = c == QLatin1Char('d') ? NomJourFrancais(date.dayOfWeek()) : NomMoisFrancais(date.month());
            citer(Traduire(nom));
            i += qMin<qsizetype>(n, 4);
            continue;
        }
        r += motif.mid(i, n);
        i += n;
    }
    return r;
}

} // namespace

QString NomJourFrancais(int jour)
{
    return jour >= 1 && jour <= 7 ? Francais().dayName(jour, QLocale::LongFormat).toLower() : QString();
}

QString NomMoisFrancais(int mois)
{
    return mois >= 1 && mois <= 12 ? Francais().monthName(mois, QLocale::LongFormat).toLower() : QString();
}

QString DateEnLangue(const QDate &date, const QString &motif)
{
    if (!date.isValid())
        return {};
    if (LangueCourante() == QLatin1String("FR"))
        return Francais().toString(date, motif);
    return Francais().toString(date, MotifTraduit(date, motif));
}

QString DateEnLangue(const QDateTime &moment, const QString &motif)
{
    if (!moment.isValid())
        return {};
    if (LangueCourante() == QLatin1String("FR"))
        return Francais().toString(moment, motif);
    return Francais().toString(moment, MotifTraduit(moment.date(), motif));
}
