#pragma once
// Archives of the working database, kept on the server machine: the server's backup
// service writes a verified backup packed into the password-protected ZIP in the server's
// backup folder, lists that folder's archives, restores one of them into the user's own
// archive database (working database + "_Restor_" + login, the only database a restore may
// replace) and drops that database when the user leaves it. The workstation only asks
// (data/DemandesServeur.h) and reads the answers, in the forms this file gives them.
#include "data/DemandesServeur.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Marker of an archive database's name.
inline const QString MARQUEUR_ARCHIVE = QStringLiteral("_Restor_");

// The database is an archive database (its name holds the marker).
bool EstBaseArchive(const QString &base);
// The working database of a database: its name up to the marker, the whole name without it.
QString BaseDeTravail(const QString &base);

// Answer to "Archiver la base": the archive kept (full path on the server: the .zip, or the
// .ghbak backup when packing failed) and the packing error as a warning (empty when none).
struct TResultatArchivage {
    QString Fichier;
    QString Avertissement;
};
QString TexteResultatArchivage(const TResultatArchivage &r);
TResultatArchivage LireResultatArchivage(const QString &texte);

// The archives of the server's backup folder (.zip and .ghbak files), as the service lists them.
struct TArchiveServeur {
    QString Nom;       // file name, without folder
    qint64 Taille = 0; // bytes
    QDateTime Date;    // last write
};
struct TListeArchives {
    QString Dossier;   // the server's backup folder
    bool Existe = false;
    QList<TArchiveServeur> Archives;
};
QString TexteListeArchives(const TListeArchives &l);
TListeArchives LireListeArchives(const QString &texte);

// Requests of the session of `d` to the server's service, waited for (the interface keeps
// no progress window: for tests, the self-test and short requests).
TResultatArchivage ArchiverBase(TData1 &d, const TSuiviDemande &suivi = {});
TListeArchives ListerArchives(TData1 &d);
// Restores archive `AFichier` of the server's folder (its file name; a folder given with it
// is ignored) into the user's archive database and returns that database's name.
QString RestaurerArchive(TData1 &d, const QString &AFichier, const TSuiviDemande &suivi = {});
// Asks the service to drop the user's archive database of the session's working database
// and waits for it; errors are ignored (the next opening replaces a copy left behind).
void SupprimerBaseArchive(TData1 &d);
