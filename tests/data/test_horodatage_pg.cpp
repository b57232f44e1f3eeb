// The server's dates and timestamps read without the C library's local time: the same
// instant, date and time as Qt's local-time reading gives, around every change of the zone's
// offset (the test runs in several zones, with TZ set and unset: see CMakeLists.txt), and the
// text forms the server sends.
#include "data/HorodatagePg.h"

#include <QSet>
#include <QTimeZone>
#include <QtTest>

namespace {

QDateTime Lire(const QByteArray &t) { return HorodatagePg(t.constData(), int(t.size())); }

// Qt's reading in local time, the reference.
QDateTime Reference(const QByteArray &t)
{
    QString iso = QString::fromLatin1(t);
    iso.replace(10, 1, QLatin1Char('T'));
    return QDateTime::fromString(iso, Qt::ISODateWithMs);
}

QByteArray Texte(const QDateTime &murale) { return murale.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1(); }

} // namespace

class TestHorodatagePg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The zone this run is meant to have (set by the test's variants).
    void initTestCase()
    {
        if (qEnvironmentVariableIntValue("ORMIZAN_ESSAI_ZONE_ETE")) {
            const QDateTime hiver(QDate(2026, 1, 15), QTime(12, 0)), ete(QDate(2026, 7, 15), QTime(12, 0));
            QVERIFY2(hiver.offsetFromUtc() != ete.offsetFromUtc(), "la zone de l'essai doit changer d'heure l'été");
        }
    }

    // Wall-clock times around each change of the local zone's offset from 1970 to 2040 (Qt's
    // own zone rules list them), and a few fixed ones.
    void commeLHeureLocale_data()
    {
        QTest::addColumn<QByteArray>("texte");
        QSet<QByteArray> vus;
        for (const char *t : {"2026-03-29 01:59:59", "2026-03-29 02:00:00", "2026-03-29 02:30:00", "2026-03-29 03:00:00",
                              "2026-10-25 01:59:59", "2026-10-25 02:00:00", "2026-10-25 02:30:00.250", "2026-10-25 03:00:00",
                              "1970-01-01 00:00:00", "1969-12-31 23:59:59", "1955-06-01 12:00:00", "2099-07-01 08:00:00",
                              "2026-07-01 12:00:00.123456"})
            vus.insert(QByteArray(t)), QTest::newRow(t) << QByteArray(t);

        const QTimeZone zone = QTimeZone::systemTimeZone();
        const auto changements = zone.transitions(QDateTime(QDate(1970, 1, 2), QTime(0, 0), Qt::UTC),
                                                  QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC));
        for (const QTimeZone::OffsetData &c : changements) {
            // Wall-clock times (written as UTC) at which the change happens, read with the
            // offset before it and with the one after it.
            const QDateTime utc = c.atUtc.toUTC();
            const QDateTime avant = utc.addSecs(zone.offsetFromUtc(utc.addSecs(-1)));
            const QDateTime apres = utc.addSecs(c.offsetFromUtc);
            // Before, inside and after the skipped or repeated hour.
            for (const QDateTime &m : {avant.addSecs(-3600), avant.addSecs(-1), avant, avant.addSecs(1800), apres.addSecs(-1800),
                                       apres.addSecs(-1), apres, apres.addSecs(7200)}) {
                const QByteArray t = Texte(m);
                if (!vus.contains(t)) {
                    vus.insert(t);
                    QTest::newRow(t.constData()) << t;
                }
            }
        }
    }

    void commeLHeureLocale()
    {
        QFETCH(QByteArray, texte);
        const QDateTime attendu = Reference(texte), lu = Lire(texte);
        // A time the zone skips is left to the general reading (which finds it invalid too).
        QCOMPARE(lu.isValid(), attendu.isValid());
        if (!attendu.isValid())
            return;
        QCOMPARE(lu.toMSecsSinceEpoch(), attendu.toMSecsSinceEpoch());
        QCOMPARE(lu.date(), attendu.date());
        QCOMPARE(lu.time(), attendu.time());
        QCOMPARE(lu.offsetFromUtc(), attendu.offsetFromUtc());
        QCOMPARE(lu, attendu);
    }

    // Text forms of timestamps: fractions rounded as Qt's ISO reading does, the offsets of a
    // timestamptz, and what is left to the general reading.
    void formes_data()
    {
        QTest::addColumn<QByteArray>("texte");
        QTest::addColumn<QDateTime>("attendu"); // invalid: not read here
        const QDate j(2026, 5, 4);
        QTest::newRow("sans fraction") << QByteArray("2026-05-04 06:07:08") << QDateTime(j, QTime(6, 7, 8));
        QTest::newRow("dixième") << QByteArray("2026-05-04 06:07:08.5") << QDateTime(j, QTime(6, 7, 8, 500));
        QTest::newRow("arrondi au-dessus") << QByteArray("2026-05-04 06:07:08.1235") << QDateTime(j, QTime(6, 7, 8, 124));
        QTest::newRow("arrondi au-dessous") << QByteArray("2026-05-04 06:07:08.123449") << QDateTime(j, QTime(6, 7, 8, 123));
        QTest::newRow("arrondi à la seconde suivante") << QByteArray("2026-05-04 23:59:59.9996") << QDateTime();
        QTest::newRow("avec T") << QByteArray("2026-05-04T06:07:08") << QDateTime(j, QTime(6, 7, 8));
        QTest::newRow("décalage en heures") << QByteArray("2026-05-04 06:07:08+02")
                                           << QDateTime(j, QTime(6, 7, 8), Qt::OffsetFromUTC, 7200);
        QTest::newRow("décalage négatif en minutes") << QByteArray("2026-05-04 06:07:08.25-03:30")
                                                    << QDateTime(j, QTime(6, 7, 8, 250), Qt::OffsetFromUTC, -12600);
        QTest::newRow("avant Jésus-Christ") << QByteArray("0044-03-15 12:00:00 BC") << QDateTime();
        QTest::newRow("an 10000") << QByteArray("10000-01-01 00:00:00") << QDateTime();
        QTest::newRow("infini") << QByteArray("infinity") << QDateTime();
        QTest::newRow("mois à un chiffre") << QByteArray("2026-5-04 06:07:08") << QDateTime();
        QTest::newRow("décalage en secondes") << QByteArray("1900-01-01 00:00:00+00:09:21") << QDateTime();
        QTest::newRow("date impossible") << QByteArray("2026-02-30 06:07:08") << QDateTime();
        QTest::newRow("fraction vide") << QByteArray("2026-05-04 06:07:08.") << QDateTime();
    }

    void formes()
    {
        QFETCH(QByteArray, texte);
        QFETCH(QDateTime, attendu);
        const QDateTime lu = Lire(texte);
        QCOMPARE(lu.isValid(), attendu.isValid());
        if (!attendu.isValid())
            return;
        QCOMPARE(lu, attendu);
        QCOMPARE(lu.time(), attendu.time());
        QCOMPARE(lu.offsetFromUtc(), attendu.offsetFromUtc());
        // Qt's reading gives the same instant and time of day.
        const QDateTime qt = Reference(texte);
        QCOMPARE(lu, qt);
        QCOMPARE(lu.time(), qt.time());
    }

    // Dates and times alone, against Qt's ISO reading.
    void datesEtHeures_data()
    {
        QTest::addColumn<QByteArray>("texte");
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("lisible");
        QTest::newRow("date") << QByteArray("2024-02-29") << true << true;
        QTest::newRow("an 1") << QByteArray("0001-01-01") << true << true;
        QTest::newRow("29 février non bissextile") << QByteArray("2025-02-29") << true << false;
        QTest::newRow("date avant J.-C.") << QByteArray("0001-01-01 BC") << true << false;
        QTest::newRow("heure") << QByteArray("23:59:59") << false << true;
        QTest::newRow("heure et microsecondes") << QByteArray("07:08:09.000501") << false << true;
        QTest::newRow("heure 24") << QByteArray("24:00:00") << false << false;
        QTest::newRow("heure arrondie à la seconde suivante") << QByteArray("07:08:09.9999") << false << false;
        QTest::newRow("heure tronquée") << QByteArray("07:08") << false << false;
    }

    void datesEtHeures()
    {
        QFETCH(QByteArray, texte);
        QFETCH(bool, date);
        QFETCH(bool, lisible);
        const QString t = QString::fromLatin1(texte);
        if (date) {
            const QDate d = DatePg(texte.constData(), int(texte.size()));
            QCOMPARE(d.isValid(), lisible);
            if (lisible)
                QCOMPARE(d, QDate::fromString(t, Qt::ISODate));
        } else {
            const QTime h = HeurePg(texte.constData(), int(texte.size()));
            QCOMPARE(h.isValid(), lisible);
            if (lisible)
                QCOMPARE(h, QTime::fromString(t, Qt::ISODateWithMs));
        }
    }
};

QTEST_GUILESS_MAIN(TestHorodatagePg)
#include "test_horodatage_pg.moc"
