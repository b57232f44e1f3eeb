#pragma once
// Paths the program writes to, renames or deletes when their name comes from the server or
// from a file (archive and backup names, names inside a ZIP, paths the server's procedures
// return): each must lie inside the folder chosen for it, symbolic links followed, before
// anything is touched.
#include <QString>

// `nom` is a bare file name: not empty, no folder part ("/" or "\"), not "." nor "..", no
// drive ("C:"), no NUL character.
bool EstNomFichierSimple(const QString &nom);

// Path of file `nom` in folder `dossier` (the folder's real path, links followed), when `nom`
// is a bare file name and the file, if it exists already (or is a link, even broken), really
// lies inside that folder. Throws EOrmizan "Chemin refusé : ..." otherwise.
QString CheminDansDossier(const QString &dossier, const QString &nom);

// The same for full path `chemin` said to be in `dossier` (as a server's procedure returns
// it): no ".." part, its folder really the chosen folder, its file checked as above.
QString CheminSousDossier(const QString &dossier, const QString &chemin);
