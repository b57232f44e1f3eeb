// The calculation references screen against the run's server: a new version prefilled
// from the reference in force, taking effect on its date for later computations only;
// the server's refusals; the product's designation and active flag; another
// workstation's new version.
#include "PosteAdmin.h"
#include "screens/admin/U_References.h"
#include "ui/Grille.h"
#include "ui/GrilleParties.h"
#include "ui/ModeleGrille.h"
#include "core/Requete.h"

#include <QPushButton>
#include <QtTest>

namespace {
const QString BASE = QStringLiteral("ORMIZAN_ECRAN_REFERENCES");

// Versions shown in the references grid for a product, top to bottom: their dates of effect.
QList<QDate> DatesAffichees(TF_References *e, const QString &produit)
{
    TModeleGrille *m = e->V->Modele();
    QList<QDate> dates;
    for (int g = 0; g < m->rowCount(); ++g) {
        const QModelIndex groupe = m->index(g, 0);
        for (int r = 0; r < m->rowCount(groupe); ++r) {
            const int ligne = m->LigneSource(m->index(r, 0, groupe));
            if (m->Jeu().Valeur(ligne, QStringLiteral("produit")).toString() == produit)
                dates << m->Jeu().Valeur(ligne, QStringLiteral("date_effet")).toDate();
        }
    }
    return dates;
}

int NbReferences(TData1 &d) { return d.Valeur(QStringLiteral("SELECT count(*) FROM dbo.references_production")).toInt(); }
} // namespace

class TestReferences : public QObject {
    Q_OBJECT
    TPostesAdmin postes;


    // Theoretical quantity computed for 100 cuts of B08 in the morning file of a day.
    int QuantiteTheorique(const QDate &jour)
    {
        TData1 &d = *postes.autre;
        const int dossier = d.Valeur(QStringLiteral("SELECT id FROM dbo.P_Ouvrir_Dossier(:p0, 'M')"), {DateSQL(jour)}).toInt();
        return d.Valeur(QStringLiteral("SELECT q_theorique FROM dbo.P_Enregistrer_Fabrication(:p0, 1, 1, 150, 20000, 32, 100, 60)"),
                        {dossier})
            .toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        postes.Ouvrir(BASE);
        // The other workstation also enters production (to see which reference computes it).
        postes.autre->Executer(QStringLiteral("SELECT dbo.P_Admin_Droit_Role(1, 'SAISIE_FABRICATION', true)"));
    }
    void cleanupTestCase() { postes.Fermer(); }

    void ouverture()
    {
        auto e = OuvrirEcran<TF_References>();
        QCOMPARE(e->windowTitle(), QStringLiteral("Produits et références"));
        QCOMPARE(e->Q_Produits->Jeu().NbLignes(), 2);
        QCOMPARE(e->V_Produits->Modele()->ColonnesGroupes(), QVector<int>());
        QCOMPARE(e->V->Modele()->ColonnesGroupes(),
                 QVector<int>{e->V->Modele()->ColonneDuChamp(QStringLiteral("produit"))});
        QCOMPARE(e->V->Modele()->rowCount(), 2); // one group per product
        QCOMPARE(DatesAffichees(e.get(), QStringLiteral("B08")), QList<QDate>{QDate(2020, 1, 1)});
        QTRY_COMPARE(e->V_Produits->parentWidget()->parentWidget()->height(), 150);
        QCOMPARE(e->V->Grille()->Pied()->height(), 0);
        QVERIFY(e->V_Produits->Grille()->BoiteGroupes()->isHidden());
        QVERIFY(!e->V->Grille()->BoiteGroupes()->isHidden()); // shows the grouping by product
    }

    // The second dialog proposes tomorrow and today's values; the version then computes
    // the rows entered from its date on, and nothing already computed changes.
    void nouvelleVersion()
    {
        const QDate aujourdhui = AujourdhuiServeur();
        const int avantEffet = QuantiteTheorique(aujourdhui.addDays(-20));
        const int dejaCalcule = QuantiteTheorique(aujourdhui.addDays(-5));
        QCOMPARE(avantEffet, 3200);
        QCOMPARE(dejaCalcule, 3200);

        auto e = OuvrirEcran<TF_References>();
        TDialogueVu choix, valeurs;
        TRepondeur r;
        r.Etape(Remplir({{QStringLiteral("Produit"), QStringLiteral("B08")}}, &choix))
            .Etape(Remplir({{QStringLiteral("Date d'effet"), aujourdhui.addDays(-10)},
                            {QStringLiteral("Pièces par coupe"), 40},
                            {QStringLiteral("Motif du changement"), QStringLiteral("Nouvelle filière 40 trous")}},
                           &valeurs));
        e->B_Nouvelle->click();
        QVERIFY2(r.Termine() && r.Vus.size() == 2, qPrintable(r.Vus.join(QLatin1Char('\n'))));
        QCOMPARE(choix.titre, QStringLiteral("Nouvelle référence de calcul"));
        QCOMPARE(valeurs.titre, QStringLiteral("Nouvelle référence - B08"));
        QVERIFY2(valeurs.explication.startsWith(QStringLiteral("Applicable aux dossiers à partir de la date d'effet.")),
                 qPrintable(valeurs.explication));
        QCOMPARE(valeurs.valeurs.at(0).toDate(), aujourdhui.addDays(1));
        QCOMPARE(valeurs.valeurs.mid(1, 7),
                 (QVariantList{qlonglong(32), qlonglong(96), qlonglong(48), qlonglong(176), qlonglong(6912), qlonglong(3), 4.0}));
        QVERIFY(valeurs.valeurs.at(8).isNull());

        // Newest first within the product, the values kept except the one changed.
        QCOMPARE(DatesAffichees(e.get(), QStringLiteral("B08")), (QList<QDate>{aujourdhui.addDays(-10), QDate(2020, 1, 1)}));
        const QVariant coupe = postes.autre->Valeur(
            QStringLiteral("SELECT pieces_par_coupe || '/' || pieces_par_claie || '/' || briques_par_wagon || '/' || motif"
                           " FROM dbo.F_Reference(1, :p0)"),
            {DateSQL(aujourdhui)});
        QCOMPARE(coupe.toString(), QStringLiteral("40/96/6912/Nouvelle filière 40 trous"));

        QCOMPARE(QuantiteTheorique(aujourdhui.addDays(-3)), 4000);  // entered after, dated after
        QCOMPARE(QuantiteTheorique(aujourdhui.addDays(-20)), 3200); // dated before the date of effect
        QCOMPARE(postes.autre->Valeur(QStringLiteral("SELECT f.q_theorique FROM dbo.fabrication f"
                                                     " JOIN dbo.dossiers_production d ON d.id = f.dossier_id"
                                                     " WHERE d.date_operationnelle = :p0"),
                                      {DateSQL(aujourdhui.addDays(-5))})
                     .toInt(),
                 3200); // already computed: kept
    }

