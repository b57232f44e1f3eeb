// Screen framework: creation, keys, listeners by table and pass, frozen reloads,
// and the list screens' filter bar.
#include "../ui/JeuxEssai.h"
#include "core/EcouteurChangements.h"
#include "cadre/U_ListeBase.h"
#include "base/Erreurs.h"
#include "core/Contexte.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"
#include "ui/Messages.h"
#include "core/Requete.h"
#include "ui/TraductionFormes.h"
#include "base/U_Langue.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>

namespace {

struct TCapture {
    QStringList lignes;
    TCapture()
    {
        DefinirModeAutoTest(true, [this](const QString &l) { lignes << l; });
    }
    ~TCapture() { DefinirModeAutoTest(false); }
};

// Change listener for the tests: the pass is set by hand, refreshes are counted.
class TEcouteurEssai : public IEcouteurChangements {
public:
    int passe = 1;
    QMap<TRequete *, int> rafraichies;
    bool transmettre = false; // use the default refresh (open and not edited)
    int Passe() const override { return passe; }
    void RafraichirRequete(TRequete *r) override
    {
        ++rafraichies[r];
        if (transmettre)
            IEcouteurChangements::RafraichirRequete(r);
    }
};

class TF_Essai : public TF_Base {
    Q_OBJECT
public:
    using TF_Base::TF_Base;
    int constructions = 0, rafraichissements = 0;
    QString langueVue;
    bool geleVu = false;
    bool echouer = false;
    void Construire() override { ++constructions; }
    void Rafraichir() override
    {
        ++rafraichissements;
        langueVue = LangueCourante();
        geleVu = !updatesEnabled();
        if (echouer)
            throw EOrmizan(EOrmizan::Autre, QStringLiteral("Lecture impossible."));
    }
};

class TF_Unique : public TF_Base {
    Q_OBJECT
public:
    using TF_Base::TF_Base;
    static QString Cle(const QMetaObject &classe, const QVariant &) { return QString::fromLatin1(classe.className()); }
};

class TF_ListeEssai : public TF_ListeBase {
    Q_OBJECT
public:
    using TF_ListeBase::TF_ListeBase;
    int largeurTravail = 1366;
    int rafraichissements = 0;
    bool echouer = false;
    TVueGrille *vue = nullptr;
    TRequete requete;
    int LargeurTravail() const override { return largeurTravail; }
    TGrille *GrilleExport() override { return vue ? vue->Grille() : nullptr; }
    void Rafraichir() override
    {
        ++rafraichissements;
        requete.Ouvrir();
    }
};

} // namespace

class TestEcrans : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void creation();
    void cle_data();
    void cle();
    void ecoutesParPasse();
    void ecoutesSansEcouteur();
    void ecouteEnEchec();
    void requeteEnEdition();
    void rafraichirFige();
    void filtresPeriode();
    void titreExport();
    void retourLigne();
    void listeEtBoutons();
    void boutonsExport();
    void rechargement();

private:
    TEcouteurEssai ecouteur;
};

void TestEcrans::init()
{
    ecouteur = TEcouteurEssai();
    DefinirEcouteurChangements(&ecouteur);
    DefinirContexteUI([] { return QDate(2026, 12, 11); }, [](const QString &) { return false; });
}

void TestEcrans::cleanup()
{
    DefinirEcouteurChangements(nullptr);
    DefinirContexteUI({}, {});
    DefinirTraductionFormes({});
    ChoisirLangue(QStringLiteral("FR"));
}

void TestEcrans::creation()
{
    QWidget page;
    TF_Essai *e = TF_Base::Creer<TF_Essai>(&page);
    QCOMPARE(e->constructions, 1);
    QCOMPARE(e->parentWidget(), &page);
    QVERIFY(e->Param().isNull());
    QCOMPARE(e->palette().color(QPalette::Window), QColor(243, 245, 247));
    QCOMPARE(e->font().families().value(0), QStringLiteral("Segoe UI"));
    QCOMPARE(e->font().pointSize(), 10);
    QCOMPARE(e->rafraichissements, 0);
    e->Initialiser(42);
    QCOMPARE(e->Param(), QVariant(42));
    QCOMPARE(e->rafraichissements, 1);
    QVERIFY(qobject_cast<IRefreshable *>(static_cast<QObject *>(e)));

    // Through the class reference used by the main window.
    const TF_BaseClass classe = ClasseEcran<TF_Essai>();
    QCOMPARE(classe.Nom(), QStringLiteral("TF_Essai"));
    TF_Base *f = classe.Creer(&page);
    QCOMPARE(static_cast<TF_Essai *>(f)->constructions, 1);
}

