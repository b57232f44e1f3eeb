// The production file screen while another workstation works on the same file: dialogs
// that keep the record chosen when the screen reloads under them, numbers beyond their
// field's range, the segment being typed when another is chosen, an automatic refresh
// that fails half-way, and a committed action whose reload fails.
#include "DossierEssai.h"
#include "core/Formats.h"
#include "base/Deploiement.h"

#include <QLabel>
#include <QPushButton>

using namespace EssaiDossier;

namespace {
const QString BASE = QStringLiteral("ORMIZAN_DOSSIER_CONCURRENCE");
const QString SORTIE = QStringLiteral("SELECT * FROM dbo.P_Ajouter_Sortie_Four(:p0, :p1, :p2, :p3, gen_random_uuid())");

// Takes away (then gives back) the software login's reading of one table or view: the
// screen's next read of it fails as a server error would.
class TLectureRetiree {
public:
    explicit TLectureRetiree(const QString &objet) : FObjet(objet) { Executer(QStringLiteral("REVOKE")); }
    ~TLectureRetiree() { Executer(QStringLiteral("GRANT")); }

private:
    void Executer(const QString &ordre)
    {
        TData1 p;
        ConnecterProprietaire(p, BASE);
        p.Executer(QStringLiteral("%1 SELECT ON %2 %3 \"%4\"")
                       .arg(ordre, FObjet, ordre == QLatin1String("GRANT") ? QStringLiteral("TO") : QStringLiteral("FROM"),
                            Deploiement::UtilisateurSql()));
    }
    QString FObjet;
};
} // namespace

class TestDossierConcurrence : public QObject {
    Q_OBJECT
    std::unique_ptr<TData1> FData;  // the screen's connection
    std::unique_ptr<TData1> FAutre; // another workstation

private Q_SLOTS:
    void initTestCase()
    {
        CloneModele(BASE);
        FData = std::make_unique<TData1>();
        ConnecterTest(*FData, BASE);
        CreerComptes(*FData);
        FAutre = std::make_unique<TData1>();
        ConnecterTest(*FAutre, BASE);
        Session(*FAutre, QStringLiteral("chef1"));
    }
    void init() { Session(*FData, QStringLiteral("chef1")); }
    void cleanupTestCase()
    {
        FAutre.reset();
        FData.reset();
    }

    // The reason for cancelling a segment is typed while another workstation adds a die
    // change (the line reloads): the segment cancelled is the one shown when the button
    // was pressed.
    void annulationSegmentPendantUnAjout()
    {
        const int id = NouveauDossier(*FData);
        Fabrication(*FAutre, id, 1, 1, 1000, 320, 600);
        Fabrication(*FAutre, id, 1, 2, 500, 160, 300, QVariant(), QStringLiteral("09:00"));
        auto e = Ecran(id);
        TFab &F = e->Fab[0];
        e->ChoisirSegment(1, 1); // the die change shown
        QCOMPARE(F.Ordre, 2);
        const int choisi = F.Ids.at(1);
        TRepondeur r;
        r.Etape([&](QWidget *w) {
            Fabrication(*FAutre, id, 1, 1, 200, 60, 100, QVariant(), QStringLiteral("11:00"));
            e->RefreshFor(QStringLiteral("fabrication"));
            Remplir({QStringLiteral("Produit saisi par erreur")})(w);
        });
        e->AnnulerSegment(1);
        QVERIFY2(r.Termine() && r.Inattendus == 0, qPrintable(r.Vus.join('\n')));
        const QString annules = QStringLiteral("SELECT string_agg(id::text, ',' ORDER BY id) FROM dbo.fabrication "
                                               "WHERE dossier_id = :p0 AND annule");
        QCOMPARE(FAutre->Valeur(annules, {id}).toString(), QString::number(choisi));
        QCOMPARE(F.Ordres.size(), 2); // segments 1 and 3 remain
    }

