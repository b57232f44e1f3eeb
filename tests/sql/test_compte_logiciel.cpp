// What the holder of the software's SQL login can no longer do to the other workstations:
// take or finish the daily backup, write an archive outside the backup folder, create
// production files ahead, hold the locks the procedures wait for, switch the change events
// off, change a reserved parameter through a look-alike key, or stop every log-in with a
// setting attached to the login.
#include "BaseTest.h"
#include "PosteLogiciel.h"
#include "base/Deploiement.h"
#include "data/Installation.h"
#include "data/Proprietaire.h"
#include "data/ReglagesRole.h"
#include "data/RequetePg.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

const QString Base = QStringLiteral("ORMIZAN_ESSAI_COMPTE_LOGICIEL");
TParametresConnexion Parametres()
{
    return {QStringLiteral("."), Base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()};
}

// SQLSTATE of the error `sql` raises on owner connection `c` ("" when it succeeds).
QString EtatPg(PGconn *c, const QByteArray &sql, const QList<QByteArray> &params = {})
{
    try {
        ValeurPg(c, sql, params);
    } catch (const EBaseDonnees &e) {
        return e.EtatSql();
    }
    return QString();
}

} // namespace

class TestCompteLogiciel : public QObject {
    Q_OBJECT
    TData1 FMaitre;

private Q_SLOTS:
    void initTestCase()
    {
        CloneModele(Base);
        ConnecterProprietaire(FMaitre, Base);
        for (const auto &[login, role] : {std::pair{"chef", 3}, std::pair{"four", 2}})
            FMaitre.Executer(QStringLiteral("INSERT INTO dbo.utilisateurs (login, nom_complet, role_id, mot_de_passe, doit_changer_mdp) "
                                            "VALUES (:p0::varchar, :p0::varchar, :p1, dbo.F_Mdp_Nouveau('Essai2026'), false)"),
                             {QString::fromLatin1(login), role});
    }

    // The daily backup is claimed and completed by one connection (another one cannot mark
    // it done), and only automatic backups count for the daily rule.
    void sauvegardeDuJour()
    {
        TConnexionPg a(OuvrirConnexionProprietaire(Parametres(), Base)), b(OuvrirConnexionProprietaire(Parametres(), Base));
        ValeurPg(a, "INSERT INTO dbo.sauvegardes (type, fichier, etat, fin) VALUES ('ARCHIVE', 'x.ghbak', 'REUSSIE', dbo.F_Maintenant())");
        const QString fichier = ValeurPg(a, "SELECT fichier FROM dbo.P_Sauvegarde_Auto() WHERE sauvegarde_faite");
        QVERIFY(!fichier.isEmpty());
        QCOMPARE(EtatPg(b, "SELECT dbo.P_Sauvegarde_Terminee($1, true)", {fichier.toUtf8()}), QStringLiteral("50004"));
        QCOMPARE(ValeurPg(b, "SELECT sauvegarde_faite FROM dbo.P_Sauvegarde_Auto()"), QStringLiteral("f")); // (claimed)
        QCOMPARE(EtatPg(a, "SELECT dbo.P_Sauvegarde_Terminee($1, true)", {fichier.toUtf8()}), QString());
        QCOMPARE(ValeurPg(b, "SELECT etat FROM dbo.sauvegardes WHERE fichier = $1", {fichier.toUtf8()}), QStringLiteral("REUSSIE"));
        QCOMPARE(EtatPg(a, "SELECT dbo.P_Sauvegarde_Terminee($1, false)", {fichier.toUtf8()}), QStringLiteral("50004"));
        // The software's login cannot even call them.
        TPosteLogiciel poste(Base);
        QCOMPARE(poste.Exec("SELECT * FROM dbo.P_Sauvegarde_Auto()").etat, QStringLiteral("42501"));
        QCOMPARE(poste.Exec("SELECT dbo.P_Sauvegarde_Terminee('x', true)").etat, QStringLiteral("42501"));
        QCOMPARE(poste.Exec("SELECT dbo.P_Dossier_Sauvegardes('/tmp', true)").etat, QStringLiteral("42501"));
    }

