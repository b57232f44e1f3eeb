#include "connection/ListesConnexion.h"
#include "connection/MemoireConnexion.h"

#include <algorithm>

namespace {
bool Contient(const QStringList &l, const QString &s)
{
    return std::any_of(l.begin(), l.end(), [&](const QString &x) { return x.compare(s, Qt::CaseInsensitive) == 0; });
}
int Index(const QStringList &l, const QString &s)
{
    if (s.isEmpty())
        return -1;
    for (int i = 0; i < l.size(); ++i)
        if (l.at(i).compare(s, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

int DatabaseRank(const QString &nom)
{
    const QString n = nom.toUpper();
    if (n == QLatin1String("ORMIZAN"))
        return 0;
    if (n.contains(QLatin1String("ORMIZAN")))
        return 1;
    if (n.contains(QLatin1String("QUELTA")))
        return 2;
    return 3;
}

QStringList ListeServeurs(const TMemoireConnexion &memoire, const QStringList &scannes)
{
    QStringList l = memoire.ServeursAvecBases();
    for (const QString &s : scannes)
        if (!s.trimmed().isEmpty() && !Contient(l, s.trimmed()))
            l << s.trimmed();
    std::sort(l.begin(), l.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    l.removeAll(QStringLiteral("127.0.0.1"));
    l.prepend(QStringLiteral("127.0.0.1"));
    return l;
}

QStringList ListeBases(const TMemoireConnexion &memoire, const QString &serveur)
{
    QStringList l = memoire.BasesVisibles(serveur.trimmed());
    std::sort(l.begin(), l.end(), [](const QString &a, const QString &b) {
        const int ra = DatabaseRank(a), rb = DatabaseRank(b);
        return ra != rb ? ra < rb : a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return l;
}

int IndexBaseChoisie(const QStringList &bases, const QString &voulu, const QString &derniere)
{
    for (const QString &c : {voulu, derniere, QStringLiteral("ORMIZAN")})
        if (const int i = Index(bases, c); i >= 0)
            return i;
    return bases.isEmpty() ? -1 : 0;
}
