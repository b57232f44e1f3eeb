// Display of a product's 06:00 entry while it is typed: theoretical stocks from the
// previous stocks, the flows and the typed figures, and the texts and colours of the gaps.
#include "screens/stocks/AffichageJour.h"

#include <QtTest>

Q_DECLARE_METATYPE(std::optional<int>)

class TestAffichageJour : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theoriques_data()
    {
        QTest::addColumn<QVector<int>>("flux"); // pc p2 pr pk transferes aRecycler charges sorties2c recycles
        QTest::addColumn<std::optional<int>>("declasses");
        QTest::addColumn<std::optional<int>>("casses");
        QTest::addColumn<QVector<int>>("attendu"); // conforme 2e choix recyclage cumul
        QTest::newRow("premier jour, rien saisi") << QVector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0} << std::optional<int>()
                                                   << std::optional<int>() << QVector<int>{0, 0, 0, 0};
        QTest::newRow("flux seuls") << QVector<int>{120, 10, 5, 7, 60, 4, 80, 3, 2} << std::optional<int>()
                                    << std::optional<int>() << QVector<int>{100, 7, 7, 7};
        QTest::newRow("déclassées et casses") << QVector<int>{120, 10, 5, 7, 60, 4, 80, 3, 2} << std::optional<int>(6)
                                              << std::optional<int>(2) << QVector<int>{92, 13, 7, 9};
        QTest::newRow("stock théorique négatif") << QVector<int>{3, 0, 1, 0, 0, 0, 5, 2, 4} << std::optional<int>(0)
                                                 << std::optional<int>(0) << QVector<int>{-2, -2, -3, 0};
    }
    void theoriques()
    {
        QFETCH(QVector<int>, flux);
        QFETCH(std::optional<int>, declasses);
        QFETCH(std::optional<int>, casses);
        QFETCH(QVector<int>, attendu);
        const TFluxJour f{flux[0], flux[1], flux[2], flux[3], flux[4], flux[5], flux[6], flux[7], flux[8]};
        TSaisieJour s;
        s.Declasses = declasses;
        s.Casses = casses;
        s.InvConf = 999; // counts never change the theoretical stocks
        const TTheoriques t = CalculerTheoriques(f, s);
        QCOMPARE((QVector<int>{t.Conforme, t.DeuxiemeChoix, t.Recyclage, t.Cumul}), attendu);
    }

    void ecarts_data()
    {
        QTest::addColumn<std::optional<int>>("physique");
        QTest::addColumn<int>("theorique");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QColor>("couleur");
        QTest::addColumn<bool>("petit");
        const QColor vert(0x2E, 0x8B, 0x47), rouge(0xC0, 0x2A, 0x2A), gris(0x70, 0x70, 0x70);
        QTest::newRow("égal") << std::optional<int>(118) << 118 << QStringLiteral("0  ✓") << vert << false;
        QTest::newRow("une de moins") << std::optional<int>(117) << 118 << QStringLiteral("-1  ⚠") << rouge << false;
        QTest::newRow("deux de plus") << std::optional<int>(120) << 118 << QStringLiteral("+2  ⚠") << rouge << false;
        QTest::newRow("milliers") << std::optional<int>(0) << 1234 << QStringLiteral("-1\u00A0234  ⚠") << rouge << false;
        QTest::newRow("zéro compté sur théorique négatif") << std::optional<int>(0) << -3 << QStringLiteral("+3  ⚠") << rouge
                                                           << false;
        QTest::newRow("non compté") << std::optional<int>() << 118 << QStringLiteral("inventaire non saisi") << gris << true;
        QTest::newRow("compté zéro, théorique zéro") << std::optional<int>(0) << 0 << QStringLiteral("0  ✓") << vert << false;
    }
    void ecarts()
    {
        QFETCH(std::optional<int>, physique);
        QFETCH(int, theorique);
        QFETCH(QString, texte);
        QFETCH(QColor, couleur);
        QFETCH(bool, petit);
        const TTexteColore t = TexteEcart(physique, theorique);
        QCOMPARE(t.Texte, texte);
        QCOMPARE(t.Couleur, couleur);
        QCOMPARE(t.Petit, petit);
    }

    void textesRepris()
    {
        const TFluxJour f{1500, 0, 12, 0, 0, 0, 0, 0, 0};
        QCOMPARE(TextePrecedent(f), QStringLiteral("1\u00A0500  /  0  /  12"));
        QCOMPARE(TexteFlux(35, true), QStringLiteral("+ 35"));
        QCOMPARE(TexteFlux(2400, false), QStringLiteral("- 2\u00A0400"));
        QCOMPARE(TexteTheorique(-4).Couleur, QColor(0xC0, 0x2A, 0x2A));
        QCOMPARE(TexteTheorique(-4).Texte, QStringLiteral("-4"));
        QVERIFY(TexteTheorique(0).Couleur != QColor(0xC0, 0x2A, 0x2A));
    }
};

QTEST_GUILESS_MAIN(TestAffichageJour)
#include "test_affichage_jour.moc"
