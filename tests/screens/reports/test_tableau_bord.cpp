// The dashboard on a generated two-month history: which filters move which tiles and
// grids, the empty period, the validated figure after a reopening, files waiting for
// management outside the period, the evolution by month, export titles, and a failed
// refresh that leaves the figures on screen.
#include "BaseTest.h"
#include "base/Deploiement.h"
#include "core/EcouteurChangements.h"
#include "demo/Generateur.h"
#include "core/Formats.h"
#include "screens/reports/GraduationsTemps.h"
#include "screens/reports/TuileTableauBord.h"
#include "screens/reports/U_Tableau_Bord.h"
#include "ui/Grille.h"
#include "ui/ModeleGrille.h"
#include "ui/U_UI.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QCategoryAxis>
#include <QScopeGuard>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {
const QString BASE = QStringLiteral("ORMIZAN_ESSAI_TABLEAU");
const QDate FIN(2026, 11, 30);

struct TCapture {
    QStringList lignes;
    TCapture() { DefinirModeAutoTest(true, [this](const QString &l) { lignes << l; }); }
    ~TCapture() { DefinirModeAutoTest(false); }
};

// Tile values as shown: value then the three lines.
QStringList Tuile(const TF_Tableau_Bord &t, int numero)
{
    const TTuile *k = t.K.at(numero - 1);
    return {k->Valeur->text(), k->Lignes[0]->text(), k->Lignes[1]->text(), k->Lignes[2]->text()};
}

QStringList Tuiles(const TF_Tableau_Bord &t, std::initializer_list<int> numeros)
{
    QStringList l;
    for (int n : numeros)
        l << Tuile(t, n);
    return l;
}

// Rows of a detail grid, its tab shown first (a tab is read when shown).
int Lignes(TF_Tableau_Bord &t, int onglet)
{
    t.AllerOnglet(onglet);
    return t.O.at(onglet).Vue->Modele()->rowCount();
}

// Rows of the evolution's table, its tab and the table shown first (each is filled when shown).
int LignesEvolution(TF_Tableau_Bord &t)
{
    t.AllerOnglet(int(t.O.size()));
    t.VuesEvolution->setCurrentIndex(1);
    return t.V_EvolGrille->Modele()->rowCount();
}

// A whole number as shown, whatever the locale's group separator.
double Nombre(const QString &texte)
{
    QString chiffres;
    for (const QChar c : texte)
        if (c.isDigit() || c == QLatin1Char('-'))
            chiffres += c;
    return chiffres.toDouble();
}
} // namespace

// Change listener for the tests: one pass per delivered commit.
struct TEcouteurEssai : IEcouteurChangements {
    int passe = 1;
    int Passe() const override { return passe; }
};

class TestTableauBord : public QObject {
    Q_OBJECT
    TData1 FData;
    TEcouteurEssai FEcouteur;
    TF_Tableau_Bord *FEcran = nullptr;

    void Periode(const QDate &du, const QDate &au)
    {
        FEcran->E_Du->setDate(du);
        FEcran->E_Au->setDate(au);
    }

private Q_SLOTS:
    void initTestCase()
    {
        CloneModele(BASE);
        TOptionsDemo o;
        o.jours = 61;
        o.graine = 11;
        o.fin = FIN;
        o.mdpAdmin = Deploiement::MotDePasseAdminInitial();
        o.mdpComptes = QStringLiteral("essai-tableau");
        const TBilanDemo b = GenererDemo({QStringLiteral("."), QString(), false, Deploiement::UtilisateurSql(),
                                          Deploiement::MotDePasseSql()},
                                         BASE, o);
        QCOMPARE(b.appels.inattendus, 0);
        ConnecterTest(FData, BASE);
        FData.OuvrirSession(QStringLiteral("admin"), QStringLiteral("essai-tableau"));
        DefinirContexteUI([] { return FIN; }, [](const QString &) { return true; });
        DefinirEcouteurChangements(&FEcouteur);
        FEcran = TF_Base::Creer<TF_Tableau_Bord>();
        FEcran->resize(1600, 900);
        FEcran->Initialiser(QVariant());
    }

    void cleanupTestCase()
    {
        delete FEcran;
        DefinirEcouteurChangements(nullptr);
        DefinirContexteUI({}, {});
    }

