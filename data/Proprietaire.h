#pragma once
// Connections that act for the owner role of the databases, used by the installation,
// the upgrade and the tests' direct set-up. No workstation logs in as the owner role:
// on the local server "." the program reaches it through the server's administration
// socket; on another server the installing role given (--user) must either be able to
// create roles (the owner role is then created and joined) or already be a member of
// the owner role named by the deployment setting [SQL] Proprietaire.
#include "data/U_Data1.h"

// The software's login, whose rights an installation sets: the given login on the
// local server, the deployment setting [SQL] Utilisateur elsewhere.
QString LoginLogiciel(const TParametresConnexion &p);

// Installing connection to `base`: the local server's administration connection, or
// `p` elsewhere. The owner role exists afterwards, the connection may act as it, and
// the software's login may not (refused). Caller owns it (PQfinish).
PGconn *OuvrirConnexionInstallation(const TParametresConnexion &p, const QString &base, int delaiCommandeMs = 0);

// Installing connection to `base` that already acts as the owner role (SET ROLE).
PGconn *OuvrirConnexionProprietaire(const TParametresConnexion &p, const QString &base, int delaiCommandeMs = 0);

// Identifier of the owner role, quoted for SQL text.
QByteArray IdentProprietaire(PGconn *c);

// Hands every object of the database (schema dbo, its tables, views, sequences,
// routines, types and collations, and the database itself) to the owner role; run on
// an installing connection inside the upgrade's transaction.
void TransfererPropriete(PGconn *c);

// Fresh planner statistics for every table of the database of `c` (ANALYZE, as the owner
// role): the last step of whatever writes a database in bulk without them (installation,
// upgrade, restore of a backup or an archive), so that the first screen is not planned on
// empty statistics. Run outside any transaction of the caller.
void ActualiserStatistiques(PGconn *c);
