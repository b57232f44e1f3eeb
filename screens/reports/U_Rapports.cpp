#include "screens/reports/U_Rapports.h"
#include "cadre/Ecrans.h"
#include "data/U_Data1.h"
#include "core/etats/ColonnesRapports.h"
#include "screens/reports/U_Etats.h"
#include "ui/U_UI.h"

#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {
const QStringList REGROUPEMENTS{"Journalier", "Hebdomadaire", "Mensuel", "Trimestriel", "Annuel", "Toute la période"};
const QString CODES_REGROUPEMENT = QStringLiteral("JSMTAP");
const QStringList EQUIPEMENTS{"Tous",      "Ligne L1", "Ligne L2",    "Séchoir S1", "Séchoir S2",
                              "Four F1",   "Four F2",  "Dépilage D1", "Dépilage D2"};

QString DateAffichee(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Disables controls for the time of a call and enables them again whatever happens.
struct TDesactives {
    QList<QWidget *> controles;
    explicit TDesactives(QList<QWidget *> c) : controles(std::move(c))
    {
        for (QWidget *w : controles)
            w->setEnabled(false);
    }
    ~TDesactives()
    {
        for (QWidget *w : controles)
            w->setEnabled(true);
    }
};
} // namespace

void NumerosEquipement(int index, int &ligne, int &sechoir, int &four, int &depilage)
{
    ligne = sechoir = four = depilage = 0;
    if (index < 1 || index > 8)
        return;
    const int numero = (index - 1) % 2 + 1;
    switch ((index - 1) / 2) {
    case 0: ligne = numero; break;
    case 1: sechoir = numero; break;
    case 2: four = numero; break;
    default: depilage = numero; break;
    }
}

QDate DebutRegroupement(int index, const QDate &aujourdhui)
{
    if (index <= 1)
        return QDate(aujourdhui.year(), aujourdhui.month(), 1);
    if (index <= 4)
        return QDate(aujourdhui.year(), 1, 1);
    return QDate();
}

TF_Rapports::TF_Rapports(QWidget *AOwner) : TF_ListeBase(AOwner) { setWindowTitle(QStringLiteral("Rapports de production")); }

void TF_Rapports::Construire()
{
    CreerFiltres(true, 0);
    {
        const QSignalBlocker bloque(E_Du);
        E_Du->setDate(DebutRegroupement(0, AujourdhuiUI()));
    }
    C_Regroupement = AjouterListe(QStringLiteral("Rapport"), REGROUPEMENTS, 150);
    disconnect(C_Regroupement, nullptr, this, nullptr); // its own rule moves the dates first
    connect(C_Regroupement, &QComboBox::currentIndexChanged, this, &TF_Rapports::RegroupementChange);
    C_Equipe = AjouterListe(QStringLiteral("Équipe"), {"Toutes", "A", "B", "C", "D"}, 100);
    C_Poste = AjouterListe(QStringLiteral("Poste"), {"Tous", "Matin", "Après-midi", "Nuit"}, 120);
    C_Equipement = AjouterListe(QStringLiteral("Équipement"), EQUIPEMENTS, 140);
    QStringList produits{QStringLiteral("Tous")};
    if (Data1())
        for (const TProduit &p : Data1()->Produits)
            produits << p.Code;
    C_Produit = AjouterListe(QStringLiteral("Produit"), produits, 100);

    B_Apercu = AjouterBoutonFiltre(QStringLiteral("Aperçu / Imprimer"), QStringLiteral("rapport"), 150, [this] { Apercu(); });
    if (ADroitUI(QStringLiteral("MODELES_IMPRESSION"))) {
        B_Modele = AjouterBoutonFiltre(QStringLiteral("Modèle"), QStringLiteral("modifier"), 110, {});
        auto *menu = new QMenu(B_Modele);
        menu->addAction(Traduire(QStringLiteral("Modifier le modèle")) + QStringLiteral(" (") + Traduire(QStringLiteral("Concepteur de rapport"))
                            + QLatin1Char(')'),
                        this, [this] { Concevoir(); });
        menu->addAction(Traduire(QStringLiteral("Remettre le modèle d'origine")), this, [this] { RemettreOrigine(); });
        B_Modele->setMenu(menu);
    }
    AjouterBoutonsExport();

    Pages = new QTabWidget(P_Corps);
    Aligner(Pages, TAlignement::Client);
    Q = new TRequete(this);
    Q->DefinirChargeur([this] {
        const TFiltreRapport f = Filtre();
        PJeuDonnees r = Data1()->Ouvrir(
            QStringLiteral("SELECT * FROM dbo.P_Rapport_Production(:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9)"),
            {DuSQL(), AuSQL(), f.Regroupement, f.Equipe, f.Poste, f.Ligne, f.Sechoir, f.Four, f.Depilage, f.Produit});
        return std::move(*r);
    });
    auto *prod = new QWidget;
    auto *stock = new QWidget;
    Pages->addTab(prod, Traduire(QStringLiteral("Production")));
    Pages->addTab(stock, Traduire(QStringLiteral("Stocks et expédition")));
    V_Prod = CreerGrille(prod, Q);
    V_Stock = CreerGrille(stock, Q);
    AjusterOnglets(Pages);
    Ecouter({"fabrication", "sechage", "sorties_fours", "depilage", "expeditions", "stock_journees", "dossiers_production"}, Q);
}

void TF_Rapports::Initialiser(const QVariant &AParam)
{
    FParam = AParam;
    FInitialise = true;
    Recharger();
}

