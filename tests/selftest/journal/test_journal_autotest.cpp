// The self-test's journal and files, its switches and the pure rules of its checks.
#include "selftest/journal/JournalAutoTest.h"
#include "selftest/journal/ParametresAutoTest.h"
#include "selftest/U_AutoTest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestJournalAutoTest : public QObject {
    Q_OBJECT

    static QString Lire(const QString &chemin)
    {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(absent)");
    }

private Q_SLOTS:
    void switches_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("attendu");
        const QString p = QStringLiteral("ormizan");
        QTest::newRow("égal") << QStringList{p, "-selftest", "-base=ORMIZAN_T2"} << "base" << "ORMIZAN_T2";
        QTest::newRow("argument suivant") << QStringList{p, "/BASE", "ORMIZAN_T3", "-ar"} << "base" << "ORMIZAN_T3";
        QTest::newRow("casse du nom") << QStringList{p, "-Serveur=127.0.0.1:5433"} << "serveur" << "127.0.0.1:5433";
        QTest::newRow("absent") << QStringList{p, "-selftest"} << "base" << "DEFAUT";
        QTest::newRow("suivi d'un autre commutateur") << QStringList{p, "-base", "-captures"} << "base" << "DEFAUT";
        QTest::newRow("dernier sans valeur") << QStringList{p, "-seul"} << "seul" << "DEFAUT";
        QTest::newRow("identifiants") << QStringList{p, "-chef=karim:se:cret"} << "chef" << "karim:se:cret";
        QTest::newRow("préfixe d'un autre nom") << QStringList{p, "-basex=Y"} << "base" << "DEFAUT";
        QTest::newRow("programme ignoré") << QStringList{"-base=X"} << "base" << "DEFAUT";
        QTest::newRow("sans caractère de commutateur") << QStringList{p, "base=X"} << "base" << "DEFAUT";
    }
    void switches()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, nom);
        QFETCH(QString, attendu);
        QCOMPARE(ParametreAutoTest(arguments, nom, QStringLiteral("DEFAUT")), attendu);
    }

    void presenceEtScenarios()
    {
        const QStringList a{QStringLiteral("ormizan"), QStringLiteral("/CAPTURES"), QStringLiteral("-seul=maj")};
        QVERIFY(CommutateurAutoTest(a, QStringLiteral("captures")));
        QVERIFY(CommutateurAutoTest(a, QStringLiteral("seul")));
        QVERIFY(!CommutateurAutoTest(a, QStringLiteral("ar")));
        QCOMPARE(ScenarioSeul(QStringLiteral("coupure")), 8);
        QCOMPARE(ScenarioSeul(QStringLiteral("ARCHIVE")), 9);
        QCOMPARE(ScenarioSeul(QStringLiteral("maj")), 5);
        QCOMPARE(ScenarioSeul(QStringLiteral("langue")), 7);
        QCOMPARE(ScenarioSeul(QStringLiteral("guide")), 6);
        QCOMPARE(ScenarioSeul(QStringLiteral("tout")), 0);
        for (const char *b : {"ORMIZAN", "ormizan", " Ormizan "})
            QVERIFY2(EstBaseProduction(QString::fromLatin1(b)), b);
        for (const char *b : {"ORMIZAN_TEST", "ORMIZAN2", ""})
            QVERIFY2(!EstBaseProduction(QString::fromLatin1(b)), b);
        // The waiting time of the login step is 15 s unless a test sets its own.
        QCOMPARE(DELAI_CONNEXION_AUTOTEST_MS, 15000);
        QCOMPARE(TOptionsAutoTest().DelaiConnexionMs, 15000);
    }

    void texteEnFrancais_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("francais");
        QTest::newRow("mot français") << "Enregistrer" << true;
        QTest::newRow("arabe") << "حفظ" << false;
        QTest::newRow("codes produits") << "B08 / B12" << false;
        QTest::newRow("formats et marque") << "QUELTA ORMIZAN PDF xlsx" << false;
        QTest::newRow("compte de test") << "Chef de poste test" << false;
        QTest::newRow("arabe et mot français") << "حفظ Dossier" << true;
        QTest::newRow("deux lettres") << "L1 N°" << false;
        QTest::newRow("accents comptés") << "Séc" << true;
        QTest::newRow("mot qui contient un mot exclu") << "fours" << false;
        QTest::newRow("exclusion sensible à la casse") << "Fours" << true;
        QTest::newRow("nombres") << "1 234,500 %" << false;
        QTest::newRow("nom de base (identifiant)") << "قاعدة البيانات: ORMIZAN_TEST" << false;
        QTest::newRow("serveur nommé") << "خادم PostgreSQL" << false;
    }
    void texteEnFrancais()
    {
        QFETCH(QString, texte);
        QFETCH(bool, francais);
        QCOMPARE(TexteEnFrancais(texte), francais);
    }

    void nomsDeCaptures()
    {
        QCOMPARE(NomCaptureVerification(QStringLiteral("Langue AR l'écran/Stocks\r\nfin")), QStringLiteral("Langue_AR_lécran_Stocks_fin"));
        QCOMPARE(NomFichierCapture(QStringLiteral("a:b*c?d\"e<f>g|h\\i/j")), QStringLiteral("a_b_c_d_e_f_g_h_i_j"));
        QCOMPARE(CheminCapture(QStringLiteral("/x/ormizan"), 3, QStringLiteral("Stocks_2C")),
                 QStringLiteral("/x/ormizan_capture_03_Stocks_2C.png"));
        QCOMPARE(CheminCapture(QStringLiteral("/x/ormizan"), 112, QStringLiteral("A")), QStringLiteral("/x/ormizan_capture_112_A.png"));
        QCOMPARE(ChaineJson(QStringLiteral("é\"\\\n")), QStringLiteral("\"\\u00e9\\\"\\\\\\u000a\""));
    }

    // Lines are timed, appended to the running file as they come, failures counted;
    // the final file holds the whole journal.
    void journal()
    {
        QTemporaryDir dossier;
        const QString enCours = dossier.filePath(QStringLiteral("x_selftest_encours.log"));
        {
            QFile f(enCours);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("ancienne exécution\n");
        }
        TJournalAutoTest j(enCours);
        j.Horloge = [] { return QTime(9, 5, 7, 42); };
        QCOMPARE(Lire(enCours), QString());
        j.Ecrire(QStringLiteral("OK     premier"));
        QCOMPARE(Lire(enCours), QStringLiteral("09:05:07.042 OK     premier\n"));
        j.Echec(QStringLiteral("écran cassé"));
        CopierLigne(j, QStringLiteral("ECHEC  Bouton du ruban « Stocks » : aucun écran ouvert"));
        CopierLigne(j, QStringLiteral("echec  minuscules"));
        CopierLigne(j, QStringLiteral("OK     Bouton du ruban « Planning »"));
        QCOMPARE(j.Echecs(), 3);
        QCOMPARE(j.Textes(), (QStringList{QStringLiteral("OK     premier"), QStringLiteral("ECHEC  écran cassé"),
                                          QStringLiteral("ECHEC  Bouton du ruban « Stocks » : aucun écran ouvert"),
                                          QStringLiteral("ECHEC  minuscules"), QStringLiteral("OK     Bouton du ruban « Planning »")}));
        QCOMPARE(Lire(enCours).count(QLatin1Char('\n')), 5);
        const QString final = dossier.filePath(QStringLiteral("x_selftest.log"));
        QVERIFY(j.Enregistrer(final));
        QCOMPARE(Lire(final), j.Lignes().join(QLatin1Char('\n')) + QLatin1Char('\n'));
        QCOMPARE(Lire(final), Lire(enCours));
        QVERIFY(!j.Enregistrer(dossier.filePath(QStringLiteral("absent/x.log"))));
    }
};

QTEST_GUILESS_MAIN(TestJournalAutoTest)
#include "test_journal_autotest.moc"
