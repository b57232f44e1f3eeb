#include "screens/admin/U_References.h"
#include "core/LimitesSaisie.h"
#include "screens/admin/OutilsAdmin.h"
#include "ui/Apparence.h"
#include "ui/Application.h"
#include "ui/Controles.h"
#include "ui/Dialogue.h"
#include "ui/Grille.h"
#include "ui/VerificationLigne.h"
#include "ui/GrilleColonnes.h"
#include "core/Requete.h"

#include <QPushButton>

// ------------------------------------------------------------------ statements

namespace {

// Every product, active or not.
const QString SQL_PRODUITS = QStringLiteral("SELECT id, code, designation, actif FROM dbo.produits ORDER BY code");

// Every version of every reference, newest first within each product.
const QString SQL_REFERENCES = QStringLiteral("SELECT * FROM dbo.V_References ORDER BY produit, date_effet DESC");

// The reference of product :p0 in force on the server's today (prefills a new version).
const QString SQL_REFERENCE_DU_JOUR = QStringLiteral("SELECT * FROM dbo.F_Reference(:p0, dbo.F_Maintenant()::date)");

// Adds a version from a date of effect; the server refuses an empty reason, a second
// version on one date and a date inside history already sent to management.
const QString SQL_AJOUTER_REFERENCE = QStringLiteral(
    "SELECT dbo.P_Admin_Ajouter_Reference(:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9)");

// Sets a product's designation and active flag.
const QString SQL_MODIFIER_PRODUIT = QStringLiteral("SELECT dbo.P_Admin_Modifier_Produit(:p0, :p1, :p2)");

const QStringList COLONNES_PRODUITS = {
    QStringLiteral("code|Code||L=90"),
    QStringLiteral("designation|Désignation||TL=250"),
    QStringLiteral("actif|Actif||L=70"),
};

const QStringList COLONNES_REFERENCES = {
    QStringLiteral("produit|Produit||G"),
    QStringLiteral("date_effet|Date d'effet|D|L=100"),
    QStringLiteral("pieces_par_coupe|Pièces/coupe|N0|L=95"),
    QStringLiteral("pieces_par_claie|Pièces/claie|N0|L=90"),
    QStringLiteral("pieces_par_butee|Pièces/mvt butée|N0|L=115"),
    QStringLiteral("pieces_par_palette|Pièces/palette|N0|L=105"),
    QStringLiteral("briques_par_wagon|Briques/wagon|N0|L=105"),
    QStringLiteral("piles_par_wagon|Piles/wagon|N0|L=90"),
    QStringLiteral("poids_brique_kg|Poids brique (kg)|N3|L=120"),
    QStringLiteral("tonnage_wagon|Tonnage/wagon (t)|N3|L=125"),
    QStringLiteral("motif|Motif||L=220"),
    QStringLiteral("cree_par_nom|Créée par||L=130"),
    QStringLiteral("cree_le|Créée le|DT|L=130"),
};

// The seven values of a version, in dialog order: field of the reference, label.
struct TValeurReference {
    const char *champ;
    const char *libelle;
    const char *limite; // key of the server's limits
};
const TValeurReference VALEURS[] = {
    {"pieces_par_coupe", "Pièces par coupe", "PIECES_PAR_COUPE"},
    {"pieces_par_claie", "Pièces par claie", "PIECES_PAR_CLAIE"},
    {"pieces_par_butee", "Pièces par mouvement de butée", "PIECES_PAR_BUTEE"},
    {"pieces_par_palette", "Pièces par palette de dépilage", "PIECES_PAR_PALETTE"},
    {"briques_par_wagon", "Briques par wagon", "BRIQUES_PAR_WAGON"},
    {"piles_par_wagon", "Piles par wagon", "PILES_PAR_WAGON"},
};

} // namespace

// ------------------------------------------------------------------ building

void TF_References::Construire()
{
    setWindowTitle(QStringLiteral("Produits et références"));
    CreerFiltres(false, 0);
    B_Nouvelle = AjouterBoutonFiltre(QStringLiteral("Nouvelle version de référence"), QStringLiteral("ajouter"), 0,
                                     [this] { NouvelleReference(); });
    B_Produit = AjouterBoutonFiltre(QStringLiteral("Modifier le produit"), QStringLiteral("modifier"), 0,
                                    [this] { ModifierProduit(); });
    AjouterBoutonsExport();

    QWidget *bande = Panneau(P_Corps, TAlignement::Haut, CouleurFond(), 150);
    Q_Produits = RequeteEcran(this, SQL_PRODUITS);
    V_Produits = CreerGrille(bande, Q_Produits);
    SansPied(V_Produits);
    SansBoiteGroupes(V_Produits);
    connect(V_Produits, &QAbstractItemView::doubleClicked, this, [this] { ModifierProduit(); });
    Panneau(P_Corps, TAlignement::Haut, CouleurFond(), 8); // gap between the two grids

    Q = RequeteEcran(this, SQL_REFERENCES);
    V = CreerGrille(P_Corps, Q);
    SansPied(V);

    Ecouter({QStringLiteral("references_production"), QStringLiteral("produits")}, Q);
    Ecouter({QStringLiteral("produits")}, Q_Produits);
}

