// The validation circuit of the production file screen against the run's local server:
// the buttons offered by right and status with their order, the chief's validation with
// blocking items and warnings, transmission, final validation, return for correction,
// reopening, observations, the history tab and the self-test's entry.
#include "DossierEssai.h"
#include "core/Formats.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace EssaiDossier;

namespace {
const QString BASE = QStringLiteral("ORMIZAN_DOSSIER_VALIDATION");

// Captions of the circuit buttons shown, in their order on the row.
QStringList BoutonsCircuit(TF_Dossier &e)
{
    QStringList l;
    QLayout *h = e.B_ValiderChef->parentWidget()->layout();
    for (int i = 0; i < h->count(); ++i)
        if (auto *b = qobject_cast<QPushButton *>(h->itemAt(i)->widget()); b && !b->isHidden())
            l << b->text();
    return l;
}

QString Statut(TData1 &d, int id)
{
    return d.Valeur(QStringLiteral("SELECT statut FROM dbo.dossiers_production WHERE id = :p0"), {id}).toString();
}
} // namespace

class TestDossierValidation : public QObject {
    Q_OBJECT

    std::unique_ptr<TData1> FData;

private Q_SLOTS:
    void initTestCase()
    {
        CloneModele(BASE);
        FData = std::make_unique<TData1>();
        ConnecterTest(*FData, BASE);
        CreerComptes(*FData);
    }

    void init()
    {
        DefinirModeAutoTest(false);
        Session(*FData, QStringLiteral("chef1"));
    }

    void cleanupTestCase() { FData.reset(); }

    // Missing moulding of line 2: listed under the blocking items, nothing sent.
    void bloquantsSansAppelServeur()
    {
        const int id = NouveauDossier(*FData);
        Fabrication(*FData, id, 1, 1, 1000, 320);
        Sechage(*FData, id, 1, 1, 300);
        Sechage(*FData, id, 2, 2, 300);
        auto e = Ecran(id);
        QCOMPARE(BoutonsCircuit(*e), (QStringList{QStringLiteral("Valider le dossier"), QStringLiteral("Ajouter une observation")}));
        TCapture capture;
        e->ValiderChef();
        QCOMPARE(capture.lignes, QStringList{QStringLiteral("ATTENTION Validation impossible, rubriques obligatoires manquantes :\n"
                                                            " - Fabrication ligne 2 : Données de fabrication non enregistrées.")});
        QCOMPARE(Statut(*FData, id), QStringLiteral("DRAFT"));

        // Unsaved changes stop the validation before anything else.
        capture.lignes.clear();
        e->Dep[1].Palettes.at(0)->setText(QStringLiteral("3"));
        e->ValiderChef();
        QCOMPARE(capture.lignes, QStringList{QStringLiteral("ATTENTION Des rubriques contiennent des modifications non "
                                                            "enregistrées. Enregistrez-les avant de valider.")});
    }

    // A READY file without kiln exit nor unstacking: the warnings are asked for.
    void avertissementsPuisValidationEtTransmission()
    {
        const int id = NouveauDossier(*FData);
        Completer(*FData, id);
        auto e = Ecran(id);
        QCOMPARE(e->FStatut, QStringLiteral("READY"));
        {
            TCapture capture; // answers No to the question
            e->ValiderChef();
            QCOMPARE(capture.lignes.size(), 1);
            QVERIFY2(capture.lignes.at(0).startsWith(QStringLiteral("CONFIRMER Points à vérifier :  - Dépilage ligne 1 : "))
                         && capture.lignes.at(0).contains(QStringLiteral(" - Four 2 : Aucune sortie enregistrée"))
                         && capture.lignes.at(0).endsWith(QStringLiteral("Confirmez-vous la validation malgré ces avertissements ?")),
                     qPrintable(capture.lignes.at(0)));
        }
        QCOMPARE(Statut(*FData, id), QStringLiteral("READY"));

        {
            TRepondeur r;
            r.Oui().Etape(Remplir({QStringLiteral("RAS")})).Non();
            e->ValiderChef();
            QVERIFY2(r.Inattendus == 0 && r.Termine(), qPrintable(r.Vus.join(QLatin1Char('\n'))));
            QCOMPARE(r.Vus.at(1), QStringLiteral("FENETRE Validation du dossier par le chef de poste"));
            QCOMPARE(r.Vus.at(2), QStringLiteral("CONFIRMER Dossier validé.\n\nLe transmettre maintenant à la Direction ?"));
        }
        QCOMPARE(Statut(*FData, id), QStringLiteral("CHEF_VALIDATED"));
        QCOMPARE(e->FStatut, QStringLiteral("CHEF_VALIDATED"));
        QCOMPARE(BoutonsCircuit(*e), (QStringList{QStringLiteral("Transmettre à la Direction"), QStringLiteral("Ajouter une observation")}));
        QCOMPARE(e->NbCommentaires(), 1); // the validation comment

        TRepondeur t;
        t.Ok();
        e->B_Transmettre->click();
        QVERIFY2(t.Inattendus == 0 && t.Termine(), qPrintable(t.Vus.join(QLatin1Char('\n'))));
        QCOMPARE(t.Vus, QStringList{QStringLiteral("INFO Dossier transmis à la Direction. Il est verrouillé jusqu'à sa "
                                                   "validation ou son retour pour correction.")});
        QCOMPARE(Statut(*FData, id), QStringLiteral("SUBMITTED"));
        // Transmitted: everything read-only, only the observation offered to the chief.
        QVERIFY(!e->Fab[0].Piles->isEnabled());
        QVERIFY(e->Fab[0].B_Save->isHidden());
        QVERIFY(e->B_AjouterSortie->isHidden());
        QCOMPARE(BoutonsCircuit(*e), QStringList{QStringLiteral("Ajouter une observation")});
        QCOMPARE(e->L_Statut->text(), QStringLiteral("Transmis à la Direction"));
    }

