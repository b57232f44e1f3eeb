// The reports screen on a short generated history ending in March: the opening period,
// the grouping rule for "Du" and "au", the whole period, the equipment filter, the
// report texts, the template chosen by report code for printing, and putting the
// standard template back.
#include "BaseTest.h"
#include "base/Deploiement.h"
#include "demo/Generateur.h"
#include "core/etats/ColonnesRapports.h"
#include "core/etats/ModeleEtat.h"
#include "core/etats/ModeleStandard.h"
#include "screens/reports/U_Rapports.h"
#include "ui/U_UI.h"

#include <QComboBox>
#include <QDateEdit>
#include <QProcess>
#include <QTabWidget>
#include <QtTest>

namespace {
const QString BASE = QStringLiteral("ORMIZAN_ESSAI_RAPPORTS");
const QDate AUJOURDHUI(2026, 3, 17);

struct TCapture {
    QStringList lignes;
    TCapture() { DefinirModeAutoTest(true, [this](const QString &l) { lignes << l; }); }
    ~TCapture() { DefinirModeAutoTest(false); }
};

QString PdfTexte(const QString &fichier)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {fichier, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Sum of a report column over its rows.
double Somme(const TJeuDonnees &j, const QString &colonne)
{
    double s = 0;
    for (int i = 0; i < j.NbLignes(); ++i)
        s += j.Valeur(i, colonne).toDouble();
    return s;
}
} // namespace

class TestRapports : public QObject {
    Q_OBJECT
    TData1 FData;
    TF_Rapports *FEcran = nullptr;

    void Remettre()
    {
        for (QComboBox *c : {FEcran->C_Equipe, FEcran->C_Poste, FEcran->C_Equipement, FEcran->C_Produit})
            c->setCurrentIndex(0);
        FEcran->TestPeriode(QDate(2026, 3, 1), AUJOURDHUI, 0);
        FEcran->AllerOnglet(0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        CloneModele(BASE);
        TOptionsDemo o;
        o.jours = 24;
        o.graine = 5;
        o.fin = AUJOURDHUI.addDays(-1);
        o.mdpAdmin = Deploiement::MotDePasseAdminInitial();
        o.mdpComptes = QStringLiteral("essai-rapports");
        const TBilanDemo b = GenererDemo({QStringLiteral("."), QString(), false, Deploiement::UtilisateurSql(),
                                          Deploiement::MotDePasseSql()},
                                         BASE, o);
        QCOMPARE(b.appels.inattendus, 0);
        ConnecterTest(FData, BASE);
        FData.OuvrirSession(QStringLiteral("admin"), QStringLiteral("essai-rapports"));
        DefinirContexteUI([] { return AUJOURDHUI; }, [](const QString &) { return true; });
        FEcran = TF_Base::Creer<TF_Rapports>();
        FEcran->resize(1600, 900);
        FEcran->Initialiser(QVariant());
    }

    void cleanupTestCase()
    {
        delete FEcran;
        DefinirContexteUI({}, {});
    }

    void equipements_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<int>>("numeros");
        QTest::newRow("Tous") << 0 << QList<int>{0, 0, 0, 0};
        QTest::newRow("Ligne L1") << 1 << QList<int>{1, 0, 0, 0};
        QTest::newRow("Ligne L2") << 2 << QList<int>{2, 0, 0, 0};
        QTest::newRow("Séchoir S1") << 3 << QList<int>{0, 1, 0, 0};
        QTest::newRow("Séchoir S2") << 4 << QList<int>{0, 2, 0, 0};
        QTest::newRow("Four F1") << 5 << QList<int>{0, 0, 1, 0};
        QTest::newRow("Four F2") << 6 << QList<int>{0, 0, 2, 0};
        QTest::newRow("Dépilage D1") << 7 << QList<int>{0, 0, 0, 1};
        QTest::newRow("Dépilage D2") << 8 << QList<int>{0, 0, 0, 2};
    }
    void equipements()
    {
        QFETCH(int, index);
        QFETCH(QList<int>, numeros);
        int l = -1, s = -1, f = -1, d = -1;
        NumerosEquipement(index, l, s, f, d);
        QCOMPARE((QList<int>{l, s, f, d}), numeros);
        QCOMPARE(FEcran->C_Equipement->itemText(index), QString::fromUtf8(QTest::currentDataTag()));
    }

