#include "data/RequetePg.h"
#include "data/Erreurs.h"
#include "data/U_Data1.h"

#include <QScopeGuard>
#include <QVector>
#include <libpq-fe.h>

QString ValeurPg(PGconn *c, const QByteArray &sql, const QList<QByteArray> &params)
{
    QVector<const char *> v;
    for (const QByteArray &p : params)
        v << p.constData();
    PGresult *r = PQexecParams(c, sql.constData(), int(v.size()), nullptr, v.constData(), nullptr, nullptr, 0);
    auto liberer = qScopeGuard([r] { PQclear(r); });
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw ErreurPg(c, r);
    return st == PGRES_TUPLES_OK && PQntuples(r) && !PQgetisnull(r, 0, 0) ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                                                                           : QString();
}
