#include "core/tableau/ChiffresTableauBord.h"

const QStringList &TablesTuilesTableauBord()
{
    static const QStringList tables{"dossiers_production", "fabrication", "sechage", "depilage", "sorties_fours",
                                    "expeditions", "stock_journees", "sorties_deuxieme_choix", "recyclages"};
    return tables;
}

QVariant TChiffresTableauBord::Valeur(const TJeuDonnees &jeu, const QString &nom)
{
    const int c = jeu.IndexColonne(nom);
    return jeu.NbLignes() > 0 && c >= 0 ? jeu.Valeur(0, c) : QVariant();
}

QVector<QVariant> TChiffresTableauBord::ParProduit(const TJeuDonnees &jeu, const QString &prefixe) const
{
    QVector<QVariant> valeurs;
    for (int i = 0; i < Produits.size(); ++i)
        valeurs << Valeur(jeu, prefixe + QString::number(i));
    return valeurs;
}

QVariant TChiffresTableauBord::SommeStock(const QString &colonne) const
{
    const int c = Stocks.IndexColonne(colonne);
    QVariant total;
    for (int i = 0; c >= 0 && i < Stocks.NbLignes(); ++i) {
        const QVariant v = Stocks.Valeur(i, c);
        if (!v.isNull())
            total = total.toDouble() + v.toDouble();
    }
    return total;
}

QStringList TChiffresTableauBord::ProduitsStock() const
{
    QStringList codes;
    const int c = Stocks.IndexColonne(QStringLiteral("produit"));
    for (int i = 0; c >= 0 && i < Stocks.NbLignes(); ++i)
        codes << Stocks.Valeur(i, c).toString();
    return codes;
}

QVector<QVariant> TChiffresTableauBord::ColonneStock(const QString &colonne) const
{
    QVector<QVariant> valeurs;
    const int c = Stocks.IndexColonne(colonne);
    for (int i = 0; c >= 0 && i < Stocks.NbLignes(); ++i)
        valeurs << Stocks.Valeur(i, c);
    return valeurs;
}

TChiffresTableauBord LireChiffresTableauBord(const TFiltreTableauBord &filtre, const QStringList &produits,
                                             const TLecteurTableauBord &lire)
{
    TChiffresTableauBord c;
    c.Produits = produits;
    QVariantList p = filtre.Parametres();
    for (const QString &code : produits)
        p << code;
    c.Production = lire(RequeteTuilesProduction(int(produits.size())), p);
    c.Expeditions = lire(RequeteTuilesExpeditions(int(produits.size())), p);
    c.Stocks = lire(RequeteTuilesStocks(), {});
    c.Controle = lire(RequeteTuilesControle(), filtre.Parametres());
    return c;
}