    // Opened on 17 March: 1 to 17 March by day, one row per day and product.
    void ouverture()
    {
        QCOMPARE(FEcran->E_Du->date(), QDate(2026, 3, 1));
        QCOMPARE(FEcran->E_Au->date(), AUJOURDHUI);
        QCOMPARE(FEcran->C_Regroupement->currentText(), QStringLiteral("Journalier"));
        const TJeuDonnees &j = FEcran->Q->Jeu();
        QVERIFY(j.NbLignes() >= 16 * 2);
        QSet<QDate> jours;
        for (int i = 0; i < j.NbLignes(); ++i) {
            QCOMPARE(j.Valeur(i, QStringLiteral("periode")).toDate(), j.Valeur(i, QStringLiteral("periode_fin")).toDate());
            jours << j.Valeur(i, QStringLiteral("periode")).toDate();
        }
        QVERIFY(jours.contains(QDate(2026, 3, 1)) && jours.contains(QDate(2026, 3, 16)));
        QVERIFY(!jours.contains(QDate(2026, 2, 28)));
        QCOMPARE(FEcran->V_Prod->Modele()->rowCount() > 0, true);
        QCOMPARE(FEcran->V_Stock->Modele()->Jeu().NbLignes(), j.NbLignes()); // two grids, one query
    }

    // A grouping moves "Du" to its rule's first day and "au" to today; the whole period keeps "Du".
    void regroupements()
    {
        FEcran->E_Au->setDate(QDate(2026, 3, 10));
        FEcran->C_Regroupement->setCurrentIndex(2); // Mensuel
        QCOMPARE(FEcran->E_Du->date(), QDate(2026, 1, 1));
        QCOMPARE(FEcran->E_Au->date(), AUJOURDHUI);
        QSet<QDate> mois;
        for (int i = 0; i < FEcran->Q->Jeu().NbLignes(); ++i)
            mois << FEcran->Q->Jeu().Valeur(i, QStringLiteral("periode")).toDate();
        QCOMPARE(mois, (QSet<QDate>{QDate(2026, 2, 1), QDate(2026, 3, 1)}));
        FEcran->C_Regroupement->setCurrentIndex(1); // Hebdomadaire
        QCOMPARE(FEcran->E_Du->date(), QDate(2026, 3, 1));
        FEcran->E_Du->setDate(QDate(2026, 2, 25));
        FEcran->C_Regroupement->setCurrentIndex(5); // Toute la période
        QCOMPARE(FEcran->E_Du->date(), QDate(2026, 2, 25));
        QCOMPARE(FEcran->Q->Jeu().NbLignes(), 2); // one row per product
        Remettre();
    }

    // "Dépilage D1" filters unstacking on line 1 only.
    void filtreEquipement()
    {
        FEcran->TestPeriode(QDate(2026, 2, 1), AUJOURDHUI, 5);
        const double fabriquees = Somme(FEcran->Q->Jeu(), QStringLiteral("fabriquees"));
        const double toutes = Somme(FEcran->Q->Jeu(), QStringLiteral("palettes_depilees"));
        FEcran->C_Equipement->setCurrentIndex(7);
        const double d1 = FData.Valeur(QStringLiteral("SELECT sum(nb_palettes) FROM dbo.V_Depilage WHERE ligne = 1"
                                                      " AND date_operationnelle BETWEEN '2026-02-01' AND '2026-03-17'"))
                              .toDouble();
        QVERIFY(d1 > 0 && d1 < toutes);
        QCOMPARE(Somme(FEcran->Q->Jeu(), QStringLiteral("palettes_depilees")), d1);
        QCOMPARE(Somme(FEcran->Q->Jeu(), QStringLiteral("fabriquees")), fabriquees);
        Remettre();
    }

