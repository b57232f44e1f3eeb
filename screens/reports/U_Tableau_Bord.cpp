#include "screens/reports/U_Tableau_Bord.h"
#include "ui/Application.h"
#include "cadre/Ecrans.h"
#include "data/U_Data1.h"
#include "screens/reports/GraduationsTemps.h"
#include "screens/reports/TuileTableauBord.h"
#include "core/Formats.h"
#include "ui/U_UI.h"
#include "ui/ModeleGrille.h"
#include "ui/Grille.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QCategoryAxis>
#include <QLabel>
#include <QLineSeries>
#include <QPen>
#include <QLocale>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTimeZone>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

const QString ORDRE_POSTE = QStringLiteral("ORDER BY date_operationnelle, poste_code");
const QString ORDRE_PRODUIT = QStringLiteral("ORDER BY date_operationnelle, produit");

const QStringList COLONNES_SYNTHESE{
    "date_operationnelle|Date|D", "poste|Poste||T", "equipe|Équipe", "statut_libelle|Statut||T", "produit_l1|Produit L1",
    "piles_l1|Piles L1|N0|S", "casse_mouleuse_l1|Casse moul. L1|P|M", "casse_sechoir_1|Casse séch. 1|P|M",
    "produit_l2|Produit L2", "piles_l2|Piles L2|N0|S", "casse_mouleuse_l2|Casse moul. L2|P|M",
    "casse_sechoir_2|Casse séch. 2|P|M", "changements_filiere|Chgt filière|N0|S", "palettes|Palettes|N0|S",
    "palettes_recycler|À recycler|N0|S", "palettes_transferees|Transférées|N0|S",
    "briques_depilees|Briques dépilées|N0|S", "wagons_four1|Wagons F1|N0|S", "briques_four1|Briques F1|N0|S",
    "tonnage_four1|Tonnage F1|N3|S", "wagons_four2|Wagons F2|N0|S", "briques_four2|Briques F2|N0|S",
    "tonnage_four2|Tonnage F2|N3|S", "wagons_total|Wagons|N0|S", "briques_total|Briques|N0|S",
    "tonnage_total|Tonnage (t)|N3|S"};
const QStringList COLONNES_FABRICATION{
    "date_operationnelle|Date|D", "poste|Poste||T", "equipe|Équipe", "ligne|Ligne", "ordre|Ordre|N0",
    "heure_changement|Changement à|H", "produit|Produit", "nb_piles|Piles|N0|S",
    "compteur_mouleuse_sec|Mouleuse (s)|N0|S", "heures_mouleuse|Mouleuse (h)|N2|S", "compteur_coupeur|Coupes|N0|S",
    "q_theorique|Qté théorique|N0|S", "nb_claies_chargees|Claies chargées|N0|S", "q_chargee|Qté chargée|N0|S",
    "casse_mouleuse_pct|Casse mouleuse|P|M", "compteur_butee|Butée|N0|S", "anomalie_mouleuse|Anomalie||TL=260",
    "statut|Statut||T"};
const QStringList COLONNES_SECHAGE{
    "date_operationnelle|Date|D", "poste|Poste||T", "equipe|Équipe", "sechoir|Séchoir", "produit|Produit",
    "nb_claies_dechargees|Claies déchargées|N0|S", "q_sortie_sechoir|Qté sortie séchoir|N0|S",
    "compteur_butee_utilise|Butée|N0|S", "q_apres_tri|Qté après tri|N0|S", "casse_sechoir_pct|Casse séchoir|P|M",
    "anomalie_sechoir|Anomalie||TL=260", "statut|Statut||T"};
const QStringList COLONNES_DEPILAGE{
    "date_operationnelle|Date|D", "poste|Poste||T", "equipe|Équipe", "ligne|Ligne dépilage", "produit|Produit",
    "nb_palettes|Palettes|N0|S", "nb_palettes_recycler|À recycler|N0|S", "palettes_transferees|Transférées|N0|S",
    "ref_pieces_par_palette|Pièces/palette|N0", "nb_briques|Briques dépilées|N0|S", "statut|Statut||T"};