    // Server refusals reach the user as they are; nothing is stored.
    void refus_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("poids");
        QTest::addColumn<QString>("message"); // empty: the server's constraint text
        QTest::newRow("même date d'effet") << QDate(2020, 1, 1) << 4.0
                                           << "Une référence existe déjà pour ce produit à cette date d'effet.";
        QTest::newRow("poids nul") << QDate::currentDate().addDays(40) << 0.0
                                   << "Le champ « Poids d'une brique (kg) » doit être un nombre compris entre 0,001 et 100.";
    }
    void refus()
    {
        QFETCH(QDate, date);
        QFETCH(double, poids);
        QFETCH(QString, message);
        auto e = OuvrirEcran<TF_References>();
        const int avant = NbReferences(*postes.autre);
        TRepondeur r;
        r.Etape(Remplir({{QStringLiteral("Produit"), QStringLiteral("B12")}}))
            .Etape(Remplir({{QStringLiteral("Date d'effet"), date},
                            {QStringLiteral("Poids par brique (kg)"), poids},
                            {QStringLiteral("Motif du changement"), QStringLiteral("Essai")}}))
            .Ok();
        e->B_Nouvelle->click();
        QVERIFY2(r.Termine() && r.Vus.size() == 3, qPrintable(r.Vus.join(QLatin1Char('\n'))));
        QVERIFY2(r.Vus.at(2).startsWith(QLatin1String("ERREUR ")), qPrintable(r.Vus.at(2)));
        if (!message.isEmpty())
            QCOMPARE(r.Vus.at(2), QStringLiteral("ERREUR ") + message);
        QCOMPARE(NbReferences(*postes.autre), avant);
    }

    // Designation and active flag only; an inactive product leaves the program's product
    // list and keeps its references.
    void modifierProduit()
    {
        auto e = OuvrirEcran<TF_References>();
        e->V_Produits->AllerALigne(1);
        TDialogueVu vu;
        TRepondeur r;
        r.Etape(Remplir({{QStringLiteral("Désignation"), QStringLiteral("Brique creuse B12")},
                         {QStringLiteral("Actif"), false}},
                        &vu));
        e->B_Produit->click();
        QVERIFY2(r.Termine() && r.Vus.size() == 1, qPrintable(r.Vus.join(QLatin1Char('\n'))));
        QCOMPARE(vu.titre, QStringLiteral("Produit B12"));
        QCOMPARE(vu.valeurs, (QVariantList{QStringLiteral("Brique B12"), true}));
        const TJeuDonnees &p = e->Q_Produits->Jeu();
        QCOMPARE(p.Valeur(1, QStringLiteral("designation")).toString(), QStringLiteral("Brique creuse B12"));
        QCOMPARE(p.Valeur(1, QStringLiteral("actif")).toBool(), false);
        QCOMPARE(postes.ici->ProduitId(QStringLiteral("B12")), 0);
        QCOMPARE(postes.ici->Produits.size(), 1);
        QVERIFY(!DatesAffichees(e.get(), QStringLiteral("B12")).isEmpty());
    }

    void reactiverProduit()
    {
        auto e = OuvrirEcran<TF_References>();
        e->V_Produits->AllerALigne(1);
        TRepondeur r;
        r.Etape(Remplir({{QStringLiteral("Actif"), true}}));
        Q_EMIT e->V_Produits->doubleClicked(e->V_Produits->currentIndex());
        QVERIFY(r.Termine());
        QCOMPARE(postes.ici->Produits.size(), 2);
    }

    // A version added on another workstation shows once its table is delivered.
    void versionDUnAutrePoste()
    {
        auto e = OuvrirEcran<TF_References>();
        const int avant = DatesAffichees(e.get(), QStringLiteral("B12")).size();
        const QDate effet = AujourdhuiServeur().addDays(60); // (a reference takes effect within a year)
        postes.autre->Executer(
            QStringLiteral("SELECT dbo.P_Admin_Ajouter_Reference(2, :p0, 24, 72, 32, 92, 4608, 3, 5.2, 'Autre poste')"),
            {DateSQL(effet)});
        postes.ecouteur.Notifier(e.get(), {QStringLiteral("references_production")});
        QCOMPARE(DatesAffichees(e.get(), QStringLiteral("B12")).size(), avant + 1);
        QCOMPARE(DatesAffichees(e.get(), QStringLiteral("B12")).first(), effet);
    }
};

QTEST_MAIN(TestReferences)
#include "test_references.moc"