    void construction()
    {
        QCOMPARE(FEcran->K.size(), 11);
        QCOMPARE(FEcran->Pages->count(), 8);
        QCOMPARE(FEcran->E_Du->date(), FIN.addDays(-30));
        QCOMPARE(FEcran->E_Au->date(), FIN);
        const QStringList produits{QStringLiteral("Tous"), QStringLiteral("B08"), QStringLiteral("B12")};
        QStringList vus;
        for (int i = 0; i < FEcran->C_Produit->count(); ++i)
            vus << FEcran->C_Produit->itemText(i);
        QCOMPARE(vus, produits);
        const int largeurs[] = {330, 330, 330, 330, 330, 210, 210, 210, 330, 210, 330};
        for (int i = 0; i < 11; ++i) {
            QCOMPARE(FEcran->K.at(i)->width(), largeurs[i]);
            QCOMPARE(FEcran->K.at(i)->height(), 138);
        }
        QCOMPARE(Tuile(*FEcran, 1).at(0).isEmpty(), false);
        QVERIFY(Lignes(*FEcran, 0) > 60); // about 90 files over 31 days
    }

    // Tiles and grids write their numbers in one format, the workstation's: thousands
    // and decimals with the same separators, whichever they are.
    void unSeulFormatDeNombres_data()
    {
        QTest::addColumn<QString>("decimale");
        QTest::addColumn<QString>("milliers");
        QTest::newRow("français") << QStringLiteral(",") << QStringLiteral("\u00A0");
        QTest::newRow("anglais") << QStringLiteral(".") << QStringLiteral(",");
        QTest::newRow("suisse") << QStringLiteral(".") << QStringLiteral("'");
    }
    void unSeulFormatDeNombres()
    {
        QFETCH(QString, decimale);
        QFETCH(QString, milliers);
        DefinirSeparateursNombres({decimale, milliers});
        auto retour = qScopeGuard([this] {
            DefinirSeparateursNombres({});
            FEcran->Recharger();
        });
        FEcran->Recharger();
        // Production tile: millions of bricks, grouped.
        const QString tuile = Tuile(*FEcran, 1).at(0);
        QVERIFY2(tuile.contains(milliers), qPrintable(tuile));
        QCOMPARE(tuile, TexteNombre(Nombre(tuile)));
        // The moulding grid: a grouped whole number and a decimal one, same separators (its
        // tab shown first: a tab is read when shown).
        FEcran->AllerOnglet(1);
        TModeleGrille *m = FEcran->O.at(1).Vue->Modele();
        QVERIFY(m->rowCount() > 0);
        const int coupes = m->ColonneDuChamp(QStringLiteral("q_theorique"));
        const int heures = m->ColonneDuChamp(QStringLiteral("heures_mouleuse"));
        QVERIFY(coupes >= 0 && heures >= 0);
        const int ligne = m->LignesAffichees().first();
        const QString entier = m->Texte(ligne, coupes), decimal = m->Texte(ligne, heures);
        QVERIFY2(m->Valeur(ligne, coupes).toDouble() >= 1000, qPrintable(entier));
        QCOMPARE(entier, TexteNombre(m->Valeur(ligne, coupes).toDouble()));
        QVERIFY2(entier.contains(milliers), qPrintable(entier));
        QCOMPARE(decimal, TexteNombre(m->Valeur(ligne, heures).toDouble(), 2));
        QVERIFY2(decimal.contains(decimale), qPrintable(decimal));
        // The evolution chart's value axis: the same decimal separator.
        QCOMPARE(FEcran->V_Chart->chart()->localizeNumbers(), true);
    }