    // A kiln exit modified or cancelled while another workstation adds exits listed
    // before it, or changes it: the exit written is the one chosen; a change made
    // meanwhile is told and kept unless the user confirms.
    void sortieModifieePendantUnChangement_data()
    {
        QTest::addColumn<bool>("annuler");     // cancel (else modify the car count)
        QTest::addColumn<bool>("changeeAilleurs");
        QTest::addColumn<QString>("reponse");  // to the question, when asked
        QTest::newRow("modifier, ajout ailleurs") << false << false << "";
        QTest::newRow("annuler, ajout ailleurs") << true << false << "";
        QTest::newRow("modifier, changée ailleurs, non") << false << true << "non";
        QTest::newRow("modifier, changée ailleurs, oui") << false << true << "oui";
    }
    void sortieModifieePendantUnChangement()
    {
        QFETCH(bool, annuler);
        QFETCH(bool, changeeAilleurs);
        QFETCH(QString, reponse);
        const int id = NouveauDossier(*FData);
        const int sortie = FAutre->Valeur(QStringLiteral("SELECT id FROM (") + SORTIE + QStringLiteral(") s"), {id, 2, 1, 7}).toInt();
        auto e = Ecran(id);
        e->V_Sorties->AllerALigne(0);
        TRepondeur r;
        r.Etape([&](QWidget *w) {
            // Kiln 1 sorts before kiln 2: the chosen exit moves down the grid.
            FAutre->Ouvrir(SORTIE, {id, 1, 1, 3});
            FAutre->Ouvrir(SORTIE, {id, 1, 2, 4});
            if (changeeAilleurs)
                FAutre->Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Modifier_Sortie_Four(:p0, 1, 9)"), {sortie});
            e->RefreshFor(QStringLiteral("sorties_fours"));
            Remplir(annuler ? QStringList{QStringLiteral("Erreur de four")} : QStringList{QString(), QStringLiteral("11")})(w);
        });
        if (reponse == QLatin1String("oui"))
            r.Oui();
        else if (reponse == QLatin1String("non"))
            r.Non();
        if (annuler)
            e->AnnulerSortie();
        else
            e->ModifierSortie();
        QVERIFY2(r.Termine() && r.Inattendus == 0, qPrintable(r.Vus.join('\n')));
        const QString etat = QStringLiteral("SELECT string_agg(four || ':' || nb_wagons || ':' || annule, ' ' ORDER BY id) "
                                            "FROM dbo.sorties_fours WHERE dossier_id = :p0");
        QString attendu;
        if (annuler)
            attendu = QStringLiteral("2:7:true 1:3:false 1:4:false");
        else if (reponse == QLatin1String("non"))
            attendu = QStringLiteral("2:9:false 1:3:false 1:4:false");
        else
            attendu = QStringLiteral("2:11:false 1:3:false 1:4:false");
        QCOMPARE(FAutre->Valeur(etat, {id}).toString(), attendu);
    }

