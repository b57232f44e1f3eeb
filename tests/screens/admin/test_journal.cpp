// The audit journal screen against the run's server: the period, section and action
// filters, the limit of lines shown, the detail text of the current line, and lines
// written by another workstation.
#include "PosteAdmin.h"
#include "screens/admin/U_Journal.h"
#include "ui/Grille.h"
#include "ui/ModeleGrille.h"
#include "core/Requete.h"
#include "base/U_Langue.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QtTest>

namespace {
const QString BASE = QStringLiteral("ORMIZAN_ECRAN_JOURNAL");

QStringList Colonne(TF_Journal *e, const QString &champ)
{
    const TJeuDonnees &j = e->Q->Jeu();
    QStringList l;
    for (int i = 0; i < j.NbLignes(); ++i)
        l << j.Valeur(i, champ).toString();
    return l;
}
} // namespace

class TestJournal : public QObject {
    Q_OBJECT
    TPostesAdmin postes;
    int FCompte = 0; // id of the account created for the journal


private Q_SLOTS:
    // A little of everything, written through the server's procedures: an account created
    // then changed, a failed log-in, a parameter, a reference, a moulding row cancelled.
    void initTestCase()
    {
        postes.Ouvrir(BASE);
        TData1 &d = *postes.autre;
        FCompte = d.Valeur(QStringLiteral("SELECT id FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'j1', 'Jean Un', 3, true, 'jean')")).toInt();
        d.Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(:p0, 'j1', 'Jean Premier', 3, false, '')"), {FCompte});
        {
            TData1 intrus;
            ConnecterTest(intrus, BASE);
            QVERIFY(Texte([&] { intrus.OuvrirSession(QStringLiteral("inconnu"), QStringLiteral("xxxx")); }) != QLatin1String("(aucune erreur)"));
        }
        d.Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('SOCIETE', 'EURL ORMIZAN BRIQUES')"));
        d.Executer(QStringLiteral("SELECT dbo.P_Admin_Ajouter_Reference(2, dbo.F_Maintenant()::date + 200, 24, 72, 32, 92, 4608, 3, 5.1, 'Essai')"));
        d.Executer(QStringLiteral("SELECT dbo.P_Admin_Droit_Role(1, 'SAISIE_FABRICATION', true)"));
        // (yesterday's morning: a shift that has begun whatever the hour)
        const int dossier = d.Valeur(QStringLiteral("SELECT id FROM dbo.P_Ouvrir_Dossier(:p0, 'M')"), {DateSQL(AujourdhuiServeur().addDays(-1))}).toInt();
        const int fab = d.Valeur(QStringLiteral("SELECT id FROM dbo.P_Enregistrer_Fabrication(:p0, 1, 1, 150, 20000, 32, 100, 60)"), {dossier}).toInt();
        d.Executer(QStringLiteral("SELECT dbo.P_Annuler_Fabrication(:p0, 'Erreur de saisie')"), {fab});
    }
    void cleanupTestCase() { postes.Fermer(); }

    void ouverture()
    {
        auto e = OuvrirEcran<TF_Journal>();
        QCOMPARE(e->windowTitle(), QStringLiteral("Journal d'activité"));
        const QDate aujourdhui = AujourdhuiServeur();
        QCOMPARE(e->E_Du->date(), aujourdhui.addDays(-7));
        QCOMPARE(e->E_Au->date(), aujourdhui);
        QCOMPARE(e->C_Table->currentText(), QStringLiteral("Toutes"));
        QCOMPARE(e->C_Action->currentText(), QStringLiteral("Toutes"));
        // Every line of the period, the most recent first.
        const int tout = postes.autre->Valeur(QStringLiteral("SELECT count(*) FROM dbo.journal_audit")).toInt();
        QCOMPARE(e->Q->Jeu().NbLignes(), tout);
        const QStringList ids = Colonne(e.get(), QStringLiteral("id"));
        QVERIFY(ids.first().toLongLong() > ids.last().toLongLong());
        QCOMPARE(e->TitreExport(), QStringLiteral("Journal d'activité du ") + aujourdhui.addDays(-7).toString(QStringLiteral("dd-MM-yyyy"))
                                       + QStringLiteral(" au ") + aujourdhui.toString(QStringLiteral("dd-MM-yyyy")));
        // A section outside the filter list still shows under "Toutes" with its own label.
        QVERIFY(Colonne(e.get(), QStringLiteral("rubrique")).contains(QStringLiteral("Paramètre")));
    }

