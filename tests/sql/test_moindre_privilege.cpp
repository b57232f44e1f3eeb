// What a workstation holding only the software's SQL login and password can do to a
// database: read, and write through the procedures inside a session. Every way around
// the procedures is tried on every table and refused: another user's identity through
// a setting, direct writes, TRUNCATE, trigger control, DROP, the trigger functions.
#include "BaseTest.h"
#include "base/Deploiement.h"
#include "base/Erreurs.h"
#include "data/JeuDonnees.h"

#include <QtTest>

namespace {

const QString Base = QStringLiteral("ORMIZAN_ESSAI_PRIVILEGES");

// SQLSTATE of the error `sql` raises on `d` ("" when it succeeds).
QString Etat(TData1 &d, const QString &sql, const TParametres &params = {})
{
    try {
        d.Executer(sql, params);
    } catch (const EBaseDonnees &e) {
        return e.EtatSql();
    }
    return QString();
}

QStringList Liste(TData1 &d, const QString &sql)
{
    QStringList l;
    PJeuDonnees r = d.Ouvrir(sql);
    for (int i = 0; i < r->NbLignes(); ++i)
        l << r->Valeur(i, 0).toString();
    return l;
}

} // namespace

class TestMoindrePrivilege : public QObject {
    Q_OBJECT
    TData1 FLogiciel; // the software's login, no session

private Q_SLOTS:
    void initTestCase()
    {
        CloneModele(Base);
        ConnecterTest(FLogiciel, Base);
    }

    // The login owns nothing and cannot become the owner.
    void rienNAppartientAuLogiciel()
    {
        QCOMPARE(FLogiciel.Valeur(QStringLiteral(
                     "SELECT count(*) FROM pg_class c WHERE c.relnamespace = 'dbo'::regnamespace AND c.relowner = current_user::regrole")).toInt(), 0);
        QCOMPARE(FLogiciel.Valeur(QStringLiteral(
                     "SELECT count(*) FROM pg_proc p WHERE p.pronamespace = 'dbo'::regnamespace AND p.proowner = current_user::regrole")).toInt(), 0);
        QCOMPARE(FLogiciel.Valeur(QStringLiteral("SELECT pg_get_userbyid(datdba) = current_user FROM pg_database WHERE datname = current_database()")).toBool(), false);
        const QString proprietaire = Deploiement::RoleProprietaire();
        QCOMPARE(Etat(FLogiciel, QStringLiteral("SET ROLE %1").arg(proprietaire)), QStringLiteral("42501"));
        QCOMPARE(Etat(FLogiciel, QStringLiteral("SET SESSION AUTHORIZATION %1").arg(proprietaire)), QStringLiteral("42501"));
        QCOMPARE(Etat(FLogiciel, QStringLiteral("CREATE TABLE dbo.intrus (x int)")), QStringLiteral("42501"));
        QCOMPARE(Etat(FLogiciel, QStringLiteral("CREATE FUNCTION public.intrus() RETURNS int LANGUAGE sql AS 'SELECT 1'")),
                 QStringLiteral("42501"));
    }

