#pragma once
// One statement on a raw libpq connection of the installation and archive code (which
// runs outside the data module's session): text parameters, first value returned.
#include <QByteArray>
#include <QList>
#include <QString>

typedef struct pg_conn PGconn;

// First value of the first row ("" when there is none); throws EBaseDonnees on error.
QString ValeurPg(PGconn *c, const QByteArray &sql, const QList<QByteArray> &params = {});