    // Each filter change reloads the screen with the lines of that section and action only.
    void filtres_data()
    {
        QTest::addColumn<QString>("rubrique");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("table");          // every line's table_nom ("" : any)
        QTest::addColumn<QStringList>("codes");      // every line's action code is one of them
        QTest::addColumn<QString>("libelle");        // an action label that must appear
        QTest::addColumn<QString>("modification");   // a text that must appear among the changes
        QTest::newRow("utilisateurs créés") << "Utilisateurs" << "Création" << "utilisateurs" << QStringList{"INSERT"}
                                            << "Création" << "Identifiant : j1";
        QTest::newRow("utilisateurs modifiés") << "Utilisateurs" << "Modification" << "utilisateurs" << QStringList{"UPDATE"}
                                               << "Modification" << "Nom : Jean Un → Jean Premier";
        QTest::newRow("annulation sous modification") << "Fabrication" << "Modification" << "fabrication"
                                                      << QStringList{"UPDATE"} << "Annulation" << "Annulé : Non → Oui";
        QTest::newRow("échec de connexion") << "Toutes" << "Échec de connexion" << "" << QStringList{"ECHEC_CONNEXION"}
                                            << "Échec de connexion" << "inconnu";
        QTest::newRow("références") << "Références" << "Toutes" << "references_production" << QStringList{"INSERT"}
                                    << "Création" << "Motif : Essai";
        QTest::newRow("connexions") << "Toutes" << "Connexion" << "" << QStringList{"CONNEXION"} << "Connexion" << "";
    }
    void filtres()
    {
        QFETCH(QString, rubrique);
        QFETCH(QString, action);
        QFETCH(QString, table);
        QFETCH(QStringList, codes);
        QFETCH(QString, libelle);
        QFETCH(QString, modification);
        auto e = OuvrirEcran<TF_Journal>();
        e->C_Table->setCurrentIndex(e->C_Table->findText(rubrique));
        e->C_Action->setCurrentIndex(e->C_Action->findText(action));
        QVERIFY(e->Q->Jeu().NbLignes() > 0);
        for (const QString &t : Colonne(e.get(), QStringLiteral("table_nom")))
            if (!table.isEmpty())
                QCOMPARE(t, table);
        for (const QString &a : Colonne(e.get(), QStringLiteral("action")))
            QVERIFY2(codes.contains(a), qPrintable(a));
        QVERIFY(Colonne(e.get(), QStringLiteral("action_libelle")).contains(libelle));
        if (!modification.isEmpty())
            QVERIFY2(Colonne(e.get(), QStringLiteral("modifications")).join(QLatin1Char('\n')).contains(modification),
                     qPrintable(Colonne(e.get(), QStringLiteral("modifications")).join(QLatin1Char('\n'))));
    }

    // "au" takes the whole day; a period that ends yesterday holds none of today's lines.
    void periode()
    {
        auto e = OuvrirEcran<TF_Journal>();
        postes.autre->Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('ADRESSE', 'Zone industrielle')"));
        const qlonglong dernier = postes.autre->Valeur(QStringLiteral("SELECT max(id) FROM dbo.journal_audit")).toLongLong();
        QVERIFY(Colonne(e.get(), QStringLiteral("id")).first().toLongLong() < dernier);
        e->E_Du->setDate(AujourdhuiServeur());
        QCOMPARE(Colonne(e.get(), QStringLiteral("id")).first().toLongLong(), dernier);
        e->E_Du->setDate(AujourdhuiServeur().addDays(-1));
        e->E_Au->setDate(AujourdhuiServeur().addDays(-1));
        QCOMPARE(e->Q->Jeu().NbLignes(), 0);
        QCOMPARE(e->M_Detail->toPlainText(), QString());
    }

