#pragma once
// What the login dialog's server and database lists hold, and in which order.
#include <QString>
#include <QStringList>

class TMemoireConnexion;

// 0 for "ORMIZAN", 1 for a name holding "ORMIZAN", 2 for one holding "QUELTA", else 3.
int DatabaseRank(const QString &nom);

// Servers of the memory file that hold a visible database, plus the scanned ones,
// sorted without regard to case, "127.0.0.1" first.
QStringList ListeServeurs(const TMemoireConnexion &memoire, const QStringList &scannes);

// Visible databases of `serveur`, by DatabaseRank then alphabetically.
QStringList ListeBases(const TMemoireConnexion &memoire, const QString &serveur);

// Index to select in `bases`: `voulu`, else `derniere`, else "ORMIZAN", else the
// first one; -1 when the list is empty.
int IndexBaseChoisie(const QStringList &bases, const QString &voulu, const QString &derniere);
