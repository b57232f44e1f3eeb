// Ticks of the dashboard's time axis: on the periods they name, in the interface
// language, never more than asked for.
#include "screens/reports/GraduationsTemps.h"
#include "base/U_Langue.h"

#include <QScopeGuard>
#include <QtTest>

namespace {
QDate Jour(const TGraduation &g) { return QDateTime::fromMSecsSinceEpoch(qint64(g.Position), QTimeZone::utc()).date(); }
QStringList Libelles(const QVector<TGraduation> &g)
{
    QStringList l;
    for (const TGraduation &x : g)
        l << x.Libelle;
    return l;
}
} // namespace

class TestGraduationsTemps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parMois_data()
    {
        QTest::addColumn<QDate>("du");
        QTest::addColumn<QDate>("au");
        QTest::addColumn<QStringList>("libelles");
        QTest::newRow("janvier à mars") << QDate(2026, 1, 1) << QDate(2026, 3, 1)
                                        << QStringList{"janv. 2026", "févr. 2026", "mars 2026"};
        QTest::newRow("douze mois, janvier une fois")
            << QDate(2026, 1, 1) << QDate(2026, 12, 1)
            << QStringList{"janv. 2026", "févr. 2026", "mars 2026", "avr. 2026", "mai 2026", "juin 2026",
                           "juil. 2026", "août 2026", "sept. 2026", "oct. 2026", "nov. 2026", "déc. 2026"};
        QTest::newRow("vingt-cinq mois, par trimestre")
            << QDate(2024, 12, 1) << QDate(2026, 12, 1)
            << QStringList{"janv. 2025", "avr. 2025", "juil. 2025", "oct. 2025", "janv. 2026", "avr. 2026", "juil. 2026", "oct. 2026"};
        QTest::newRow("début en cours de mois") << QDate(2026, 1, 15) << QDate(2026, 3, 10)
                                                << QStringList{"févr. 2026", "mars 2026"};
        QTest::newRow("dix ans, par année") << QDate(2017, 1, 1) << QDate(2026, 12, 1)
                                           << QStringList{"janv. 2017", "janv. 2018", "janv. 2019", "janv. 2020", "janv. 2021",
                                                          "janv. 2022", "janv. 2023", "janv. 2024", "janv. 2025", "janv. 2026"};
        QTest::newRow("période à l'envers") << QDate(2026, 3, 1) << QDate(2026, 1, 1) << QStringList();
    }
    void parMois()
    {
        QFETCH(QDate, du);
        QFETCH(QDate, au);
        QFETCH(QStringList, libelles);
        const QVector<TGraduation> g = GraduationsTemps(du, au, true);
        QCOMPARE(Libelles(g), libelles);
        for (const TGraduation &x : g) {
            QCOMPARE(Jour(x).day(), 1); // a month's tick is its first day's point
            QCOMPARE(x.Position, AbscisseJour(Jour(x)));
        }
    }

    void parJour()
    {
        // Ten days: every other day from the first, at each day's own point.
        const QVector<TGraduation> g = GraduationsTemps(QDate(2026, 12, 1), QDate(2026, 12, 10), false);
        QCOMPARE(Libelles(g), (QStringList{"01/12/2026", "03/12/2026", "05/12/2026", "07/12/2026", "09/12/2026"}));
        for (const TGraduation &x : g)
            QCOMPARE(QDateTime::fromMSecsSinceEpoch(qint64(x.Position), QTimeZone::utc()).time(), QTime(12, 0));
        QCOMPARE(GraduationsTemps(QDate(2026, 12, 1), QDate(2026, 12, 3), false).size(), 3);
        QVERIFY(GraduationsTemps(QDate(2017, 1, 1), QDate(2026, 12, 31), false).size() <= 8);
    }

    void moisEnArabe()
    {
        DefinirLangue(QStringLiteral("AR"));
        auto francais = qScopeGuard([] { DefinirLangue(QStringLiteral("FR")); });
        QCOMPARE(Libelles(GraduationsTemps(QDate(2026, 1, 1), QDate(2026, 2, 1), true)),
                 (QStringList{QString::fromUtf8("جانفي 2026"), QString::fromUtf8("فيفري 2026")}));
    }
};

QTEST_GUILESS_MAIN(TestGraduationsTemps)
#include "test_graduations_temps.moc"
