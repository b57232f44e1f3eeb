// The production file screen against the run's local server: what an empty file shows,
// the server's figures in the locale's separators, the die change and its refusals,
// the kiln exit's operation id after a failure, rights and lock, another workstation's
// change, the Enter key and the opening from the main window.
#include "DossierEssai.h"
#include "app/U_PRINCIPAL.h"
#include "ui/EditeursChamps.h"
#include "ui/Grille.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace EssaiDossier;

namespace {
const QString BASE = QStringLiteral("ORMIZAN_DOSSIER");

bool Visible(QWidget *w) { return !w->isHidden(); }
} // namespace

class TestDossier : public QObject {
    Q_OBJECT

    std::unique_ptr<TData1> FData;  // the screen's connection (the program's data module)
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
        EnregistrerEcransProgramme();
    }

    void init()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        Session(*FData, QStringLiteral("chef1"));
    }

    void cleanupTestCase()
    {
        FAutre.reset();
        FData.reset();
    }

    void dossierVide()
    {
        const int id = NouveauDossier(*FData);
        auto e = Ecran(id);
        QCOMPARE(e->FStatut, QStringLiteral("DRAFT"));
        QVERIFY(e->FModifiable);
        QVERIFY2(e->L_Titre->text().startsWith(QStringLiteral("Dossier n° %1  -  ").arg(id)), qPrintable(e->L_Titre->text()));
        QVERIFY2(e->L_Titre->text().endsWith(QStringLiteral("Poste Matin (06:00 - 14:00)")), qPrintable(e->L_Titre->text()));
        QVERIFY2(e->L_SousTitre->text().contains(QStringLiteral("Utilisateur : Chef Un (Chef de poste)")),
                 qPrintable(e->L_SousTitre->text()));
        QCOMPARE(e->L_Statut->text(), QStringLiteral("Brouillon / En cours"));
        QVERIFY(!Visible(e->L_Correction));
        for (int n = 1; n <= 2; ++n) {
            const TFab &F = e->Fab[n - 1];
            QCOMPARE(F.Ordre, 1);
            QCOMPARE(F.Segment->count(), 0);
            QCOMPARE(F.L_Etat->text(), QStringLiteral("Non saisi"));
            QCOMPARE(F.R_Casse->text(), QStringLiteral("-"));
            QVERIFY(!Visible(F.B_Filiere));   // nothing to change from yet
            QVERIFY(!Visible(F.B_AnnulerSeg));
            QVERIFY(!Visible(F.Heure));       // segment 1 has no time of change
            QVERIFY(Visible(F.B_Save));
            QCOMPARE(e->Sec[n - 1].L_Etat->text(), QStringLiteral("Non saisi"));
            QCOMPARE(e->Dep[n - 1].L_Etat->text(), QStringLiteral("Non saisi"));
            QCOMPARE(e->Dep[n - 1].R_Total->text(), QStringLiteral("-"));
            QVERIFY(!e->FabNonEnregistree(n));
        }
        QCOMPARE(e->R_Four[2][0]->text(), QStringLiteral("0"));
        QCOMPARE(e->L_SortiesAnnulees->text(), QString());
        QVERIFY(!e->FGuidSortie.isEmpty());
        QCOMPARE(e->NbCommentaires(), 0);
        QCOMPARE(e->FTampon, FData->Valeur(QStringLiteral("SELECT coalesce(max(id), 0) FROM dbo.journal_audit WHERE dossier_id = :p0"),
                                           {id}).toLongLong());
        // Tabs in order, reached by their codes.
        const QStringList titres = {QStringLiteral("Fabrication ligne 1"), QStringLiteral("Fabrication ligne 2"),
                                    QStringLiteral("Séchoir 1"), QStringLiteral("Séchoir 2"), QStringLiteral("Dépilage"),
                                    QStringLiteral("Sorties des fours"), QStringLiteral("Contrôle et validation"),
                                    QStringLiteral("Historique")};
        QCOMPARE(e->Pages->count(), titres.size());
        for (int i = 0; i < titres.size(); ++i) {
            QCOMPARE(e->Pages->tabText(i), titres.at(i));
            e->AllerA(TF_Dossier::CodesOnglets().at(i).toLower());
            QCOMPARE(e->Pages->currentIndex(), i);
        }
        // A file that does not exist.
        std::unique_ptr<TF_Dossier> x(TF_Base::Creer<TF_Dossier>());
        QCOMPARE(Texte([&] { x->Initialiser(999999); }), QStringLiteral("Dossier introuvable."));
    }

    // The figures the server returns, written with the separators of the user's locale.
    void fabricationChiffresDuServeur_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("français") << QLocale(QLocale::French, QLocale::France);
        QTest::newRow("anglais") << QLocale(QLocale::English, QLocale::UnitedStates);
    }
    void fabricationChiffresDuServeur()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        const QString mille = locale.groupSeparator(), virgule = locale.decimalPoint();
        const int id = NouveauDossier(*FData);
        auto e = Ecran(id);
        TFab &F = e->Fab[0];
        TCapture capture;
        // Every field is required (0 is a value): nothing is sent while one is empty.
        F.Produit->setCurrentIndex(F.Produit->findText(QStringLiteral("B08")));
        F.Piles->setText(QStringLiteral("150"));
        F.Mouleuse->setText(QStringLiteral("27000"));
        F.Claies->setText(QStringLiteral("320"));
        F.Coupeur->setText(QStringLiteral("1000"));
        QCOMPARE(F.L_Heures->text(), QStringLiteral("= 7") + virgule + QStringLiteral("50 h"));
        QCOMPARE(F.L_Etat->text(), QStringLiteral("Modifications non enregistrées"));
        e->EnregistrerFabrication(1);
        QCOMPARE(capture.lignes, QStringList{QStringLiteral("ATTENTION Fabrication ligne 1 : tous les champs sont obligatoires "
                                                            "(saisir 0 si la ligne était à l'arrêt).")});
        QCOMPARE(NbLignes(*FData, QStringLiteral("SELECT count(*) FROM dbo.fabrication WHERE dossier_id = :p0"), {id}), 0);
        F.Butee->setText(QStringLiteral("0"));
        e->EnregistrerFabrication(1);
        QCOMPARE(capture.lignes.size(), 1);
        QCOMPARE(F.R_QTheo->text(), QStringLiteral("32") + mille + QStringLiteral("000 pièces"));
        QCOMPARE(F.R_QCharge->text(), QStringLiteral("30") + mille + QStringLiteral("720 pièces"));
        QCOMPARE(F.R_Casse->text(), QStringLiteral("4") + virgule + QStringLiteral("000 %"));
        QCOMPARE(F.R_Heures->text(), QStringLiteral("7") + virgule + QStringLiteral("50 h"));
        QCOMPARE(F.R_Ref->text(), QStringLiteral("32 pcs/coupe, 96 pcs/claie"));
        QVERIFY2(F.L_Etat->text().startsWith(QStringLiteral("Enregistré le ")) && F.L_Etat->text().endsWith(QStringLiteral(" par Chef Un")),
                 qPrintable(F.L_Etat->text()));
        QVERIFY(F.B_Save->isEnabled());
        QVERIFY(!e->FabNonEnregistree(1));
        QCOMPARE(F.Segment->itemText(0), QStringLiteral("B08 - début de poste"));
        QVERIFY(Visible(F.B_Filiere));
        QVERIFY(!Visible(F.B_AnnulerSeg));
        // The dryer of the line shows the racks loaded by its moulding.
        QCOMPARE(e->Sec[0].R_Chargees.at(0)->text(), QStringLiteral("320"));

        // More racks loaded than the cuts allow: saved with the server's anomaly shown.
        F.Claies->setText(QStringLiteral("400"));
        e->EnregistrerFabrication(1);
        QCOMPARE(capture.lignes.size(), 2);
        QVERIFY2(capture.lignes.at(1).startsWith(QStringLiteral("ATTENTION Enregistré, mais une anomalie est signalée :\n\nAnomalie")),
                 qPrintable(capture.lignes.at(1)));
        QCOMPARE(F.R_Casse->text(), QStringLiteral("non calculée"));
        QVERIFY(F.R_Anomalie->text().startsWith(QStringLiteral("Anomalie : quantité chargée")));
    }

    void changementDeFiliere()
    {
        const int id = NouveauDossier(*FData);
        Fabrication(*FData, id, 1, 1, 1000, 320);
        auto e = Ecran(id);
        TFab &F = e->Fab[0];
        TCapture capture;
        // Unsaved changes block the die change.
        F.Piles->setText(QStringLiteral("151"));
        e->ChangementFiliere(1);
        QCOMPARE(capture.lignes, QStringList{QStringLiteral("ATTENTION Enregistrez d'abord le produit en cours de saisie.")});
        QCOMPARE(F.Ordre, 1);
        e->Rafraichir();
        e->ChangementFiliere(1);
        QCOMPARE(F.Ordre, 0);
        QCOMPARE(F.Produit->currentText(), QStringLiteral("B12")); // the first product other than the last one
        QVERIFY(!F.Heure->Valeur().isNull());
        QVERIFY(Visible(F.Heure));
        QCOMPARE(F.Segment->currentIndex(), -1);
        QCOMPARE(F.Piles->text(), QString());
        QCOMPARE(F.L_Etat->text(), QStringLiteral("Nouveau produit (changement de filière) : saisir puis enregistrer"));
        QVERIFY(e->FabNonEnregistree(1)); // a new product being typed counts as unsaved

        // The same product as the last segment: the server refuses, the typed values stay marked.
        F.Produit->setCurrentIndex(F.Produit->findText(QStringLiteral("B08")));
        F.Heure->setText(QStringLiteral("10:30"));
        for (TEditeurNombre *c : {F.Piles, F.Mouleuse, F.Claies, F.Coupeur, F.Butee})
            c->setText(QStringLiteral("100"));
        F.Claies->setText(QStringLiteral("30"));
        e->EnregistrerFabrication(1);
        QCOMPARE(capture.lignes.size(), 2);
        QVERIFY2(capture.lignes.at(1).startsWith(QStringLiteral("ERREUR "))
                     && capture.lignes.at(1).contains(QStringLiteral("le nouveau produit doit être différent du produit précédent")),
                 qPrintable(capture.lignes.at(1)));
        QCOMPARE(F.L_Etat->text(), QStringLiteral("Modifications non enregistrées"));
        QCOMPARE(F.Piles->text(), QStringLiteral("100"));
        QCOMPARE(F.Ordre, 0);
        QVERIFY(F.B_Save->isEnabled());
        QCOMPARE(NbLignes(*FData, QStringLiteral("SELECT count(*) FROM dbo.fabrication WHERE dossier_id = :p0"), {id}), 1);

        // A different product: segment 2 recorded, shown, and summarised.
        F.Produit->setCurrentIndex(F.Produit->findText(QStringLiteral("B12")));
        e->EnregistrerFabrication(1);
        QCOMPARE(capture.lignes.size(), 2);
        QCOMPARE(F.Ordre, 2);
        QCOMPARE(F.Segment->count(), 2);
        QCOMPARE(F.Segment->itemText(1), QStringLiteral("B12 - changement à 10:30"));
        QCOMPARE(F.Segment->currentIndex(), 1);
        QCOMPARE(F.L_Chrono->text(), QStringLiteral("Changement de filière dans ce poste : B08   >   B12 (10:30)"));
        QVERIFY(Visible(F.L_Chrono));
        QVERIFY(Visible(F.B_AnnulerSeg));

        // Browsing back to segment 1 loads it.
        Q_EMIT F.Segment->activated(0);
        QCOMPARE(F.Ordre, 1);
        QCOMPARE(F.Produit->currentText(), QStringLiteral("B08"));
        QVERIFY(!Visible(F.Heure));

        // Cancelling segment 2 with a reason: the start-of-shift segment is shown again.
        Q_EMIT F.Segment->activated(1);
        DefinirModeAutoTest(false);
        {
            TRepondeur r;
            r.Etape(Remplir({QStringLiteral("Erreur de saisie")}));
            e->AnnulerSegment(1);
            QVERIFY2(r.Inattendus == 0 && r.Termine(), qPrintable(r.Vus.join(QLatin1Char('\n'))));
            QCOMPARE(r.Vus, QStringList{QStringLiteral("FENETRE Annuler le produit B12 - changement à 10:30 (ligne 1)")});
        }
        QCOMPARE(F.Segment->count(), 1);
        QCOMPARE(F.Ordre, 1);
        QVERIFY(!Visible(F.L_Chrono));
        QCOMPARE(FData->Valeur(QStringLiteral("SELECT motif_annulation FROM dbo.fabrication WHERE dossier_id = :p0 AND ordre = 2"),
                               {id}).toString(),
                 QStringLiteral("Erreur de saisie"));
    }

    void sechageEtDepilage()
    {
        const int id = NouveauDossier(*FData);
        Fabrication(*FData, id, 1, 1, 1000, 320);
        auto e = Ecran(id);
        TCapture capture;
        e->EnregistrerSechage(1);
        QCOMPARE(capture.lignes, QStringList{QStringLiteral("ATTENTION Séchoir 1 : saisir les claies déchargées (0 si aucune) pour au moins un produit.")});
        const int journal = e->Q_Audit->Jeu().NbLignes();
        e->Sec[0].Claies.at(0)->setText(QStringLiteral("310"));
        e->Sec[0].Obs->setText(QStringLiteral("  Séchoir lent  "));
        QCOMPARE(e->Sec[0].L_Etat->text(), QStringLiteral("Modifications non enregistrées"));
        e->EnregistrerSechage(1);
        QCOMPARE(capture.lignes.size(), 1);
        QVERIFY(!e->SecNonEnregistre(1));
        QVERIFY(e->Sec[0].L_Etat->text().startsWith(QStringLiteral("Enregistré le ")));
        QCOMPARE(e->Sec[0].R_QSortie.at(0)->text(), FormatServeur(*FData, id, QStringLiteral("q_sortie_sechoir")));
        QVERIFY(e->Sec[0].R_Casse.at(0)->text().endsWith(QStringLiteral(" %")));
        QCOMPARE(e->Sec[0].Obs->text(), QStringLiteral("Séchoir lent"));
        // The history grids, not shown, are reloaded when their tab is.
        QCOMPARE(e->Q_Audit->Jeu().NbLignes(), journal);
        e->AllerA(QStringLiteral("HISTO"));
        QVERIFY(e->Q_Audit->Jeu().NbLignes() > journal);
        e->AllerA(QStringLiteral("DEP"));
        QCOMPARE(e->Sec[0].R_QSortie.at(1)->text(), QStringLiteral("-"));

        // Unstacking: a refusal of the server keeps the typed values and the mark.
        TDep &D = e->Dep[0];
        D.Palettes.at(0)->setText(QStringLiteral("40"));
        D.Recycler.at(0)->setText(QStringLiteral("50"));
        e->EnregistrerDepilage(1);
        QCOMPARE(capture.lignes.size(), 2);
        QVERIFY2(capture.lignes.at(1).contains(QStringLiteral("Les palettes à recycler ne peuvent pas dépasser les palettes dépilées.")),
                 qPrintable(capture.lignes.at(1)));
        QVERIFY(e->DepNonEnregistre(1));
        QCOMPARE(D.Recycler.at(0)->text(), QStringLiteral("50"));
        QCOMPARE(D.L_Etat->text(), QStringLiteral("Modifications non enregistrées"));
        QVERIFY(D.B_Save->isEnabled());
        D.Recycler.at(0)->setText(QStringLiteral("2"));
        e->EnregistrerDepilage(1);
        QCOMPARE(capture.lignes.size(), 2);
        const QString sep = QLocale().groupSeparator();
        QCOMPARE(D.R_Briques.at(0)->text(), QStringLiteral("38 transférées\n= 7") + sep + QStringLiteral("040 briques"));
        QCOMPARE(D.R_Total->text(), QStringLiteral("7") + sep + QStringLiteral("040 briques"));
    }

    // A dryer save shows the rows the server returned, what a full reload then shows too: a
    // product left empty shows again the value the server holds, and the status follows.
    void sechageCommeLeServeur()
    {
        const int id = NouveauDossier(*FData);
        Fabrication(*FData, id, 1, 1, 1000, 320);
        auto e = Ecran(id);
        TCapture capture;
        TSec &S = e->Sec[0];
        auto etat = [&] {
            QStringList t{S.Obs->text(), S.L_Etat->text(), e->L_Statut->text()};
            for (int k = 0; k < S.Claies.size(); ++k)
                t << S.Claies.at(k)->text() << S.R_Chargees.at(k)->text() << S.R_QSortie.at(k)->text()
                  << S.R_QTri.at(k)->text() << S.R_Casse.at(k)->text() << S.R_Anomalie.at(k)->text();
            return t;
        };
        QVERIFY(S.Claies.size() >= 2);
        S.Claies.at(0)->setText(QStringLiteral("310"));
        S.Obs->setText(QStringLiteral("Première"));
        e->EnregistrerSechage(1);
        const QStringList apresPremier = etat();
        e->Rafraichir();
        QCOMPARE(etat(), apresPremier);

        S.Claies.at(0)->clear();
        S.Claies.at(1)->setText(QStringLiteral("5"));
        S.Obs->clear();
        e->EnregistrerSechage(1);
        QVERIFY(!e->SecNonEnregistre(1));
        QCOMPARE(S.Claies.at(0)->text(), QStringLiteral("310"));
        QCOMPARE(S.Obs->text(), QStringLiteral("Première")); // the older record's, as a reload shows it
        const QStringList apresSecond = etat();
        QCOMPARE(e->L_Statut->text(), FData->Valeur(QStringLiteral("SELECT libelle FROM dbo.statuts_dossier s JOIN "
                                                                   "dbo.dossiers_production d ON d.statut = s.code WHERE d.id = :p0"),
                                                    {id}).toString());
        e->Rafraichir();
        QCOMPARE(etat(), apresSecond);
    }

    // An exit whose first sending reached the server although the screen saw a failure is
    // recorded once when sent again with the same operation id.
    void sortieFourApresEchec()
    {
        const int id = NouveauDossier(*FData);
        auto e = Ecran(id);
        TCapture capture;
        e->AjouterSortie();
        QCOMPARE(capture.lignes, QStringList{QStringLiteral("ATTENTION Choisir le four, le produit et un nombre de wagons supérieur à zéro.")});
        e->C_Four->setCurrentIndex(0);
        e->C_ProduitFour->setCurrentIndex(e->C_ProduitFour->findText(QStringLiteral("B08")));
        e->E_Wagons->setText(QStringLiteral("12"));
        const QString guid = e->FGuidSortie;

        // The other workstation holds the file while the first sending is being recorded:
        // the screen's call times out, then the slow sending commits.
        FAutre->Executer(QStringLiteral("BEGIN"));
        FAutre->Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Ajouter_Sortie_Four(:p0, 1, 1, 12, :p1)"), {id, guid});
        FData->Executer(QStringLiteral("SET statement_timeout = 300"));
        e->AjouterSortie();
        FData->Executer(QStringLiteral("SET statement_timeout = 0"));
        FAutre->Executer(QStringLiteral("COMMIT"));
        QCOMPARE(capture.lignes.size(), 2);
        QVERIFY2(capture.lignes.at(1).startsWith(QStringLiteral("ERREUR")), qPrintable(capture.lignes.at(1)));
        QCOMPARE(e->FGuidSortie, guid);
        QCOMPARE(e->E_Wagons->text(), QStringLiteral("12"));
        QVERIFY(e->B_AjouterSortie->isEnabled());

        e->AjouterSortie();
        QCOMPARE(capture.lignes.size(), 2);
        QCOMPARE(NbLignes(*FData, QStringLiteral("SELECT count(*) FROM dbo.sorties_fours WHERE dossier_id = :p0"), {id}), 1);
        QVERIFY(e->FGuidSortie != guid);
        QCOMPARE(e->E_Wagons->text(), QString());
        QCOMPARE(e->C_ProduitFour->currentText(), QStringLiteral("B08")); // kiln and product stay chosen
        QCOMPARE(e->R_Four[0][0]->text(), QStringLiteral("12"));
        QCOMPARE(e->Q_Sorties->Jeu().NbLignes(), 1);

        // Modify and cancel the selected exit.
        e->V_Sorties->AllerALigne(0);
        DefinirModeAutoTest(false);
        {
            TRepondeur r;
            r.Etape(Remplir({QStringLiteral("B12"), QStringLiteral("5")}));
            r.Etape(Remplir({QStringLiteral("Wagon compté deux fois")}));
            e->ModifierSortie();
            QCOMPARE(e->R_Four[0][0]->text(), QStringLiteral("5"));
            e->V_Sorties->AllerALigne(0);
            e->AnnulerSortie();
            QVERIFY2(r.Inattendus == 0 && r.Termine(), qPrintable(r.Vus.join(QLatin1Char('\n'))));
            QCOMPARE(r.Vus, (QStringList{QStringLiteral("FENETRE Modifier la sortie du four 1"),
                                         QStringLiteral("FENETRE Annuler la sortie : four 1, B12, 5 wagon(s)")}));
        }
        QCOMPARE(e->Q_Sorties->Jeu().NbLignes(), 0);
        QCOMPARE(e->R_Four[2][0]->text(), QStringLiteral("0"));
        QCOMPARE(e->L_SortiesAnnulees->text(), QStringLiteral("1 sortie(s) annulée(s) - détail dans l'onglet Historique"));
    }

    // Which sections a user may type in, by account and by status of the file.
    void droitsEtVerrou_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("transmis");
        QTest::addColumn<bool>("saisie");
        QTest::addColumn<bool>("fours");
        QTest::newRow("chef, dossier en cours") << "chef1" << false << true << true;
        QTest::newRow("opérateur des fours") << "four1" << false << false << true;
        QTest::newRow("direction") << "dir1" << false << false << false;
        QTest::newRow("chef, dossier transmis") << "chef1" << true << false << false;
    }
    void droitsEtVerrou()
    {
        QFETCH(QString, login);
        QFETCH(bool, transmis);
        QFETCH(bool, saisie);
        QFETCH(bool, fours);
        const int id = NouveauDossier(*FData);
        Completer(*FData, id);
        Fabrication(*FData, id, 1, 2, 500, 100, 50, QVariant(), QStringLiteral("10:00"));
        if (transmis) {
            FData->Executer(QStringLiteral("SELECT dbo.P_Valider_Chef(:p0, NULL, true)"), {id});
            FData->Executer(QStringLiteral("SELECT dbo.P_Transmettre_Direction(:p0, NULL)"), {id});
        }
        Session(*FData, login);
        auto e = Ecran(id);
        for (int n = 1; n <= 2; ++n) {
            const TFab &F = e->Fab[n - 1];
            QCOMPARE(F.Piles->isEnabled(), saisie);
            QCOMPARE(F.Produit->isEnabled(), saisie);
            QCOMPARE(Visible(F.B_Save), saisie);
            QCOMPARE(Visible(F.B_Filiere), saisie);
            QVERIFY(F.Segment->isEnabled()); // a locked file can still be browsed
            QCOMPARE(e->Sec[n - 1].Claies.at(0)->isEnabled(), saisie);
            QCOMPARE(Visible(e->Sec[n - 1].B_Save), saisie);
            QCOMPARE(e->Dep[n - 1].Palettes.at(0)->isEnabled(), saisie);
            QCOMPARE(Visible(e->Dep[n - 1].B_Save), saisie);
        }
        QCOMPARE(Visible(e->Fab[0].B_AnnulerSeg), saisie);
        QCOMPARE(e->Fab[0].Segment->count(), 2);
        QCOMPARE(e->E_Wagons->isEnabled(), fours);
        QCOMPARE(e->C_Four->isEnabled(), fours);
        QCOMPARE(Visible(e->B_AjouterSortie), fours);
        QCOMPARE(Visible(e->B_ModifierSortie), fours);
        QCOMPARE(Visible(e->B_AnnulerSortie), fours);
        if (fours && !saisie) {
            // The kiln operator records, changes and cancels exits.
            TCapture capture;
            e->C_ProduitFour->setCurrentIndex(0);
            e->E_Wagons->setText(QStringLiteral("3"));
            e->AjouterSortie();
            QCOMPARE(e->Q_Sorties->Jeu().NbLignes(), 1);
            e->V_Sorties->AllerALigne(0);
            const QVariant sortie = e->Q_Sorties->Jeu().Valeur(0, QStringLiteral("id"));
            e->ModifierSortie(); // the captured dialog keeps the values: product and cars unchanged
            QVERIFY2(capture.lignes == QStringList{QStringLiteral("DIALOGUE Modifier la sortie du four 1")}, qPrintable(capture.Tout()));
            FData->Executer(QStringLiteral("SELECT dbo.P_Annuler_Sortie_Four(:p0, 'essai')"), {sortie});
            e->Rafraichir();
            QCOMPARE(e->Q_Sorties->Jeu().NbLignes(), 0);
        }
    }

    // Another workstation's change reloads the sections without unsaved changes only.
    void changementAutrePoste()
    {
        const int id = NouveauDossier(*FData);
        auto e = Ecran(id);
        e->L_MAJ->setText(QStringLiteral("témoin"));
        e->RefreshFor(QStringLiteral("fabrication")); // nothing changed: nothing reloaded
        QCOMPARE(e->L_MAJ->text(), QStringLiteral("témoin"));

        e->Sec[0].Claies.at(0)->setText(QStringLiteral("77")); // being typed
        Fabrication(*FAutre, id, 1, 1, 1000, 320);
        Fabrication(*FAutre, id, 2, 2, 1200, 390);
        Sechage(*FAutre, id, 1, 1, 300);
        e->RefreshFor(QStringLiteral("fabrication"));
        QVERIFY2(e->L_MAJ->text().startsWith(QStringLiteral("Mis à jour automatiquement à ")), qPrintable(e->L_MAJ->text()));
        QCOMPARE(e->Fab[0].Segment->count(), 1);
        QCOMPARE(e->Fab[1].Produit->currentText(), QStringLiteral("B12"));
        QCOMPARE(e->Fab[1].R_QTheo->text(), QStringLiteral("28") + QLocale().groupSeparator() + QStringLiteral("800 pièces"));
        QCOMPARE(e->Sec[0].Claies.at(0)->text(), QStringLiteral("77"));
        QCOMPARE(e->Sec[0].L_Etat->text(), QStringLiteral("Modifications non enregistrées"));
        QVERIFY(e->Sec[1].L_Etat->text() == QStringLiteral("Non saisi"));
        // The control grid, not shown, is read when its tab is.
        e->AllerA(QStringLiteral("CONTROLE"));
        QCOMPARE(e->V_Controle->Modele()->Jeu().NbLignes() > 0, true);
        QCOMPARE(e->FTampon, FData->Valeur(QStringLiteral("SELECT max(id) FROM dbo.journal_audit WHERE dossier_id = :p0"), {id}).toLongLong());
    }

    // Enter moves through the section's fields and saves from the last one.
    void clavier()
    {
        const int id = NouveauDossier(*FData);
        auto e = Ecran(id);
        TCapture capture;
        e->show();
        QVERIFY(QTest::qWaitForWindowActive(e.get()));
        TFab &F = e->Fab[0];
        F.Produit->setCurrentIndex(0);
        for (TEditeurNombre *c : {F.Piles, F.Mouleuse, F.Claies, F.Coupeur, F.Butee})
            c->setText(QStringLiteral("10"));
        F.Piles->setFocus();
        QTest::keyClick(F.Piles, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(F.Mouleuse));
        F.Obs->setFocus();
        QTest::keyClick(F.Obs, Qt::Key_Return);
        QCOMPARE(NbLignes(*FData, QStringLiteral("SELECT count(*) FROM dbo.fabrication WHERE dossier_id = :p0"), {id}), 1);

        e->AllerA(QStringLiteral("FOURS"));
        e->C_ProduitFour->setCurrentIndex(0);
        e->E_Wagons->setText(QStringLiteral("2"));
        e->E_Wagons->setFocus();
        QTest::keyClick(e->E_Wagons, Qt::Key_Return);
        QCOMPARE(NbLignes(*FData, QStringLiteral("SELECT count(*) FROM dbo.sorties_fours WHERE dossier_id = :p0"), {id}), 1);

        // The last "dont à recycler" of unstacking line 1 saves line 1.
        e->AllerA(QStringLiteral("DEP"));
        e->Dep[0].Palettes.at(0)->setText(QStringLiteral("4"));
        e->Dep[0].Recycler.last()->setFocus();
        QTest::keyClick(e->Dep[0].Recycler.last(), Qt::Key_Return);
        QCOMPARE(NbLignes(*FData, QStringLiteral("SELECT count(*) FROM dbo.depilage WHERE dossier_id = :p0"), {id}), 1);
    }

    // The ribbon's commands open the screen on the current file, on a chosen tab for the kilns.
    void ouvertureDepuisLaFenetrePrincipale()
    {
        TCapture capture;
        TF_PRINCIPAL w;
        w.Demarrer();
        QToolButton *b = w.BoutonRuban(QStringLiteral("Dossier du poste en cours"));
        QVERIFY(b);
        b->click();
        QCOMPARE(w.NombrePages(), 1);
        auto *e = qobject_cast<TF_Dossier *>(w.EcranCourant());
        QVERIFY(e);
        const QVariant courant = FData->Valeur(QStringLiteral("SELECT id FROM dbo.P_Ouvrir_Dossier_Courant()"));
        QCOMPARE(e->FId, courant.toInt());
        QVERIFY2(w.TitreOngletCourant().startsWith(QStringLiteral("Dossier ")), qPrintable(w.TitreOngletCourant()));
        w.OuvrirDossier(courant.toInt(), QStringLiteral("FOURS"));
        QCOMPARE(w.NombrePages(), 1);
        QCOMPARE(e->Pages->currentIndex(), 5);
        QVERIFY2(capture.lignes.isEmpty(), qPrintable(capture.Tout()));
        w.SansConfirmationFermeture = true;
    }

private:
    static QString FormatServeur(TData1 &d, int id, const QString &champ)
    {
        return TexteEntier(d.Valeur(QStringLiteral("SELECT %1 FROM dbo.sechage WHERE dossier_id = :p0 AND sechoir = 1").arg(champ), {id}));
    }
};

QTEST_MAIN(TestDossier)
#include "test_dossier.moc"
