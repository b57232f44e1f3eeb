#pragma once
// A row of a grid taken before an edit or cancel dialog opens: the record's key and a
// copy of its values. The change listener may reload the grid while the dialog is
// open (another workstation added or changed a row); the action then works on this
// copy and its key, never on whatever row stands at the grid's position afterwards.
// Compared with a fresh reading, it tells whether the record is still there as it
// was shown.
#include "data/JeuDonnees.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

class TLigneCapturee {
public:
    enum TEtat { Inchangee, Modifiee, Disparue };

    TLigneCapturee() = default;
    // Row `ligne` of `jeu`, identified by the fields `cle` (one or several), and the
    // fields `suivis` whose change by someone else must be told before writing.
    TLigneCapturee(const TJeuDonnees &jeu, int ligne, QStringList cle, QStringList suivis);

    // The row of `jeu` whose field `cle` holds `valeur` (an empty capture when none does).
    static TLigneCapturee Chercher(const TJeuDonnees &jeu, const QString &cle, const QVariant &valeur, QStringList suivis);

    bool Vide() const { return FNoms.isEmpty(); }
    // Any field of the row as it was read (Null for an unknown field).
    QVariant Valeur(const QString &champ) const;
    // The key's value (its first field).
    QVariant Cle() const { return FCle.isEmpty() ? QVariant() : Valeur(FCle.first()); }

    // Index of the same record in `jeu` (by its key), -1 when it is not there.
    int Retrouver(const TJeuDonnees &jeu) const;
    // The record in a fresh reading: gone, changed in one of the followed fields, or as shown.
    TEtat Comparer(const TJeuDonnees &frais) const;

private:
    QStringList FNoms;
    QVector<QVariant> FValeurs;
    QStringList FCle;
    QStringList FSuivis;
};

// Two values read from the server are the same (numbers of different types compared
// as numbers, Null equals Null only).
bool ValeursEgales(const QVariant &a, const QVariant &b);