    // No setting a client can change makes it a user; only a log-in does, on its own connection.
    void identiteParReglageRefusee_data()
    {
        QTest::addColumn<QString>("reglage");
        QTest::newRow("set_config") << QStringLiteral("SELECT set_config('ormizan.user_id', '1', false)");
        QTest::newRow("SET") << QStringLiteral("SET ormizan.user_id = '1'");
        QTest::newRow("SET LOCAL hors transaction") << QStringLiteral("SET LOCAL ormizan.user_id = '1'");
        QTest::newRow("nom du poste") << QStringLiteral("SELECT set_config('ormizan.poste', 'admin', false)");
        QTest::newRow("session écrite à la main")
            << QStringLiteral("INSERT INTO dbo.sessions_connexion (pid, debut_processus, utilisateur_id) "
                              "SELECT pg_backend_pid(), backend_start, 1 FROM pg_stat_activity WHERE pid = pg_backend_pid()");
    }
    void identiteParReglageRefusee()
    {
        QFETCH(QString, reglage);
        Etat(FLogiciel, reglage);
        QVERIFY(FLogiciel.Valeur(QStringLiteral("SELECT dbo.F_User_Id()")).isNull());
        QCOMPARE(Etat(FLogiciel, QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('SOCIETE', 'Intrus')")),
                 QStringLiteral("50001"));
        QCOMPARE(FLogiciel.Valeur(QStringLiteral("SELECT count(*) FROM dbo.V_Mes_Droits")).toInt(), 0);
    }

    // Every table refuses direct writes, TRUNCATE, trigger control and DROP.
    void tablesInaccessiblesEnEcriture()
    {
        const QStringList tables = Liste(FLogiciel, QStringLiteral(
            "SELECT format('dbo.%I', relname) FROM pg_class WHERE relnamespace = 'dbo'::regnamespace AND relkind = 'r' ORDER BY 1"));
        QVERIFY2(tables.size() >= 30, qPrintable(tables.join(QLatin1Char(' '))));
        QStringList ecarts;
        for (const QString &t : tables) {
            const QStringList essais = {
                QStringLiteral("INSERT INTO %1 DEFAULT VALUES"),
                QStringLiteral("UPDATE %1 SET %2 = %2").arg(QStringLiteral("%1"),
                    FLogiciel.Valeur(QStringLiteral("SELECT quote_ident(attname) FROM pg_attribute WHERE attrelid = :p0::regclass AND attnum = 1"),
                                     {t}).toString()),
                QStringLiteral("DELETE FROM %1"),
                QStringLiteral("TRUNCATE %1"),
                QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER ALL"),
                QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER"),
                QStringLiteral("DROP TABLE %1 CASCADE"),
            };
            for (const QString &e : essais) {
                const QString sql = QString(e).arg(t);
                const QString etat = Etat(FLogiciel, sql);
                if (etat != QLatin1String("42501"))
                    ecarts << sql + QStringLiteral(" -> ") + (etat.isEmpty() ? QStringLiteral("accepté") : etat);
            }
        }
        QVERIFY2(ecarts.isEmpty(), qPrintable(ecarts.join(QLatin1Char('\n'))));
    }

    // Views, routines and the schema cannot be dropped or replaced; trigger functions
    // cannot be called by hand; the deployment routines are the owner's alone.
    void objetsProteges()
    {
        QStringList ecarts;
        auto refuse = [&](const QString &sql, const QStringList &etats) {
            const QString etat = Etat(FLogiciel, sql);
            if (!etats.contains(etat))
                ecarts << sql + QStringLiteral(" -> ") + (etat.isEmpty() ? QStringLiteral("accepté") : etat);
        };
        const QStringList declencheurs = Liste(FLogiciel, QStringLiteral(
            "SELECT p.oid::regproc::text FROM pg_proc p WHERE p.pronamespace = 'dbo'::regnamespace AND p.prorettype = 'trigger'::regtype"));
        QVERIFY(declencheurs.size() >= 5);
        for (const QString &f : declencheurs)
            refuse(QStringLiteral("SELECT %1()").arg(f), {QStringLiteral("0A000"), QStringLiteral("42883")});
        refuse(QStringLiteral("DROP VIEW dbo.V_Dossiers"), {QStringLiteral("42501")});
        refuse(QStringLiteral("DROP FUNCTION dbo.P_Exiger_Droit(varchar)"), {QStringLiteral("42501")});
        refuse(QStringLiteral("DROP FUNCTION dbo.F_User_Id()"), {QStringLiteral("42501")});
        refuse(QStringLiteral("CREATE OR REPLACE FUNCTION dbo.F_User_Id() RETURNS integer LANGUAGE sql AS 'SELECT 1'"),
               {QStringLiteral("42501")});
        refuse(QStringLiteral("DROP SCHEMA dbo CASCADE"), {QStringLiteral("42501")});
        refuse(QStringLiteral("ALTER FUNCTION dbo.F_User_Id() SECURITY INVOKER"), {QStringLiteral("42501")});
        refuse(QStringLiteral("SELECT dbo.QUELTA_CREATE_EV(false)"), {QStringLiteral("42501")});
        refuse(QStringLiteral("SELECT dbo.QUELTA_DROITS('sam')"), {QStringLiteral("42501")});
        refuse(QStringLiteral("SELECT dbo.P_Completer_Journal_Lisible()"), {QStringLiteral("42501")});
        refuse(QStringLiteral("SELECT dbo.P_Calculer_Totaux_Dossiers()"), {QStringLiteral("42501")});
        refuse(QStringLiteral("DROP DATABASE \"%1\"").arg(Base), {QStringLiteral("42501")});
        // Backups are claimed, named and completed by the server's backup service alone; the
        // requests to it are left only through their procedures, inside a session; the login
        // creates no database (the service creates the archive databases).
        refuse(QStringLiteral("SELECT * FROM dbo.P_Sauvegarde_Auto()"), {QStringLiteral("42501")});
        refuse(QStringLiteral("SELECT dbo.P_Archive('S', '/tmp')"), {QStringLiteral("42501")});
        refuse(QStringLiteral("SELECT dbo.P_Sauvegarde_Terminee('x', true)"), {QStringLiteral("42501")});
        refuse(QStringLiteral("SELECT dbo.P_Demande_Serveur('ARCHIVER')"), {QStringLiteral("50001")});
        refuse(QStringLiteral("SELECT dbo.P_Demande_Sauvegarde_Auto()"), {QStringLiteral("50001")});
        refuse(QStringLiteral("INSERT INTO dbo.demandes_serveur (type, demandee_le) VALUES ('LISTER', localtimestamp)"),
               {QStringLiteral("42501")});
        refuse(QStringLiteral("CREATE DATABASE \"%1_Restor_intrus\"").arg(Base), {QStringLiteral("42501")});
        QVERIFY2(ecarts.isEmpty(), qPrintable(ecarts.join(QLatin1Char('\n'))));
    }

    // Through the procedures, in a session, the same login writes; the session is its
    // connection's alone and ends with the log-out.
    void ecritureParLesProcedures()
    {
        TData1 poste;
        ConnecterTest(poste, Base);
        poste.OuvrirSession(QStringLiteral("admin"), Deploiement::MotDePasseAdminInitial());
        QVERIFY(poste.UserId > 0);
        QCOMPARE(poste.Valeur(QStringLiteral("SELECT dbo.F_User_Id()")).toInt(), poste.UserId);
        QVERIFY(FLogiciel.Valeur(QStringLiteral("SELECT dbo.F_User_Id()")).isNull());
        poste.Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('SOCIETE', 'Briqueterie essai')"));
        QCOMPARE(FLogiciel.Valeur(QStringLiteral("SELECT valeur FROM dbo.parametres WHERE cle = 'SOCIETE'")).toString(),
                 QStringLiteral("Briqueterie essai"));
        QVERIFY(FLogiciel.Valeur(QStringLiteral("SELECT count(*) FROM dbo.journal_audit WHERE table_nom = 'parametres' AND utilisateur_id = :p0"),
                                 {poste.UserId}).toInt() > 0);
        // Still no direct write for a logged-in workstation.
        QCOMPARE(Etat(poste, QStringLiteral("UPDATE dbo.parametres SET valeur = 'x' WHERE cle = 'SOCIETE'")), QStringLiteral("42501"));
        poste.FermerSession();
        QVERIFY(poste.Valeur(QStringLiteral("SELECT dbo.F_User_Id()")).isNull());
        QCOMPARE(Etat(poste, QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('SOCIETE', 'Autre')")), QStringLiteral("50001"));
    }

    // The session is bound to a secret drawn at the log-in that only its connection holds
    // (the table keeps its digest): another connection given it is nobody, and the
    // connection itself is nobody once it changes it.
    void secretDeSession()
    {
        TData1 poste, autre;
        ConnecterTest(poste, Base);
        ConnecterTest(autre, Base);
        poste.OuvrirSession(QStringLiteral("admin"), Deploiement::MotDePasseAdminInitial());
        const QString secret = poste.Valeur(QStringLiteral("SELECT current_setting('ormizan.session')")).toString();
        QVERIFY(secret.size() >= 32);
        TData1 maitre;
        ConnecterProprietaire(maitre, Base);
        QCOMPARE(maitre.Valeur(QStringLiteral("SELECT count(*) FROM dbo.sessions_connexion WHERE jeton = dbo.F_Empreinte_Session(:p0)"),
                               {secret}).toInt(), 1);
        QCOMPARE(maitre.Valeur(QStringLiteral("SELECT count(*) FROM dbo.sessions_connexion WHERE position(convert_to(:p0, 'UTF8') IN jeton) > 0"),
                               {secret}).toInt(), 0);

        autre.Executer(QStringLiteral("SELECT set_config('ormizan.session', :p0, false)"), {secret});
        QVERIFY(autre.Valeur(QStringLiteral("SELECT dbo.F_User_Id()")).isNull());
        QCOMPARE(Etat(autre, QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('SOCIETE', 'Intrus')")), QStringLiteral("50001"));

        QCOMPARE(poste.Valeur(QStringLiteral("SELECT dbo.F_User_Id()")).toInt(), poste.UserId);
        poste.Executer(QStringLiteral("SELECT set_config('ormizan.session', :p0, false)"), {secret + QLatin1Char('x')});
        QVERIFY(poste.Valeur(QStringLiteral("SELECT dbo.F_User_Id()")).isNull());
        poste.Executer(QStringLiteral("SELECT set_config('ormizan.session', :p0, false)"), {secret});
        QCOMPARE(poste.Valeur(QStringLiteral("SELECT dbo.F_User_Id()")).toInt(), poste.UserId);
        poste.FermerSession();
        QVERIFY(poste.Valeur(QStringLiteral("SELECT current_setting('ormizan.session')")).toString().isEmpty());
    }

    // A failed log-in journals at most 50 characters of the typed login.
    void echecConnexionBorne()
    {
        TData1 poste;
        ConnecterTest(poste, Base);
        const QString long_ = QString(5000, QLatin1Char('x'));
        QVERIFY(Texte([&] { poste.OuvrirSession(long_, QStringLiteral("faux")); }).contains(QStringLiteral("incorrect")));
        QCOMPARE(FLogiciel.Valeur(QStringLiteral("SELECT char_length(nouvelles_valeurs) FROM dbo.journal_audit "
                                                 "WHERE action = 'ECHEC_CONNEXION' ORDER BY id DESC LIMIT 1")).toInt(), 50);
    }

    void cleanupTestCase()
    {
        FLogiciel.Deconnecter();
        TData1 maitre;
        ConnecterProprietaire(maitre);
        maitre.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(Base));
    }
};

QTEST_MAIN(TestMoindrePrivilege)
#include "test_moindre_privilege.moc"
