#include "data/JeuDonnees.h"
#include "base/Erreurs.h"

TJeuDonnees::TJeuDonnees(QStringList noms, QVector<QMetaType> types, QVector<QVector<QVariant>> lignes)
    : FNoms(std::move(noms)), FTypes(std::move(types)), FLignes(std::move(lignes))
{
}

int TJeuDonnees::IndexColonne(const QString &nom) const
{
    for (int i = 0; i < FNoms.size(); ++i)
        if (FNoms.at(i).compare(nom, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TJeuDonnees::Valeur(int ligne, const QString &colonne) const
{
    const int c = IndexColonne(colonne);
    if (c < 0)
        throw EOrmizan(EOrmizan::Interne, QStringLiteral("Colonne introuvable : %1").arg(colonne));
    return FLignes.at(ligne).at(c);
}