    // A number beyond a field's range is refused with the field and its range before any
    // server call, whether saved by its button or by Enter in the last field.
    void nombresHorsLimites_data()
    {
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QString>("libelle");
        QTest::addColumn<QString>("frappe");
        QTest::addColumn<QString>("maximum");
        // (the maxima are the server's limits of the fields, written like every number)
        const QString grand = QStringLiteral("1234567890");
        QTest::newRow("piles") << "piles" << "Nombre de piles fabriquées" << grand << TexteNombre(1000);
        QTest::newRow("compteur") << "compteur" << "Compteur de moulage (s)" << grand << TexteNombre(28800);
        QTest::newRow("claies") << "claies" << "Claies chargées dans le séchoir" << grand << TexteNombre(10000);
        QTest::newRow("coupes") << "coupes" << "Nombre de coupes" << grand << TexteNombre(100000);
        QTest::newRow("butée") << "butee" << "Mouvements de butée" << grand << TexteNombre(100000);
        QTest::newRow("claies déchargées") << "sechage" << "Claies déchargées B08" << grand << TexteNombre(10000);
        QTest::newRow("dépilées") << "palettes" << "Dépilées B08" << grand << TexteNombre(10000);
        QTest::newRow("dont à recycler, par Entrée") << "recycler" << "dont à recycler B12" << grand << TexteNombre(10000);
        QTest::newRow("wagons, par Entrée") << "wagons" << "Nombre de wagons sortis" << "1500" << "200";
    }
    void nombresHorsLimites()
    {
        QFETCH(QString, champ);
        QFETCH(QString, libelle);
        QFETCH(QString, frappe);
        QFETCH(QString, maximum);
        const int id = NouveauDossier(*FData);
        auto e = Ecran(id);
        e->show();
        TFab &F = e->Fab[0];
        F.Produit->setCurrentIndex(0);
        for (TEditeurNombre *x : {F.Piles, F.Mouleuse, F.Claies, F.Coupeur, F.Butee})
            x->setText(QStringLiteral("10"));
        e->Dep[0].Palettes.at(1)->setText(QStringLiteral("5"));
        e->C_Four->setCurrentIndex(0);
        e->C_ProduitFour->setCurrentIndex(0);
        const QMap<QString, TEditeurNombre *> champs = {
            {QStringLiteral("piles"), F.Piles},       {QStringLiteral("compteur"), F.Mouleuse},
            {QStringLiteral("claies"), F.Claies},     {QStringLiteral("coupes"), F.Coupeur},
            {QStringLiteral("butee"), F.Butee},       {QStringLiteral("sechage"), e->Sec[0].Claies.at(0)},
            {QStringLiteral("palettes"), e->Dep[0].Palettes.at(0)}, {QStringLiteral("recycler"), e->Dep[0].Recycler.last()},
            {QStringLiteral("wagons"), e->E_Wagons}};
        TEditeurNombre *x = champs.value(champ);
        x->setText(frappe);
        const QString compte = QStringLiteral("SELECT (SELECT count(*) FROM dbo.fabrication WHERE dossier_id = :p0) + "
                                              "(SELECT count(*) FROM dbo.sechage WHERE dossier_id = :p0) + "
                                              "(SELECT count(*) FROM dbo.depilage WHERE dossier_id = :p0) + "
                                              "(SELECT count(*) FROM dbo.sorties_fours WHERE dossier_id = :p0)");
        TCapture c;
        if (champ == QLatin1String("recycler") || champ == QLatin1String("wagons")) {
            e->AllerA(champ == QLatin1String("wagons") ? QStringLiteral("FOURS") : QStringLiteral("DEP"));
            x->setFocus();
            QTest::keyClick(x, Qt::Key_Return); // the last field of its section: saves
        } else if (champ == QLatin1String("sechage"))
            e->EnregistrerSechage(1);
        else if (champ == QLatin1String("palettes"))
            e->EnregistrerDepilage(1);
        else
            e->EnregistrerFabrication(1);
        QCOMPARE(c.lignes, QStringList{QStringLiteral("ATTENTION La valeur de « %1 » doit être comprise entre 0 et %2.")
                                           .arg(libelle, maximum)});
        QCOMPARE(x->text(), frappe); // never brought into the range
        QCOMPARE(NbLignes(*FAutre, compte, {id}), 0);
    }

    // Another segment chosen while the one shown is being typed: « Annuler » keeps the
    // input and the selector, « Ne pas enregistrer » drops it, « Enregistrer » saves it
    // first.
    void autreSegmentPendantLaSaisie_data()
    {
        QTest::addColumn<QString>("reponse");
        QTest::addColumn<int>("ordreFinal");
        QTest::addColumn<QString>("pilesSegment2"); // stacks stored for segment 2 at the end
        QTest::newRow("Annuler") << "Annuler" << 2 << "100";
        QTest::newRow("Ne pas enregistrer") << "Ne pas enregistrer" << 1 << "100";
        QTest::newRow("Enregistrer") << "Enregistrer" << 1 << "77";
    }
    void autreSegmentPendantLaSaisie()
    {
        QFETCH(QString, reponse);
        QFETCH(int, ordreFinal);
        QFETCH(QString, pilesSegment2);
        const int id = NouveauDossier(*FData);
        Fabrication(*FAutre, id, 1, 1, 1000, 320, 600);
        Fabrication(*FAutre, id, 1, 2, 500, 160, 300, QVariant(), QStringLiteral("09:00"));
        auto e = Ecran(id);
        TFab &F = e->Fab[0];
        e->ChoisirSegment(1, 1); // the die change shown
        QCOMPARE(F.Ordre, 2);
        F.Piles->setText(QStringLiteral("77"));
        QVERIFY(F.Modifie);
        QCOMPARE(e->SectionsNonEnregistrees(), QStringList{QStringLiteral("Fabrication ligne 1")});
        TRepondeur r;
        r.Choisir(reponse);
        F.Segment->setCurrentIndex(0);
        Q_EMIT F.Segment->activated(0);
        QVERIFY2(r.Termine() && r.Inattendus == 0, qPrintable(r.Vus.join('\n')));
        QCOMPARE(r.Vus.value(0), QStringLiteral("CONFIRMER Fabrication ligne 1 : le produit affiché contient des "
                                                "modifications non enregistrées.\n\nLes enregistrer ?"));
        QCOMPARE(F.Ordre, ordreFinal);
        QCOMPARE(F.Segment->currentIndex(), ordreFinal - 1);
        if (reponse == QLatin1String("Annuler")) {
            QCOMPARE(F.Piles->text(), QStringLiteral("77"));
            QCOMPARE(F.L_Etat->text(), QStringLiteral("Modifications non enregistrées"));
        }
        QCOMPARE(FAutre->Valeur(QStringLiteral("SELECT nb_piles FROM dbo.fabrication WHERE dossier_id = :p0 AND ligne = 1 "
                                               "AND ordre = 2"),
                                {id})
                     .toString(),
                 pilesSegment2);
    }

