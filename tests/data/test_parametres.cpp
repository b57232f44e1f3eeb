// Positional parameters of client SQL and the text sent for each value type.
#include "data/Parametres.h"

#include <QtTest>

class TestParametres : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void traduction_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("attendu");
        QTest::addColumn<int>("nb");
        QTest::newRow("positionnels") << "SELECT * FROM dbo.P_X(:p0, :p1)" << "SELECT * FROM dbo.P_X($1, $2)" << 2;
        QTest::newRow("nom repete") << "SELECT :p0 + :p1 WHERE a = :P0" << "SELECT $1 + $2 WHERE a = $1" << 2;
        QTest::newRow("autres noms") << "CALL x(:l, :m, :v)" << "CALL x($1, $2, $3)" << 3;
        QTest::newRow("cast") << "SELECT :p0::date, a::text" << "SELECT $1::date, a::text" << 1;
        QTest::newRow("litteral") << "SELECT ':p9', 'l''a :x', :p0" << "SELECT ':p9', 'l''a :x', $1" << 1;
        QTest::newRow("identifiant") << "SELECT \":p1\" FROM t WHERE x=:p0" << "SELECT \":p1\" FROM t WHERE x=$1" << 1;
        QTest::newRow("commentaires") << "SELECT 1 -- :p0\n/* :p1 */ , :p2" << "SELECT 1 -- :p0\n/* :p1 */ , $1" << 1;
        QTest::newRow("dollar") << "DO $f$ BEGIN PERFORM :x; END $f$; SELECT $$:y$$, :z"
                                << "DO $f$ BEGIN PERFORM :x; END $f$; SELECT $$:y$$, $1" << 1;
        QTest::newRow("tranche") << "SELECT a[1:2], b[:p0]" << "SELECT a[1:2], b[$1]" << 1;
        QTest::newRow("deja numerote") << "SELECT $1" << "SELECT $1" << 0;
        QTest::newRow("accents") << "SELECT 'é', :é" << "SELECT 'é', $1" << 1;
    }
    void traduction()
    {
        QFETCH(QString, sql);
        QFETCH(QString, attendu);
        QFETCH(int, nb);
        const TSqlTraduit t = TraduireParametres(sql);
        QCOMPARE(QString::fromUtf8(t.texte), attendu);
        QCOMPARE(t.nbParametres, nb);
    }

    void textes_data()
    {
        QTest::addColumn<QVariant>("valeur");
        QTest::addColumn<bool>("nul");
        QTest::addColumn<QByteArray>("texte");
        QTest::newRow("invalide") << QVariant() << true << QByteArray();
        QTest::newRow("null type") << QVariant(QMetaType(QMetaType::Int), nullptr) << true << QByteArray();
        QTest::newRow("texte vide") << QVariant(QString()) << false << QByteArray("");
        QTest::newRow("entier") << QVariant(-42) << false << QByteArray("-42");
        QTest::newRow("64 bits") << QVariant(qlonglong(9007199254740993LL)) << false << QByteArray("9007199254740993");
        QTest::newRow("reel") << QVariant(12.5) << false << QByteArray("12.5");
        QTest::newRow("booleen") << QVariant(true) << false << QByteArray("true");
        QTest::newRow("date") << QVariant(QDate(2026, 10, 23)) << false << QByteArray("2026-10-23");
        QTest::newRow("date-heure") << QVariant(QDateTime(QDate(2026, 10, 23), QTime(5, 59, 59)))
                                    << false << QByteArray("2026-10-23 05:59:59.000");
        QTest::newRow("texte") << QVariant(QStringLiteral("Brique B08 « é »")) << false
                               << QStringLiteral("Brique B08 « é »").toUtf8();
    }
    void textes()
    {
        QFETCH(QVariant, valeur);
        QFETCH(bool, nul);
        QFETCH(QByteArray, texte);
        const auto t = TexteParametre(valeur);
        QCOMPARE(!t.has_value(), nul);
        if (t) {
            QCOMPARE(*t, texte);
            QVERIFY(t->constData() != nullptr);
        }
    }
};

QTEST_GUILESS_MAIN(TestParametres)
#include "test_parametres.moc"