    // An archive is written in the server's backup folder or one of its subfolders, never
    // through "..", elsewhere or relative; without a recorded folder, only absolute paths
    // without ".." are accepted.
    void dossierArchive_data()
    {
        QTest::addColumn<QString>("racine"); // recorded backup folder ("" none)
        QTest::addColumn<QString>("dossier");
        QTest::addColumn<QString>("fichier"); // folder of the claimed file, "" when refused
        const QString r = QStringLiteral("/srv/sauvegardes");
        QTest::newRow("dossier du serveur") << r << r << r;
        QTest::newRow("avec séparateur final") << r << r + QLatin1Char('/') << r;
        QTest::newRow("sans dossier") << r << QString() << r;
        QTest::newRow("sous-dossier") << r << r + QStringLiteral("/2026") << r + QStringLiteral("/2026");
        QTest::newRow("remontée") << r << r + QStringLiteral("/../etc") << QString();
        QTest::newRow("remontée cachée") << r << r + QStringLiteral("/a/../../etc") << QString();
        QTest::newRow("voisin au nom prolongé") << r << r + QStringLiteral("2") << QString();
        QTest::newRow("ailleurs") << r << QStringLiteral("/tmp/anything/../../etc") << QString();
        QTest::newRow("relatif") << r << QStringLiteral("sauvegardes") << QString();
        QTest::newRow("caractère de contrôle") << r << r + QStringLiteral("/a\nb") << QString();
        QTest::newRow("sans dossier enregistré, remontée") << QString() << QStringLiteral("/tmp/anything/../../etc") << QString();
        QTest::newRow("sans dossier enregistré, relatif") << QString() << QStringLiteral("a/b") << QString();
        QTest::newRow("sans dossier enregistré, absolu") << QString() << QStringLiteral("/tmp/x") << QStringLiteral("/tmp/x");
    }
    void dossierArchive()
    {
        QFETCH(QString, racine);
        QFETCH(QString, dossier);
        QFETCH(QString, fichier);
        // One transaction, rolled back: the server's backup service may record its own folder.
        TConnexionPg c(OuvrirConnexionProprietaire(Parametres(), Base));
        ExecuterPg(c, "BEGIN");
        ExecuterPg(c, "DELETE FROM dbo.reglages_serveur WHERE cle = 'DOSSIER_SAUVEGARDES'");
        if (!racine.isEmpty())
            ValeurPg(c, "SELECT dbo.P_Dossier_Sauvegardes($1)", {racine.toUtf8()});
        QString chemin, etat;
        try {
            chemin = ValeurPg(c, "SELECT dbo.P_Archive('S', $1)", {dossier.toUtf8()});
        } catch (const EBaseDonnees &e) {
            etat = e.EtatSql();
            QVERIFY2(e.MessageServeur().startsWith(QStringLiteral("Dossier d'archive refusé")), qPrintable(e.MessageServeur()));
        }
        ExecuterPg(c, "ROLLBACK");
        if (fichier.isEmpty()) {
            QCOMPARE(etat, QStringLiteral("50004"));
        } else {
            QVERIFY2(chemin.startsWith(fichier + QLatin1Char('/')) && !chemin.mid(fichier.size() + 1).contains(QLatin1Char('/')),
                     qPrintable(chemin));
        }
    }

    // Files open up to the current shift; later ones only in advance, with the planning right.
    void dossiersALAvance()
    {
        TPosteLogiciel chef(Base), four(Base), admin(Base);
        QVERIFY(chef.Connexion(QStringLiteral("chef"), QStringLiteral("Essai2026")).ok());
        QVERIFY(four.Connexion(QStringLiteral("four"), QStringLiteral("Essai2026")).ok());
        QVERIFY(admin.Connexion(QStringLiteral("admin"), Deploiement::MotDePasseAdminInitial()).ok());
        const QString jour = chef.Exec("SELECT date_operationnelle FROM dbo.F_Contexte_Poste(dbo.F_Maintenant())").valeur;
        const QByteArray poste = chef.Exec("SELECT poste_code FROM dbo.F_Contexte_Poste(dbo.F_Maintenant())").valeur.toUtf8();
        QVERIFY(chef.Exec("SELECT id FROM dbo.P_Ouvrir_Dossier($1, $2)", {jour.toUtf8(), poste}).ok());
        QVERIFY(four.Exec("SELECT id FROM dbo.P_Ouvrir_Dossier($1::date - 1, 'N')", {jour.toUtf8()}).ok());
        const TReponsePg r = four.Exec("SELECT id FROM dbo.P_Ouvrir_Dossier($1::date + 1, 'M')", {jour.toUtf8()});
        QCOMPARE(r.etat, QStringLiteral("50004"));
        QVERIFY2(r.message.contains(QStringLiteral("n'a pas encore commencé")), qPrintable(r.message));
        QCOMPARE(four.Exec("SELECT id FROM dbo.P_Ouvrir_Dossier('2099-01-01', 'M')").etat, QStringLiteral("50004"));
        QCOMPARE(four.Exec("SELECT dbo.P_Generer_Dossiers('2099-01-01', '2099-01-02')").etat, QStringLiteral("50001"));
        QCOMPARE(chef.Exec("SELECT dbo.P_Generer_Dossiers('2099-01-01', '2099-01-02')").etat, QStringLiteral("50001"));
        QCOMPARE(FMaitre.Valeur(QStringLiteral("SELECT count(*) FROM dbo.dossiers_production WHERE date_operationnelle > :p0::date"), {jour})
                     .toInt(),
                 0);
        QVERIFY(admin.Exec("SELECT dbo.P_Generer_Dossiers($1::date + 1, $1::date + 2)", {jour.toUtf8()}).ok());
        QCOMPARE(FMaitre.Valeur(QStringLiteral("SELECT count(*) FROM dbo.dossiers_production WHERE date_operationnelle > :p0::date"), {jour})
                     .toInt(),
                 6);
    }

