#pragma once
// Installation of a new database from the embedded creation script, and upgrade of
// an older one (backup first, then the scripts), as the login dialog and
// ormizan-admin use them.
#include "data/U_Data1.h"

#include <QString>
#include <functional>

// Progress of a long script: batches done, batches in all.
using TProgression = std::function<void(int fait, int total)>;
// Lines the server prints while a script runs (its notices), for the person installing.
using TMessagesServeur = std::function<void(const QString &ligne)>;

// Schema version this program installs and expects.
constexpr int VERSION_SCHEMA = 13;

// Runs the embedded script `ressource` (":/sql/" + name) batch by batch on `c`:
// lines holding only "GO" (any case) separate batches; with markers, only the lines
// after the start marker and before the end marker run. Deployment placeholders are
// replaced before sending. Any batch error stops the run and is thrown.
void ExecuterScript(PGconn *c, const QString &ressource, const QString &debut = QString(),
                    const QString &fin = QString(), const TProgression &progression = {});

// Batches of a script text, as ExecuterScript would send them (exposed for tests).
QStringList LotsScript(const QString &texte, const QString &debut = QString(), const QString &fin = QString());

// Creates the empty database `nom` on connection `c`, owned by the owner role (UTF-8, neutral
// locale when the server has it). Throws EBaseDonnees.
void CreerBaseProprietaire(PGconn *c, const QString &nom);

// Creates database `ABase` on the server when missing and installs it. The initial
// administrator password is `AMdpAdmin` (empty: the deployment setting).
void InstallerBase(const QString &AServeur, const QString &ABase, bool AAuthWindows, const QString &AUser,
                   const QString &APass, const QString &AMdpAdmin = QString(), const TProgression &progression = {},
                   const TMessagesServeur &messages = {});

// Schema version of the main connection's database (1 when unknown).
int VersionBase(TData1 &d);

// Backs the main connection's database up, upgrades it to VERSION_SCHEMA and
// returns the backup file's full path.
QString MettreAJourBase(TData1 &d, const TProgression &progression = {}, const TMessagesServeur &messages = {});

// Folder where upgrade backups are written for server `serveur`.
QString DossierSauvegardes(const QString &serveur);

// Backs database `base` up with pg_dump (custom format) into `fichier`; throws
// EOrmizan (with the pg_dump text) on failure and leaves no partial file.
void SauvegarderBase(const TParametresConnexion &p, const QString &base, const QString &fichier);
