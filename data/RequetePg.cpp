#include "data/RequetePg.h"
#include "base/Erreurs.h"
#include "data/ConfianceServeur.h"
#include "data/U_Data1.h"

#include <QScopeGuard>
#include <QStringList>
#include <array>
#include <cstring>
#include <QVector>
#include <libpq-fe.h>

namespace {

// Result of `sql` on `c` (the simple protocol without parameters); throws on failure.
PGresult *Resultat(PGconn *c, const QByteArray &sql, const QList<QByteArray> &params)
{
    QVector<const char *> v;
    for (const QByteArray &p : params)
        v << p.constData();
    PGresult *r = params.isEmpty() ? PQexec(c, sql.constData())
                                   : PQexecParams(c, sql.constData(), int(v.size()), nullptr, v.constData(), nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        auto liberer = qScopeGuard([r] { PQclear(r); });
        throw ErreurPg(c, r);
    }
    return r;
}

} // namespace

void ExecuterPg(PGconn *c, const QByteArray &sql, const QList<QByteArray> &params)
{
    PQclear(Resultat(c, sql, params));
}

void EnTransactionPg(PGconn *c, const std::function<void()> &travail)
{
    ExecuterPg(c, "BEGIN");
    try {
        travail();
        ExecuterPg(c, "COMMIT");
    } catch (...) {
        try {
            ExecuterPg(c, "ROLLBACK");
        } catch (const EBaseDonnees &) {
            // the work's own error is the one reported; a lost connection rolls back anyway
        }
        throw;
    }
}

QString ValeurPg(PGconn *c, const QByteArray &sql, const QList<QByteArray> &params)
{
    QVector<const char *> v;
    for (const QByteArray &p : params)
        v << p.constData();
    // Always the extended protocol: one statement, whose parameters never become SQL text.
    PGresult *r = PQexecParams(c, sql.constData(), int(v.size()), nullptr, v.constData(), nullptr, nullptr, 0);
    auto liberer = qScopeGuard([r] { PQclear(r); });
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw ErreurPg(c, r);
    return st == PGRES_TUPLES_OK && PQntuples(r) && !PQgetisnull(r, 0, 0) ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                                                                           : QString();
}

QByteArray IdentifiantPg(PGconn *c, const QString &nom)
{
    const QByteArray n = nom.toUtf8();
    char *id = PQescapeIdentifier(c, n.constData(), size_t(n.size()));
    if (!id)
        throw ErreurPg(c, nullptr);
    const QByteArray r(id);
    PQfreemem(id);
    return r;
}

TConnexionPg::~TConnexionPg()
{
    if (FConn)
        PQfinish(FConn);
}

TCoordonneesPg CoordonneesPg(PGconn *c)
{
    TCoordonneesPg r{QByteArray(PQhost(c)), QByteArray(PQport(c)), QByteArray(PQuser(c)), {}};
    PQconninfoOption *options = PQconninfo(c);
    for (const PQconninfoOption *o = options; o && o->keyword; ++o)
        for (const char *cle : {"sslmode", "sslrootcert", "gssencmode"})
            if (std::strcmp(o->keyword, cle) == 0 && o->envvar && o->val && *o->val)
                r.tls << qMakePair(QByteArray(o->envvar), QByteArray(o->val));
    PQconninfoFree(options);
    return r;
}

PGconn *ConnexionAutreBase(PGconn *c, const QString &base)
{
    const QByteArray nom = base.toUtf8();
    PQconninfoOption *options = PQconninfo(c);
    auto liberer = qScopeGuard([options] { PQconninfoFree(options); });
    QVector<const char *> cles, valeurs;
    for (const PQconninfoOption *o = options; o && o->keyword; ++o)
        if (o->val && std::strcmp(o->keyword, "dbname") != 0) {
            cles << o->keyword;
            valeurs << o->val;
        }
    cles << "dbname" << nullptr;
    valeurs << nom.constData() << nullptr;
    PGconn *autre = PQconnectdbParams(cles.constData(), valeurs.constData(), 0);
    if (PQstatus(autre) != CONNECTION_OK) {
        auto fermer = qScopeGuard([autre] { PQfinish(autre); });
        throw ErreurPg(autre, nullptr);
    }
    return autre;
}

bool ListerBasesPg(const QString &serveur, const QString &utilisateur, const QString &motDePasse, QStringList &liste)
{
    const QString postgres = QStringLiteral("postgres");
    PGconn *ouverte = nullptr;
    try {
        ouverte = OuvrirConnexionPg({serveur, postgres, false, utilisateur, motDePasse}, postgres, 0, 5);
    } catch (const ERefusServeur &) {
        throw;
    } catch (const EBaseDonnees &) {
        return false;
    }
    const TConnexionPg c(ouverte);
    PGresult *r = PQexecParams(c,
                               "SELECT datname FROM pg_database WHERE datallowconn AND datname ILIKE '%' || $1 || '%' "
                               "AND datname NOT ILIKE '%Restor%' ORDER BY datname",
                               1, nullptr, std::array<const char *, 1>{"ORMIZAN"}.data(), nullptr, nullptr, 0);
    auto liberer = qScopeGuard([r] { PQclear(r); });
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        return false;
    for (int i = 0; i < PQntuples(r); ++i) {
        const QString nom = QString::fromUtf8(PQgetvalue(r, i, 0)).trimmed();
        if (!nom.isEmpty())
            liste << nom;
    }
    return true;
}
