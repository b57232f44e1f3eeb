#pragma once
// Backup files written with pg_dump: every backup is read back whole by pg_restore before
// it gets its final name. The server's backup service writes them (archives, daily backup),
// the upgrade its own backup; a workstation only asks for the daily backup at its first
// session of the day (the server decides when one is due, its service takes it).
#include "data/U_Data1.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Environment that points the PostgreSQL tools at database `base` of the connection's server
// (host, port, login and the server's TLS verification as the data module resolves them; the
// password only ever travels there).
QProcessEnvironment EnvironnementOutilsPg(const TParametresConnexion &p, const QString &base);
// The same for the server and login of open connection `c` and its database (no password:
// the backup service's administration connection over the server's private socket).
QProcessEnvironment EnvironnementOutilsPg(PGconn *c);

// Runs a PostgreSQL client tool to its end and returns its output; throws EOrmizan with the
// tool's own text.
QByteArray LancerOutilPg(const QString &outil, const QStringList &arguments,
                         const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());

// pg_dump (custom format) of the database `env` points at into `fichier`; throws EOrmizan
// (with pg_dump's text) on failure and leaves no partial file.
void EcrireSauvegarde(const QProcessEnvironment &env, const QString &fichier);

// Table of contents of a backup file (pg_restore --list), without comments; throws with
// pg_restore's words when the file is not a readable backup.
QStringList TableDesMatieres(const QString &fichier);

// Reads a backup file completely with pg_restore (table of contents, then every data block)
// and returns its table of contents; throws EOrmizan with pg_restore's text when unreadable.
QStringList VerifierSauvegarde(const QString &fichier);

// Backs the database `env` points at up into `fichier`: pg_dump writes a temporary file of the
// same folder, which is checked, then renamed over `fichier` (an older file of that name is
// replaced only then). On failure nothing is left under either name and EOrmizan is thrown.
void EcrireSauvegardeVerifiee(const QProcessEnvironment &env, const QString &fichier);

// Makes the data module ask the server for the daily automatic backup when a session opens
// on a working database (the server's backup service takes it when one is due).
void BrancherSauvegardeAuto(TData1 &d);
