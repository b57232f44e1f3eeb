// The stocks screen: its five tabs, the refresh of everything, the tab codes, the
// rights and the listeners. Each tab's own work is in OngletJournee.cpp,
// OngletsMouvements.cpp and OngletEtat.cpp.
#include "screens/stocks/U_Stocks.h"
#include "ui/Application.h"
#include "cadre/Theme.h"
#include "data/U_Data1.h"
#include "screens/stocks/RequetesStocks.h"
#include "ui/Apparence.h"
#include "core/Contexte.h"
#include "ui/Controles.h"
#include "ui/EditeursChamps.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"
#include "core/Requete.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const QStringList TABLES_STOCKS = {QStringLiteral("stock_journees"), QStringLiteral("depilage"),
                                   QStringLiteral("expeditions"), QStringLiteral("sorties_deuxieme_choix"),
                                   QStringLiteral("recyclages")};
const QStringList TABLES_MOUVEMENTS = {QStringLiteral("expeditions"), QStringLiteral("sorties_deuxieme_choix"),
                                       QStringLiteral("recyclages")};
} // namespace

QDateTime TF_Stocks::Maintenant() const { return Horloge ? Horloge() : MaintenantServeur(); }

QDate TF_Stocks::Journee() const
{
    return E_Journee && E_Journee->date() > E_Journee->minimumDate() ? E_Journee->date() : QDate();
}

// A tab holding a vertically scrolling area on the light background; returns the
// area's content, where the tab's white panels go.
QWidget *TF_Stocks::NouvelOnglet(const QString &ACode, const QString &ACaption)
{
    auto *zone = new QScrollArea;
    zone->setWidgetResizable(true);
    zone->setFrameShape(QFrame::NoFrame);
    zone->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *contenu = new QWidget;
    PeindreFond(contenu, QColor(0xF3, 0xF5, 0xF7));
    auto *l = new QVBoxLayout(contenu);
    l->setContentsMargins(10, 10, 10, 10);
    l->setSpacing(10);
    zone->setWidget(contenu);
    const int i = Pages->addTab(zone, ACaption);
    Pages->tabBar()->setTabData(i, ACode);
    return contenu;
}

void TF_Stocks::Construire()
{
    setWindowTitle(QStringLiteral("Stocks et expédition"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    Pages = new QTabWidget(this);
    l->addWidget(Pages);
    TPalette palette = PaletteEcrans();
    palette.TabHeight = 30;
    AppliquerTheme(Pages, palette);

    ConstruireJournee();
    ConstruireMouvement(0, QStringLiteral("Expéditions"), QStringLiteral("Nouveau chargement sur camion"),
                        QStringLiteral("Camion (immatriculation)"), QString(), QStringLiteral("Enregistrer le chargement"),
                        QStringLiteral("camion"));
    ConstruireMouvement(1, QStringLiteral("Sorties 2e choix"), QStringLiteral("Nouvelle sortie du stock 2e choix"),
                        QStringLiteral("Destination"), QStringLiteral("Référence (bon ou facture)"),
                        QStringLiteral("Enregistrer la sortie"), QStringLiteral("deuxieme_choix"));
    ConstruireMouvement(2, QStringLiteral("Recyclage"), QStringLiteral("Palettes effectivement recyclées"), QString(),
                        QStringLiteral("Référence (vide = automatique)"), QStringLiteral("Enregistrer le recyclage"),
                        QStringLiteral("recyclage"));
    ConstruireEtat();
    AjusterOnglets(Pages);
    // A tab shown for the first time lays its grids out again.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int i) {
        if (QWidget *w = Pages->widget(i))
            AjusterGrilles(w);
        if (!FHistoriqueAJour && Pages->tabBar()->tabData(i).toString() == QLatin1String("ETAT"))
            ExecuterProtege([this] {
                TGardeChargement garde(FChargement);
                ChargerHistorique();
            });
    });

    // Listeners: any stock flow reloads the figures, the 06:00 entry (typing kept), the
    // history and the alerts; each movement list follows its own table.
    EcouterAction(TABLES_STOCKS, [this] { ChargementDepuisNotification(); });
    for (int i = 0; i < 3; ++i)
        Ecouter({TABLES_MOUVEMENTS.at(i)}, Mvt[i].Q);
}

void TF_Stocks::AllerA(const QString &ACode)
{
    for (int i = 0; i < Pages->count(); ++i)
        if (Pages->tabBar()->tabData(i).toString() == ACode) {
            Pages->setCurrentIndex(i);
            return;
        }
}

void TF_Stocks::TestPeriode(const QDate &AJournee, const QDate &ADu, const QDate &AAu)
{
    {
        TGardeChargement garde(FChargement);
        for (TMvt &m : Mvt) {
            m.E_Du->setDate(ADu);
            m.E_Au->setDate(AAu);
        }
        FPeriodeDefinie = true;
    }
    for (TJour &j : Jour)
        j.Modifie = false;
    {
        TGardeChargement garde(FChargement);
        E_Journee->setDate(AJournee);
    }
    ChargerJournee();
    for (TMvt &m : Mvt)
        ChargerListe(m);
}

void TF_Stocks::Rafraichir()
{
    TGardeChargement garde(FChargement);
    {
        if (!Journee().isValid())
            E_Journee->setDate(Data1()->Valeur(RequetesStocks::JourneeParDefaut, {Maintenant()}).toDate());
        ChargerJournee();
        if (!FPeriodeDefinie) {
            const QDate aujourdhui = Maintenant().date();
            for (TMvt &m : Mvt) {
                m.E_Du->setDate(aujourdhui.addDays(-7));
                m.E_Au->setDate(aujourdhui);
            }
            FPeriodeDefinie = true;
        }
        for (TMvt &m : Mvt) {
            PreparerMouvement(m);
            ChargerListe(m);
        }
        ChargerStockCourant();
        ChargerHistoriqueMontre();
        AppliquerDroits();
    }
}

// A change on the server: figures and the 06:00 entry again (typing kept), history and alerts.
void TF_Stocks::ChargementDepuisNotification()
{
    TGardeChargement garde(FChargement);
    ChargerJournee();
    ChargerStockCourant();
    ChargerHistoriqueMontre();
}

void TF_Stocks::AppliquerDroits()
{
    const bool stocks = ADroitUI(QStringLiteral("SAISIE_STOCKS"));
    const bool expedition = ADroitUI(QStringLiteral("SAISIE_EXPEDITION"));
    B_SaveJour->setVisible(stocks);
    for (TJour &j : Jour)
        for (QWidget *w : {static_cast<QWidget *>(j.Declasses), static_cast<QWidget *>(j.Casses),
                           static_cast<QWidget *>(j.InvConf), static_cast<QWidget *>(j.Inv2c),
                           static_cast<QWidget *>(j.InvRec), static_cast<QWidget *>(j.Obs)})
            w->setEnabled(stocks);
    for (TMvt &m : Mvt) {
        const bool peut = m.Code == QLatin1String("EXP") ? expedition : stocks;
        m.B_Save->setEnabled(peut);
        m.B_Annuler->setVisible(peut);
    }
}
