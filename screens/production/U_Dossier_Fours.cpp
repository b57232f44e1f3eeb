// Kiln exits tab of the production file: a new exit recorded at once under its operation
// id, the totals of each kiln, the grid of the exits in force, their change and cancellation.
#include "base/Erreurs.h"
#include "core/LimitesSaisie.h"
#include "data/U_Data1.h"
#include "screens/production/U_Dossier.h"
#include "screens/production/U_Dossier_Requetes.h"
#include "screens/production/U_Dossier_Outils.h"
#include "ui/Controles.h"
#include "ui/Dialogue.h"
#include "ui/EditeursChamps.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"
#include "ui/Messages.h"
#include "ui/VerificationLigne.h"
#include "core/Requete.h"
#include "base/U_Langue.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Dossier;

namespace {
const QStringList COLONNES_SORTIES = {
    QStringLiteral("four|Four||G"),
    QStringLiteral("produit|Produit"),
    QStringLiteral("nb_wagons|Wagons|N0|S"),
    QStringLiteral("ref_briques_par_wagon|Briques/wagon|N0"),
    QStringLiteral("nb_briques|Briques|N0|S"),
    QStringLiteral("ref_tonnage_wagon|t/wagon|N3"),
    QStringLiteral("tonnage|Tonnage (t)|N3|S"),
    QStringLiteral("saisi_par_nom|Saisi par"),
    QStringLiteral("saisi_le|Saisi le|DT"),
    QStringLiteral("modifie_par_nom|Modifié par"),
    QStringLiteral("modifie_le|Modifié le|DT")};
} // namespace

QWidget *TF_Dossier::ConstruireFours()
{
    QVBoxLayout *page = nullptr;
    QWidget *onglet = PageDefilante(page);

    auto *haut = new QHBoxLayout;
    haut->setSpacing(12);
    QVBoxLayout *corps = nullptr;
    haut->addWidget(PanneauSection(QStringLiteral("Nouvelle sortie de four"), corps), 3);
    corps->addWidget(Note(QStringLiteral("Plusieurs enregistrements possibles par four et par poste (un par produit sorti).")));
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(12);
    g->setVerticalSpacing(8);
    C_Four = new QComboBox;
    C_Four->addItem(Traduire(QStringLiteral("Four 1")), 1);
    C_Four->addItem(Traduire(QStringLiteral("Four 2")), 2);
    C_Four->setMinimumWidth(130);
    C_ProduitFour = new QComboBox;
    C_ProduitFour->setMinimumWidth(130);
    if (TData1 *d = Data1())
        for (const TProduit &p : d->Produits)
            C_ProduitFour->addItem(p.Code, p.Id);
    C_ProduitFour->setCurrentIndex(-1);
    E_Wagons = Entier(QStringLiteral("Nombre de wagons sortis"), MaxSaisie("NB_WAGONS"));
    g->addWidget(Texte(QStringLiteral("Four")), 0, 0);
    g->addWidget(C_Four, 0, 1, Qt::AlignLeft);
    g->addWidget(Texte(QStringLiteral("Produit")), 1, 0);
    g->addWidget(C_ProduitFour, 1, 1, Qt::AlignLeft);
    g->addWidget(Texte(QStringLiteral("Nombre de wagons sortis")), 2, 0);
    g->addWidget(E_Wagons, 2, 1, Qt::AlignLeft);
    g->setColumnStretch(2, 1);
    corps->addLayout(g);
    B_AjouterSortie = Bouton(nullptr, QStringLiteral("Enregistrer la sortie"), 0, [this] { AjouterSortie(); },
                             QStringLiteral("ajouter"));
    corps->addWidget(B_AjouterSortie, 0, Qt::AlignLeft);
    BrancherClavier({C_Four, C_ProduitFour, E_Wagons}, B_AjouterSortie);

    const QStringList titres = {QStringLiteral("Four 1"), QStringLiteral("Four 2"), QStringLiteral("Total des deux fours")};
    const QStringList mesures = {QStringLiteral("Wagons"), QStringLiteral("Briques"), QStringLiteral("Tonnage (t)")};
    for (int k = 0; k < 3; ++k) {
        QVBoxLayout *c = nullptr;
        haut->addWidget(PanneauSection(titres.at(k), c), 2);
        auto *t = new QGridLayout;
        t->setVerticalSpacing(6);
        for (int m = 0; m < 3; ++m) {
            t->addWidget(Texte(mesures.at(m), false, Gris()), m, 0);
            R_Four[k][m] = Texte(QStringLiteral("-"), true, k == 2 ? Bleu() : QColor(40, 40, 40), 13);
            R_Four[k][m]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            t->addWidget(R_Four[k][m], m, 1);
        }
        c->addLayout(t);
        c->addStretch();
    }
    page->addLayout(haut);

    QVBoxLayout *liste = nullptr;
    QWidget *panneau = PanneauSection(QStringLiteral("Sorties enregistrées pour ce poste"), liste);
    auto *hoteGrille = new QWidget;
    hoteGrille->setMinimumHeight(260);
    Q_Sorties = new TRequete(this);
    V_Sorties = CreerGrille(hoteGrille, Q_Sorties);
    liste->addWidget(hoteGrille, 1);
    auto *boutons = new QHBoxLayout;
    B_ModifierSortie = Bouton(nullptr, QStringLiteral("Modifier la sortie"), 0, [this] { ModifierSortie(); },
                              QStringLiteral("modifier"));
    B_AnnulerSortie = Bouton(nullptr, QStringLiteral("Annuler la sortie"), 0, [this] { AnnulerSortie(); },
                             QStringLiteral("annuler"));
    boutons->addWidget(B_ModifierSortie);
    boutons->addWidget(B_AnnulerSortie);
    L_SortiesAnnulees = Texte(QString(), false, Gris());
    boutons->addWidget(L_SortiesAnnulees, 1);
    liste->addLayout(boutons);
    page->addWidget(panneau, 1);
    return onglet;
}

