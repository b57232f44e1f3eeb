// The web server's parts that need no server: sessions and their inactivity, the cookie
// header, the filter read from a query, the command line, and the SVG chart.
#include "web/GraphiqueSvg.h"
#include "web/OptionsWeb.h"
#include "web/ReponsesWeb.h"
#include "web/SessionsWeb.h"

#include <QtTest>

class TestWebUnitaires : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sessions()
    {
        qint64 maintenant = 0;
        TSessionsWeb s(1000, 3);
        s.Horloge = [&] { return maintenant; };
        const QByteArray a = s.Ajouter(nullptr, QStringLiteral("a"), QString());
        const QByteArray b = s.Ajouter(nullptr, QStringLiteral("b"), QString());
        QCOMPARE(a.size(), 43);
        QVERIFY(a != b);
        QVERIFY(!s.Trouver(QByteArray(43, 'A')));
        QVERIFY(!s.Trouver(a.left(42)));
        // Used at 900 ms, "a" lives on; "b", unused, is gone after the delay.
        maintenant = 900;
        QCOMPARE(s.Trouver(a)->Login, QStringLiteral("a"));
        maintenant = 1500;
        QVERIFY(s.Trouver(a));
        QVERIFY(!s.Trouver(b));
        // The event stream looks without using: it does not extend the session.
        maintenant = 2400;
        QVERIFY(s.Trouver(a, false));
        maintenant = 2600;
        QVERIFY(!s.Trouver(a, false));
        QCOMPARE(s.Nombre(), 0);
    }

    void sessionsAuMaximum()
    {
        qint64 maintenant = 0;
        TSessionsWeb s(100000, 2);
        s.Horloge = [&] { return maintenant; };
        const QByteArray premiere = s.Ajouter(nullptr, QStringLiteral("1"), QString());
        maintenant = 10;
        const QByteArray deuxieme = s.Ajouter(nullptr, QStringLiteral("2"), QString());
        maintenant = 20;
        QVERIFY(s.Trouver(premiere)); // now the most recently used
        const QByteArray troisieme = s.Ajouter(nullptr, QStringLiteral("3"), QString());
        QCOMPARE(s.Nombre(), 2);
        QVERIFY(s.Trouver(premiere) && s.Trouver(troisieme));
        QVERIFY(!s.Trouver(deuxieme));
        s.Fermer(premiere);
        QVERIFY(!s.Trouver(premiere));
    }

    void cookie_data()
    {
        QTest::addColumn<QByteArray>("entete");
        QTest::addColumn<QByteArray>("valeur");
        QTest::newRow("seul") << QByteArray("ormizan_session=abc") << QByteArray("abc");
        QTest::newRow("parmi d'autres") << QByteArray("x=1; ormizan_session=abc; y=2") << QByteArray("abc");
        QTest::newRow("nom voisin") << QByteArray("ormizan_session2=abc") << QByteArray();
        QTest::newRow("absent") << QByteArray("x=1") << QByteArray();
        QTest::newRow("vide") << QByteArray() << QByteArray();
    }
    void cookie()
    {
        QFETCH(QByteArray, entete);
        QFETCH(QByteArray, valeur);
        QCOMPARE(ValeurCookie(entete, "ormizan_session"), valeur);
    }

    void filtre_data()
    {
        QTest::addColumn<QString>("requete");
        QTest::addColumn<bool>("valide");
        QTest::addColumn<QString>("du");
        QTest::addColumn<QString>("au");
        QTest::newRow("défaut : trente jours") << "" << true << "2026-11-17" << "2026-12-17";
        QTest::newRow("période") << "du=2026-01-01&au=2026-01-31" << true << "2026-01-01" << "2026-01-31";
        QTest::newRow("un jour") << "du=2026-02-03&au=2026-02-03" << true << "2026-02-03" << "2026-02-03";
        QTest::newRow("mois 13") << "du=2026-13-01" << false << "" << "";
        QTest::newRow("29 février") << "au=2026-02-29" << false << "" << "";
        QTest::newRow("autre forme") << "du=1/2/2026" << false << "" << "";
        QTest::newRow("inversée") << "du=2026-02-01&au=2026-01-01" << false << "" << "";
        QTest::newRow("poste") << "poste=M" << true << "2026-11-17" << "2026-12-17";
        QTest::newRow("poste inconnu") << "poste=Z" << false << "" << "";
        QTest::newRow("équipe trop longue") << "equipe=AB" << false << "" << "";
    }
    void filtre()
    {
        QFETCH(QString, requete);
        QFETCH(bool, valide);
        QFETCH(QString, du);
        QFETCH(QString, au);
        TFiltreTableauBord f;
        const QString refus = FiltreDepuisRequete(QUrlQuery(requete), QDate(2026, 12, 17), f);
        QCOMPARE(refus.isEmpty(), valide);
        if (valide) {
            QCOMPARE(f.Parametres().at(0).toString(), du);
            QCOMPARE(f.Parametres().at(1).toString(), au);
        }
    }

    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("valide");
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<int>("port");
        QTest::newRow("complète") << QStringList{"--server", "srv:5433", "--base", "B", "--ecoute", "192.168.1.10:8443",
                                                 "--certificat", "c.pem", "--cle", "k.pem"}
                                  << true << "192.168.1.10" << 8443;
        QTest::newRow("IPv6") << QStringList{"--base", "B", "--ecoute", "[::1]:8443", "--certificat", "c", "--cle", "k"} << true
                              << "::1" << 8443;
        QTest::newRow("sans écoute") << QStringList{"--base", "B"} << false << "" << 0;
        QTest::newRow("port hors limites") << QStringList{"--base", "B", "--ecoute", "127.0.0.1:70000"} << false << "" << 0;
        QTest::newRow("nom au lieu d'IP") << QStringList{"--base", "B", "--ecoute", "serveur:8443"} << false << "" << 0;
        QTest::newRow("certificat sans clé")
            << QStringList{"--base", "B", "--ecoute", "127.0.0.1:8443", "--certificat", "c.pem"} << false << "" << 0;
        QTest::newRow("option inconnue") << QStringList{"--base", "B", "--ecoute", "127.0.0.1:1", "--x", "1"} << false << "" << 0;
        QTest::newRow("inactivité nulle") << QStringList{"--base", "B", "--ecoute", "127.0.0.1:1", "--inactivite", "0"} << false
                                          << "" << 0;
    }
    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, valide);
        QFETCH(QString, adresse);
        QFETCH(int, port);
        TOptionsWeb o;
        const QString erreur = LireOptionsWeb(arguments, {".", "", false, "ormizan", "ini"}, QString(), o);
        QCOMPARE(erreur.isEmpty(), valide);
        if (valide) {
            QCOMPARE(o.Adresse.toString(), adresse);
            QCOMPARE(int(o.Port), port);
            QCOMPARE(o.Connexion.MotDePasse, QStringLiteral("ini"));
        }
    }

    void motDePasseEnvironnement()
    {
        TOptionsWeb o;
        QVERIFY(LireOptionsWeb({"--base", "B", "--ecoute", "127.0.0.1:1"}, {".", "", false, "ormizan", "ini"},
                               QStringLiteral("env"), o)
                    .isEmpty());
        QCOMPARE(o.Connexion.MotDePasse, QStringLiteral("env"));
        QVERIFY(o.Certificat.endsWith(QLatin1String("tls/serveur.crt"))); // the plant server's certificate
    }

    void graphique()
    {
        // Line 1 of moulding has a hole on the second day: two pieces, the second a dot.
        const QVector<QMetaType> types(5, QMetaType::fromType<double>());
        QVector<QMetaType> t = types;
        t[0] = QMetaType::fromType<QDate>();
        const TJeuDonnees j({"periode", "casse_mouleuse_l1", "casse_mouleuse_l2", "casse_sechoir_1", "casse_sechoir_2"}, t,
                            {{QDate(2026, 1, 1), 2.5, 1.0, QVariant(), QVariant()},
                             {QDate(2026, 2, 1), QVariant(), 1.5, QVariant(), QVariant()},
                             {QDate(2026, 3, 1), 3.0, 2.0, QVariant(), QVariant()}});
        const QString svg = QString::fromUtf8(SvgEvolution(j, true, {"L1 <a>", "L2", "S1", "S2"}));
        QVERIFY(svg.startsWith(QLatin1String("<svg")));
        QCOMPARE(svg.count(QLatin1String("<polyline")), 1); // line 2 only; line 1 is two single points
        QCOMPARE(svg.count(QLatin1String("<circle")), 2);
        QVERIFY(svg.contains(QLatin1String("janvier 2026")));
        QVERIFY(svg.contains(QLatin1String("L1 &lt;a&gt;")));
        QVERIFY(!svg.contains(QLatin1String("<a>")));
    }
};

QTEST_GUILESS_MAIN(TestWebUnitaires)
#include "test_web_unitaires.moc"
