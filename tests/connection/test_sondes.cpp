// Reachability probes on loopback only, and the listing of production databases.
#include "BaseTest.h"
#include "connection/Sondes.h"

#include <QScopeGuard>
#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A listening loopback socket that the test opens and closes at will.
struct TEcoute {
    int s = -1;
    quint16 port = 0;
    bool Ouvrir(quint16 voulu = 0)
    {
        s = ::socket(AF_INET, SOCK_STREAM, 0);
        int un = 1;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &un, sizeof un);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(voulu);
        socklen_t l = sizeof a;
        if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(s, 8) != 0)
            return false;
        ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &l);
        port = ntohs(a.sin_port);
        return true;
    }
    void Fermer()
    {
        if (s >= 0)
            ::close(s);
        s = -1;
    }
    ~TEcoute() { Fermer(); }
};
} // namespace

class TestSondes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TProbeThread::PeriodeMs = 300;
        TProbeThread::DelaiCheckMs = 200;
    }

    void portTcp()
    {
        TEcoute e;
        QVERIFY(e.Ouvrir());
        QVERIFY(TcpPortOpen(QStringLiteral("127.0.0.1"), e.port, 1000));
        QVERIFY(TcpPortOpen(QStringLiteral(" localhost "), e.port, 1000));
        const quint16 port = e.port;
        e.Fermer();
        QVERIFY(!TcpPortOpen(QStringLiteral("127.0.0.1"), port, 1000));
        // An empty host or port 0 is refused before any connection, even toward a port
        // that listens.
        TEcoute autre;
        QVERIFY(autre.Ouvrir());
        QVERIFY(!TcpPortOpen(QStringLiteral("  "), autre.port, 1000));
        QVERIFY(!TcpPortOpen(QStringLiteral("127.0.0.1"), 0, 1000));
    }

    void hoteVidePublieUneFois()
    {
        QList<bool> vus;
        auto sonde = TProbeThread::Create(QString(), 5432, this, [&](bool r) { vus << r; });
        QTest::qWait(1500); // about five periods
        QCOMPARE(vus, QList<bool>{false});
        sonde->Terminate();
        QTRY_VERIFY_WITH_TIMEOUT(sonde->Fini(), 1000);
    }

    void panneEtRetour()
    {
        TEcoute e;
        QVERIFY(e.Ouvrir());
        const quint16 port = e.port;
        QList<bool> vus;
        QThread *fil = nullptr;
        auto sonde = TProbeThread::Create(QStringLiteral("127.0.0.1"), port, this, [&](bool r) {
            vus << r;
            fil = QThread::currentThread();
        });
        QTRY_COMPARE(vus, QList<bool>{true});
        QCOMPARE(fil, QThread::currentThread()); // delivered on this (interface) thread
        e.Fermer();
        QTRY_COMPARE(vus, (QList<bool>{true, false}));
        QVERIFY(e.Ouvrir(port));
        QTRY_COMPARE(vus, (QList<bool>{true, false, true}));
        QTest::qWait(800);
        QCOMPARE(vus.size(), 3); // no change, nothing published
        sonde->Terminate();
        QTRY_VERIFY_WITH_TIMEOUT(sonde->Fini(), 5000);
    }

    // The loop's clock is the test's: the period is made of 50 ms slices, and a request
    // to terminate is noticed within one slice (counted, not timed).
    void tranchesDeLaPeriode()
    {
        TEcoute e;
        QVERIFY(e.Ouvrir());
        std::atomic<int> tranches{0}, apresFin{0};
        std::atomic<TProbeThread *> observee{nullptr};
        TProbeThread::Dormir = [&](int ms) {
            QCOMPARE(ms, TProbeThread::TRANCHE_MS);
            ++tranches;
            if (TProbeThread *s = observee.load(); s && s->Termine())
                ++apresFin;
            QThread::msleep(1);
        };
        auto retablir = qScopeGuard([] { TProbeThread::Dormir = [](int ms) { QThread::msleep(ms); }; });
        QList<bool> vus;
        auto sonde = TProbeThread::Create(QStringLiteral("127.0.0.1"), e.port, this, [&](bool r) { vus << r; });
        observee = sonde.get();
        // A period of 300 ms is six slices: after the first result, wait for two periods.
        QTRY_COMPARE(vus, QList<bool>{true});
        QTRY_VERIFY(tranches >= 12);
        QCOMPARE(vus, QList<bool>{true}); // no change, nothing published
        sonde->Terminate();
        QTRY_VERIFY_WITH_TIMEOUT(sonde->Fini(), 5000);
        QVERIFY2(apresFin <= 1, qPrintable(QString::number(apresFin)));
    }

    void contexteDetruit()
    {
        // Results arriving after their receiver died are dropped without harm.
        TEcoute e;
        QVERIFY(e.Ouvrir());
        auto *contexte = new QObject;
        int appels = 0;
        auto sonde = TProbeThread::Create(QStringLiteral("127.0.0.1"), e.port, contexte, [&](bool) { ++appels; });
        delete contexte;
        QTest::qWait(500);
        QCOMPARE(appels, 0);
        sonde->Terminate();
        QTRY_VERIFY_WITH_TIMEOUT(sonde->Fini(), 1000);
    }

    void coordinateur()
    {
        TEcoute a, b;
        QVERIFY(a.Ouvrir());
        QVERIFY(b.Ouvrir());
        QStringList vus;
        {
            TConnectionMotileThreading c(QStringLiteral("127.0.0.1"), QString(), a.port, this, {},
                                         [&](bool r) { vus << QStringLiteral("lan:%1").arg(r); }, {},
                                         [] { return QString(); });
            QTRY_COMPARE(vus, QStringList{QStringLiteral("lan:1")});
            // Another server: a new LAN probe publishes its own first result.
            c.UpdateLan(QStringLiteral("127.0.0.1"), 1);
            QTRY_COMPARE(vus, (QStringList{QStringLiteral("lan:1"), QStringLiteral("lan:0")}));
            c.UpdateLan(QStringLiteral("127.0.0.1"), b.port);
            QTRY_COMPARE(vus, (QStringList{QStringLiteral("lan:1"), QStringLiteral("lan:0"), QStringLiteral("lan:1")}));
        }
        QTest::qWait(600);
        QCOMPARE(vus.size(), 3);
    }

    void basesDuServeur()
    {
        CreerBaseVide(QStringLiteral("ORMIZAN_ESSAI_LISTE"));
        CreerBaseVide(QStringLiteral("ORMIZAN_ESSAI_LISTE_Restor_admin"));
        QStringList bases;
        QVERIFY(ListDatabases(QStringLiteral("."), bases, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()));
        QVERIFY(bases.contains(QStringLiteral("ORMIZAN_ESSAI_LISTE")));
        QVERIFY(!bases.contains(QStringLiteral("ORMIZAN_ESSAI_LISTE_Restor_admin")));
        QVERIFY(!bases.contains(QStringLiteral("postgres")));
        QStringList trie = bases;
        trie.sort();
        QCOMPARE(bases, trie);

        QStringList rien;
        QVERIFY(!ListDatabases(QStringLiteral("127.0.0.1:1"), rien, QStringLiteral("sam"), QStringLiteral("x")));
        QVERIFY(!ListDatabases(QStringLiteral("."), rien, Deploiement::UtilisateurSql(), QStringLiteral("faux")));
        QVERIFY(rien.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSondes)
#include "test_sondes.moc"