    // Management's side: final validation or return with the section; reopening.
    void directionRetourEtReouverture()
    {
        const int id = NouveauDossier(*FData);
        Completer(*FData, id);
        FData->Executer(QStringLiteral("SELECT dbo.P_Valider_Chef(:p0, NULL, true)"), {id});
        FData->Executer(QStringLiteral("SELECT dbo.P_Transmettre_Direction(:p0, NULL)"), {id});
        Session(*FData, QStringLiteral("dir1"));
        auto e = Ecran(id);
        QCOMPARE(BoutonsCircuit(*e), (QStringList{QStringLiteral("Validation définitive"), QStringLiteral("Retourner pour correction"),
                                                  QStringLiteral("Ajouter une observation")}));
        {
            TRepondeur r;
            r.Etape(Remplir({QStringLiteral("Sorties des fours"), QStringLiteral("Recompter les wagons du four 2")}));
            e->RetournerCorrection();
            QVERIFY2(r.Inattendus == 0 && r.Termine(), qPrintable(r.Vus.join(QLatin1Char('\n'))));
        }
        QCOMPARE(e->FStatut, QStringLiteral("RETURNED"));
        QVERIFY(!e->L_Correction->isHidden());
        QCOMPARE(e->L_Correction->text(),
                 QStringLiteral("Correction demandée par la Direction : FOURS : Recompter les wagons du four 2"));

        // A refusal of the server (too short a text) is shown and changes nothing.
        Session(*FData, QStringLiteral("chef1"));
        e->Rafraichir();
        FData->Executer(QStringLiteral("SELECT dbo.P_Valider_Chef(:p0, NULL, true)"), {id});
        FData->Executer(QStringLiteral("SELECT dbo.P_Transmettre_Direction(:p0, NULL)"), {id});
        Session(*FData, QStringLiteral("dir1"));
        e->Rafraichir();
        {
            TRepondeur r;
            r.Etape(Remplir({QString(), QStringLiteral("ok")})).Ok();
            e->RetournerCorrection();
            QVERIFY2(r.Inattendus == 0 && r.Termine(), qPrintable(r.Vus.join(QLatin1Char('\n'))));
            QVERIFY2(r.Vus.last().startsWith(QStringLiteral("ERREUR Un commentaire précisant les corrections demandées est obligatoire.")),
                     qPrintable(r.Vus.last()));
        }
        QCOMPARE(e->FStatut, QStringLiteral("SUBMITTED"));
        {
            TRepondeur r;
            r.Etape(Remplir({}));
            e->ValiderDirection();
            QVERIFY2(r.Inattendus == 0 && r.Termine(), qPrintable(r.Vus.join(QLatin1Char('\n'))));
            QCOMPARE(r.Vus, QStringList{QStringLiteral("FENETRE Validation définitive par la Direction")});
        }
        QCOMPARE(Statut(*FData, id), QStringLiteral("VALIDATED_DIRECTION"));
        QCOMPARE(BoutonsCircuit(*e), (QStringList{QStringLiteral("Réouvrir le dossier"), QStringLiteral("Ajouter une observation")}));
        {
            TRepondeur r;
            r.Etape(Remplir({QStringLiteral("Erreur de comptage au four 1")}));
            e->Reouvrir();
            QVERIFY2(r.Inattendus == 0 && r.Termine(), qPrintable(r.Vus.join(QLatin1Char('\n'))));
        }
        QCOMPARE(e->FStatut, QStringLiteral("REOPENED"));
        QCOMPARE(e->L_Correction->text(), QStringLiteral("Dossier réouvert : Erreur de comptage au four 1"));
        // A manager sees no chief button on the reopened file; the chief sees "Valider le dossier".
        QCOMPARE(BoutonsCircuit(*e), QStringList{QStringLiteral("Ajouter une observation")});
        Session(*FData, QStringLiteral("chef1"));
        e->Rafraichir();
        QCOMPARE(BoutonsCircuit(*e), (QStringList{QStringLiteral("Valider le dossier"), QStringLiteral("Ajouter une observation")}));
        QVERIFY(e->Fab[0].Piles->isEnabled());
    }