    void textes()
    {
        FEcran->C_Regroupement->setCurrentIndex(2);
        FEcran->C_Equipe->setCurrentIndex(1);
        FEcran->C_Poste->setCurrentIndex(1);
        FEcran->AllerOnglet(1);
        QCOMPARE(FEcran->CodeRapport(), QStringLiteral("RAPPORT_STOCKS_M"));
        QCOMPARE(FEcran->Libelle(), QStringLiteral("Rapport mensuel - Stocks et expédition"));
        QCOMPARE(FEcran->TitreRapport(), QStringLiteral("Rapport de production mensuel - Stocks et expédition"));
        QCOMPARE(FEcran->SousTitre(),
                 QStringLiteral("EURL ORMIZAN  -  Période du 01/01/2026 au 17/03/2026, équipe A, poste Matin"));
        QCOMPARE(FEcran->TitreExport(),
                 QStringLiteral("Rapport de production mensuel - Stocks et expédition - du 01/01/2026 au 17/03/2026, équipe A, poste Matin"));
        QCOMPARE(FEcran->Grille(), FEcran->V_Stock->Grille());
        QCOMPARE(FEcran->ColonnesActives(), ColonnesStocks());
        FEcran->AllerOnglet(0);
        QCOMPARE(FEcran->CodeRapport(), QStringLiteral("RAPPORT_PRODUCTION_M"));
        Remettre();
        QCOMPARE(FEcran->CodeRapport(), QStringLiteral("RAPPORT_PRODUCTION_J"));
    }

    // Printing uses the template stored for the report code, the standard one otherwise.
    void modeleSelonCode()
    {
        FEcran->C_Regroupement->setCurrentIndex(2);
        FEcran->AllerOnglet(1);
        TModeleEtat m = ModeleStandard(ColonnesEtat(ColonnesStocks()));
        TBandeEtat *titre = m.Bande(TGenreBande::Titre);
        QVERIFY(titre && !titre->Cellules.isEmpty());
        titre->Cellules[0].Texte = QStringLiteral("Stocks du mois dessinés");
        FData.Executer(QStringLiteral("SELECT dbo.P_Modele_Enregistrer(:p0, :p1, :p2)"),
                       {QStringLiteral("RAPPORT_STOCKS_M"), FEcran->Libelle(), EcrireModeleEtat(m)});
        QTemporaryDir dossier;
        const QString stocks = dossier.filePath(QStringLiteral("stocks.pdf"));
        FEcran->ExporterModele(stocks, true);
        QVERIFY(PdfTexte(stocks).contains(QStringLiteral("Stocks du mois dessinés")));
        FEcran->AllerOnglet(0);
        const QString production = dossier.filePath(QStringLiteral("production.pdf"));
        FEcran->ExporterModele(production, true);
        const QString texte = PdfTexte(production);
        QVERIFY(!texte.contains(QStringLiteral("Stocks du mois dessinés")));
        QVERIFY2(texte.contains(QStringLiteral("Rapport de production mensuel - Production")), qPrintable(texte.left(400)));
        const QString classeur = dossier.filePath(QStringLiteral("production.xlsx"));
        FEcran->ExporterModele(classeur, false);
        QVERIFY(QFileInfo(classeur).size() > 0);

        // Putting the standard one back: only a stored template is asked about.
        TCapture c;
        FEcran->RemettreOrigine();
        QCOMPARE(c.lignes.size(), 1);
        QVERIFY2(c.lignes.at(0).contains(QStringLiteral("Ce rapport utilise déjà le modèle d'origine.")), qPrintable(c.lignes.at(0)));
        Remettre();
    }
};

QTEST_MAIN(TestRapports)
#include "test_rapports.moc"
