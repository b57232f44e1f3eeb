// The self-test's entry of a whole file: a fixed data set typed and saved through the
// screen's own actions, then validated and transmitted; returns what the screen shows.
#include "data/U_Data1.h"
#include "screens/production/U_Dossier.h"
#include "screens/production/U_Dossier_Outils.h"
#include "ui/EditeursChamps.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace Dossier;

QString TF_Dossier::TestSaisie()
{
    const QVector<TProduit> produits = Data1()->Produits;
    auto indexProduit = [&](const QString &code) {
        for (int k = 0; k < produits.size(); ++k)
            if (produits.at(k).Code == code)
                return k;
        return -1;
    };
    struct TLigne {
        const char *produit;
        int piles, compteur, claies, coupes, butee;
    };
    const TLigne lignes[2] = {{"B08", 150, 27000, 320, 1000, 600}, {"B12", 130, 25200, 390, 1200, 850}};
    for (int n = 1; n <= 2; ++n) {
        TFab &F = Fab[n - 1];
        const TLigne &l = lignes[n - 1];
        F.Produit->setCurrentIndex(F.Produit->findText(QString::fromLatin1(l.produit)));
        F.Piles->DefinirValeur(l.piles);
        F.Mouleuse->DefinirValeur(l.compteur);
        F.Claies->DefinirValeur(l.claies);
        F.Coupeur->DefinirValeur(l.coupes);
        F.Butee->DefinirValeur(l.butee);
        EnregistrerFabrication(n);
    }
    const std::pair<const char *, int> sechoirs[2] = {{"B08", 310}, {"B12", 385}};
    for (int n = 1; n <= 2; ++n) {
        const int k = indexProduit(QString::fromLatin1(sechoirs[n - 1].first));
        if (k >= 0 && k < Sec[n - 1].Claies.size())
            Sec[n - 1].Claies.at(k)->DefinirValeur(sechoirs[n - 1].second);
        EnregistrerSechage(n);
    }
    const int b08 = indexProduit(QStringLiteral("B08"));
    if (b08 >= 0 && b08 < Dep[0].Palettes.size())
        Dep[0].Palettes.at(b08)->DefinirValeur(40);
    EnregistrerDepilage(1);
    for (int k = 0; k < Dep[1].Palettes.size(); ++k)
        if (k != b08)
            Dep[1].Palettes.at(k)->DefinirValeur(30);
    EnregistrerDepilage(2);
    const struct {
        int four;
        const char *produit;
        int wagons;
    } sorties[] = {{1, "B08", 12}, {1, "B12", 5}, {2, "B08", 8}, {2, "B12", 4}};
    for (const auto &s : sorties) {
        C_Four->setCurrentIndex(C_Four->findData(s.four));
        C_ProduitFour->setCurrentIndex(C_ProduitFour->findText(QString::fromLatin1(s.produit)));
        E_Wagons->DefinirValeur(s.wagons);
        AjouterSortie();
    }

    auto casse = [](const QVector<QLabel *> &l, int k) { return k < l.size() ? l.at(k)->text() : QStringLiteral("-"); };
    QString ligne = Remplir(QStringLiteral("Fab1 casse=%s heures=%s | Fab2 casse=%s | Sec1 casse=%s | Sec2 casse=%s | "
                                           "Dep1=%s | Dep2=%s | F1=%s w %s t | F2=%s w %s t | Total=%s t | statut=%s"),
                            {Fab[0].R_Casse->text(), Fab[0].R_Heures->text(), Fab[1].R_Casse->text(),
                             casse(Sec[0].R_Casse, 0), casse(Sec[1].R_Casse, 1), Dep[0].R_Total->text(),
                             Dep[1].R_Total->text(), R_Four[0][0]->text(), R_Four[0][2]->text(), R_Four[1][0]->text(),
                             R_Four[1][2]->text(), R_Four[2][2]->text(), FStatut});
    ValiderChef();
    ligne += QStringLiteral(" | apres validation=") + FStatut;
    Transmission(false);
    ligne += QStringLiteral(" | apres transmission=") + FStatut;
    return ligne;
}