    // An automatic refresh failing after the header was read: the lock read is applied
    // to every input (the file was transmitted meanwhile), the failure reaches the
    // caller, and the next notification reads again.
    void rafraichissementEnEchec()
    {
        const int id = NouveauDossier(*FData);
        auto e = Ecran(id);
        QVERIFY(e->Fab[0].Piles->isEnabled());
        Completer(*FAutre, id);
        FAutre->Executer(QStringLiteral("SELECT dbo.P_Valider_Chef(:p0, NULL, true)"), {id});
        FAutre->Executer(QStringLiteral("SELECT dbo.P_Transmettre_Direction(:p0, NULL)"), {id});
        {
            TLectureRetiree retrait(QStringLiteral("dbo.V_Fabrication"));
            QVERIFY_THROWS_EXCEPTION(std::exception, e->RefreshFor(QStringLiteral("dossiers_production")));
        }
        QCOMPARE(e->FStatut, QStringLiteral("SUBMITTED"));
        QVERIFY(!e->FModifiable);
        QVERIFY(!e->Fab[0].Piles->isEnabled());
        QVERIFY(e->Fab[0].B_Save->isHidden());
        QVERIFY(!e->E_Wagons->isEnabled());
        // Readable again: the next notification reloads what failed.
        e->RefreshFor(QStringLiteral("dossiers_production"));
        QCOMPARE(e->Fab[0].L_Etat->text().left(13), QStringLiteral("Enregistré le"));
    }

    // A transmission committed on the server whose reload fails: the success is told,
    // then the reload problem, never an error in place of the success.
    void transmissionPuisRechargementEnEchec()
    {
        const int id = NouveauDossier(*FData);
        Completer(*FData, id);
        FData->Executer(QStringLiteral("SELECT dbo.P_Valider_Chef(:p0, NULL, true)"), {id});
        auto e = Ecran(id);
        QCOMPARE(e->FStatut, QStringLiteral("CHEF_VALIDATED"));
        TRepondeur r;
        r.Ok().Ok();
        {
            TLectureRetiree retrait(QStringLiteral("dbo.dossiers_production"));
            e->Transmettre();
        }
        QVERIFY2(r.Termine() && r.Inattendus == 0, qPrintable(r.Vus.join('\n')));
        QCOMPARE(r.Vus.value(0), QStringLiteral("INFO Dossier transmis à la Direction. Il est verrouillé jusqu'à sa validation "
                                                "ou son retour pour correction."));
        QVERIFY2(r.Vus.value(1).startsWith(QStringLiteral("ERREUR L'action est enregistrée sur le serveur, mais l'écran "
                                                          "n'a pas pu être rechargé :")),
                 qPrintable(r.Vus.value(1)));
        QCOMPARE(FAutre->Valeur(QStringLiteral("SELECT statut FROM dbo.dossiers_production WHERE id = :p0"), {id}).toString(),
                 QStringLiteral("SUBMITTED"));
    }
};

QTEST_MAIN(TestDossierConcurrence)
#include "test_dossier_concurrence.moc"
