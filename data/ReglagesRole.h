#pragma once
// Settings attached on the server to the software's login (ALTER ROLE ... SET, for every
// database or for one): one of them, such as default_transaction_read_only, can stop every
// workstation's log-in. The installation and the upgrade clear them; the log-in refuses
// while they are there, naming them.
#include <QString>
#include <QStringList>

struct pg_conn;
typedef struct pg_conn PGconn;

// Query returning, one per row, the settings ("name=value") attached to the role named by
// its only parameter, for every database or for the connection's database.
extern const char *const SQL_REGLAGES_ROLE;

// The settings attached to role `role` (for every database or for the connection's one).
QStringList ReglagesRole(PGconn *c, const QString &role);

// Clears them (for every database and for the connection's one); throws EOrmizan with a
// French explanation when the connection's role may not.
void EffacerReglagesRole(PGconn *c, const QString &role);

// Message refusing a log-in of `role` while `reglages` are attached to it.
QString MessageReglagesRole(const QString &role, const QString &base, const QStringList &reglages);