    // Observations, and the history tab showing a cancelled kiln exit with its reason.
    void observationsEtHistorique()
    {
        const int id = NouveauDossier(*FData);
        FData->Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Ajouter_Sortie_Four(:p0, 2, 1, 4, gen_random_uuid())"), {id});
        const QVariant sortie = FData->Valeur(QStringLiteral("SELECT id FROM dbo.sorties_fours WHERE dossier_id = :p0"), {id});
        FData->Executer(QStringLiteral("SELECT dbo.P_Annuler_Sortie_Four(:p0, 'Wagon vide')"), {sortie});
        auto e = Ecran(id);
        const int avant = e->NbCommentaires();
        {
            TRepondeur r;
            r.Etape(Remplir({QStringLiteral("Coupure de courant à 9 h")}));
            e->AjouterObservation();
            QVERIFY2(r.Inattendus == 0 && r.Termine(), qPrintable(r.Vus.join(QLatin1Char('\n'))));
        }
        QCOMPARE(e->NbCommentaires(), avant + 1);
        QCOMPARE(e->Q_Commentaires->Jeu().Valeur(0, QStringLiteral("texte")).toString(), QStringLiteral("Coupure de courant à 9 h"));
        QCOMPARE(e->Q_Commentaires->Jeu().Valeur(0, QStringLiteral("auteur")).toString(), QStringLiteral("Chef Un"));

        const TJeuDonnees &audit = e->Q_Audit->Jeu();
        bool annulation = false;
        for (int i = 0; i < audit.NbLignes(); ++i) {
            QVERIFY(audit.Valeur(i, QStringLiteral("rubrique")).toString() != QStringLiteral("Dossier"));
            if (audit.Valeur(i, QStringLiteral("action_libelle")).toString() == QStringLiteral("Annulation")) {
                annulation = true;
                QVERIFY2(audit.Valeur(i, QStringLiteral("modifications")).toString().contains(QStringLiteral("Wagon vide")),
                         qPrintable(audit.Valeur(i, QStringLiteral("modifications")).toString()));
                QCOMPARE(audit.Valeur(i, QStringLiteral("rubrique")).toString(), QStringLiteral("Sorties des fours"));
            }
        }
        QVERIFY(annulation);
        QVERIFY(e->Q_Histo->Jeu().NbLignes() >= 1); // at least the creation
        QCOMPARE(e->L_SortiesAnnulees->text(), QStringLiteral("1 sortie(s) annulée(s) - détail dans l'onglet Historique"));
    }

    // The self-test's fixed data set, typed through the screen, validated and transmitted.
    void testSaisie()
    {
        const int id = NouveauDossier(*FData);
        auto e = Ecran(id);
        TCapture capture;
        const QString ligne = e->TestSaisie();
        const QString v = SeparateursNombres().Decimale;
        QVERIFY2(ligne.startsWith(QStringLiteral("Fab1 casse=4") + v + QStringLiteral("000 % heures=7") + v + QStringLiteral("50 h | ")),
                 qPrintable(ligne));
        QVERIFY2(ligne.endsWith(QStringLiteral(" | statut=READY | apres validation=CHEF_VALIDATED | apres transmission=SUBMITTED")),
                 qPrintable(ligne + QLatin1Char('\n') + capture.Tout()));
        QVERIFY2(ligne.contains(QStringLiteral("| F1=17 w ")) && ligne.contains(QStringLiteral("| F2=12 w ")), qPrintable(ligne));
        QCOMPARE(Statut(*FData, id), QStringLiteral("SUBMITTED"));
        QCOMPARE(NbLignes(*FData, QStringLiteral("SELECT count(*) FROM dbo.sorties_fours WHERE dossier_id = :p0"), {id}), 4);
    }
};

QTEST_MAIN(TestDossierValidation)
#include "test_dossier_validation.moc"