    // Production and control tiles and the first five grids follow the team; the stock
    // tiles, the alert count, the shipments tile and the evolution do not.
    void filtreEquipe()
    {
        Periode(FIN.addDays(-30), FIN);
        const QStringList prodAvant = Tuiles(*FEcran, {1, 2, 3, 9, 11});
        const QStringList fixesAvant = Tuiles(*FEcran, {4, 5, 6, 7, 8, 10});
        int grilles[7];
        for (int i = 0; i < 7; ++i)
            grilles[i] = Lignes(*FEcran, i);
        const int evolution = LignesEvolution(*FEcran);

        FEcran->C_Equipe->setCurrentIndex(2); // B
        const QStringList prodB = Tuiles(*FEcran, {1, 2, 3, 9, 11});
        for (int i = 0; i < 5; ++i)
            QVERIFY2(Lignes(*FEcran, i) < grilles[i], qPrintable(QString::number(i)));
        QCOMPARE(Lignes(*FEcran, 5), grilles[5]);
        QCOMPARE(Lignes(*FEcran, 6), grilles[6]);
        QCOMPARE(Tuiles(*FEcran, {4, 5, 6, 7, 8, 10}), fixesAvant);
        QCOMPARE(LignesEvolution(*FEcran), evolution);
        QVERIFY(Nombre(prodB.at(0)) < Nombre(prodAvant.at(0)));
        QVERIFY(prodB.at(4 * 4 + 2) != prodAvant.at(4 * 4 + 2)); // files of the period: "période : nbv / nb ..."
        QCOMPARE(prodB.at(4 * 4), prodAvant.at(4 * 4));          // waiting for management: whatever the team
        for (int i = 0; i < Lignes(*FEcran, 0); ++i)
            QCOMPARE(FEcran->O.at(0).Requete->Jeu().Valeur(i, QStringLiteral("equipe")).toString(), QStringLiteral("B"));
        FEcran->C_Equipe->setCurrentIndex(0);
        QCOMPARE(Tuiles(*FEcran, {1, 2, 3, 9, 11}), prodAvant);
    }

    // A product leaves the synthesis and the file counts alone and splits production.
    void filtreProduit()
    {
        const int synthese = Lignes(*FEcran, 0);
        const QString fichiers = Tuile(*FEcran, 11).at(2);
        const double total = Nombre(Tuile(*FEcran, 1).at(0));
        FEcran->C_Produit->setCurrentIndex(1); // B08
        const double b08 = Nombre(Tuile(*FEcran, 1).at(0));
        FEcran->C_Produit->setCurrentIndex(2); // B12
        const double b12 = Nombre(Tuile(*FEcran, 1).at(0));
        QCOMPARE(Lignes(*FEcran, 0), synthese);
        QCOMPARE(Tuile(*FEcran, 11).at(2), fichiers);
        QCOMPARE(b08 + b12, total);
        for (int i = 0; i < Lignes(*FEcran, 1); ++i)
            QCOMPARE(FEcran->O.at(1).Requete->Jeu().Valeur(i, QStringLiteral("produit")).toString(), QStringLiteral("B12"));
        FEcran->C_Produit->setCurrentIndex(0);
        // The per-product line adds up to the total.
        const QStringList parProduit = Tuile(*FEcran, 1).at(2).split(QStringLiteral("     "));
        QCOMPARE(parProduit.size(), 2);
        QVERIFY(parProduit.at(0).startsWith(QStringLiteral("B08 : ")));
        QCOMPARE(Nombre(parProduit.at(0).mid(6)) + Nombre(parProduit.at(1).mid(6)), total);
    }

