#pragma once
// Statements on raw libpq connections of the installation, owner-role, local-server,
// archive and demonstration code (which run outside the data module's session), with the
// data module's error handling (failures thrown as EBaseDonnees, see ErreurPg). Only the
// data layer (data/) talks to libpq; callers elsewhere hold a PGconn only as an opaque handle
// (bulk writers use TPipelinePg, data/PipelinePg.h).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

typedef struct pg_conn PGconn;

// Runs `sql` (several statements allowed when there is no parameter); throws EBaseDonnees.
void ExecuterPg(PGconn *c, const QByteArray &sql, const QList<QByteArray> &params = {});
// Runs `travail` inside one transaction on `c`: committed when it ends, rolled back when it
// throws (its own error is the one passed on).
void EnTransactionPg(PGconn *c, const std::function<void()> &travail);
// First value of the first row ("" when there is none); throws EBaseDonnees on error.
QString ValeurPg(PGconn *c, const QByteArray &sql, const QList<QByteArray> &params = {});
// A name as a quoted identifier, the only form in which a name reaches SQL text.
QByteArray IdentifiantPg(PGconn *c, const QString &nom);

// A raw connection closed when it goes out of scope.
class TConnexionPg {
public:
    explicit TConnexionPg(PGconn *c) : FConn(c) {}
    ~TConnexionPg();
    TConnexionPg(const TConnexionPg &) = delete;
    TConnexionPg &operator=(const TConnexionPg &) = delete;
    operator PGconn *() const { return FConn; }

private:
    PGconn *FConn;
};

// A new connection to database `base`, reached exactly as `c` reached its own (same server,
// user, password and TLS settings). Caller owns it (PQfinish); throws EBaseDonnees.
PGconn *ConnexionAutreBase(PGconn *c, const QString &base);

// Host, port, user name and TLS settings with which connection `c` reached its server, for
// tools that connect the same way (psql, pg_dump): they then trust the server exactly as
// the connection did.
struct TCoordonneesPg {
    QByteArray hote;
    QByteArray port;
    QByteArray utilisateur;
    QList<QPair<QByteArray, QByteArray>> tls; // PGSSLMODE, PGSSLROOTCERT, PGGSSENCMODE and values
};
TCoordonneesPg CoordonneesPg(PGconn *c);

// Databases of server `serveur` whose name holds "ORMIZAN" (restore copies left out), read
// with the given login on its "postgres" database; false when the server does not answer
// or refuses the login. A server that is not trusted throws ERefusServeur (ConfianceServeur.h).
bool ListerBasesPg(const QString &serveur, const QString &utilisateur, const QString &motDePasse, QStringList &liste);