    // The login locks no row the procedures lock, and the advisory locks it may hold decide
    // nothing: a stock movement goes through at once.
    void verrousHorsDePortee()
    {
        TPosteLogiciel intrus(Base), chef(Base);
        const char *refuses[] = {
            "SELECT 1 FROM dbo.produits WHERE id = 1 FOR UPDATE",
            "SELECT 1 FROM dbo.produits WHERE id = 1 FOR NO KEY UPDATE",
            "SELECT 1 FROM dbo.produits WHERE id = 1 FOR KEY SHARE",
            "SELECT 1 FROM dbo.verrous_serveur FOR UPDATE",
            "SELECT 1 FROM dbo.V_Dossiers FOR UPDATE",
            "DO $$ BEGIN LOCK TABLE dbo.produits IN SHARE MODE; END $$",
            "DO $$ BEGIN LOCK TABLE dbo.verrous_serveur IN ACCESS SHARE MODE; END $$",
        };
        for (const char *sql : refuses)
            QVERIFY2(intrus.Exec(sql).etat == QLatin1String("42501"), sql);
        QVERIFY(intrus.Exec("SELECT pg_advisory_lock(5001, 1), pg_advisory_lock(5002, 0), pg_advisory_lock(5002, 1)").ok());
        QVERIFY(chef.Connexion(QStringLiteral("chef"), QStringLiteral("Essai2026")).ok());
        QElapsedTimer t;
        t.start();
        const TReponsePg r = chef.Exec("SELECT mouvement_id FROM dbo.P_Ajouter_Mouvement_Stock('EXP', dbo.F_Maintenant(), 1, 2, 'T1', NULL, NULL, gen_random_uuid())");
        QVERIFY2(r.ok(), qPrintable(r.message));
        QVERIFY(t.elapsed() < 2000);
        // (rolled back: the server's backup service takes no request of this test)
        QVERIFY(chef.Exec("BEGIN").ok());
        QVERIFY(chef.Exec("SELECT dbo.P_Demande_Sauvegarde_Auto()").ok());
        QVERIFY(chef.Exec("ROLLBACK").ok());
        QVERIFY(t.elapsed() < 3000);
    }

    // No setting of the connection keeps its writes from the other workstations.
    void evenementsToujoursEcrits()
    {
        TPosteLogiciel admin(Base);
        QVERIFY(admin.Connexion(QStringLiteral("admin"), Deploiement::MotDePasseAdminInitial()).ok());
        QVERIFY(admin.Exec("SELECT set_config('ormizan.ev_' || md5('parametres'), '1', false), "
                           "set_config('ormizan.ev_parametres', '1', false)").ok());
        const QString avant = FMaitre.Valeur(QStringLiteral("SELECT Date_EV::text FROM dbo.EV WHERE TB = 'parametres'")).toString();
        QVERIFY(admin.Exec("SELECT dbo.P_Admin_Modifier_Parametre('SOCIETE', 'Briqueterie essai')").ok());
        const QString apres = FMaitre.Valeur(QStringLiteral("SELECT Date_EV::text FROM dbo.EV WHERE TB = 'parametres'")).toString();
        QVERIFY2(apres > avant, qPrintable(avant + QStringLiteral(" / ") + apres));
        // Two statements of one transaction stamp once, and later transactions stamp again.
        QVERIFY(admin.Exec("SELECT dbo.P_Admin_Modifier_Parametre('SOCIETE', 'Autre'), dbo.P_Admin_Modifier_Parametre('ADRESSE', 'Rue')").ok());
        QVERIFY(FMaitre.Valeur(QStringLiteral("SELECT Date_EV::text FROM dbo.EV WHERE TB = 'parametres'")).toString() > apres);
    }