// The file's exits in force, grouped by kiln.
void TF_Dossier::ChargerFours()
{
    const int id = FId;
    Q_Sorties->DefinirChargeur([id] {
        return *Data1()->Ouvrir(DossierSql::Sorties(),
                                {id});
    });
    const bool premiere = !Q_Sorties->EstOuverte();
    Q_Sorties->Ouvrir();
    PreparerColonnes(V_Sorties, COLONNES_SORTIES);
    if (premiere)
        V_Sorties->scrollToTop(); // the first group's caption in sight
}

// Totals of each kiln and of both from V_Dossiers, and the count of cancelled exits.
void TF_Dossier::ChargerTotauxFours()
{
    PJeuDonnees r = Data1()->Ouvrir(
        DossierSql::TotauxFours(),
        {FId});
    for (int k = 0; k < 3; ++k)
        for (int m = 0; m < 3; ++m) {
            const QVariant v = r->NbLignes() ? r->Valeur(0, k * 3 + m) : QVariant();
            R_Four[k][m]->setText(m == 2 ? TexteDecimal3(v) : TexteEntier(v));
        }
    const int annulees = r->NbLignes() ? r->Valeur(0, 9).toInt() : 0;
    L_SortiesAnnulees->setText(annulees > 0 ? QString::number(annulees)
                                                  + Traduire(QStringLiteral(" sortie(s) annulée(s) - détail dans l'onglet Historique"))
                                            : QString());
}

void TF_Dossier::AjouterSortie()
{
    if (!VerifierLimites({E_Wagons}))
        return;
    const QVariant wagons = E_Wagons->Valeur();
    if (C_Four->currentIndex() < 0 || C_ProduitFour->currentIndex() < 0 || wagons.isNull() || wagons.toInt() <= 0) {
        Attention(QStringLiteral("Choisir le four, le produit et un nombre de wagons supérieur à zéro."));
        return;
    }
    {
        TBoutonOccupe occupe(B_AjouterSortie);
        try {
            Data1()->Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Ajouter_Sortie_Four(:p0, :p1, :p2, :p3, :p4)"),
                            {FId, C_Four->currentData(), C_ProduitFour->currentData(), wagons, FGuidSortie});
        } catch (const std::exception &e) {
            // The same operation id goes with the next sending: an exit that reached the
            // server before the failure is then answered, not recorded twice.
            Erreur(MessageErreur(e));
            return;
        }
        FGuidSortie = NouveauGuid();
        E_Wagons->clear();
        Protege([this] {
            ChargerFours();
            ChargerTotauxFours();
            ChargerPartiesEntete();
        });
    }
    E_Wagons->setFocus();
}