void TestEcrans::cle_data()
{
    QTest::addColumn<QVariant>("param");
    QTest::addColumn<QString>("cle");
    QTest::addColumn<QString>("cleUnique");
    QTest::newRow("nul") << QVariant() << "TF_Essai:" << "TF_Unique";
    QTest::newRow("entier") << QVariant(1234) << "TF_Essai:1234" << "TF_Unique";
    QTest::newRow("texte") << QVariant("B08") << "TF_Essai:B08" << "TF_Unique";
    QTest::newRow("date") << QVariant(QDate(2026, 12, 1)) << "TF_Essai:2026-12-01" << "TF_Unique";
}

void TestEcrans::cle()
{
    QFETCH(QVariant, param);
    QFETCH(QString, cle);
    QFETCH(QString, cleUnique);
    QCOMPARE(ClasseEcran<TF_Essai>().Cle(param), cle);
    QCOMPARE(ClasseEcran<TF_Unique>().Cle(param), cleUnique);
}

void TestEcrans::ecoutesParPasse()
{
    TF_Essai e;
    TRequete a, b;
    int actions = 0;
    const QStringList cinq = {"fabrication", "sechage", "depilage", "sorties_fours", "dossiers_production"};
    e.Ecouter(cinq, &a);
    e.Ecouter({"DOSSIERS_PRODUCTION"}, &b);
    e.EcouterAction({"stocks_jour", "mouvements_stock"}, [&] {
        ++actions;
        e.EcouterAction({"autre"}, [] {}); // the list may grow while it is walked
    });

    // One pass: every table changed.
    for (const QString &t : cinq + QStringList{"stocks_jour", "mouvements_stock"})
        e.RefreshFor(t);
    QCOMPARE(ecouteur.rafraichies.value(&a), 1); // five tables, one refresh
    QCOMPARE(ecouteur.rafraichies.value(&b), 1); // another query on the same table
    QCOMPARE(actions, 1);
    // The same table again in the same pass: nothing.
    e.RefreshFor(QStringLiteral("Fabrication"));
    e.RefreshFor(QStringLiteral("stocks_jour"));
    QCOMPARE(ecouteur.rafraichies.value(&a), 1);
    QCOMPARE(actions, 1);
    // Next pass.
    ecouteur.passe = 2;
    e.RefreshFor(QStringLiteral("SECHAGE"));
    e.RefreshFor(QStringLiteral("mouvements_stock"));
    e.RefreshFor(QStringLiteral("table_inconnue"));
    QCOMPARE(ecouteur.rafraichies.value(&a), 2);
    QCOMPARE(ecouteur.rafraichies.value(&b), 1);
    QCOMPARE(actions, 2);
}

// A failing listener (the current stock cannot be read) does not keep the others of the
// same table (the loadings list) from reloading; its failure is handed on afterwards.
void TestEcrans::ecouteEnEchec()
{
    TF_Essai e;
    TRequete liste;
    int apres = 0;
    e.EcouterAction({"expeditions"}, [] { throw EOrmizan(EOrmizan::Autre, QStringLiteral("stock illisible")); });
    e.Ecouter({"expeditions"}, &liste);
    e.EcouterAction({"expeditions"}, [&] { ++apres; });
    QString message;
    try {
        e.RefreshFor(QStringLiteral("expeditions"));
    } catch (const std::exception &x) {
        message = MessageErreur(x);
    }
    QCOMPARE(message, QStringLiteral("stock illisible"));
    QCOMPARE(ecouteur.rafraichies.value(&liste), 1);
    QCOMPARE(apres, 1);
}

void TestEcrans::ecoutesSansEcouteur()
{
    DefinirEcouteurChangements(nullptr);
    TF_Essai e;
    int actions = 0;
    e.EcouterAction({"fabrication"}, [&] { ++actions; });
    e.RefreshFor(QStringLiteral("fabrication"));
    QCOMPARE(actions, 0);
    QCOMPARE(e.Ecoutes().at(0).Passe, -1);
}

void TestEcrans::requeteEnEdition()
{
    ecouteur.transmettre = true;
    TF_Essai e;
    int chargements = 0;
    TRequete r(nullptr, [&] {
        ++chargements;
        return JeuProduction();
    });
    e.Ecouter({"fabrication"}, &r);
    e.RefreshFor(QStringLiteral("fabrication"));
    QCOMPARE(chargements, 0); // not open: nothing to refresh
    r.Ouvrir();
    r.DefinirEnEdition(true);
    ecouteur.passe = 2;
    e.RefreshFor(QStringLiteral("fabrication"));
    QCOMPARE(chargements, 1); // the user's typing is kept
    r.DefinirEnEdition(false);
    ecouteur.passe = 3;
    e.RefreshFor(QStringLiteral("fabrication"));
    QCOMPARE(chargements, 2);
}

