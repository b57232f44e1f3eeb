// The data module against a real server: helpers, binding, result types, error
// texts of real server errors, and recovery after the server connection dies.
#include "BaseTest.h"
#include "base/Erreurs.h"
#include "data/ServeurLocal.h"

#include <QtTest>

namespace {

// Waiting window that answers at once and counts how often it was shown.
struct TAttenteFactice : IAttenteServeur {
    int appels = 0;
    bool enCours = false;
    bool reponse = true;
    bool AttendreServeur(const TParametresConnexion &, int secondes) override
    {
        ++appels;
        return secondes == 30 && reponse;
    }
    bool EnCours() const override { return enCours; }
};
// Kind of the error `f` raises (-1: none, -2: not a program error).
int Genre(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EOrmizan &e) {
        return e.genre();
    } catch (...) {
        return -2;
    }
    return -1;
}
} // namespace

class TestData1 : public QObject {
    Q_OBJECT
    TData1 d;
    TData1 autre; // a second workstation, to kill the first one's backend

    void Tuer()
    {
        const int pid = d.Valeur(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        autre.Executer(QStringLiteral("SELECT pg_terminate_backend(:p0)"), {pid});
        QTRY_VERIFY(autre.Valeur(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = :p0"), {pid}).toInt() == 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        CreerBaseVide(QStringLiteral("ORMIZAN_ESSAI_DATA1"));
        ConnecterTest(d, QStringLiteral("ORMIZAN_ESSAI_DATA1"));
        ConnecterTest(autre, QStringLiteral("ORMIZAN_ESSAI_DATA1"));
        QVERIFY(d.Connecte());
        QVERIFY(!d.EstConnecte()); // no session yet
    }

    void valeurs()
    {
        QVERIFY(d.Valeur(QStringLiteral("SELECT 1 WHERE false")).isNull());
        QCOMPARE(VarEntier(d.Valeur(QStringLiteral("SELECT 1 WHERE false")), 0), 0);
        QCOMPARE(d.Valeur(QStringLiteral("SELECT :p0::int + 1"), {41}).toInt(), 42);
        const QString appli = d.Valeur(QStringLiteral("SELECT current_setting('application_name')")).toString();
        QCOMPARE(appli, QStringLiteral("QUELTA_ORMIZAN ") + VersionProduit());
        QCOMPARE(d.Valeur(QStringLiteral("SELECT current_setting('ormizan.poste', true)")).toString(),
                 QSysInfo::machineHostName());
    }

    // The local server reads a file's few rows through their index even while its tables
    // are small (its disk reads a random page about as fast as the next one).
    void reglagesDuServeurLocal()
    {
        QCOMPARE(d.Valeur(QStringLiteral("SELECT current_setting('random_page_cost')")).toString(), QStringLiteral("1.1"));
    }

    void nombreDeParametres()
    {
        // Refused before anything reaches the server (the server would reject the syntax).
        QCOMPARE(Texte([&] { d.Executer(QStringLiteral("SELEKT :p0, :p1, :p2"), {1, 2}); }),
                 QStringLiteral("Nombre de paramètres incorrect (3 attendus, 2 fournis)"));
        QCOMPARE(Texte([&] { d.Valeur(QStringLiteral("SELEKT 1"), {1}); }),
                 QStringLiteral("Nombre de paramètres incorrect (0 attendus, 1 fournis)"));
    }

    void liaisonEtTypes()
    {
        // Untyped parameters resolve against smallint/integer/bigint/boolean/timestamp
        // signatures without any overload trouble.
        d.Executer(QStringLiteral(
            "CREATE OR REPLACE FUNCTION pg_temp.f(a smallint, b integer, c bigint, e boolean, t timestamp, x numeric, s text)"
            " RETURNS TABLE (a smallint, b integer, c bigint, e boolean, t timestamp, x numeric, s text, d date, n integer)"
            " LANGUAGE sql AS $$ SELECT a, b, c, e, t, x, s, t::date, NULL::integer $$"));
        const QDateTime t(QDate(2026, 10, 23), QTime(5, 59, 59, 123));
        PJeuDonnees r = d.Ouvrir(QStringLiteral("SELECT * FROM pg_temp.f(:p0, :p1, :p2, :p3, :p4, :p5, :p6)"),
                                 {3, 28800, qlonglong(9007199254740993LL), true, t, 12.345, QVariant()});
        QCOMPARE(r->NbLignes(), 1);
        QCOMPARE(r->Valeur(0, QStringLiteral("a")).typeId(), int(QMetaType::Int));
        QCOMPARE(r->Valeur(0, QStringLiteral("b")).toInt(), 28800);
        QCOMPARE(r->Valeur(0, QStringLiteral("c")).typeId(), int(QMetaType::LongLong));
        QCOMPARE(r->Valeur(0, QStringLiteral("c")).toLongLong(), 9007199254740993LL);
        QCOMPARE(r->Valeur(0, QStringLiteral("E")).typeId(), int(QMetaType::Bool));
        QCOMPARE(r->Valeur(0, QStringLiteral("e")).toBool(), true);
        QCOMPARE(r->Valeur(0, QStringLiteral("t")).toDateTime(), t);
        QCOMPARE(r->Valeur(0, QStringLiteral("x")).toDouble(), 12.345);
        QVERIFY(r->Valeur(0, QStringLiteral("s")).isNull());
        QCOMPARE(r->Valeur(0, QStringLiteral("d")).toDate(), QDate(2026, 10, 23));
        QVERIFY(r->Valeur(0, QStringLiteral("n")).isNull());
        QCOMPARE(r->Valeur(0, QStringLiteral("n")).typeId(), int(QMetaType::Int));
        // An empty text is an empty text, not Null.
        QCOMPARE(d.Valeur(QStringLiteral("SELECT :p0::text IS NULL"), {QString()}).toBool(), false);
        QCOMPARE(d.Valeur(QStringLiteral("SELECT :p0::text IS NULL"), {QVariant()}).toBool(), true);
        QCOMPARE(d.Valeur(QStringLiteral("SELECT :p0::text"), {QStringLiteral("بريك « é »")}).toString(),
                 QStringLiteral("بريك « é »"));
    }

    // A statement run again after what it reads changed on the server still runs and reads
    // the current rows (repeated statements keep a prepared form on the connection).
    void requetesRepetees_data()
    {
        QTest::addColumn<QString>("changement");
        QTest::newRow("colonnes ajoutées") << "ALTER TABLE pg_temp.r ADD COLUMN w int DEFAULT 7";
        QTest::newRow("formes préparées effacées") << "DEALLOCATE ALL";
        QTest::newRow("table recréée") << "DROP TABLE pg_temp.r; CREATE TEMP TABLE r (v text, k int); INSERT INTO r VALUES ('un', 1)";
        QTest::newRow("rien") << "SELECT 1";
    }
    void requetesRepetees()
    {
        QFETCH(QString, changement);
        d.Executer(QStringLiteral("DROP TABLE IF EXISTS pg_temp.r; CREATE TEMP TABLE r (k int, v text); INSERT INTO r VALUES (1, 'un')"));
        const QString sql = QStringLiteral("SELECT * FROM pg_temp.r WHERE k = :p0");
        for (int i = 0; i < 7; ++i) // past the server's switch to a generic plan
            QCOMPARE(d.Ouvrir(sql, {1})->NbLignes(), 1);
        d.Executer(changement);
        d.Executer(QStringLiteral("UPDATE pg_temp.r SET v = v || '!'"));
        const PJeuDonnees r = d.Ouvrir(sql, {1});
        QCOMPARE(r->NbLignes(), 1);
        QCOMPARE(r->Valeur(0, QStringLiteral("v")).toString(), QStringLiteral("un!"));
        // Many different statements, then the first ones again.
        for (int i = 0; i < 450; ++i)
            QCOMPARE(d.Valeur(QStringLiteral("SELECT :p0::int + %1").arg(i), {1}).toInt(), i + 1);
        QCOMPARE(d.Ouvrir(sql, {1})->NbLignes(), 1);
        QCOMPARE(d.Valeur(QStringLiteral("SELECT :p0::int + 0"), {5}).toInt(), 5);
    }

    void erreursDuServeur_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("attendu"); // start of the text; "=" prefix: whole text
        QTest::newRow("refus metier") << "DO $$ BEGIN RAISE EXCEPTION USING ERRCODE = '50001', MESSAGE = 'Session non authentifiée.'; END $$"
                                      << "=Session non authentifiée.";
        QTest::newRow("objet absent") << "SELECT * FROM dbo.V_Inexistante" << "La base de données n'est pas à jour";
        QTest::newRow("fonction absente") << "SELECT dbo_absente(1)" << "La base de données n'est pas à jour";
        QTest::newRow("doublon") << "CREATE TEMP TABLE IF NOT EXISTS u (k int PRIMARY KEY); INSERT INTO u VALUES (1), (1)"
                                 << "Cet enregistrement existe déjà";
        QTest::newRow("contrainte") << "CREATE TEMP TABLE IF NOT EXISTS c (k int CHECK (k >= 0)); INSERT INTO c VALUES (-1)"
                                    << "La base a refusé cette valeur";
        QTest::newRow("texte trop long") << "SELECT 'abcdef'::varchar(3)::char(2) || ''::varchar(1) || 'xx'::varchar(1)"
                                         << "=(aucune erreur)";
        QTest::newRow("trop long") << "CREATE TEMP TABLE IF NOT EXISTS l (s varchar(3)); INSERT INTO l VALUES ('abcdef')"
                                   << "Une valeur saisie est trop grande";
        QTest::newRow("debordement") << "SELECT 2147483647::int + 1" << "Une valeur saisie est trop grande";
        QTest::newRow("delai") << "SET statement_timeout = 50; SELECT pg_sleep(2)" << "L'opération a pris trop de temps";
        QTest::newRow("autre") << "SELECT 1/0" << "Le serveur PostgreSQL a refusé l'opération.";
    }
    void erreursDuServeur()
    {
        QFETCH(QString, sql);
        QFETCH(QString, attendu);
        const QString t = Texte([&] { d.Executer(sql); });
        d.Executer(QStringLiteral("RESET statement_timeout"));
        if (attendu.startsWith(QLatin1Char('=')))
            QCOMPARE(t, attendu.mid(1));
        else
            QVERIFY2(t.startsWith(attendu) && t.contains(QStringLiteral("\r\n\r\nDétail technique : ")), qPrintable(t));
    }

    void erreursDeConnexion()
    {
        TData1 x;
        const QString motDePasse = Texte([&] {
            x.Connecter(QStringLiteral("."), QStringLiteral("postgres"), false, Deploiement::UtilisateurSql(), QStringLiteral("faux"));
        });
        QVERIFY2(motDePasse.startsWith(QStringLiteral("Le compte PostgreSQL utilisé par le programme est refusé")), qPrintable(motDePasse));
        const QString base = Texte([&] { ConnecterTest(x, QStringLiteral("BASE_INEXISTANTE")); });
        QVERIFY2(base.startsWith(QStringLiteral("La base de données choisie n'existe pas")), qPrintable(base));
        // A loopback port where nothing listens.
        const QString injoignable = Texte([&] {
            x.Connecter(QStringLiteral("127.0.0.1:1"), QStringLiteral("postgres"), false, QStringLiteral("sam"), QStringLiteral("x"));
        });
        QVERIFY2(injoignable.startsWith(QStringLiteral("Le serveur PostgreSQL ne répond pas")), qPrintable(injoignable));
        QVERIFY(!x.Connecte());
    }

    void serveurPartiSansSession()
    {
        // Killed while idle: the next call reconnects and succeeds on a new backend.
        const int avant = d.Valeur(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        Tuer();
        const int apres = d.Valeur(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        QVERIFY(apres != avant);
        // Killed while busy (57P01): same outcome; the statement runs once more (a
        // sequence, outside transactions, makes only the first run kill its backend).
        {
            TData1 proprietaire; // only the owner role creates objects in the database
            ConnecterProprietaire(proprietaire, QStringLiteral("ORMIZAN_ESSAI_DATA1"));
            proprietaire.Executer(QStringLiteral("DROP SEQUENCE IF EXISTS essai_tue; CREATE SEQUENCE essai_tue; "
                                                 "GRANT USAGE ON SEQUENCE essai_tue TO \"%1\"").arg(Deploiement::UtilisateurSql()));
        }
        QCOMPARE(d.Valeur(QStringLiteral("SELECT 7 FROM (SELECT CASE WHEN nextval('essai_tue') = 1 THEN "
                                         "pg_terminate_backend(pg_backend_pid()) END) x")).toInt(), 7);
        QCOMPARE(d.Valeur(QStringLiteral("SELECT currval('essai_tue')")).toInt(), 2);
    }

    void recuperationsRapprochees()
    {
        // With a session open, every recovery goes through the waiting window; the
        // fourth recovery within 10 s of the previous one ends the program.
        TAttenteFactice attente;
        quint64 tic = 1000;
        int fins = 0;
        d.DefinirAttente(&attente);
        d.Horloge = [&] { return tic; };
        d.Terminer = [&] { ++fins; };
        d.UserId = 1; // a session is open (no login/password: nothing to reopen)
        for (int i = 1; i <= 3; ++i) {
            Tuer();
            tic += 9999;
            QCOMPARE(d.Valeur(QStringLiteral("SELECT 1")).toInt(), 1);
            QCOMPARE(attente.appels, i);
            QCOMPARE(fins, 0);
        }
        Tuer();
        tic += 9999;
        // The program ends through its handler; the operation is dropped without a box.
        QCOMPARE(Genre([&] { d.Valeur(QStringLiteral("SELECT 1")); }), int(EOrmizan::AbandonSilencieux));
        QCOMPARE(fins, 1);
        QCOMPARE(attente.appels, 3);

        // A pause of 10 s resets the count.
        fins = 0;
        tic += 10000;
        QCOMPARE(d.Valeur(QStringLiteral("SELECT 1")).toInt(), 1); // connection still dead: recovered
        QCOMPARE(fins, 0);
        QCOMPARE(attente.appels, 4);

        // Waiting window already showing: the operation is dropped silently.
        Tuer();
        attente.enCours = true;
        try {
            d.Valeur(QStringLiteral("SELECT 1"));
            QFAIL("aucune erreur");
        } catch (const EOrmizan &e) {
            QCOMPARE(e.genre(), EOrmizan::AbandonSilencieux);
        }
        attente.enCours = false;

        // The user gives up: the program ends.
        attente.reponse = false;
        tic += 20000;
        QCOMPARE(Genre([&] { d.Valeur(QStringLiteral("SELECT 1")); }), int(EOrmizan::AbandonSilencieux));
        QCOMPARE(fins, 1);
        attente.reponse = true;
        d.UserId = 0;
        d.DefinirAttente(nullptr);
        d.Reconnecter();
    }

    void horloge()
    {
        d.SynchroniserHeure();
        // Same machine: the offset is the round trip's noise only.
        QVERIFY(qAbs(DecalageHorloge()) < 2000);
        QVERIFY(qAbs(MaintenantServeur().msecsTo(QDateTime::currentDateTime())) < 2000);
    }

    void produitsEtDroitsSansSession()
    {
        QVERIFY(!d.ADroit(QStringLiteral("SAISIE")));
        QCOMPARE(d.ProduitCode(1), QString());
        QCOMPARE(d.ProduitId(QStringLiteral("B08")), 0);
    }
};

QTEST_GUILESS_MAIN(TestData1)
#include "test_data1.moc"
