// Installing and upgrading databases from the embedded scripts, and opening the
// user's session on an installed database.
#include "BaseTest.h"
#include "base/Erreurs.h"
#include "data/Installation.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void Installer(const QString &base)
{
    InstallerBase(QStringLiteral("."), base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
}
} // namespace

class TestInstallation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lots_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("debut");
        QTest::addColumn<QString>("fin");
        QTest::addColumn<QStringList>("lots");
        QTest::newRow("go minuscule entre espaces") << "A\r\n  go  \r\nB\r\n" << QString() << QString()
                                                   << QStringList{"A\r\n", "B\r\n"};
        QTest::newRow("go avec plus n'est pas un separateur")
            << "A\nGO 2\nGO -- fin\nGOTO x\nGO\nB" << QString() << QString()
            << QStringList{"A\r\nGO 2\r\nGO -- fin\r\nGOTO x\r\n", "B\r\n"};
        QTest::newRow("lots vides ignores") << "GO\n\n  \nGO\nA\nGO\nGO" << QString() << QString() << QStringList{"A\r\n"};
        QTest::newRow("marqueurs") << "T\nGO\n-- @@DEBUT_OBJETS ici\nF1\nGO\nF2\n  -- @@fin_objets\nDONNEES\nGO"
                                   << "-- @@DEBUT_OBJETS" << "-- @@FIN_OBJETS" << QStringList{"F1\r\n", "F2\r\n"};
        QTest::newRow("marqueur absent") << "A\nGO\nB" << "-- @@DEBUT_OBJETS" << QString() << QStringList{};
    }
    void lots()
    {
        QFETCH(QString, texte);
        QFETCH(QString, debut);
        QFETCH(QString, fin);
        QFETCH(QStringList, lots);
        QCOMPARE(LotsScript(texte, debut, fin), lots);
    }

    void nomsInvalides()
    {
        // Refused before any connection: the server given here does not exist.
        for (const QString &nom : {QString(), QStringLiteral("  "), QStringLiteral("ORMI]ZAN")})
            QCOMPARE(Texte([&] { InstallerBase(QStringLiteral("127.0.0.1:1"), nom, false, QStringLiteral("x"), QStringLiteral("y")); }),
                     QStringLiteral("Nom de base invalide."));
    }

    void installationSurBaseVideEtDeuxiemeRefusee()
    {
        const QString nom = QStringLiteral("ORMIZAN_ESSAI_INSTALL");
        CreerBaseVide(nom);
        QList<int> progression;
        InstallerBase(QStringLiteral("."), nom, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql(),
                      QString(), [&](int fait, int total) { progression << fait * 100 / qMax(1, total); });
        QVERIFY(progression.size() > 2);
        QCOMPARE(progression.last(), 100);
        TData1 d;
        ConnecterTest(d, nom);
        QCOMPARE(VersionBase(d), VERSION_SCHEMA);
        // The initial password is never left in clear anywhere in the database (as the owner
        // reads it: the software's login cannot read the column at all).
        TData1 maitre;
        ConnecterProprietaire(maitre, nom);
        QCOMPARE(maitre.Valeur(QStringLiteral("SELECT count(*) FROM dbo.utilisateurs WHERE mot_de_passe = :p0"),
                               {Deploiement::MotDePasseAdminInitial()}).toInt(), 0);
        QVERIFY(maitre.Valeur(QStringLiteral("SELECT mot_de_passe LIKE '$2a$%' FROM dbo.utilisateurs WHERE login = 'admin'")).toBool());
        maitre.Deconnecter();
        QVERIFY(Texte([&] { d.Valeur(QStringLiteral("SELECT mot_de_passe FROM dbo.utilisateurs")); }) != QStringLiteral("(aucune erreur)"));
        QCOMPARE(d.Valeur(QStringLiteral("SELECT current_setting('ormizan.mdp_admin_initial', true)")).toString(), QString());
        // Every table has its planner statistics (a table never analysed counts -1 rows).
        QCOMPARE(d.Valeur(QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                         "WHERE n.nspname = 'dbo' AND c.relkind = 'r' AND c.reltuples < 0")).toInt(), 0);
        QCOMPARE(Texte([&] { Installer(nom); }), QStringLiteral("La base « %1 » est déjà installée.").arg(nom));
    }

    void scriptV2RefuseSurBaseRecente()
    {
        // The version-2 script stops at once on a database already in version 2 or later.
        const QString nom = QStringLiteral("ORMIZAN_ESSAI_V2_REFUS");
        CloneModele(nom);
        TData1 d;
        ConnecterTest(d, nom);
        try {
            ExecuterScript(d.Connexion(), QStringLiteral("MAJ_V2_ORMIZAN"));
            QFAIL("aucune erreur");
        } catch (const EBaseDonnees &e) {
            QCOMPARE(e.EtatSql(), QStringLiteral("50000"));
            QCOMPARE(MessageErreur(e), QStringLiteral("Base déjà en version 2."));
        }
    }

    void versionLue()
    {
        const QString nom = QStringLiteral("ORMIZAN_ESSAI_VERSION");
        CloneModele(nom);
        TData1 d;
        ConnecterTest(d, nom);
        QCOMPARE(VersionBase(d), VERSION_SCHEMA);
        TData1 proprietaire;
        ConnecterProprietaire(proprietaire, nom);
        proprietaire.Executer(QStringLiteral("UPDATE dbo.parametres SET valeur = 'abc' WHERE cle = 'VERSION_BASE'"));
        QCOMPARE(VersionBase(d), 1);
        proprietaire.Executer(QStringLiteral("UPDATE dbo.parametres SET valeur = '' WHERE cle = 'VERSION_BASE'"));
        QCOMPARE(VersionBase(d), 1);
        proprietaire.Executer(QStringLiteral("DELETE FROM dbo.parametres WHERE cle = 'VERSION_BASE'"));
        QCOMPARE(VersionBase(d), 1);
    }

    void miseAJourDepuisV2()
    {
        const QString nom = QStringLiteral("ORMIZAN_ESSAI_MAJ2");
        CloneModele(nom);
        QTemporaryDir sauvegardes;
        QTemporaryDir reglages;
        const QString ini = reglages.filePath(QStringLiteral("deploiement.ini"));
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[SAUVEGARDE]\nDossier=" + sauvegardes.path().toUtf8() + "\n");
        }
        qputenv("ORMIZAN_DEPLOIEMENT", ini.toUtf8());
        Deploiement::Recharger();
        auto retablir = qScopeGuard([] {
            qunsetenv("ORMIZAN_DEPLOIEMENT");
            Deploiement::Recharger();
        });

        TData1 d;
        ConnecterTest(d, nom);
        TData1 proprietaire;
        ConnecterProprietaire(proprietaire, nom);
        proprietaire.Executer(QStringLiteral("UPDATE dbo.parametres SET valeur = '2' WHERE cle = 'VERSION_BASE'"));
        // A setting the software's login attached to itself is cleared by the upgrade.
        d.Executer(QStringLiteral("ALTER ROLE %1 IN DATABASE %2 SET default_transaction_read_only = on")
                       .arg(Deploiement::UtilisateurSql(), QStringLiteral("\"%1\"").arg(nom)));
        const QString attaches = QStringLiteral("SELECT count(*) FROM pg_db_role_setting WHERE setrole = :p0::regrole "
                                                "AND setdatabase = (SELECT oid FROM pg_database WHERE datname = :p1)");
        QCOMPARE(proprietaire.Valeur(attaches, {Deploiement::UtilisateurSql(), nom}).toInt(), 1);
        // Lines the statistics do not know yet: the upgrade ends by reading them.
        proprietaire.Executer(QStringLiteral(
            "INSERT INTO dbo.journal_audit (utilisateur_id, poste_travail, table_nom, enregistrement_id, action) "
            "SELECT 1, 'POSTE', 'essai_statistiques', g::text, 'INSERT' FROM generate_series(1, 3000) g"));
        const QString lignesConnues = QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = 'dbo.journal_audit'::regclass");
        QVERIFY(d.Valeur(lignesConnues).toDouble() < 3000);
        const QString fichier = MettreAJourBase(d);
        QCOMPARE(proprietaire.Valeur(attaches, {Deploiement::UtilisateurSql(), nom}).toInt(), 0);
        QVERIFY2(d.Valeur(lignesConnues).toDouble() >= 3000, qPrintable(d.Valeur(lignesConnues).toString()));
        QCOMPARE(VersionBase(d), VERSION_SCHEMA);
        QVERIFY(QFileInfo(fichier).size() > 0);
        QCOMPARE(QFileInfo(fichier).absolutePath(), QDir(sauvegardes.path()).absolutePath());
        QVERIFY2(QRegularExpression(QStringLiteral("^ORMIZAN_ESSAI_MAJ2_avant_v%1_\\d{8}_\\d{6}\\.bak$").arg(VERSION_SCHEMA))
                     .match(QFileInfo(fichier).fileName()).hasMatch(), qPrintable(fichier));

        // A backup that cannot be written stops the upgrade before any change.
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[SAUVEGARDE]\nDossier=/proc/ormizan-interdit\n");
        }
        Deploiement::Recharger();
        proprietaire.Executer(QStringLiteral("UPDATE dbo.parametres SET valeur = '2' WHERE cle = 'VERSION_BASE'"));
        const QString t = Texte([&] { MettreAJourBase(d); });
        QVERIFY2(t.startsWith(QStringLiteral("La sauvegarde de la base est impossible")), qPrintable(t));
        QCOMPARE(VersionBase(d), 2);
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/ormizan-interdit")));
    }

    // A database whose name holds path separators and "..": the upgrade's backup is written
    // inside the backup folder all the same, under the name made safe.
    void miseAJourNomAvecChemin()
    {
        const QString nom = QStringLiteral("ORMIZAN_ESSAI/../MAJ");
        CloneModele(nom);
        QTemporaryDir racine;
        const QString sauvegardes = racine.filePath(QStringLiteral("sauvegardes"));
        const QString ini = racine.filePath(QStringLiteral("deploiement.ini"));
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[SAUVEGARDE]\nDossier=" + sauvegardes.toUtf8() + "\n");
        }
        qputenv("ORMIZAN_DEPLOIEMENT", ini.toUtf8());
        Deploiement::Recharger();
        auto retablir = qScopeGuard([&] {
            qunsetenv("ORMIZAN_DEPLOIEMENT");
            Deploiement::Recharger();
            TData1 maitre;
            ConnecterProprietaire(maitre);
            maitre.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(nom));
        });
        TData1 d;
        ConnecterTest(d, nom);
        TData1 proprietaire;
        ConnecterProprietaire(proprietaire, nom);
        proprietaire.Executer(QStringLiteral("UPDATE dbo.parametres SET valeur = '11' WHERE cle = 'VERSION_BASE'"));
        const QString fichier = MettreAJourBase(d);
        QCOMPARE(VersionBase(d), VERSION_SCHEMA);
        QCOMPARE(QFileInfo(fichier).absolutePath(), QFileInfo(sauvegardes).canonicalFilePath());
        QVERIFY2(QFileInfo(fichier).fileName().startsWith(QStringLiteral("ORMIZAN_ESSAI_.._MAJ_avant_v")), qPrintable(fichier));
        QCOMPARE(QDir(racine.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{QStringLiteral("deploiement.ini")});
    }

    void session()
    {
        const QString nom = QStringLiteral("ORMIZAN_ESSAI_SESSION");
        CloneModele(nom);
        TData1 d;
        ConnecterTest(d, nom);

        // Refused log-in: the server's message alone, no session, and the failure
        // stays in the journal although the call raised.
        const QString refus = Texte([&] { d.OuvrirSession(QStringLiteral("admin"), QStringLiteral("ADMIN")); });
        QCOMPARE(refus, QStringLiteral("Identifiant ou mot de passe incorrect."));
        QCOMPARE(d.UserId, 0);
        QCOMPARE(d.Valeur(QStringLiteral("SELECT count(*) FROM dbo.journal_audit WHERE action = 'ECHEC_CONNEXION'")).toInt(), 1);

        d.OuvrirSession(QStringLiteral("ADMIN"), Deploiement::MotDePasseAdminInitial());
        QVERIFY(d.EstConnecte());
        QCOMPARE(d.Login, QStringLiteral("admin"));
        QVERIFY(d.DoitChangerMdp);
        QVERIFY(!d.RoleCode.isEmpty());
        QVERIFY(d.ADroit(QStringLiteral("ADMIN_UTILISATEURS")));
        QVERIFY(d.ADroit(QStringLiteral("admin_utilisateurs")));
        QVERIFY(!d.ADroit(QStringLiteral("DROIT_INCONNU")));
        QVERIFY(d.Produits.size() >= 2);
        QCOMPARE(d.ProduitId(QStringLiteral("b08")), d.ProduitId(QStringLiteral("B08")));
        QCOMPARE(d.ProduitCode(d.ProduitId(QStringLiteral("B12"))), QStringLiteral("B12"));
        QCOMPARE(d.Valeur(QStringLiteral("SELECT dbo.F_User_Id()")).toInt(), d.UserId);

        // A lost connection reopens the session silently.
        TData1 autre;
        ConnecterTest(autre, nom);
        autre.Executer(QStringLiteral("SELECT pg_terminate_backend(:p0)"), {d.Valeur(QStringLiteral("SELECT pg_backend_pid()"))});
        QCOMPARE(d.Valeur(QStringLiteral("SELECT dbo.F_User_Id()")).toInt(), d.UserId);

        d.FermerSession();
        QCOMPARE(d.UserId, 0);
        QVERIFY(!d.ADroit(QStringLiteral("ADMIN_UTILISATEURS")));
        QVERIFY(d.Valeur(QStringLiteral("SELECT dbo.F_User_Id()")).isNull());
        QCOMPARE(d.Valeur(QStringLiteral("SELECT count(*) FROM dbo.journal_audit WHERE action = 'DECONNEXION'")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestInstallation)
#include "test_installation.moc"
