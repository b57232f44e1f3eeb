// Local configuration file, password scrambling and command-line switches.
#include "base/Deploiement.h"
#include "base/FichierIni.h"
#include "core/U_Config.h"
#include "base/Erreurs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void brouillage_data()
    {
        QTest::addColumn<QString>("clair");
        QTest::newRow("vide") << QString();
        QTest::newRow("ascii") << QStringLiteral("Qu3lta#Sam2026");
        QTest::newRow("arabe") << QStringLiteral("كلمة سر");
        QTest::newRow("accents et symboles") << QStringLiteral("éàç€ \t\"';=[]");
        QTest::newRow("long") << QString(200, QChar(0xFFFF));
    }
    void brouillage()
    {
        QFETCH(QString, clair);
        const QString b = Brouiller(clair);
        QCOMPARE(b.size(), clair.size() * 4);
        QVERIFY(!b.contains(QRegularExpression(QStringLiteral("[^0-9A-F]"))));
        QCOMPARE(Debrouiller(b), clair);
    }

    void brouillageFormat()
    {
        // Each character is its code xor ((i mod M) + A), as 4 upper-case hex digits.
        const int m = Deploiement::ModuloBrouillage();
        const int a = Deploiement::AjoutBrouillage();
        const QString b = Brouiller(QStringLiteral("AB"));
        QCOMPARE(b.left(4).toInt(nullptr, 16), 'A' ^ ((1 % m) + a));
        QCOMPARE(b.mid(4).toInt(nullptr, 16), 'B' ^ ((2 % m) + a));
    }

    void debrouillageAbime()
    {
        // Fewer than four characters: nothing; a trailing partial group is ignored;
        // an invalid group counts as 0 combined with the position mask.
        QCOMPARE(Debrouiller(QStringLiteral("ABC")), QString());
        const QString deux = Brouiller(QStringLiteral("xy"));
        QCOMPARE(Debrouiller(deux + QStringLiteral("12")), QStringLiteral("xy"));
        const QString abime = Debrouiller(QStringLiteral("ZZZZ") + deux.mid(4));
        QCOMPARE(abime.size(), 2);
        QCOMPARE(abime.at(0).unicode(), ushort((1 % Deploiement::ModuloBrouillage()) + Deploiement::AjoutBrouillage()));
        QCOMPARE(abime.at(1), QLatin1Char('y'));
    }

    void valeursParDefaut()
    {
        QTemporaryDir dir;
        TConfig c;
        c.ChargerDepuis(dir.filePath(QStringLiteral("absent.ini")));
        QCOMPARE(c.Serveur, QStringLiteral("."));
        QCOMPARE(c.Base, QStringLiteral("ORMIZAN"));
        QCOMPARE(c.AuthWindows, false);
        QCOMPARE(c.UtilisateurSQL, Deploiement::UtilisateurSql());
        QCOMPARE(c.MotDePasseSQL, Deploiement::MotDePasseSql());
        QCOMPARE(c.Historique, QStringLiteral("."));
        QCOMPARE(c.DernierLogin, QString());
        QCOMPARE(c.Langue, QStringLiteral("FR"));
    }

    void enregistrementCompletEtOrdonne()
    {
        QTemporaryDir dir;
        const QString chemin = dir.filePath(QStringLiteral("ormizan.ini"));
        TConfig c;
        c.ChargerDepuis(chemin);
        c.Serveur = QStringLiteral("srv-usine:5433");
        c.MotDePasseSQL = QStringLiteral("sécret");
        c.DernierLogin = QStringLiteral("chef");
        c.Langue = QStringLiteral("AR");
        c.EnregistrerVers(chemin);

        QFile f(chemin);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString texte = QString::fromUtf8(f.readAll());
        QVERIFY(!texte.contains(QStringLiteral("sécret")));
        QStringList cles;
        for (const QString &l : texte.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            cles << l.section(QLatin1Char('='), 0, 0);
        QCOMPARE(cles, QStringList({"[SERVEUR]", "Serveur", "Base", "AuthWindows", "Utilisateur", "Cle", "Historique",
                                    "[SESSION]", "DernierLogin", "Langue"}));
        QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());

        TConfig relu;
        relu.ChargerDepuis(chemin);
        QCOMPARE(relu.Serveur, c.Serveur);
        QCOMPARE(relu.MotDePasseSQL, QStringLiteral("sécret"));
        QCOMPARE(relu.DernierLogin, QStringLiteral("chef"));
        QCOMPARE(relu.Langue, QStringLiteral("AR"));
    }

    void fichierCorrompu()
    {
        QTemporaryDir dir;
        const QString chemin = dir.filePath(QStringLiteral("ormizan.ini"));
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xff\xfe garbage\n[SERVEUR\nServeur\n=x\n[SERVEUR]\nBase=PROD\nCle=ZZ\n[SESSION]\nLangue\n");
        f.close();
        TConfig c;
        c.ChargerDepuis(chemin);
        QCOMPARE(c.Base, QStringLiteral("PROD"));
        QCOMPARE(c.Serveur, QStringLiteral("."));
        QCOMPARE(c.MotDePasseSQL, QString());
        QCOMPARE(c.Langue, QStringLiteral("FR"));
    }

    // A value holding a line break is refused before writing; the file stays as it was.
    void retourALaLigneRefuse_data()
    {
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QString>("valeur");
        QTest::newRow("base LF") << QStringLiteral("Base") << QStringLiteral("X\nCle=ZZ");
        QTest::newRow("base CR") << QStringLiteral("Base") << QStringLiteral("X\rServeur=pirate");
        QTest::newRow("serveur") << QStringLiteral("Serveur") << QStringLiteral("srv\r\n[SESSION]");
        QTest::newRow("dernier login") << QStringLiteral("Dernier identifiant") << QStringLiteral("chef\nLangue=AR");
        QTest::newRow("mot de passe") << QStringLiteral("Mot de passe") << QStringLiteral("a\nb");
    }
    void retourALaLigneRefuse()
    {
        QFETCH(QString, champ);
        QFETCH(QString, valeur);
        QTemporaryDir dir;
        const QString chemin = dir.filePath(QStringLiteral("ormizan.ini"));
        TConfig c;
        c.ChargerDepuis(chemin);
        c.Base = QStringLiteral("PROD");
        c.EnregistrerVers(chemin);
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray avant = f.readAll();
        f.close();
        if (champ == QLatin1String("Base"))
            c.Base = valeur;
        else if (champ == QLatin1String("Serveur"))
            c.Serveur = valeur;
        else if (champ == QLatin1String("Dernier identifiant"))
            c.DernierLogin = valeur;
        else
            c.MotDePasseSQL = valeur;
        try {
            c.EnregistrerVers(chemin);
            QFAIL("aucune erreur");
        } catch (const std::exception &e) {
            QVERIFY2(MessageErreur(e).contains(QStringLiteral("« %1 » contient un retour à la ligne").arg(champ)),
                     qPrintable(MessageErreur(e)));
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), avant);
    }

    void enregistrementImpossible()
    {
        TConfig c;
        c.ChargerDepuis(QStringLiteral("/nonexistent/ormizan.ini"));
        QVERIFY_THROWS_EXCEPTION(std::exception, c.EnregistrerVers(QStringLiteral("/nonexistent/ormizan.ini")));
    }

    void ligneCommande_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("selftest");
        QTest::addColumn<QString>("langue");
        QTest::newRow("rien") << QStringList{"ormizan"} << false << QString();
        QTest::newRow("majuscules et slash") << QStringList{"ormizan", "/SELFTEST", "-AR"} << true << "AR";
        QTest::newRow("fa") << QStringList{"ormizan", "-selftest", "/fa"} << true << "FA";
        QTest::newRow("ar avant fa") << QStringList{"ormizan", "-fa", "-selftest", "-ar"} << true << "AR";
        QTest::newRow("ar sans selftest") << QStringList{"ormizan", "-ar"} << false << QString();
        QTest::newRow("sans tiret") << QStringList{"ormizan", "selftest"} << false << QString();
    }
    void ligneCommande()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, selftest);
        QFETCH(QString, langue);
        const TOptionsLigne o = AnalyserLigneCommande(args);
        QCOMPARE(o.SelfTest, selftest);
        QCOMPARE(o.Langue, langue);
    }

    void deploiementSurcharge()
    {
        // A settings file beside the executables overrides the built-in values key by key.
        QTemporaryDir dir;
        const QString chemin = dir.filePath(QStringLiteral("deploiement.ini"));
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[SQL]\nUtilisateur=usine_sql\n");
        f.close();
        qputenv("ORMIZAN_DEPLOIEMENT", chemin.toUtf8());
        Deploiement::Recharger();
        QCOMPARE(Deploiement::UtilisateurSql(), QStringLiteral("usine_sql"));
        QVERIFY(!Deploiement::MotDePasseSql().isEmpty());
        QCOMPARE(Deploiement::TexteHachage().size(), 14);
        QCOMPARE(Deploiement::MotDePasseArchives().size(), 11);
        qunsetenv("ORMIZAN_DEPLOIEMENT");
        Deploiement::Recharger();
        QCOMPARE(Deploiement::UtilisateurSql(), QStringLiteral("sam"));
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "test_config.moc"
