#pragma once
// Backups taken by the data module with pg_dump: every backup written is read back whole by
// pg_restore before it gets its final name, and the daily automatic backup is taken at the
// first session of the day (the server decides when one is due and records each one).
#include "data/U_Data1.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Environment that points the PostgreSQL tools at database `base` of the connection's server
// (host, port, login and the server's TLS verification as the data module resolves them; the
// password only ever travels there).
QProcessEnvironment EnvironnementOutilsPg(const TParametresConnexion &p, const QString &base);

// Reads a backup file completely with pg_restore (table of contents, then every data block)
// and returns its table of contents; throws EOrmizan with pg_restore's text when unreadable.
QStringList VerifierSauvegarde(const QString &fichier);

// Backs database `base` up into `fichier`: pg_dump writes a temporary file of the same folder,
// which is checked, then renamed over `fichier` (an older file of that name is replaced only
// then). On failure nothing is left under either name and EOrmizan is thrown.
void EcrireSauvegardeVerifiee(const TParametresConnexion &p, const QString &base, const QString &fichier);

// Daily automatic backup of the session's database: when the server says one is due
// (P_Sauvegarde_Auto), writes it into the backup folder and reports the outcome to the server.
// Returns the file written, empty when none was due. Never runs while an archive is open.
QString SauvegardeAutomatique(TData1 &d);

// Makes the data module take the daily automatic backup when a session opens.
void BrancherSauvegardeAuto(TData1 &d);