    void periodeVide()
    {
        Periode(QDate(2020, 1, 1), QDate(2020, 1, 31));
        for (int n : {1, 2, 3})
            QCOMPARE(Tuile(*FEcran, n).at(0), QStringLiteral("-"));
        QCOMPARE(Tuile(*FEcran, 4).at(0), QStringLiteral("-"));
        QCOMPARE(Tuile(*FEcran, 4).at(2), QStringLiteral("0 chargement(s)"));
        QCOMPARE(Tuile(*FEcran, 9).at(0), QStringLiteral("- %  /  - %"));
        for (int i = 0; i < 7; ++i)
            QCOMPARE(Lignes(*FEcran, i), 0);
        QCOMPARE(LignesEvolution(*FEcran), 0);
        // The chart's time axis still spans the period asked for, with its own days.
        auto *axe = qobject_cast<QCategoryAxis *>(FEcran->V_Chart->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(axe);
        QCOMPARE(axe->min(), AbscisseJour(QDate(2020, 1, 1)));
        QCOMPARE(axe->max(), AbscisseJour(QDate(2020, 1, 31)));
        QCOMPARE(axe->categoriesLabels().first(), QStringLiteral("01/01/2020"));
        // Files waiting for management are counted whatever their date.
        const int transmis = FData.Valeur(QStringLiteral("SELECT count(*) FROM dbo.V_Dossiers WHERE statut = 'SUBMITTED'")).toInt();
        QVERIFY(transmis > 0);
        QCOMPARE(Tuile(*FEcran, 11).at(0), QString::number(transmis));
        QCOMPARE(Tuile(*FEcran, 11).at(2), QStringLiteral("période : 0 / 0 dossiers validés"));
        Periode(FIN.addDays(-30), FIN);
    }

    // "dont validé" counts files validated by management; a reopened one no longer.
    void valideEtRouvert()
    {
        const QVariant id = FData.Valeur(QStringLiteral(
            "SELECT d.id FROM dbo.V_Dossiers d WHERE d.statut = 'VALIDATED_DIRECTION' AND d.date_operationnelle BETWEEN :p0 AND :p1"
            " AND EXISTS (SELECT 1 FROM dbo.fabrication f WHERE f.dossier_id = d.id AND NOT f.annule) ORDER BY d.id LIMIT 1"),
            {FIN.addDays(-30).toString(Qt::ISODate), FIN.toString(Qt::ISODate)});
        QVERIFY(id.isValid() && !id.isNull());
        const double fab = Nombre(Tuile(*FEcran, 1).at(0));
        const double valide = Nombre(Tuile(*FEcran, 1).at(3).section(QStringLiteral(" : "), 1));
        const double duDossier = FData.Valeur(QStringLiteral("SELECT sum(quantite) FROM dbo.V_Indicateurs i JOIN dbo.dossiers_production d"
                                                             " ON d.date_operationnelle = i.date_operationnelle AND d.id = :p0"
                                                             " JOIN dbo.postes p ON p.id = d.poste_id AND p.code = i.poste_code"
                                                             " WHERE i.indicateur = 'FABRIQUE'"),
                                              {id})
                                     .toDouble();
        QVERIFY(duDossier > 0);
        {
            TData1 direction; // another workstation, with the right to reopen
            ConnecterTest(direction, BASE);
            direction.OuvrirSession(QStringLiteral("direction"), QStringLiteral("essai-tableau"));
            direction.Executer(QStringLiteral("SELECT dbo.P_Reouvrir_Dossier(:p0, :p1)"), {id, QStringLiteral("Correction d'un compteur")});
        }
        ++FEcouteur.passe; // what the change listener delivers for that commit
        FEcran->RefreshFor(QStringLiteral("dossiers_production"));
        QCOMPARE(Nombre(Tuile(*FEcran, 1).at(0)), fab);
        QCOMPARE(Nombre(Tuile(*FEcran, 1).at(3).section(QStringLiteral(" : "), 1)), valide - duDossier);
    }

    void evolutionParMois()
    {
        Periode(QDate(2026, 10, 1), FIN);
        FEcran->C_Periode->setCurrentIndex(1);
        QCOMPARE(LignesEvolution(*FEcran), 2);
        QCOMPARE(FEcran->V_EvolGrille->Modele()->data(FEcran->V_EvolGrille->Modele()->index(0, 0)).toString(),
                 QStringLiteral("octobre 2026"));
        const QList<QAbstractSeries *> series = FEcran->V_Chart->chart()->series();
        QCOMPARE(series.size(), 4);
        QStringList noms;
        for (QAbstractSeries *s : series) {
            noms << s->name();
            QCOMPARE(static_cast<QLineSeries *>(s)->count(), 2);
        }
        QCOMPARE(noms, (QStringList{"Casse mouleuse L1 (%)", "Casse mouleuse L2 (%)", "Casse séchoir 1 (%)", "Casse séchoir 2 (%)"}));
        // One tick per month, on the month's own point.
        auto *axe = qobject_cast<QCategoryAxis *>(FEcran->V_Chart->chart()->axes(Qt::Horizontal).value(0));
        QCOMPARE(axe->categoriesLabels(), (QStringList{QStringLiteral("oct. 2026"), QStringLiteral("nov. 2026")}));
        QCOMPARE(axe->endValue(QStringLiteral("nov. 2026")), static_cast<QLineSeries *>(series.at(0))->at(1).x());
        FEcran->C_Periode->setCurrentIndex(0);
        QCOMPARE(LignesEvolution(*FEcran), 61);
        QCOMPARE(static_cast<QLineSeries *>(FEcran->V_Chart->chart()->series().at(0))->count(), 61);
        Periode(FIN.addDays(-30), FIN);
    }

    // With the chart shown the table is left as it was; shown or exported, it holds the
    // query's rows again.
    void evolutionTableauALaDemande()
    {
        Periode(FIN.addDays(-30), FIN);
        const int mois = LignesEvolution(*FEcran);
        QCOMPARE(mois, FEcran->Q_Evol->Jeu().NbLignes());
        FEcran->VuesEvolution->setCurrentIndex(0);
        Periode(QDate(2026, 10, 1), FIN);
        QVERIFY(FEcran->Q_Evol->Jeu().NbLignes() != mois);
        QCOMPARE(FEcran->V_EvolGrille->Modele()->rowCount(), mois);
        QCOMPARE(LignesEvolution(*FEcran), FEcran->Q_Evol->Jeu().NbLignes());
        QCOMPARE(FEcran->V_EvolGrille->Modele()->Jeu().Valeur(0, 0).toDate(), QDate(2026, 10, 1));

        FEcran->VuesEvolution->setCurrentIndex(0);
        Periode(FIN.addDays(-30), FIN);
        FEcran->AllerOnglet(7);
        QCOMPARE(FEcran->TestGrille(), FEcran->V_EvolGrille->Grille());
        QCOMPARE(FEcran->V_EvolGrille->Modele()->rowCount(), mois);
        FEcran->AllerOnglet(0);
    }

    void titresExport()
    {
        QTemporaryDir temp;
        const QByteArray avant = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toLocal8Bit());
        TCapture c;
        const struct {
            int onglet;
            QString titre;
        } cas[] = {{3, QStringLiteral("Tableau de bord - Dépilage - 31-10-2026 - 30-11-2026")},
                   {7, QStringLiteral("Tableau de bord - Évolution des casses - 31-10-2026 - 30-11-2026")}};
        for (const auto &k : cas) {
            FEcran->AllerOnglet(k.onglet);
            QCOMPARE(FEcran->TitreExport(), k.titre);
            QCOMPARE(FEcran->TestGrille(), k.onglet == 7 ? FEcran->V_EvolGrille->Grille() : FEcran->O.at(k.onglet).Vue->Grille());
        }
        FEcran->AllerOnglet(3);
        for (QPushButton *b : FEcran->P_Filtres->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Excel"))
                b->click();
        qputenv("TMPDIR", avant);
        QCOMPARE(c.lignes.size(), 1);
        QVERIFY2(c.lignes.at(0).startsWith(QStringLiteral("EXPORT   ")) && c.lignes.at(0).endsWith(QStringLiteral(".xlsx"))
                     && c.lignes.at(0).contains(QStringLiteral("Dépilage")),
                 qPrintable(c.lignes.at(0)));
    }

    // A failing refresh shows its error once and leaves every figure in place.
    void echecGardeLesChiffres()
    {
        const QStringList avant = Tuiles(*FEcran, {1, 2, 3, 4, 5, 9, 10, 11});
        const int lignes = Lignes(*FEcran, 4);
        TRequete *fours = FEcran->O.at(4).Requete;
        fours->DefinirChargeur([]() -> TJeuDonnees {
            throw EBaseDonnees(QStringLiteral("57014"), QStringLiteral("canceling statement due to statement timeout"), QString());
        });
        TCapture c;
        FEcran->E_Du->setDate(FIN.addDays(-10));
        QCOMPARE(c.lignes.size(), 1);
        QVERIFY2(c.lignes.at(0).startsWith(QStringLiteral("ERREUR   L'opération a pris trop de temps")), qPrintable(c.lignes.at(0)));
        QCOMPARE(Tuiles(*FEcran, {1, 2, 3, 4, 5, 9, 10, 11}), avant);
        QCOMPARE(Lignes(*FEcran, 4), lignes);
        QVERIFY(!FEcran->EstGele());
    }
};

QTEST_MAIN(TestTableauBord)
#include "test_tableau_bord.moc"
