// Passwords and log-in attempts as the holder of the software's SQL login sees them: the
// stored passwords and the server's secrets cannot be read, a password is checked only by
// P_Connexion, every checked password leaves a trace that no rollback erases, repeated
// failures block the login for a doubling delay (server clock set by the test), and the
// older stored forms are rewritten at the next log-in.
#include "BaseTest.h"
#include "PosteLogiciel.h"
#include "base/Deploiement.h"

#include <QDateTime>
#include <QtTest>

namespace {

const QString Base = QStringLiteral("ORMIZAN_ESSAI_ESSAIS_CONNEXION");
const QString Mdp = QStringLiteral("Bon2026mdp");

} // namespace

class TestEssaisConnexion : public QObject {
    Q_OBJECT
    TData1 FMaitre; // the owner role: sets accounts and the clock, reads the traces
    QDateTime FHeure;

    // Sets the server clock (dbo.F_Maintenant) of the test database.
    void Horloge(const QDateTime &h)
    {
        FHeure = h;
        FMaitre.Executer(QStringLiteral("UPDATE dbo.horloge_essai SET instant = :p0::timestamp"),
                         {h.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))});
    }
    void Avancer(int secondes) { Horloge(FHeure.addSecs(secondes)); }

    // Creates (or resets) an active account with password `mdp`, without any attempt left.
    void Compte(const QString &login, const QString &mdp = Mdp)
    {
        FMaitre.Executer(QStringLiteral("DELETE FROM dbo.essais_connexion WHERE cle = lower(:p0::varchar)"), {login});
        FMaitre.Executer(QStringLiteral("DELETE FROM dbo.blocages_connexion WHERE cle = lower(:p0::varchar)"), {login});
        FMaitre.Executer(QStringLiteral(
                             "INSERT INTO dbo.utilisateurs (login, nom_complet, role_id, mot_de_passe, actif, doit_changer_mdp) "
                             "VALUES (:p0::varchar, 'Compte ' || :p0::varchar, 3, dbo.F_Mdp_Nouveau(:p1), true, false) "
                             "ON CONFLICT ON CONSTRAINT UQ_utilisateurs_login DO UPDATE SET mot_de_passe = excluded.mot_de_passe, actif = true"),
                         {login, mdp});
    }
    int Essais(const QString &login)
    {
        return FMaitre.Valeur(QStringLiteral("SELECT count(*) FROM dbo.essais_connexion WHERE cle = lower(:p0::varchar)"), {login}).toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        CloneModele(Base);
        ConnecterProprietaire(FMaitre, Base);
        // A clock the test sets, read by every procedure through dbo.F_Maintenant.
        FMaitre.Executer(QStringLiteral("CREATE TABLE dbo.horloge_essai (instant timestamp)"));
        FMaitre.Executer(QStringLiteral("INSERT INTO dbo.horloge_essai VALUES (NULL)"));
        FMaitre.Executer(QStringLiteral("GRANT SELECT ON dbo.horloge_essai TO PUBLIC"));
        FMaitre.Executer(QStringLiteral(
            "CREATE OR REPLACE FUNCTION dbo.F_Maintenant() RETURNS timestamp LANGUAGE sql STABLE AS "
            "$$ SELECT coalesce((SELECT h.instant FROM dbo.horloge_essai h), "
            "(now() AT TIME ZONE current_setting('log_timezone'))::timestamp) $$"));
        Horloge(QDateTime(QDate(2026, 11, 2), QTime(9, 0)));
    }

    // The password column, the server's private tables and the fixed text of the older
    // digest cannot be read; the screens' columns and views still can.
    void secretsIllisibles()
    {
        TPosteLogiciel poste(Base);
        const char *refuses[] = {
            "SELECT mot_de_passe FROM dbo.utilisateurs",
            "SELECT * FROM dbo.utilisateurs",
            "SELECT login FROM dbo.utilisateurs WHERE dbo.F_Mdp_Valide(mot_de_passe, 'admin')",
            "SELECT * FROM dbo.reglages_serveur",
            "SELECT * FROM dbo.essais_connexion",
            "SELECT * FROM dbo.blocages_connexion",
            "SELECT dbo.F_Mdp_Valide('x', 'x')",
            "SELECT dbo.F_Mdp_Hache('\\x0a0b0c', 'admin')",
            "SELECT dbo.F_Mdp_Nouveau('x')",
            "SELECT dbo.F_Reglage_Serveur('TEXTE_HACHAGE')",
            "SELECT chiffrement.crypt('admin', '$2a$04$abcdefghijklmnopqrstuu')",
        };
        for (const char *sql : refuses)
            QVERIFY2(poste.Exec(sql).etat == QLatin1String("42501"), sql);
        QCOMPARE(poste.Exec("SELECT count(*) FROM dbo.utilisateurs WHERE actif").valeur, QStringLiteral("1"));
        QCOMPARE(poste.Exec("SELECT string_agg(login || nom_complet || role_id || doit_changer_mdp, ',') FROM dbo.utilisateurs").valeur,
                 QStringLiteral("adminAdministrateur1true"));
        QVERIFY(poste.Exec("SELECT count(*) FROM dbo.V_Utilisateurs").ok());
        QCOMPARE(poste.Exec("SELECT count(*) FROM pg_proc WHERE position($1 IN prosrc) > 0", {Deploiement::TexteHachage().toUtf8()}).valeur,
                 QStringLiteral("0"));
        QCOMPARE(poste.Exec("SELECT count(*) FROM pg_views WHERE position($1 IN definition) > 0", {Deploiement::TexteHachage().toUtf8()}).valeur,
                 QStringLiteral("0"));
    }

    // No answer comes out of a transaction the caller could roll back: P_Connexion refuses to
    // run in one, the two steps refuse to answer an attempt of the same transaction, and an
    // attempt committed before its answer (then rolled back) still counts.
    void essaiDansUneTransaction_data()
    {
        QTest::addColumn<QByteArrayList>("instructions");
        QTest::addColumn<QString>("etat");   // SQLSTATE of the statement that answers
        QTest::addColumn<int>("traces");     // attempts left by the whole try
        QTest::newRow("P_Connexion dans BEGIN … ROLLBACK")
            << QByteArrayList{"BEGIN", "CALL dbo.P_Connexion('cible', 'Bon2026mdp', NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
                              "ROLLBACK"}
            << QStringLiteral("2D000") << 0;
        QTest::newRow("les deux étapes dans une transaction")
            << QByteArrayList{"BEGIN", "SELECT dbo.F_Essai_Connexion('cible', 'Bon2026mdp')",
                              "SELECT issue FROM dbo.F_Ouvrir_Session('cible', 'Bon2026mdp', NULL)", "ROLLBACK"}
            << QStringLiteral("50013") << 0;
        QTest::newRow("essai validé puis réponse annulée")
            << QByteArrayList{"DO $$ BEGIN PERFORM dbo.F_Essai_Connexion('cible', 'faux'); COMMIT; "
                              "PERFORM dbo.F_Ouvrir_Session('cible', 'faux', NULL); RAISE EXCEPTION 'annulé'; END $$"}
            << QStringLiteral("P0001") << 1;
        QTest::newRow("réponse lue dans une transaction annulée")
            << QByteArrayList{"SELECT dbo.F_Essai_Connexion('cible', 'faux')", "BEGIN",
                              "SELECT issue FROM dbo.F_Ouvrir_Session('cible', 'faux', NULL)", "ROLLBACK"}
            << QString() << 1;
    }
    void essaiDansUneTransaction()
    {
        QFETCH(QByteArrayList, instructions);
        QFETCH(QString, etat);
        QFETCH(int, traces);
        Compte(QStringLiteral("cible"));
        const qint64 journal = FMaitre.Valeur(QStringLiteral("SELECT coalesce(max(id), 0) FROM dbo.journal_audit")).toLongLong();
        TPosteLogiciel poste(Base);
        QStringList etats;
        for (const QByteArray &sql : instructions)
            etats << poste.Exec(sql).etat;
        QVERIFY2(etats.contains(etat), qPrintable(etats.join(QLatin1Char(' '))));
        QCOMPARE(poste.Utilisateur(), QString());
        QCOMPARE(Essais(QStringLiteral("cible")), traces);
        // A failure whose answer was never read reaches the journal with the next attempt.
        QVERIFY(poste.Connexion(QStringLiteral("cible"), Mdp).ok());
        QCOMPARE(FMaitre.Valeur(QStringLiteral("SELECT count(*) FROM dbo.journal_audit WHERE action = 'ECHEC_CONNEXION' "
                                               "AND nouvelles_valeurs = 'cible' AND id > :p0"), {journal})
                     .toInt(),
                 traces);
    }

    // Five failures within 15 minutes block the login for 1 minute, each further failure for
    // twice as long up to 15 minutes; the right password is refused meanwhile, with the
    // time to try again; other logins are not affected; a success resets everything.
    void blocageApresCinqEchecs()
    {
        Compte(QStringLiteral("cible"));
        Horloge(QDateTime(QDate(2026, 11, 2), QTime(9, 0)));
        TPosteLogiciel poste(Base), autre(Base);
        for (int i = 0; i < 5; ++i) {
            const TReponsePg r = poste.Connexion(QStringLiteral("CIBLE "), QStringLiteral("faux%1").arg(i));
            QCOMPARE(r.etat, QStringLiteral("50010"));
            Avancer(60);
        }
        // The fifth failure, at 09:04, blocked the login until 09:05.
        Horloge(QDateTime(QDate(2026, 11, 2), QTime(9, 4, 30)));
        TReponsePg r = poste.Connexion(QStringLiteral("cible"), Mdp);
        QCOMPARE(r.etat, QStringLiteral("50012"));
        QCOMPARE(r.message, QStringLiteral("Trop d'essais de connexion manqués pour ce compte : nouvel essai possible à partir de 09:05:00."));
        QVERIFY(autre.Connexion(QStringLiteral("admin"), Deploiement::MotDePasseAdminInitial()).ok());

        // Each failure after a block blocks again, for a doubling delay up to 15 minutes.
        const int delais[] = {2, 4, 8, 15, 15};
        QDateTime fin(QDate(2026, 11, 2), QTime(9, 5));
        for (int minutes : delais) {
            Horloge(fin);
            QCOMPARE(poste.Connexion(QStringLiteral("cible"), QStringLiteral("faux")).etat, QStringLiteral("50010"));
            fin = fin.addSecs(60 * minutes);
            Horloge(fin.addSecs(-1));
            r = poste.Connexion(QStringLiteral("cible"), Mdp);
            QCOMPARE(r.etat, QStringLiteral("50012"));
            QVERIFY2(r.message.endsWith(fin.toString(QStringLiteral("HH:mm:ss.")) ), qPrintable(r.message));
        }
        // The refusals are the administrator's to see, in the readable journal.
        QVERIFY(autre.Exec("SELECT count(*) FROM dbo.V_Journal_Audit WHERE action_libelle = 'Connexion bloquée' "
                           "AND modifications = 'cible'").valeur.toInt() >= 6);

        // A refused log-in leaves the connection without user, a blocked one too.
        QVERIFY(!autre.Utilisateur().isEmpty());
        QCOMPARE(autre.Connexion(QStringLiteral("cible"), Mdp).etat, QStringLiteral("50012"));
        QCOMPARE(autre.Utilisateur(), QString());

        // The block over, the right password opens the session and resets the count.
        Horloge(fin);
        QVERIFY(poste.Connexion(QStringLiteral("cible"), Mdp).ok());
        QVERIFY(!poste.Utilisateur().isEmpty());
        QCOMPARE(poste.Connexion(QStringLiteral("cible"), QStringLiteral("faux")).etat, QStringLiteral("50010"));
        QVERIFY(poste.Connexion(QStringLiteral("cible"), Mdp).ok());
    }

    // Failures spread over more than 15 minutes never block; an unknown login is blocked
    // like an account (without revealing which logins exist).
    void fenetreDeQuinzeMinutes()
    {
        Compte(QStringLiteral("cible"));
        Horloge(QDateTime(QDate(2026, 11, 3), QTime(9, 0)));
        TPosteLogiciel poste(Base);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(poste.Connexion(QStringLiteral("cible"), QStringLiteral("faux")).etat, QStringLiteral("50010"));
            Avancer(4 * 60);
        }
        for (int i = 0; i < 5; ++i)
            QCOMPARE(poste.Connexion(QStringLiteral("personne"), QStringLiteral("faux")).etat, QStringLiteral("50010"));
        QCOMPARE(poste.Connexion(QStringLiteral("personne"), QStringLiteral("faux")).etat, QStringLiteral("50012"));
    }

    // Older stored forms are accepted once and rewritten in the current form at the
    // log-in; the account then logs in again with the same password, and only with it.
    void ancienneFormeReecrite_data()
    {
        QTest::addColumn<QString>("stocke"); // SQL giving the stored value
        QTest::addColumn<QString>("mdp");
        QTest::newRow("SHA-256 salé") << QStringLiteral("dbo.F_Mdp_Hache('\\x0a0b0c', 'Ancien2024')") << QStringLiteral("Ancien2024");
        QTest::newRow("texte clair") << QStringLiteral("'Clair2024'") << QStringLiteral("Clair2024");
        QTest::newRow("bcrypt d'un autre coût")
            << QStringLiteral("chiffrement.crypt('Cout2024', chiffrement.gen_salt('bf', 4))") << QStringLiteral("Cout2024");
    }
    void ancienneFormeReecrite()
    {
        QFETCH(QString, stocke);
        QFETCH(QString, mdp);
        Compte(QStringLiteral("ancien"));
        FMaitre.Executer(QStringLiteral("UPDATE dbo.utilisateurs SET mot_de_passe = %1 WHERE login = 'ancien'").arg(stocke));
        auto lire = [&] { return FMaitre.Valeur(QStringLiteral("SELECT mot_de_passe FROM dbo.utilisateurs WHERE login = 'ancien'")).toString(); };
        const QString avant = lire();
        TPosteLogiciel poste(Base);
        QCOMPARE(poste.Connexion(QStringLiteral("ancien"), mdp.toUpper()).etat, QStringLiteral("50010"));
        QCOMPARE(lire(), avant);
        QVERIFY(poste.Connexion(QStringLiteral("ancien"), mdp).ok());
        const QString apres = lire();
        QVERIFY2(apres.startsWith(QStringLiteral("$2a$%1$").arg(Deploiement::CoutMotsDePasse(), 2, 10, QLatin1Char('0'))),
                 qPrintable(apres));
        QCOMPARE(apres.size(), 60);
        QVERIFY(poste.Connexion(QStringLiteral("ancien"), mdp).ok());
        QCOMPARE(lire(), apres);
        QCOMPARE(poste.Connexion(QStringLiteral("ancien"), mdp + QLatin1Char('x')).etat, QStringLiteral("50010"));
    }

    // A password set by a procedure is stored in the current form; one beyond bcrypt's 72
    // bytes counts whole (its last characters matter).
    void nouveauMotDePasse()
    {
        TPosteLogiciel admin(Base);
        QVERIFY(admin.Connexion(QStringLiteral("admin"), Deploiement::MotDePasseAdminInitial()).ok());
        const QString long1 = QString(40, QChar(0x00E9)) + QStringLiteral("A");
        const QString long2 = QString(40, QChar(0x00E9)) + QStringLiteral("B");
        QVERIFY(admin.Exec("SELECT id FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'long', 'Long', 3, true, $1)", {long1.toUtf8()}).ok());
        QVERIFY(FMaitre.Valeur(QStringLiteral("SELECT mot_de_passe LIKE '$2a$%' FROM dbo.utilisateurs WHERE login = 'long'")).toBool());
        TPosteLogiciel poste(Base);
        QCOMPARE(poste.Connexion(QStringLiteral("long"), long2).etat, QStringLiteral("50010"));
        QVERIFY(poste.Connexion(QStringLiteral("long"), long1).ok());
        QVERIFY(poste.Exec("SELECT dbo.P_Changer_Mot_De_Passe($1, 'Neuf2026')", {long1.toUtf8()}).ok());
        QVERIFY(FMaitre.Valeur(QStringLiteral("SELECT mot_de_passe LIKE '$2a$%' FROM dbo.utilisateurs WHERE login = 'long'")).toBool());
        QVERIFY(poste.Connexion(QStringLiteral("long"), QStringLiteral("Neuf2026")).ok());
    }

    void cleanupTestCase()
    {
        FMaitre.Deconnecter();
        TData1 maitre;
        ConnecterProprietaire(maitre);
        maitre.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(Base));
    }
};

QTEST_MAIN(TestEssaisConnexion)
#include "test_essais_connexion.moc"