const QStringList COLONNES_FOURS{
    "date_operationnelle|Date|D", "poste|Poste||T", "equipe|Équipe", "four|Four", "produit|Produit",
    "nb_wagons|Wagons|N0|S", "nb_briques|Briques|N0|S", "tonnage|Tonnage (t)|N3|S", "saisi_par_nom|Saisi par",
    "statut|Statut||T"};
const QStringList COLONNES_EXPEDITIONS{
    "date_heure|Date et heure|DT", "date_operationnelle|Journée|D", "produit|Produit", "nb_palettes|Palettes|N0|S",
    "camion_ou_destination|Camion", "commentaire|Commentaire||L=200", "saisi_par_nom|Saisi par"};
const QStringList COLONNES_STOCKS{
    "date_operationnelle|Journée|D", "produit|Produit", "transferes_depilage|Transférées|N0|S",
    "charges_camion|Camions|N0|S", "nb_declasses_2c|Déclassées|N0|S", "nb_casses|Casses|N0|S",
    "theo_conforme|Théorique conf.|N0", "inv_conforme|Physique conf.|N0", "ecart_conforme|Écart conf.|N0|S",
    "theo_2c|Théo. 2e ch.|N0", "inv_2c|Phys. 2e ch.|N0", "theo_recyclage|Théo. recycl.|N0",
    "inv_recyclage|Phys. recycl.|N0", "cumul_casses|Cumul casses|N0"};
const QStringList COLONNES_EVOLUTION{"periode|Période", "casse_mouleuse_l1|Casse mouleuse L1|P|M",
                                     "casse_mouleuse_l2|Casse mouleuse L2|P|M", "casse_sechoir_1|Casse séchoir 1|P|M",
                                     "casse_sechoir_2|Casse séchoir 2|P|M"};

struct TSerie {
    const char *champ;
    const char *titre;
};
const TSerie SERIES[] = {{"casse_mouleuse_l1", "Casse mouleuse L1 (%)"},
                         {"casse_mouleuse_l2", "Casse mouleuse L2 (%)"},
                         {"casse_sechoir_1", "Casse séchoir 1 (%)"},
                         {"casse_sechoir_2", "Casse séchoir 2 (%)"}};

TJeuDonnees Lire(const QString &sql, const QVariantList &parametres)
{
    PJeuDonnees r = Data1()->Ouvrir(sql, parametres);
    return std::move(*r);
}

QString Nombre(const QVariant &v, int decimales = 0) { return FormatNombre(v, decimales); }

bool ParMois(const QComboBox *periode) { return periode && periode->currentIndex() == 1; }
} // namespace

TF_Tableau_Bord::TF_Tableau_Bord(QWidget *AOwner) : TF_ListeBase(AOwner) { setWindowTitle(QStringLiteral("Tableau de bord")); }

QStringList TF_Tableau_Bord::CodesProduits() const
{
    QStringList codes;
    if (Data1())
        for (const TProduit &p : Data1()->Produits)
            codes << p.Code;
    return codes;
}

void TF_Tableau_Bord::Construire()
{
    CreerFiltres(true, 30);
    C_Poste = AjouterListe(QStringLiteral("Poste"), {"Tous", "Matin", "Après-midi", "Nuit"}, 120);
    C_Equipe = AjouterListe(QStringLiteral("Équipe"), {"Toutes", "A", "B", "C", "D"}, 100);
    C_Produit = AjouterListe(QStringLiteral("Produit"), QStringList{QStringLiteral("Tous")} + CodesProduits(), 100);
    AjouterBoutonsExport();

    // Tiles above, tabs below; on a small screen the tiles scroll and the divider moves.
    auto *separation = new QSplitter(Qt::Vertical, P_Corps);
    Aligner(separation, TAlignement::Client);
    auto *defilement = new QScrollArea;
    defilement->setFrameShape(QFrame::NoFrame);
    defilement->setWidgetResizable(true);
    defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Flux = new TFlux(defilement);
    defilement->setWidget(Flux);
    CreerTuiles();
    Pages = new QTabWidget;
    Pages->setMinimumHeight(260);
    separation->addWidget(defilement);
    separation->addWidget(Pages);
    separation->setStretchFactor(1, 1);
    FSeparation = separation;
    CreerOnglets();
    CreerEvolution();
    AjusterOnglets(Pages);
    // A detail tab, or the evolution, is read when it is shown after a change of the filters.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int i) {
        if (FInitialise && !OngletAJour(i))
            ExecuterProtege([this, i] { ChargerOnglet(i); });
    });
}

