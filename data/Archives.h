#pragma once
// Archives of the working database: a verified backup file taken on demand and packed into
// the password-protected ZIP, restored into the user's own archive database (working
// database + "_Restor_" + login, the only database a restore may replace), and the removal
// of that archive database. The long steps run on a worker thread: they use connections of
// their own, never the data module's, and report their progress through a callback.
#include "data/U_Data1.h"

#include <QString>
#include <functional>

// Marker of an archive database's name.
inline const QString MARQUEUR_ARCHIVE = QStringLiteral("_Restor_");

// The database is an archive database (its name holds the marker).
bool EstBaseArchive(const QString &base);
// The working database of a database: its name up to the marker, the whole name without it.
QString BaseDeTravail(const QString &base);

// What the archive work needs of the session, read on the interface thread before the work
// starts: connection parameters, connected database and the user's login.
struct TCibleArchive {
    TParametresConnexion Parametres;
    QString Base;
    QString Login;
};
TCibleArchive CibleArchive(TData1 &d);

// Progress of a step: its text and its percentage (-1 while it cannot be measured).
using TSuiviArchive = std::function<void(const QString &etape, int pourcent)>;

// Writes an archive of the connected database into `ADossier` (empty: the backup folder of
// the deployment) under a name taken from the server's clock, checked before it gets that
// name, and returns its full path. Runs on a connection of its own.
QString SauvegarderArchive(const TCibleArchive &c, const QString &ADossier = QString(), const TSuiviArchive &suivi = {});
QString SauvegarderArchive(TData1 &d, const QString &ADossier = QString());

// Restores backup file `AFichier` into the user's archive database, replacing an older copy
// (only once the file has been read whole), and returns that database's name. The server
// refuses (50040) any other target; a failed restore leaves no archive database behind.
QString RestaurerArchive(const TCibleArchive &c, const QString &AFichier, const TSuiviArchive &suivi = {});
QString RestaurerArchive(TData1 &d, const QString &AFichier);

// Drops an archive database (a name without the marker is left alone); errors are ignored.
void SupprimerBaseArchive(const TParametresConnexion &p, const QString &ABase);
void SupprimerBaseArchive(TData1 &d, const QString &ABase);

// "Archiver la base": backup, then packing into `fichier` + ".zip" with the archive
// password; the backup file is deleted only once the ZIP is verified. A packing error
// keeps the backup file and is returned as `Avertissement`; a ZIP that fails verification
// is deleted silently. Backup errors are thrown.
struct TResultatArchivage {
    QString Fichier;       // the archive kept (.zip, or .ghbak when packing failed)
    QString Avertissement; // packing error text, empty when none
};
TResultatArchivage ArchiverBase(const TCibleArchive &c, const QString &ADossier = QString(),
                                const QString &motDePasse = QString(), const TSuiviArchive &suivi = {});

// Reads archive file `AFichier` (.zip, any case: extracted first into the extraction
// folder, the ZIP's folder + "_ouverture", removed in every outcome; otherwise a backup
// file) into the user's archive database and returns that database's name.
QString RestaurerFichierArchive(const TCibleArchive &c, const QString &AFichier, const QString &motDePasse = QString(),
                                const TSuiviArchive &suivi = {});

// Extraction folder of a ZIP archive.
QString DossierExtraction(const QString &zip);