void TestEcrans::rafraichirFige()
{
    int traductions = 0;
    DefinirTraductionFormes([&](QWidget *) { ++traductions; });
    ChoisirLangue(QStringLiteral("AR"));
    TF_Essai e;
    e.show();
    e.RafraichirFige();
    QCOMPARE(e.langueVue, QStringLiteral("FR"));
    QVERIFY(e.geleVu);
    QCOMPARE(LangueCourante(), QStringLiteral("AR"));
    QVERIFY(e.updatesEnabled());
    QCOMPARE(traductions, 1);

    e.echouer = true;
    QVERIFY_THROWS_EXCEPTION(EOrmizan, e.RafraichirFige());
    QCOMPARE(LangueCourante(), QStringLiteral("AR")); // restored even on error
    QVERIFY(e.updatesEnabled());
    QVERIFY(!e.EstGele());
    QCOMPARE(traductions, 1);
}

void TestEcrans::filtresPeriode()
{
    TF_ListeEssai l;
    l.resize(1200, 500);
    l.CreerFiltres(true, 10);
    l.show();
    QCOMPARE(l.P_Filtres->geometry(), QRect(0, 0, 1200, 62));
    QCOMPARE(l.P_Filtres->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(l.P_Corps->geometry(), QRect(0, 62, 1200, 438));
    QCOMPARE(l.P_Corps->layout()->contentsMargins(), QMargins(8, 8, 8, 8));
    QLabel *du = nullptr, *au = nullptr;
    for (QLabel *x : l.P_Filtres->findChildren<QLabel *>())
        (x->text() == QStringLiteral("Du") ? du : au) = x;
    QVERIFY(du && au);
    QCOMPARE(du->pos(), QPoint(14, 20));
    QCOMPARE(du->font().pointSize(), 11);
    QCOMPARE(l.E_Du->geometry(), QRect(14 + du->width() + 8, 14, 150, 34));
    QCOMPARE(l.E_Du->date(), QDate(2026, 12, 1));
    QCOMPARE(l.E_Au->date(), QDate(2026, 12, 11));
    QCOMPARE(au->pos(), QPoint(14 + du->width() + 184, 20));
    QCOMPARE(l.E_Au->geometry(), QRect(au->x() + au->width() + 8, 14, 150, 34));
    QCOMPARE(l.FX, au->x() + au->width() + 184);
    QCOMPARE(l.DuSQL(), QStringLiteral("2026-12-01"));
    QCOMPARE(l.AuSQL(), QStringLiteral("2026-12-11"));
}

void TestEcrans::titreExport()
{
    TF_ListeEssai l;
    l.setWindowTitle(QStringLiteral("Journal d'activité"));
    l.CreerFiltres(true, 10);
    QCOMPARE(l.TitreExport(), QStringLiteral("Journal d'activité du 01-12-2026 au 11-12-2026"));
    delete l.E_Au;
    l.E_Au = nullptr;
    QCOMPARE(l.TitreExport(), QStringLiteral("Journal d'activité à partir du 01-12-2026"));
    TF_ListeEssai sansPeriode;
    sansPeriode.setWindowTitle(QStringLiteral("Utilisateurs"));
    sansPeriode.CreerFiltres(false, 0);
    QCOMPARE(sansPeriode.TitreExport(), QStringLiteral("Utilisateurs"));
    QVERIFY(!sansPeriode.E_Du);
}

void TestEcrans::retourLigne()
{
    TF_ListeEssai l;
    l.largeurTravail = 700;
    l.CreerFiltres(true, 7);
    QPushButton *premier = l.AjouterBoutonFiltre(QStringLiteral("Actualiser"), QStringLiteral("actualiser"), 110, {});
    QCOMPARE(premier->y(), 14);
    QCOMPARE(l.P_Filtres->height(), 62);
    QComboBox *liste = l.AjouterListe(QStringLiteral("Produit"), {"Tous", "B08", "B12"}, 200);
    // It did not fit in 700 - 60: second row, 44 pixels lower, taller bar.
    QCOMPARE(l.FY, 44);
    QCOMPARE(liste->y(), 44 + 14);
    QCOMPARE(l.P_Filtres->height(), 44 + 62);
    QPushButton *suite = l.AjouterBoutonFiltre(QStringLiteral("Valider"), QStringLiteral("valider"), 90, {});
    QCOMPARE(suite->y(), 44 + 14);
    QCOMPARE(suite->height(), 34);
}

void TestEcrans::listeEtBoutons()
{
    TF_ListeEssai l;
    l.CreerFiltres(false, 0);
    const int x0 = l.FX;
    QComboBox *liste = l.AjouterListe(QStringLiteral("Poste"), {"Tous", "Après-midi (14h - 22h)"}, 60);
    const int attendu = liste->fontMetrics().horizontalAdvance(QStringLiteral("Après-midi (14h - 22h)")) + 46;
    QCOMPARE(liste->width(), attendu);
    QCOMPARE(liste->currentIndex(), 0);
    QCOMPARE(liste->font().pointSize(), 11);
    QCOMPARE(liste->y(), 14);
    QLabel *etiquette = l.P_Filtres->findChild<QLabel *>();
    QCOMPARE(etiquette->pos(), QPoint(x0, 20));
    QCOMPARE(liste->x(), x0 + etiquette->width() + 8);
    QCOMPARE(l.FX, x0 + etiquette->width() + attendu + 34);
    QComboBox *large = l.AjouterListe(QStringLiteral("Four"), {"1", "2"}, 300);
    QCOMPARE(large->width(), 300);
}

void TestEcrans::boutonsExport()
{
    {
        TF_ListeEssai l;
        l.CreerFiltres(false, 0);
        l.AjouterBoutonsExport();
        QVERIFY(l.P_Filtres->findChildren<QPushButton *>().isEmpty()); // no right: no buttons
    }
    DefinirContexteUI([] { return QDate(2026, 12, 11); }, [](const QString &d) { return d == QLatin1String("CONSULTATION_AUDIT"); });
    TF_ListeEssai l;
    l.setWindowTitle(QStringLiteral("Journal"));
    l.CreerFiltres(false, 0);
    l.AjouterBoutonsExport();
    const QList<QPushButton *> boutons = l.P_Filtres->findChildren<QPushButton *>();
    QCOMPARE(boutons.size(), 2);
    QCOMPARE(boutons.at(0)->text(), QStringLiteral("Excel"));
    QCOMPARE(boutons.at(1)->text(), QStringLiteral("PDF"));
    QVERIFY(boutons.at(0)->width() >= 82);
    QVERIFY(boutons.at(1)->width() >= 78);
    QCOMPARE(boutons.at(1)->x(), boutons.at(0)->x() + boutons.at(0)->width() + 10);
    TCapture c;
    boutons.at(0)->click(); // no grid yet: nothing
    QVERIFY(c.lignes.isEmpty());
    l.vue = CreerGrille(l.P_Corps);
    l.vue->Modele()->Charger(JeuProduction());
    QTemporaryDir temp;
    const QByteArray avant = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    boutons.at(1)->click();
    qputenv("TMPDIR", avant);
    QCOMPARE(c.lignes, QStringList{QStringLiteral("EXPORT   ") + QDir(temp.path()).filePath(QStringLiteral("Journal.pdf"))});
}

void TestEcrans::rechargement()
{
    TF_ListeEssai l;
    int chargements = 0;
    bool panne = false;
    l.requete.DefinirChargeur([&]() -> TJeuDonnees {
        if (panne)
            throw EBaseDonnees(QStringLiteral("57014"), QStringLiteral("canceling statement due to statement timeout"), QString());
        ++chargements;
        return JeuProduction();
    });
    l.CreerFiltres(true, 3);
    l.vue = CreerGrille(l.P_Corps, &l.requete);
    l.E_Du->setDate(QDate(2026, 11, 1)); // not initialised yet: no reload
    QCOMPARE(l.rafraichissements, 0);
    l.Initialiser(QVariant());
    l.FInitialise = true;
    QCOMPARE(chargements, 1);
    l.E_Au->setDate(QDate(2026, 11, 30));
    QCOMPARE(chargements, 2);
    TCapture c;
    panne = true;
    l.E_Au->setDate(QDate(2026, 11, 29));
    QCOMPARE(c.lignes.size(), 1);
    QVERIFY2(c.lignes.at(0).startsWith(QStringLiteral("ERREUR   L'opération a pris trop de temps")), qPrintable(c.lignes.at(0)));
    QCOMPARE(l.vue->Modele()->rowCount(), 5); // the previous data stay on screen
    QVERIFY(!l.EstGele());
}

QTEST_MAIN(TestEcrans)
#include "test_ecrans.moc"