bool TF_Tableau_Bord::OngletAJour(int i) const { return i < O.size() ? O.at(i).AJour : FEvolutionAJour; }

void TF_Tableau_Bord::ChargerOnglet(int i)
{
    if (i < O.size()) {
        TDetail &d = O[i];
        d.Requete->Ouvrir();
        PreparerColonnes(d.Vue, d.Colonnes);
        d.AJour = true;
    } else {
        Q_Evol->Ouvrir();
        FEvolutionAJour = true;
    }
}

void TF_Tableau_Bord::CreerTuiles()
{
    struct TDef {
        const char *icone;
        QRgb couleur;
        bool large;
        const char *titre;
    };
    static const TDef defs[] = {
        {"dossier", 0xB4472E, true, "Production fabriquée (briques)"},
        {"four", 0xE67D15, true, "Production défournée (briques)"},
        {"palette", 0x1F6FB2, true, "Palettes dépilées"},
        {"camion", 0x2E8B47, true, "Palettes chargées sur camion"},
        {"stock", 0x364250, true, "Stock conforme (palettes)"},
        {"deuxieme_choix", 0x707070, false, "Stock 2e choix"},
        {"recyclage", 0x707070, false, "Attente recyclage"},
        {"casse", 0x707070, false, "Cumul des casses"},
        {"controle", 0x364250, true, "Casse moulage / séchoir"},
        {"alerte", 0x2E8B47, false, "Alertes stock"},
        {"valider", 0x1F6FB2, true, "Dossiers à valider"},
    };
    for (const TDef &d : defs) {
        auto *t = new TTuile(Flux, QString::fromLatin1(d.icone), QColor(d.couleur), d.large, QString::fromUtf8(d.titre));
        t->setObjectName(QStringLiteral("K%1").arg(K.size() + 1));
        Flux->Ajouter(t);
        K.append(t);
    }
    EcouterAction(TablesTuilesTableauBord(), [this] { ChargerTuiles(); });
}

void TF_Tableau_Bord::CreerOnglets()
{
    const QString avec = ConditionTableauBord(true), sans = ConditionTableauBord(false), dateProduit = ConditionDateProduit();
    const struct {
        const char *titre;
        QString source, condition, ordre;
        QStringList colonnes, tables;
    } onglets[] = {
        {"Synthèse par poste", "SELECT * FROM dbo.V_Dossiers WHERE", sans, ORDRE_POSTE, COLONNES_SYNTHESE, {"dossiers_production"}},
        {"Fabrication", "SELECT * FROM dbo.V_Fabrication WHERE", avec, ORDRE_POSTE, COLONNES_FABRICATION, {"fabrication"}},
        {"Séchage et casse", "SELECT * FROM dbo.V_Sechage WHERE", avec, ORDRE_POSTE, COLONNES_SECHAGE, {"sechage"}},
        {"Dépilage", "SELECT * FROM dbo.V_Depilage WHERE", avec, ORDRE_POSTE, COLONNES_DEPILAGE, {"depilage"}},
        {"Fours", "SELECT * FROM dbo.V_Sorties_Fours WHERE NOT annule AND", avec, ORDRE_POSTE, COLONNES_FOURS, {"sorties_fours"}},
        {"Expéditions", "SELECT * FROM dbo.V_Mouvements_Stock WHERE type_mouvement = 'EXP' AND NOT annule AND",
         dateProduit, ORDRE_PRODUIT, COLONNES_EXPEDITIONS, {"expeditions"}},
        {"Stocks et inventaires", "SELECT * FROM dbo.V_Stock_Journees WHERE", dateProduit, ORDRE_PRODUIT, COLONNES_STOCKS,
         {"stock_journees", "depilage", "expeditions", "sorties_deuxieme_choix", "recyclages"}},
    };
    for (const auto &o : onglets) {
        TDetail d;
        d.Source = o.source;
        d.Condition = o.condition;
        d.Ordre = o.ordre;
        d.Colonnes = o.colonnes;
        d.Requete = new TRequete(this);
        const QString sql = d.Source + d.Condition + d.Ordre;
        d.Requete->DefinirChargeur([this, sql] { return Lire(sql, Filtre().Parametres()); });
        auto *page = new QWidget;
        d.Vue = CreerGrille(page, d.Requete);
        Pages->addTab(page, Traduire(QString::fromUtf8(o.titre)));
        Ecouter(o.tables, d.Requete);
        O.append(d);
    }
}