// The exit selected in the grid, captured with its key and the values a dialog shows;
// empty (and the user told) when none is.
TLigneCapturee TF_Dossier::SortieChoisie()
{
    const int ligne = V_Sorties->LigneCourante();
    if (ligne < 0) {
        Attention(QStringLiteral("Sélectionnez une sortie dans la liste."));
        return TLigneCapturee();
    }
    return TLigneCapturee(Q_Sorties->Jeu(), ligne, {QStringLiteral("id")},
                          {QStringLiteral("four"), QStringLiteral("produit"), QStringLiteral("nb_wagons")});
}

// After a kiln dialog: the exits as they are now, and whether the one captured is still
// there as it was shown; then, when it is, the write.
void TF_Dossier::EcrireSortie(const TLigneCapturee &sortie, const std::function<void()> &ecrire)
{
    Protege([&] {
        ChargerFours();
        if (LigneToujoursValable(sortie, Q_Sorties->Jeu()))
            ecrire();
        ChargerFours();
        ChargerTotauxFours();
        ChargerPartiesEntete();
    });
}

void TF_Dossier::ModifierSortie()
{
    const TLigneCapturee sortie = SortieChoisie();
    if (sortie.Vide())
        return;
    const QString produit = sortie.Valeur(QStringLiteral("produit")).toString();
    QStringList codes;
    QVariantList ids;
    QVariant courant;
    for (const TProduit &p : Data1()->Produits) {
        codes << p.Code;
        ids << p.Id;
        if (p.Code == produit)
            courant = p.Id;
    }
    TChamp nb = Champ(QStringLiteral("Nombre de wagons"), gcEntier, sortie.Valeur(QStringLiteral("nb_wagons")), true);
    nb.Min = 1;
    nb.Max = 999;
    QVector<TChamp> champs = {ChampListe(QStringLiteral("Produit"), codes, ids, courant), nb};
    if (!Dialogue(Traduire(QStringLiteral("Modifier la sortie du four ")) + sortie.Valeur(QStringLiteral("four")).toString(),
                  champs, QString(), 420))
        return;
    EcrireSortie(sortie, [&] {
        Data1()->Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Modifier_Sortie_Four(:p0, :p1, :p2)"),
                        {sortie.Cle(), champs.at(0).Valeur, champs.at(1).Valeur});
    });
}

void TF_Dossier::AnnulerSortie()
{
    const TLigneCapturee sortie = SortieChoisie();
    if (sortie.Vide())
        return;
    QVector<TChamp> champs = {Limite(Champ(QStringLiteral("Motif de l'annulation"), gcMemo, QVariant(), true), MaxSaisie("MOTIF_ANNULATION_SORTIE"))};
    const QString titre = Traduire(QStringLiteral("Annuler la sortie : four ")) + sortie.Valeur(QStringLiteral("four")).toString()
                          + QStringLiteral(", ") + sortie.Valeur(QStringLiteral("produit")).toString() + QStringLiteral(", ")
                          + sortie.Valeur(QStringLiteral("nb_wagons")).toString() + Traduire(QStringLiteral(" wagon(s)"));
    if (!Dialogue(titre, champs,
                  QStringLiteral("La sortie n'est pas supprimée : elle est conservée comme annulée, avec le motif, dans "
                                 "l'historique."),
                  460))
        return;
    EcrireSortie(sortie, [&] {
        Data1()->Executer(QStringLiteral("SELECT dbo.P_Annuler_Sortie_Four(:p0, :p1)"), {sortie.Cle(), champs.at(0).Valeur});
    });
}