void TF_References::Initialiser(const QVariant &AParam)
{
    FParam = AParam;
    Rafraichir();
    FInitialise = true;
}

void TF_References::Rafraichir()
{
    Q_Produits->Ouvrir();
    PreparerColonnes(V_Produits, COLONNES_PRODUITS);
    Q->Ouvrir();
    PreparerColonnes(V, COLONNES_REFERENCES);
    V->expandAll();
}

TGrille *TF_References::GrilleExport() { return V ? V->Grille() : nullptr; }

// ------------------------------------------------------------------ changes

void TF_References::NouvelleReference()
{
    QStringList codes;
    QVariantList ids;
    for (const TProduit &p : Data1()->Produits) {
        codes << p.Code;
        ids << p.Id;
    }
    QVector<TChamp> choix = {ChampListe(QStringLiteral("Produit"), codes, ids)};
    if (!Dialogue(QStringLiteral("Nouvelle référence de calcul"), choix, QString(), 460) || choix.at(0).Valeur.isNull())
        return;
    const int produit = choix.at(0).Valeur.toInt();

    PJeuDonnees actuelle;
    if (!ExecuterProtege([&] { actuelle = Data1()->Ouvrir(SQL_REFERENCE_DU_JOUR, {produit}); }))
        return;
    auto courant = [&](const char *champ) {
        return actuelle->NbLignes() > 0 ? actuelle->Valeur(0, QString::fromLatin1(champ)) : QVariant();
    };
    QVector<TChamp> champs = {Champ(QStringLiteral("Date d'effet"), gcDate, AujourdhuiServeur().addDays(1), true)};
    for (const TValeurReference &v : VALEURS) {
        TChamp c = Champ(QString::fromUtf8(v.libelle), gcEntier, courant(v.champ), true);
        c.Min = LimiteSaisie(v.limite).Min;
        c.Max = LimiteSaisie(v.limite).Max;
        champs << c;
    }
    TChamp poids = Champ(QStringLiteral("Poids par brique (kg)"), gcDecimal, courant("poids_brique_kg"), true);
    poids.Max = LimiteSaisie("POIDS_BRIQUE_KG").Max; // (a weight of 0 is refused by the server, the field naming it)
    champs << poids << Limite(Champ(QStringLiteral("Motif du changement"), gcMemo, QVariant(), true), MaxSaisie("MOTIF_REFERENCE"));
    if (!Dialogue(QStringLiteral("Nouvelle référence - ") + Data1()->ProduitCode(produit), champs,
                  QStringLiteral("Applicable aux dossiers à partir de la date d'effet. Les dossiers déjà saisis ne "
                                 "sont pas recalculés ; les dossiers transmis ou validés ne peuvent pas être concernés."),
                  520))
        return;
    TParametres p = {produit, DateSQL(champs.at(0).Valeur.toDate())};
    for (int i = 1; i < champs.size(); ++i)
        p << champs.at(i).Valeur;
    if (ExecuterProtege([&] { Data1()->Executer(SQL_AJOUTER_REFERENCE, p); }))
        Recharger();
}

void TF_References::ModifierProduit()
{
    const int ligne = LigneFocalisee(V_Produits);
    if (ligne < 0)
        return;
    // The product is the one captured now, whatever the grid shows when the dialog closes.
    const TLigneCapturee produit(Q_Produits->Jeu(), ligne, {QStringLiteral("id")},
                                 {QStringLiteral("designation"), QStringLiteral("actif")});
    QVector<TChamp> champs = {
        Limite(Champ(QStringLiteral("Désignation"), gcTexte, produit.Valeur(QStringLiteral("designation")), true), MaxSaisie("DESIGNATION_PRODUIT")),
        Champ(QStringLiteral("Actif"), gcCase, produit.Valeur(QStringLiteral("actif"))),
    };
    if (!Dialogue(QStringLiteral("Produit ") + produit.Valeur(QStringLiteral("code")).toString(), champs, QString(), 460))
        return;
    bool valable = false;
    if (!ExecuterProtege([&] {
            Q_Produits->Ouvrir();
            valable = LigneToujoursValable(produit, Q_Produits->Jeu());
            if (valable)
                Data1()->Executer(SQL_MODIFIER_PRODUIT, {produit.Cle(), champs.at(0).Valeur, champs.at(1).Valeur.toBool()});
        })
        || !valable) {
        Recharger();
        return;
    }
    // The screens built from now on offer the products still active.
    ExecuterProtege([] { Data1()->ChargerProduits(); });
    Recharger();
}