void TF_Tableau_Bord::CreerEvolution()
{
    auto *page = new QWidget;
    Pages->addTab(page, Traduire(QStringLiteral("Évolution des casses")));
    QWidget *bande = Panneau(page, TAlignement::Haut, Qt::white, 50);
    QLabel *l = Etiquette(bande, QStringLiteral("Regroupement"), QColor(40, 40, 40), false, 11, 15, 14);
    C_Periode = new QComboBox(bande);
    C_Periode->setFont(PoliceUI(11));
    C_Periode->addItems({Traduire(QStringLiteral("Par jour")), Traduire(QStringLiteral("Par mois"))});
    C_Periode->setGeometry(l->x() + l->width() + 10, 8, 160, 34);
    connect(C_Periode, &QComboBox::currentIndexChanged, this, &TF_ListeBase::FiltreChange);

    VuesEvolution = new QTabWidget(page);
    Aligner(VuesEvolution, TAlignement::Client);
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The values' labels with the separators of every other number shown
    chart->setLocale(LocaleNombres());
    chart->setLocalizeNumbers(true);
    FAxeX = new QCategoryAxis;
    FAxeX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    FAxeY = new QValueAxis;
    FAxeY->setLabelFormat(QStringLiteral("%.1f %%"));
    chart->addAxis(FAxeX, Qt::AlignBottom);
    chart->addAxis(FAxeY, Qt::AlignLeft);
    for (const TSerie &s : SERIES) {
        auto *serie = new QLineSeries;
        serie->setName(Traduire(QString::fromUtf8(s.titre)));
        chart->addSeries(serie);
        serie->attachAxis(FAxeX);
        serie->attachAxis(FAxeY);
        FSeries.append(serie);
    }
    FLargeurTrait = FSeries.first()->pen().widthF();
    V_Chart = new QChartView(chart);
    VuesEvolution->addTab(V_Chart, Traduire(QStringLiteral("Graphique")));
    auto *tableau = new QWidget;
    VuesEvolution->addTab(tableau, Traduire(QStringLiteral("Tableau")));

    Q_Evol = new TRequete(this);
    Q_Evol->DefinirChargeur([this] {
        const TFiltreTableauBord f = Filtre();
        const QString format = QStringLiteral("yyyy-MM-dd");
        TJeuDonnees j = Lire(QStringLiteral("SELECT * FROM dbo.P_Casse_Evolution(:p0, :p1, :p2)"),
                             {f.Du.toString(format), f.Au.toString(format),
                              ParMois(C_Periode) ? QStringLiteral("M") : QStringLiteral("J")});
        FEvolution = j;
        // By month the period reads "janvier 2026" in the interface language.
        V_EvolGrille->Modele()->DefinirMotifDate(QStringLiteral("periode"),
                                                 ParMois(C_Periode) ? QStringLiteral("MMMM yyyy") : QString());
        return j;
    });
    // The table has rows of its own, filled from the query when it is shown: ten years by
    // day are not laid out in a grid nobody looks at.
    V_EvolGrille = CreerGrille(tableau);
    connect(Q_Evol, &TRequete::Chargee, this, &TF_Tableau_Bord::MontrerEvolution);
    connect(VuesEvolution, &QTabWidget::currentChanged, this, [this] {
        if (VuesEvolution->currentIndex() == 1)
            RemplirTableauEvolution();
    });
    Ecouter({QStringLiteral("fabrication"), QStringLiteral("sechage")}, Q_Evol);
}

