// The server scan: which addresses are swept, computed from interface, neighbour and
// route tables that the test gives (no packet leaves the machine), the readers of the
// system's table texts, the names reported, and the sweep itself on loopback ports only.
#include "connection/U_ScanSQL.h"

#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
quint32 A(const char *t) { return AdresseIPv4(QString::fromLatin1(t)); }
quint32 M(int bits) { return bits == 0 ? 0 : 0xFFFFFFFFu << (32 - bits); }

// A listening loopback port.
struct TEcoute {
    int s = -1;
    quint16 port = 0;
    TEcoute()
    {
        s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t l = sizeof a;
        ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(s, 64);
        ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &l);
        port = ntohs(a.sin_port);
    }
    ~TEcoute() { ::close(s); }
};

// A loopback port where nothing listens (bound then closed).
quint16 PortFerme()
{
    TEcoute e;
    return e.port;
}

QSet<quint32> Plage(const char *premier, const char *dernier)
{
    QSet<quint32> r;
    for (quint32 a = A(premier); a <= A(dernier); ++a)
        r.insert(a);
    return r;
}
} // namespace

Q_DECLARE_METATYPE(TTablesReseau)

class TestScanSql : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void adressesPrivees_data()
    {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("privee");
        for (const char *a : {"10.0.0.1", "172.16.0.1", "172.31.255.255", "192.168.0.1", "10.255.255.255"})
            QTest::newRow(a) << a << true;
        for (const char *a : {"172.32.0.1", "172.15.255.255", "192.169.0.1", "8.8.8.8", "127.0.0.1", "11.0.0.1"})
            QTest::newRow(a) << a << false;
    }
    void adressesPrivees()
    {
        QFETCH(QString, adresse);
        QFETCH(bool, privee);
        QCOMPARE(IsPrivateAddress(AdresseIPv4(adresse)), privee);
    }

    void texteAdresses()
    {
        QCOMPARE(TexteIPv4(A("192.168.1.20")), QStringLiteral("192.168.1.20"));
        for (const char *faux : {"", "192.168.1", "192.168.1.256", "a.b.c.d", "1.2.3.4.5", "1..2.3"})
            QCOMPARE(AdresseIPv4(QString::fromLatin1(faux)), 0u);
    }

    void hotes_data()
    {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QString>("premier");
        QTest::addColumn<QString>("dernier");
        QTest::addColumn<int>("nombre");
        QTest::newRow("/24") << "192.168.5.77" << 24 << "192.168.5.1" << "192.168.5.254" << 254;
        QTest::newRow("/8 ramené à /16") << "10.1.2.3" << 8 << "10.1.0.1" << "10.1.255.254" << 65534;
        QTest::newRow("/30") << "10.0.0.6" << 30 << "10.0.0.5" << "10.0.0.6" << 2;
        QTest::newRow("/31 : la base") << "10.0.0.7" << 31 << "10.0.0.6" << "10.0.0.6" << 1;
        QTest::newRow("/32") << "172.20.1.1" << 32 << "172.20.1.1" << "172.20.1.1" << 1;
        QTest::newRow("publique") << "8.8.8.8" << 24 << "" << "" << 0;
    }
    void hotes()
    {
        QFETCH(QString, adresse);
        QFETCH(int, bits);
        QFETCH(QString, premier);
        QFETCH(QString, dernier);
        QFETCH(int, nombre);
        QSet<quint32> s;
        AjouterHotes(s, AdresseIPv4(adresse), M(bits));
        QCOMPARE(int(s.size()), nombre);
        if (nombre) {
            QCOMPARE(TexteIPv4(*std::min_element(s.begin(), s.end())), premier);
            QCOMPARE(TexteIPv4(*std::max_element(s.begin(), s.end())), dernier);
        }
    }

    // The rules over the three tables, each case alone, without the default prefix.
    void cibles_data()
    {
        QTest::addColumn<TTablesReseau>("tables");
        QTest::addColumn<QSet<quint32>>("attendu");
        TTablesReseau t;
        t.Interfaces = {{A("10.1.2.3"), M(8)}};
        QTest::newRow("interface /8 : son /24") << t << Plage("10.1.2.1", "10.1.2.254");
        t = {};
        t.Interfaces = {{A("127.0.0.1"), M(8)}, {A("193.1.1.1"), M(24)}};
        QTest::newRow("boucle locale et publique : rien") << t << QSet<quint32>();
        t = {};
        t.Voisins = {{A("192.168.9.9"), true}, {A("192.168.9.10"), false}, {A("9.9.9.9"), true}};
        QTest::newRow("voisins valides et privés") << t << QSet<quint32>{A("192.168.9.9")};
        t = {};
        t.Routes = {{A("172.16.4.0"), M(24), 0}, {A("10.0.0.0"), M(8), 0}, {0, 0, A("172.16.0.1")}, {A("172.16.8.0"), M(30), 0}};
        QSet<quint32> r = Plage("172.16.4.1", "172.16.4.254");
        r.unite(Plage("172.16.8.1", "172.16.8.2"));
        r.insert(A("172.16.0.1"));
        QTest::newRow("routes /24 ou plus étroites, passerelle") << t << r;
        t = {};
        t.Interfaces = {{A("192.168.1.10"), M(24)}};
        t.Voisins = {{A("192.168.1.1"), true}};
        QTest::newRow("doublons") << t << Plage("192.168.1.1", "192.168.1.254");
    }
    void cibles()
    {
        QFETCH(TTablesReseau, tables);
        QFETCH(QSet<quint32>, attendu);
        const TCiblesScan c = CiblesScan(tables, {});
        QCOMPARE(c.Hotes, attendu);
        QCOMPARE(c.Locales.size(), tables.Interfaces.size());
    }

    void prefixeParDefaut()
    {
        const TCiblesScan c = CiblesScan({});
        QCOMPARE(c.Hotes, Plage("192.168.1.1", "192.168.1.254"));
        QVERIFY(CiblesScan({}, {QStringLiteral("pas.une.adresse.")}).Hotes.isEmpty());
    }

    void tablesDuSysteme()
    {
        const QByteArray arp = "IP address       HW type     Flags       HW address            Mask     Device\n"
                               "192.168.1.1      0x1         0x2         aa:bb:cc:dd:ee:ff     *        eth0\n"
                               "192.168.1.77     0x1         0x0         00:00:00:00:00:00     *        eth0\n";
        const QVector<TVoisinIPv4> v = LireArp(arp);
        QCOMPARE(v.size(), 2);
        QCOMPARE(v.at(0).Adresse, A("192.168.1.1"));
        QVERIFY(v.at(0).Valide);
        QVERIFY(!v.at(1).Valide);
        // Native 32-bit values (this machine is little-endian: 0101A8C0 is 192.168.1.1).
        const QByteArray routes = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
                                  "eth0\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                  "eth0\t0001A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
        const QVector<TRouteIPv4> r = LireRoutes(routes);
        QCOMPARE(r.size(), 2);
        QCOMPARE(TexteIPv4(r.at(0).Passerelle), QStringLiteral("192.168.1.1"));
        QCOMPARE(TexteIPv4(r.at(1).Destination), QStringLiteral("192.168.1.0"));
        QCOMPARE(r.at(1).Masque, M(24));
        QVERIFY(LireRoutes("Iface\tDestination\nabc").isEmpty());
    }

    void noms()
    {
        const QVector<TCibleTcp> r = {{A("192.168.1.20"), 5432}, {A("192.168.1.3"), 5432}, {A("192.168.1.20"), 5432},
                                      {A("192.168.1.20"), 5433}, {A("127.0.0.1"), 5432}, {A("192.168.1.10"), 5432}};
        QCOMPARE(NomsServeurs(r, {QStringLiteral("192.168.1.10")}),
                 (QStringList{"192.168.1.20", "192.168.1.20:5433", "192.168.1.3"}));
    }

    // The sweep on loopback only: more targets than a batch, two of them open.
    void balayageBoucleLocale()
    {
        TEcoute a, b;
        QVector<TCibleTcp> cibles;
        const quint32 lo = A("127.0.0.1");
        QSet<quint16> fermes;
        while (fermes.size() < 98)
            fermes.insert(PortFerme());
        for (quint16 p : fermes)
            cibles.append({lo, p});
        cibles.insert(10, {lo, a.port});
        cibles.append({lo, b.port});
        std::atomic<bool> annule{false};
        QList<QPair<int, int>> etapes;
        QVector<TCibleTcp> ouverts = SweepTcp(cibles, annule, [&](int f, int t) { etapes.append({f, t}); });
        QCOMPARE(ouverts.size(), 2);
        QVERIFY(ouverts.contains(TCibleTcp{lo, a.port}));
        QVERIFY(ouverts.contains(TCibleTcp{lo, b.port}));
        QCOMPARE(etapes, (QList<QPair<int, int>>{{64, 100}, {100, 100}}));
        // Cancelled: nothing is tried.
        annule = true;
        etapes.clear();
        QVERIFY(SweepTcp(cibles, annule, [&](int f, int t) { etapes.append({f, t}); }).isEmpty());
        QVERIFY(etapes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestScanSql)
#include "test_scan_sql.moc"