    // The detail puts each changed field on its own line.
    void detail()
    {
        auto e = OuvrirEcran<TF_Journal>();
        e->C_Table->setCurrentIndex(e->C_Table->findText(QStringLiteral("Utilisateurs")));
        e->C_Action->setCurrentIndex(e->C_Action->findText(QStringLiteral("Modification")));
        const QStringList modifs = Colonne(e.get(), QStringLiteral("modifications"));
        int ligne = -1;
        for (int i = 0; i < modifs.size() && ligne < 0; ++i)
            if (modifs.at(i).contains(QLatin1String("Jean Premier")))
                ligne = i;
        QVERIFY(ligne >= 0);
        e->V->AllerALigne(ligne);
        const QDateTime quand = e->Q->Jeu().Valeur(ligne, QStringLiteral("date_action")).toDateTime();
        QCOMPARE(e->M_Detail->toPlainText(),
                 quand.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral("  -  Administrateur\n"
                                                                                       "Utilisateur - Modification\n\n"
                                                                                       "Actif : Oui → Non\n"
                                                                                       "Nom : Jean Un → Jean Premier"));
        QVERIFY(e->M_Detail->isReadOnly());
        QCOMPARE(TexteDetailJournal(QDateTime(QDate(2026, 12, 1), QTime(8, 5, 9)), QStringLiteral("Chef"), QStringLiteral("Fabrication"),
                                    QStringLiteral("Modification"), QStringLiteral("Piles : 150 → 160   |   Coupes : 1 → 2   |   Claies chargées : 3 → 4")),
                 QStringLiteral("01/12/2026 08:05:09  -  Chef\nFabrication - Modification\n\nPiles : 150 → 160\nCoupes : 1 → 2\nClaies chargées : 3 → 4"));
    }

    // The stored French change text is shown in the language: labels and known values
    // translated, typed values (a destination, a name) kept as typed; French unchanged.
    void modificationsTraduites_data()
    {
        QTest::addColumn<QString>("stocke");
        QTest::addColumn<QString>("arabe");
        QTest::newRow("statut") << QStringLiteral("Statut : Transmis à la Direction → Validé par la Direction")
                                << QString::fromUtf8("الحالة : مُرسَل إلى الإدارة → مصادق عليه من طرف الإدارة");
        QTest::newRow("valeur saisie gardée")
            << QStringLiteral("Destination : Chantier Cité 300 logements   |   Actif : Oui → (vide)")
            << QString::fromUtf8("الوجهة : Chantier Cité 300 logements   |   نشط : نعم → (فارغ)");
        QTest::newRow("mot connu dans une saisie") << QStringLiteral("Destination : Oui Oui Transport")
                                                   << QString::fromUtf8("الوجهة : Oui Oui Transport");
        QTest::newRow("texte sans libellé") << QStringLiteral("Oui") << QString::fromUtf8("نعم");
    }
    void modificationsTraduites()
    {
        QFETCH(QString, stocke);
        QFETCH(QString, arabe);
        QCOMPARE(TraduireModifications(stocke), stocke);
        DefinirLangue(QStringLiteral("AR"));
        auto francais = qScopeGuard([] { DefinirLangue(QStringLiteral("FR")); });
        QCOMPARE(TraduireModifications(stocke), arabe);
    }

    // A line written on another workstation shows once one of the journalled tables is delivered.
    void ligneDUnAutrePoste()
    {
        auto e = OuvrirEcran<TF_Journal>();
        const int avant = e->Q->Jeu().NbLignes();
        postes.autre->Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Equipement(7, 'Dépileuse 1', true)"));
        postes.ecouteur.Notifier(e.get(), {QStringLiteral("equipements")});
        QCOMPARE(e->Q->Jeu().NbLignes(), avant + 1);
        QCOMPARE(e->Q->Jeu().Valeur(0, QStringLiteral("rubrique")).toString(), QStringLiteral("Équipement"));
    }

    // More than the limit: the most recent lines only.
    void limite()
    {
        postes.autre->Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('ESSAI_VOLUME', g::text) FROM generate_series(1, :p0) g"),
                               {TF_Journal::LIGNES_MAX + 1});
        auto e = OuvrirEcran<TF_Journal>();
        QCOMPARE(e->Q->Jeu().NbLignes(), TF_Journal::LIGNES_MAX);
        const qlonglong dernier = postes.autre->Valeur(QStringLiteral("SELECT max(id) FROM dbo.journal_audit")).toLongLong();
        QCOMPARE(e->Q->Jeu().Valeur(0, QStringLiteral("id")).toLongLong(), dernier);
        QCOMPARE(e->Q->Jeu().Valeur(TF_Journal::LIGNES_MAX - 1, QStringLiteral("id")).toLongLong(), dernier - TF_Journal::LIGNES_MAX + 1);
    }
};

QTEST_MAIN(TestJournal)
#include "test_journal.moc"