void TF_Tableau_Bord::resizeEvent(QResizeEvent *event)
{
    TF_ListeBase::resizeEvent(event);
    // The tiles get the room their rows need, but never more than 45 % of the body.
    const int total = height() - P_Filtres->height() - 16;
    const int tuiles = qMin(Flux->HauteurPour(width() - 16), total * 45 / 100);
    FSeparation->setSizes({tuiles, total - tuiles});
}

TFiltreTableauBord TF_Tableau_Bord::Filtre() const
{
    TFiltreTableauBord f;
    f.Du = E_Du->date();
    f.Au = E_Au->date();
    f.Poste = CodePosteListe(C_Poste->currentIndex());
    f.Equipe = C_Equipe->currentIndex() > 0 ? C_Equipe->currentText() : QString();
    f.Produit = C_Produit->currentIndex() > 0 ? C_Produit->currentText() : QString();
    return f;
}

void TF_Tableau_Bord::Initialiser(const QVariant &AParam)
{
    FParam = AParam;
    FInitialise = true;
    Rafraichir();
}

// The tiles, and of the tabs only the one shown: the others are read when shown.
void TF_Tableau_Bord::Rafraichir()
{
    for (TDetail &d : O)
        d.AJour = false;
    FEvolutionAJour = false;
    ChargerOnglet(Pages->currentIndex());
    ChargerTuiles();
}