    // A reserved key is recognised as the key column compares keys (case, trailing blanks,
    // invisible characters): none of its look-alikes changes it.
    void parametreReserve_data()
    {
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QString>("message");
        const QString reserve = QStringLiteral("Paramètre réservé.");
        QTest::newRow("exacte") << QStringLiteral("VERSION_BASE") << reserve;
        QTest::newRow("minuscules") << QStringLiteral("version_base") << reserve;
        QTest::newRow("blanc final") << QStringLiteral("VERSION_BASE  ") << reserve;
        QTest::newRow("trait d'union conditionnel") << QStringLiteral("VERSION_\u00ADBASE") << reserve;
        QTest::newRow("rotation, trait d'union conditionnel")
            << QStringLiteral("DUREE_ROTATION\u00AD_JOURS")
            << QStringLiteral("La rotation se modifie par un nouveau calendrier daté (Planning des équipes) : l'historique est conservé.");
    }
    void parametreReserve()
    {
        QFETCH(QString, cle);
        QFETCH(QString, message);
        TPosteLogiciel admin(Base);
        QVERIFY(admin.Connexion(QStringLiteral("admin"), Deploiement::MotDePasseAdminInitial()).ok());
        const TReponsePg r = admin.Exec("SELECT dbo.P_Admin_Modifier_Parametre($1, '99')", {cle.toUtf8()});
        QCOMPARE(r.etat, QStringLiteral("50004"));
        QCOMPARE(r.message, message);
        QCOMPARE(FMaitre.Valeur(QStringLiteral("SELECT valeur FROM dbo.parametres WHERE cle = 'VERSION_BASE'")).toString(),
                 QString::number(VERSION_SCHEMA));
        QCOMPARE(FMaitre.Valeur(QStringLiteral("SELECT count(*) FROM dbo.parametres WHERE valeur = '99'")).toInt(), 0);
    }

    // A setting the login attaches to itself on this database (a read-only default) is
    // refused at log-in, named; the installation's clearing lets the workstations back in.
    void reglageAttacheAuCompte()
    {
        TPosteLogiciel poste(Base);
        const TReponsePg r = poste.Exec(QStringLiteral("ALTER ROLE %1 IN DATABASE \"%2\" SET default_transaction_read_only = on")
                                            .arg(Deploiement::UtilisateurSql(), Base)
                                            .toUtf8());
        QVERIFY2(r.ok(), qPrintable(r.message));
        TData1 d;
        ConnecterTest(d, Base);
        const QString texte = Texte([&] { d.OuvrirSession(QStringLiteral("admin"), Deploiement::MotDePasseAdminInitial()); });
        QVERIFY2(texte.contains(QStringLiteral("default_transaction_read_only=on")) && texte.startsWith(QStringLiteral("Connexion refusée")),
                 qPrintable(texte));
        QCOMPARE(d.UserId, 0);
        d.Deconnecter();
        {
            TConnexionPg c(OuvrirConnexionInstallation(Parametres(), Base));
            QCOMPARE(ReglagesRole(c, Deploiement::UtilisateurSql()), QStringList{QStringLiteral("default_transaction_read_only=on")});
            EffacerReglagesRole(c, Deploiement::UtilisateurSql());
            QVERIFY(ReglagesRole(c, Deploiement::UtilisateurSql()).isEmpty());
        }
        ConnecterTest(d, Base);
        d.OuvrirSession(QStringLiteral("admin"), Deploiement::MotDePasseAdminInitial());
        QVERIFY(d.UserId > 0);
    }

    void cleanupTestCase()
    {
        FMaitre.Deconnecter();
        TData1 maitre;
        ConnecterProprietaire(maitre);
        maitre.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(Base));
    }
};

QTEST_MAIN(TestCompteLogiciel)
#include "test_compte_logiciel.moc"
