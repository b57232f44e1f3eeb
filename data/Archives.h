#pragma once
// Archives of the working database: a verified backup file taken on demand, restored into the
// user's own archive database (working database + "_Restor_" + login, the only database a
// restore may replace), and the removal of that archive database.
#include "data/U_Data1.h"

#include <QString>

// Marker of an archive database's name.
inline const QString MARQUEUR_ARCHIVE = QStringLiteral("_Restor_");

// The database is an archive database (its name holds the marker).
bool EstBaseArchive(const QString &base);
// The working database of a database: its name up to the marker, the whole name without it.
QString BaseDeTravail(const QString &base);

// Writes an archive of the connected database into `ADossier` (empty: the backup folder of
// the deployment) under a name taken from the server's clock, checked before it gets that
// name, and returns its full path. Runs on a connection of its own.
QString SauvegarderArchive(TData1 &d, const QString &ADossier = QString());

// Restores backup file `AFichier` into the user's archive database, replacing an older copy
// (only once the file has been read whole), and returns that database's name. The server
// refuses (50040) any other target; a failed restore leaves no archive database behind.
QString RestaurerArchive(TData1 &d, const QString &AFichier);

// Drops an archive database (a name without the marker is left alone); errors are ignored.
void SupprimerBaseArchive(TData1 &d, const QString &ABase);
