// Order and selection rules of the login dialog's server and database lists.
#include "connection/ListesConnexion.h"
#include "connection/MemoireConnexion.h"

#include <QTemporaryDir>
#include <QtTest>

class TestListesConnexion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rangs_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<int>("rang");
        QTest::newRow("exact") << "ormizan" << 0;
        QTest::newRow("contient") << "ORMIZAN_2023" << 1;
        QTest::newRow("quelta") << "Quelta_Test" << 2;
        QTest::newRow("autre") << "ARCHIVE" << 3;
    }
    void rangs()
    {
        QFETCH(QString, nom);
        QFETCH(int, rang);
        QCOMPARE(DatabaseRank(nom), rang);
    }

    void ordreDesBases()
    {
        QTemporaryDir dir;
        TMemoireConnexion m(dir.filePath(QStringLiteral("Connection.xml")));
        m.FusionnerBases(QStringLiteral("SRV"), {QStringLiteral("ORMIZAN_2023"), QStringLiteral("ORMIZAN")});
        m.AddDatabase(QStringLiteral("SRV"), QStringLiteral("QUELTA_TEST"));
        m.AddDatabase(QStringLiteral("SRV"), QStringLiteral("ARCHIVE"));
        const QStringList bases = ListeBases(m, QStringLiteral(" srv "));
        QCOMPARE(bases, QStringList({"ORMIZAN", "ORMIZAN_2023", "QUELTA_TEST", "ARCHIVE"}));
        QCOMPARE(IndexBaseChoisie(bases, QStringLiteral("archive"), QStringLiteral("ORMIZAN_2023")), 3);
        QCOMPARE(IndexBaseChoisie(bases, QStringLiteral("ABSENTE"), QStringLiteral("ORMIZAN_2023")), 1);
        QCOMPARE(IndexBaseChoisie(bases, QString(), QString()), 0);
        QCOMPARE(IndexBaseChoisie({QStringLiteral("B"), QStringLiteral("A")}, QString(), QString()), 0);
        QCOMPARE(IndexBaseChoisie({}, QStringLiteral("X"), QString()), -1);
    }

    void ordreDesServeurs()
    {
        QTemporaryDir dir;
        TMemoireConnexion m(dir.filePath(QStringLiteral("Connection.xml")));
        QCOMPARE(ListeServeurs(m, {}), QStringList{QStringLiteral("127.0.0.1")});
        m.FusionnerBases(QStringLiteral("srv-b"), {QStringLiteral("ORMIZAN")});
        m.FusionnerBases(QStringLiteral("127.0.0.1"), {QStringLiteral("ORMIZAN")});
        m.FusionnerBases(QStringLiteral("Srv-A"), {QStringLiteral("ORMIZAN")});
        QCOMPARE(ListeServeurs(m, {QStringLiteral("SRV-B"), QStringLiteral("10.0.0.9")}),
                 QStringList({"127.0.0.1", "10.0.0.9", "Srv-A", "srv-b"}));
    }
};

QTEST_GUILESS_MAIN(TestListesConnexion)
#include "test_listes_connexion.moc"
