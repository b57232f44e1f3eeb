#include "data/AdresseServeur.h"
#include "base/Deploiement.h"
#include "data/ServeurLocal.h"

TAdresseServeur AnalyserServeur(const QString &serveur)
{
    const QString s = serveur.trimmed();
    TAdresseServeur a;
    if (s.isEmpty() || s == QLatin1String(".") || s.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0) {
        a.local = true;
        a.hote = ServeurLocal::Hote();
        a.port = ServeurLocal::Port();
        return a;
    }
    a.hote = s;
    a.port = Deploiement::PortSqlDefaut();
    QString port;
    if (s.startsWith(QLatin1Char('['))) {
        const qsizetype fin = s.indexOf(QLatin1Char(']'));
        a.hote = s.mid(1, fin < 0 ? -1 : fin - 1);
        if (fin >= 0 && s.mid(fin + 1).startsWith(QLatin1Char(':')))
            port = s.mid(fin + 2);
    } else if (s.count(QLatin1Char(':')) == 1) {
        a.hote = s.section(QLatin1Char(':'), 0, 0);
        port = s.section(QLatin1Char(':'), 1);
    }
    bool ok = false;
    const int p = port.toInt(&ok);
    if (ok && p > 0 && p < 65536)
        a.port = p;
    return a;
}