void TF_Rapports::Rafraichir()
{
    if (!FInitialise)
        return;
    Q->Ouvrir();
    PreparerColonnes(V_Prod, ColonnesProduction());
    PreparerColonnes(V_Stock, ColonnesStocks());
}

void TF_Rapports::RegroupementChange()
{
    const QDate aujourdhui = AujourdhuiUI();
    const QDate du = DebutRegroupement(C_Regroupement->currentIndex(), aujourdhui);
    {
        const QSignalBlocker a(E_Du), b(E_Au);
        if (du.isValid())
            E_Du->setDate(du);
        E_Au->setDate(aujourdhui);
    }
    FiltreChange();
}

void TF_Rapports::TestPeriode(const QDate &ADu, const QDate &AAu, int ARegroupement)
{
    {
        const QSignalBlocker a(E_Du), b(E_Au), c(C_Regroupement);
        E_Du->setDate(ADu);
        E_Au->setDate(AAu);
        C_Regroupement->setCurrentIndex(ARegroupement);
    }
    Recharger();
}

void TF_Rapports::AllerOnglet(int I)
{
    if (I >= 0 && I < Pages->count())
        Pages->setCurrentIndex(I);
}

TGrille *TF_Rapports::Grille() { return Pages->currentIndex() == 1 ? V_Stock->Grille() : V_Prod->Grille(); }

TFiltreRapport TF_Rapports::Filtre() const
{
    TFiltreRapport f;
    const int r = qMax(0, C_Regroupement->currentIndex());
    f.Regroupement = CODES_REGROUPEMENT.mid(r, 1);
    f.Equipe = C_Equipe->currentIndex() > 0 ? C_Equipe->currentText() : QString();
    static const QStringList postes{QString(), QStringLiteral("M"), QStringLiteral("A"), QStringLiteral("N")};
    f.Poste = postes.value(C_Poste->currentIndex());
    NumerosEquipement(C_Equipement->currentIndex(), f.Ligne, f.Sechoir, f.Four, f.Depilage);
    f.Produit = C_Produit->currentIndex() > 0 ? C_Produit->currentText() : QString();
    return f;
}

QString TF_Rapports::LibelleRegroupement() const
{
    return REGROUPEMENTS.value(qMax(0, C_Regroupement->currentIndex())).toLower();
}

QString TF_Rapports::CodeRapport() const
{
    return (Pages->currentIndex() == 1 ? QStringLiteral("RAPPORT_STOCKS_") : QStringLiteral("RAPPORT_PRODUCTION_"))
           + Filtre().Regroupement;
}

QString TF_Rapports::Libelle() const
{
    return QStringLiteral("Rapport ") + LibelleRegroupement() + QStringLiteral(" - ") + Pages->tabText(Pages->currentIndex());
}

QString TF_Rapports::TitreRapport() const
{
    return QStringLiteral("Rapport de production ") + LibelleRegroupement() + QStringLiteral(" - ")
           + Pages->tabText(Pages->currentIndex());
}

QString TF_Rapports::TexteFiltres() const
{
    QString t;
    const struct {
        const QComboBox *liste;
        const char *mot;
    } filtres[] = {{C_Equipe, "équipe"}, {C_Poste, "poste"}, {C_Equipement, "équipement"}, {C_Produit, "produit"}};
    for (const auto &f : filtres)
        if (f.liste->currentIndex() > 0)
            t += QStringLiteral(", ") + QString::fromUtf8(f.mot) + QLatin1Char(' ') + f.liste->currentText();
    return t;
}

QString TF_Rapports::SousTitre() const
{
    return QStringLiteral("EURL ORMIZAN  -  Période du ") + DateAffichee(E_Du->date()) + QStringLiteral(" au ")
           + DateAffichee(E_Au->date()) + TexteFiltres();
}

QString TF_Rapports::TitreExport()
{
    return QStringLiteral("Rapport de production ") + LibelleRegroupement() + QStringLiteral(" - ")
           + Pages->tabText(Pages->currentIndex()) + QStringLiteral(" - du ") + DateAffichee(E_Du->date())
           + QStringLiteral(" au ") + DateAffichee(E_Au->date()) + TexteFiltres();
}

QStringList TF_Rapports::ColonnesActives() const { return Pages->currentIndex() == 1 ? ColonnesStocks() : ColonnesProduction(); }

void TF_Rapports::Apercu()
{
    const TDesactives d({V_Prod, V_Stock, B_Apercu});
    AfficherEtat(Q->Jeu(), CodeRapport(), Libelle(), ColonnesActives(), TitreRapport(), SousTitre());
}

void TF_Rapports::Concevoir()
{
    ConcevoirEtat(Q->Jeu(), CodeRapport(), Libelle(), ColonnesActives(), TitreRapport(), SousTitre());
}

void TF_Rapports::RemettreOrigine()
{
    if (!ModeleModifie(CodeRapport())) {
        Info(QStringLiteral("Ce rapport utilise déjà le modèle d'origine."));
        return;
    }
    if (Confirmer(QStringLiteral("Remettre le modèle d'origine pour « ") + Libelle() + QStringLiteral(" » ?\n")
                  + QStringLiteral("Les modifications faites dans le concepteur seront perdues.")))
        ModeleOrigine(CodeRapport(), Libelle());
}

void TF_Rapports::ExporterModele(const QString &AFichier, bool APDF)
{
    ExporterEtat(Q->Jeu(), CodeRapport(), Libelle(), ColonnesActives(), TitreRapport(), SousTitre(), AFichier, APDF);
}

void EnregistrerRapports() { EnregistrerEcran(QStringLiteral("TF_Rapports"), ClasseEcran<TF_Rapports>()); }