void TF_Tableau_Bord::ChargerTuiles()
{
    const QStringList codes = CodesProduits();
    // Every query first, so that a failure leaves the previous figures on screen.
    const TChiffresTableauBord c = LireChiffresTableauBord(Filtre(), codes, Lire);
    auto v = [&c](const char *nom) { return c.Prod(QString::fromLatin1(nom)); };
    auto e = [&c](const char *nom) { return c.Exp(QString::fromLatin1(nom)); };
    auto k = [&c](const char *nom) { return c.Ctrl(QString::fromLatin1(nom)); };
    auto parProduit = [&](const TJeuDonnees &jeu, const char *prefixe) {
        return LigneParProduit(codes, c.ParProduit(jeu, QString::fromLatin1(prefixe)));
    };
    const QString cinq = QStringLiteral("     ");
    const QString tonnes = LangueCourante() == QLatin1String("AR") ? QStringLiteral(" طن") : QStringLiteral(" t");

    K[0]->DefinirValeur(Nombre(v("fab")));
    K[0]->DefinirLigne(1, QStringLiteral("L1 : ") + Nombre(v("fab_l1")) + cinq + QStringLiteral("L2 : ") + Nombre(v("fab_l2")));
    K[0]->DefinirLigne(2, parProduit(c.Production, "fab_p"));
    K[0]->DefinirLigne(3, Traduire(QStringLiteral("dont validé par la Direction : ")) + Nombre(v("fab_v")));

    K[1]->DefinirValeur(Nombre(v("def")));
    K[1]->DefinirLigne(1, QStringLiteral("F1 : ") + Nombre(v("def_f1")) + cinq + QStringLiteral("F2 : ") + Nombre(v("def_f2")));
    K[1]->DefinirLigne(2, parProduit(c.Production, "def_p"));
    K[1]->DefinirLigne(3, Nombre(v("def_t"), 3) + tonnes + cinq + Traduire(QStringLiteral("dont validé : ")) + Nombre(v("def_v")));

    K[2]->DefinirValeur(Nombre(v("dep")));
    K[2]->DefinirLigne(1, QStringLiteral("D1 : ") + Nombre(v("dep_d1")) + cinq + QStringLiteral("D2 : ") + Nombre(v("dep_d2")));
    K[2]->DefinirLigne(2, parProduit(c.Production, "dep_p"));
    K[2]->DefinirLigne(3, Traduire(QStringLiteral("transférées : ")) + Nombre(v("dep_tr")) + cinq
                              + Traduire(QStringLiteral("dont validé : ")) + Nombre(v("dep_v")));

    K[3]->DefinirValeur(Nombre(e("exp")));
    K[3]->DefinirLigne(1, parProduit(c.Expeditions, "exp_p"));
    K[3]->DefinirLigne(2, Nombre(e("nb")) + Traduire(QStringLiteral(" chargement(s)")));

    const QStringList produitsStock = c.ProduitsStock();
    K[4]->DefinirValeur(Nombre(c.SommeStock(QStringLiteral("stock_conforme"))));
    K[4]->DefinirLigne(1, LigneParProduit(produitsStock, c.ColonneStock(QStringLiteral("stock_conforme"))));
    K[4]->DefinirLigne(2, Traduire(QStringLiteral("stock actuel (théorique ou dernier inventaire)")));
    K[5]->DefinirValeur(Nombre(c.SommeStock(QStringLiteral("stock_2c"))));
    K[5]->DefinirLigne(1, LigneParProduit(produitsStock, c.ColonneStock(QStringLiteral("stock_2c")), 0, QStringLiteral(" "),
                                          QStringLiteral("   ")));
    K[6]->DefinirValeur(Nombre(c.SommeStock(QStringLiteral("stock_recyclage"))));
    K[6]->DefinirLigne(1, Traduire(QStringLiteral("palettes")));
    K[7]->DefinirValeur(Nombre(c.SommeStock(QStringLiteral("cumul_casses"))));
    K[7]->DefinirLigne(1, Traduire(QStringLiteral("palettes déclarées")));

    K[8]->DefinirValeur(Nombre(k("cm"), 2) + QStringLiteral(" %  /  ") + Nombre(k("cs"), 2) + QStringLiteral(" %"));
    K[8]->DefinirLigne(1, Traduire(QStringLiteral("moulage  /  sortie séchoir")));
    const int alertes = VarEntier(k("alertes"), 0);
    K[9]->DefinirValeur(Nombre(k("alertes")));
    K[9]->DefinirLigne(1, Traduire(QStringLiteral("écarts d'inventaire")));
    K[9]->DefinirCouleur(alertes == 0 ? QColor(0x2E8B47) : QColor(0xC02A2A));
    K[10]->DefinirValeur(Nombre(k("attente")));
    K[10]->DefinirLigne(1, Traduire(QStringLiteral("transmis par les chefs de poste")));
    K[10]->DefinirLigne(2, Traduire(QStringLiteral("période : ")) + Nombre(k("nbv")) + QStringLiteral(" / ")
                               + Nombre(k("nb")) + Traduire(QStringLiteral(" dossiers validés")));
}

