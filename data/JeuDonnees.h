#pragma once
// Fully fetched result set returned by TData1::Ouvrir: column names and types, and
// every row as typed values (Null = invalid-free null QVariant of the column type).
// It also offers a row cursor for code that walks the rows one by one.
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class TJeuDonnees {
public:
    TJeuDonnees() = default;
    TJeuDonnees(QStringList noms, QVector<QMetaType> types, QVector<QVector<QVariant>> lignes);

    int NbLignes() const { return int(FLignes.size()); }
    int NbColonnes() const { return int(FNoms.size()); }
    QString NomColonne(int c) const { return FNoms.at(c); }
    QMetaType TypeColonne(int c) const { return FTypes.at(c); }
    // Index of a column by name without regard to case; -1 when absent.
    int IndexColonne(const QString &nom) const;

    QVariant Valeur(int ligne, int colonne) const { return FLignes.at(ligne).at(colonne); }
    // Throws EOrmizan when the column does not exist.
    QVariant Valeur(int ligne, const QString &colonne) const;

    // Cursor over the rows.
    void Premier() { FCourant = 0; }
    void Suivant() { ++FCourant; }
    bool Eof() const { return FCourant >= NbLignes(); }
    int Courant() const { return FCourant; }
    void AllerA(int ligne) { FCourant = ligne; }
    QVariant Champ(const QString &colonne) const { return Valeur(FCourant, colonne); }

private:
    QStringList FNoms;
    QVector<QMetaType> FTypes;
    QVector<QVector<QVariant>> FLignes;
    int FCourant = 0;
};

using PJeuDonnees = std::unique_ptr<TJeuDonnees>;
