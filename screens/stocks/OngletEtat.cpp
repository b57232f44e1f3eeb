// Tab "Stocks et écarts": the current stock of every product in large figures, the
// history of stock days and the alerts.
#include "data/U_Data1.h"
#include "screens/stocks/DispositionPanneaux.h"
#include "screens/stocks/PanneauTitre.h"
#include "screens/stocks/RequetesStocks.h"
#include "screens/stocks/U_Stocks.h"
#include "core/Formats.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"
#include "ui/GrilleParties.h"
#include "core/Requete.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QColor ORANGE_FONCE(0xB4, 0x47, 0x2E);
const QColor SOMBRE(0x50, 0x3E, 0x2C);

const QStringList COLONNES_HISTORIQUE = {
    "date_operationnelle|Journée|D", "date_inventaire|Inventaire du|D", "produit|Produit",
    "prec_conforme|Stock préc.|N0", "transferes_depilage|Transférées|N0|S", "charges_camion|Camions|N0|S",
    "nb_declasses_2c|Déclassées 2e ch.|N0|S", "nb_casses|Casses|N0|S", "theo_conforme|Théorique conf.|N0",
    "inv_conforme|Physique conf.|N0", "ecart_conforme|Écart conf.|N0", "theo_2c|Théo. 2e ch.|N0",
    "inv_2c|Phys. 2e ch.|N0", "ecart_2c|Écart 2e ch.|N0", "theo_recyclage|Théo. recycl.|N0",
    "inv_recyclage|Phys. recycl.|N0", "ecart_recyclage|Écart recycl.|N0", "cumul_casses|Cumul casses|N0",
    "observation|Observation||L=200", "saisi_par_nom|Saisi par", "maj|Mis à jour|DT"};

const QStringList COLONNES_ALERTES = {
    "date_operationnelle|Journée|D", "date_inventaire|Inventaire du|D", "produit|Produit", "categorie|Catégorie||T",
    "theorique|Théorique|N0", "physique|Physique|N0", "ecart|Écart|N0", "message|Alerte||TL=380"};

// A grid in a titled panel, without group-by box.
TVueGrille *GrilleTitree(QVBoxLayout *vertical, const QString &titre, TRequete *requete, int hauteur)
{
    QVBoxLayout *corps = nullptr;
    QWidget *p = PanneauTitre(titre, &corps);
    auto *support = new QWidget;
    support->setMinimumHeight(hauteur);
    corps->addWidget(support, 1);
    vertical->addWidget(p, 1);
    TVueGrille *g = CreerGrille(support, requete);
    g->Grille()->BoiteGroupes()->hide();
    return g;
}

} // namespace

void TF_Stocks::ConstruireEtat()
{
    QWidget *contenu = NouvelOnglet(QStringLiteral("ETAT"), QStringLiteral("Stocks et écarts"));
    auto *vertical = static_cast<QVBoxLayout *>(contenu->layout());

    auto *rangee = new QWidget;
    auto *panneaux = new TDispositionPanneaux(rangee);
    const QVector<TProduit> produits = Data1() ? Data1()->Produits : QVector<TProduit>();
    for (const TProduit &produit : produits) {
        QVBoxLayout *corps = nullptr;
        QWidget *p = PanneauTitre(QStringLiteral("Stock actuel ") + produit.Code + QStringLiteral("  (palettes)"), &corps);
        auto *g = new QGridLayout;
        g->setHorizontalSpacing(22);
        g->setVerticalSpacing(2);
        TStockProduit k;
        k.ProduitId = produit.Id;
        int c = 0;
        auto chiffre = [&](const QString &titre, const QColor &couleur) {
            g->addWidget(Libelle(titre, 9.5), 0, c, Qt::AlignHCenter);
            QLabel *v = Libelle(QStringLiteral("-"), 22, true, &couleur);
            v->setAlignment(Qt::AlignCenter);
            v->setMinimumWidth(110);
            g->addWidget(v, 1, c++, Qt::AlignHCenter);
            return v;
        };
        k.Conforme = chiffre(QStringLiteral("Stock conforme"), ORANGE_FONCE);
        k.DeuxiemeChoix = chiffre(QStringLiteral("Stock 2e choix"), SOMBRE);
        k.Recyclage = chiffre(QStringLiteral("Attente recyclage"), SOMBRE);
        k.Casses = chiffre(QStringLiteral("Cumul des casses"), SOMBRE);
        corps->addLayout(g);
        panneaux->addWidget(p);
        K_Stock.append(k);
    }
    vertical->addWidget(rangee);

    auto jeu = [](const QString &sql) { return [sql] { return *Data1()->Ouvrir(sql); }; };
    Q_Hist = new TRequete(this, jeu(RequetesStocks::Historique));
    Q_Alertes = new TRequete(this, jeu(RequetesStocks::Alertes));
    G_Hist = GrilleTitree(vertical, QStringLiteral("Historique des journées de stock (inventaires de 06h00)"), Q_Hist, 340);
    G_Alertes = GrilleTitree(vertical, QStringLiteral("Alertes : écarts d'inventaire et stocks théoriques négatifs"),
                             Q_Alertes, 240);
}

void TF_Stocks::ChargerStockCourant()
{
    PJeuDonnees r = Data1()->Ouvrir(RequetesStocks::StockCourant);
    auto texte = [](const QVariant &v) {
        return v.isNull() ? QStringLiteral("-") : FormaterMasque(v.toDouble(), QStringLiteral("#,##0"));
    };
    for (int i = 0; i < r->NbLignes(); ++i) {
        const int id = VarEntier(r->Valeur(i, 0), 0);
        for (TStockProduit &k : K_Stock)
            if (k.ProduitId == id) {
                k.Conforme->setText(texte(r->Valeur(i, 1)));
                k.DeuxiemeChoix->setText(texte(r->Valeur(i, 2)));
                k.Recyclage->setText(texte(r->Valeur(i, 3)));
                k.Casses->setText(texte(r->Valeur(i, 4)));
            }
    }
}

void TF_Stocks::ChargerHistorique()
{
    Q_Hist->Ouvrir();
    PreparerColonnes(G_Hist, COLONNES_HISTORIQUE);
    Q_Alertes->Ouvrir();
    PreparerColonnes(G_Alertes, COLONNES_ALERTES);
    FHistoriqueAJour = true;
}

// The history and the alerts hold every stock day of the plant's life: read now when
// their tab is shown, otherwise when it is next shown.
void TF_Stocks::ChargerHistoriqueMontre()
{
    FHistoriqueAJour = false;
    if (Pages->tabBar()->tabData(Pages->currentIndex()).toString() == QLatin1String("ETAT"))
        ChargerHistorique();
}