void TF_Tableau_Bord::MontrerEvolution()
{
    QChart *chart = V_Chart->chart();
    const bool parMois = ParMois(C_Periode);
    // One abscissa per period: noon UTC of its day, computed once (a local date-time per
    // point costs a time-zone lookup each; noon keeps the day whatever the zone shown).
    QVector<double> x(FEvolution.NbLignes());
    double premier = 0, dernier = 0;
    for (int i = 0; i < FEvolution.NbLignes(); ++i) {
        x[i] = AbscisseJour(FEvolution.Valeur(i, 0).toDate());
        premier = i == 0 ? x[i] : qMin(premier, x[i]);
        dernier = i == 0 ? x[i] : qMax(dernier, x[i]);
    }
    double maxi = 0;
    QVector<QList<QPointF>> points(FSeries.size());
    for (int s = 0; s < FSeries.size(); ++s) {
        const int c = FEvolution.IndexColonne(QString::fromLatin1(SERIES[s].champ));
        points[s].reserve(FEvolution.NbLignes());
        for (int i = 0; c >= 0 && i < FEvolution.NbLignes(); ++i) {
            const QVariant valeur = FEvolution.Valeur(i, c);
            if (valeur.isNull())
                continue;
            points[s] << QPointF(x[i], valeur.toDouble());
            maxi = qMax(maxi, valeur.toDouble());
        }
    }
    // Every change of pen or axis range recomputes the shape of each series from its points:
    // pens and ranges are set first, on emptied series when they change, then the points
    // are given once.
    // Smooth, thick lines only for short periods: ten years by day are drawn with thin
    // aliased lines (the points are denser than the pixels).
    const bool court = FEvolution.NbLignes() <= 400;
    V_Chart->setRenderHint(QPainter::Antialiasing, court);
    const double jour = 86400000.0;
    if (x.isEmpty()) {
        // A period without any file still shows its own dates (not the epoch's)
        premier = AbscisseJour(E_Du->date());
        dernier = AbscisseJour(E_Au->date());
    }
    const double du = premier == dernier ? premier - jour : premier, au = premier == dernier ? dernier + jour : dernier;
    // Ticks on the periods they name, over the range shown (labels follow the language).
    const QVector<TGraduation> graduations =
        GraduationsTemps(QDateTime::fromMSecsSinceEpoch(qint64(du), QTimeZone::utc()).date(),
                         QDateTime::fromMSecsSinceEpoch(qint64(au), QTimeZone::utc()).date(), parMois);
    QStringList libelles;
    for (const TGraduation &g : graduations)
        libelles << g.Libelle;
    if (FAxeX->categoriesLabels() != libelles) {
        for (const QString &l : FAxeX->categoriesLabels())
            FAxeX->remove(l);
        for (const TGraduation &g : graduations)
            FAxeX->append(g.Libelle, g.Position);
    }
    FAxeX->setStartValue(du);
    const double haut = maxi > 0 ? maxi * 1.1 : 1;
    const qreal largeur = court ? FLargeurTrait : 1.0;
    const bool change = FAxeX->min() != du || FAxeX->max() != au || FAxeY->min() != 0 || FAxeY->max() != haut
                        || FSeries.first()->pen().widthF() != largeur;
    if (change) {
        for (QLineSeries *serie : std::as_const(FSeries)) {
            serie->clear();
            QPen trait = serie->pen();
            if (trait.widthF() != largeur) {
                trait.setWidthF(largeur);
                serie->setPen(trait);
            }
        }
        FAxeX->setRange(du, au);
        FAxeY->setRange(0, haut);
    }
    for (int s = 0; s < FSeries.size(); ++s)
        FSeries.at(s)->replace(points.at(s));
    chart->update();
    FTableauAJour = false;
    if (VuesEvolution->currentIndex() == 1)
        RemplirTableauEvolution();
}

void TF_Tableau_Bord::RemplirTableauEvolution()
{
    if (FTableauAJour)
        return;
    V_EvolGrille->Modele()->Charger(Q_Evol->Jeu());
    PreparerColonnes(V_EvolGrille, COLONNES_EVOLUTION);
    FTableauAJour = true;
}

void TF_Tableau_Bord::AllerOnglet(int I)
{
    if (I >= 0 && I < Pages->count())
        Pages->setCurrentIndex(I);
}

TGrille *TF_Tableau_Bord::TestGrille()
{
    const int i = Pages->currentIndex();
    if (i >= 0 && i < O.size())
        return O.at(i).Vue->Grille();
    RemplirTableauEvolution(); // exported or checked even while the chart is shown
    return V_EvolGrille->Grille();
}

QString TF_Tableau_Bord::TitreExport()
{
    const QString format = QStringLiteral("dd-MM-yyyy");
    return Traduire(QStringLiteral("Tableau de bord")) + QStringLiteral(" - ") + Pages->tabText(Pages->currentIndex())
           + QStringLiteral(" - ") + E_Du->date().toString(format) + QStringLiteral(" - ") + E_Au->date().toString(format);
}

void EnregistrerTableauBord() { EnregistrerEcran(QStringLiteral("TF_Tableau_Bord"), ClasseEcran<TF_Tableau_Bord>()); }
