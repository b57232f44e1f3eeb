#pragma once
// The work of the server's backup service, done on the server machine with the PostgreSQL
// tools and the service's administration connection: archives packed into the protected ZIP,
// the daily backup, the list of the backup folder's archives, the restore of one of them into
// an archive database owned by the owner role, and the drop of that database.
#include "data/Archives.h"

#include <QProcessEnvironment>

// What one request's work needs: the service's connection to the request's database, the
// PostgreSQL tools pointed at that database, the backup folder and the progress report.
struct TTravailServeur {
    PGconn *Connexion = nullptr;
    QProcessEnvironment Outils;
    QString Dossier;
    TSuiviDemande Suivi;
};

// Folder of the server's backups and archives: the server's deployment setting
// [SAUVEGARDE] Dossier when set, else the local server's backup folder.
QString DossierSauvegardesServeur();

// An archive of the database, named by the server (P_Archive), checked, packed into the ZIP
// with the archive password (the backup file removed once the ZIP is verified; a packing
// error keeps it, as a warning). The server records the outcome. Backup errors are thrown.
TResultatArchivage ArchiverSurServeur(const TTravailServeur &t, const QString &motDePasse = QString());

// The daily backup when the server says one is due (P_Sauvegarde_Auto): the weekday's file,
// checked, the outcome recorded. Returns the file written, empty when none was due.
QString SauvegardeDuJour(const TTravailServeur &t);

// The archives (.zip, .ghbak, any case) of folder `dossier`: regular files only, newest first.
TListeArchives ListerArchivesDossier(const QString &dossier);

// Path of archive `nom` of folder `dossier`, when it is one the service may read: a bare
// file name (no separator, not "." nor ".."), of an existing file whose real path stays in
// the folder (a symbolic link leaving it is refused). Throws EOrmizan otherwise.
QString CheminArchiveAdmis(const QString &dossier, const QString &nom);

// Restores archive `nom` of the backup folder into `baseArchive` (this database's archive
// name, checked by the server), replacing an older copy only once the file was read; the
// database is created by the service with the owner role as owner, and every restored object
// belongs to that role (event triggers left out). Returns `baseArchive`.
QString RestaurerSurServeur(const TTravailServeur &t, const QString &nom, const QString &baseArchive,
                            const QString &motDePasse = QString());

// Drops archive database `base` of the connection's database (any other name is refused),
// its sessions ended first.
void SupprimerBaseServeur(PGconn *c, const QString &base);
