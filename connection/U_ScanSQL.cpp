#include "connection/U_ScanSQL.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>
#include <algorithm>

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

bool IsPrivateAddress(quint32 a)
{
    const quint32 o1 = a >> 24, o2 = (a >> 16) & 0xFF;
    return o1 == 10 || (o1 == 172 && o2 >= 16 && o2 <= 31) || (o1 == 192 && o2 == 168);
}

quint32 AdresseIPv4(const QString &texte)
{
    const QStringList parties = texte.trimmed().split(QLatin1Char('.'));
    if (parties.size() != 4)
        return 0;
    quint32 a = 0;
    for (const QString &p : parties) {
        bool ok = false;
        const uint o = p.toUInt(&ok);
        if (!ok || o > 255 || p.isEmpty() || p.size() > 3)
            return 0;
        a = (a << 8) | o;
    }
    return a;
}

QString TexteIPv4(quint32 a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xFF).arg((a >> 8) & 0xFF).arg(a & 0xFF);
}

void AjouterHotes(QSet<quint32> &cibles, quint32 a, quint32 m)
{
    // A wider network than a /16 is narrowed: 65 534 hosts at most per entry.
    if ((m & 0xFFFF0000u) != 0xFFFF0000u)
        m |= 0xFFFF0000u;
    const quint32 base = a & m;
    const quint32 hotes = ~m;
    if (hotes >= 2) {
        for (quint32 k = 1; k < hotes; ++k)
            if (IsPrivateAddress(base + k))
                cibles.insert(base + k);
    } else if (IsPrivateAddress(base)) {
        cibles.insert(base);
    }
}

TCiblesScan CiblesScan(const TTablesReseau &tables, const QStringList &prefixesDefaut)
{
    const quint32 M24 = 0xFFFFFF00u;
    TCiblesScan c;
    for (const TInterfaceIPv4 &i : tables.Interfaces) {
        c.Locales << TexteIPv4(i.Adresse);
        if (IsPrivateAddress(i.Adresse))
            AjouterHotes(c.Hotes, i.Adresse, M24);
    }
    for (const TVoisinIPv4 &v : tables.Voisins)
        if (v.Valide && IsPrivateAddress(v.Adresse))
            c.Hotes.insert(v.Adresse);
    for (const TRouteIPv4 &r : tables.Routes) {
        if (IsPrivateAddress(r.Destination) && (r.Masque & M24) == M24)
            AjouterHotes(c.Hotes, r.Destination, r.Masque);
        if (IsPrivateAddress(r.Passerelle))
            c.Hotes.insert(r.Passerelle);
    }
    for (const QString &p : prefixesDefaut)
        if (const quint32 a = AdresseIPv4(p + QLatin1Char('0')))
            AjouterHotes(c.Hotes, a, M24);
    return c;
}

namespace {
// A native 32-bit value as /proc prints it ("%08X" of an in_addr) → host order.
quint32 AdresseProc(const QByteArray &hex, bool *ok)
{
    const quint32 v = hex.toUInt(ok, 16);
    return qFromBigEndian(v);
}
} // namespace

QVector<TVoisinIPv4> LireArp(const QByteArray &texte)
{
    QVector<TVoisinIPv4> r;
    const QList<QByteArray> lignes = texte.split('\n');
    for (int i = 1; i < lignes.size(); ++i) {
        const QList<QByteArray> c = lignes.at(i).simplified().split(' ');
        if (c.size() < 3)
            continue;
        const quint32 a = AdresseIPv4(QString::fromLatin1(c.at(0)));
        if (!a)
            continue;
        bool ok = false;
        const uint drapeaux = c.at(2).toUInt(&ok, 16);
        r.append({a, ok && drapeaux != 0});
    }
    return r;
}

QVector<TRouteIPv4> LireRoutes(const QByteArray &texte)
{
    QVector<TRouteIPv4> r;
    const QList<QByteArray> lignes = texte.split('\n');
    for (int i = 1; i < lignes.size(); ++i) {
        const QList<QByteArray> c = lignes.at(i).simplified().split(' ');
        if (c.size() < 8)
            continue;
        bool ok1 = false, ok2 = false, ok3 = false;
        const TRouteIPv4 route{AdresseProc(c.at(1), &ok1), AdresseProc(c.at(7), &ok3), AdresseProc(c.at(2), &ok2)};
        if (ok1 && ok2 && ok3)
            r.append(route);
    }
    return r;
}

TTablesReseau TablesReseau()
{
    TTablesReseau t;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        if (!i.flags().testFlag(QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry &e : i.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.netmask().isNull())
                t.Interfaces.append({e.ip().toIPv4Address(), e.netmask().toIPv4Address()});
    }
    // Neighbours and routes: the kernel's tables where the system publishes them as
    // files; elsewhere the interfaces' own networks are scanned.
    QFile arp(QStringLiteral("/proc/net/arp"));
    if (arp.open(QIODevice::ReadOnly))
        t.Voisins = LireArp(arp.readAll());
    QFile routes(QStringLiteral("/proc/net/route"));
    if (routes.open(QIODevice::ReadOnly))
        t.Routes = LireRoutes(routes.readAll());
    return t;
}

QVector<TCibleTcp> SweepTcp(const QVector<TCibleTcp> &cibles, const std::atomic<bool> &annule,
                            const TProgressionScan &progression, int lot, int attenteMs)
{
    // Qt's sockets in a local event loop of the calling thread: each batch's connections
    // run at once and the batch ends when all answered or its time is over.
    QVector<TCibleTcp> ouverts;
    for (int debut = 0; debut < cibles.size() && !annule; debut += lot) {
        const int n = qMin(lot, int(cibles.size()) - debut);
        QEventLoop boucle;
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        sockets.reserve(size_t(n));
        int restants = n;
        const auto repondu = [&] {
            if (--restants == 0)
                boucle.quit();
        };
        for (int k = 0; k < n; ++k) {
            const TCibleTcp &c = cibles.at(debut + k);
            auto s = std::make_unique<QTcpSocket>();
            QTcpSocket *brut = s.get();
            QObject::connect(brut, &QTcpSocket::connected, &boucle, [&, brut, c] {
                brut->setProperty("repondu", true); // (an answer counts once)
                ouverts.append(c);
                brut->abort();
                repondu();
            });
            QObject::connect(brut, &QTcpSocket::errorOccurred, &boucle, [&, brut] {
                if (brut->property("repondu").toBool())
                    return;
                brut->setProperty("repondu", true);
                repondu();
            });
            sockets.push_back(std::move(s));
            brut->connectToHost(QHostAddress(c.Adresse), c.Port);
        }
        if (restants > 0) {
            QTimer fin;
            fin.setSingleShot(true);
            QObject::connect(&fin, &QTimer::timeout, &boucle, &QEventLoop::quit);
            fin.start(qMax(1, attenteMs));
            // Cancelling ends the batch early.
            QTimer veille;
            QObject::connect(&veille, &QTimer::timeout, &boucle, [&] {
                if (annule)
                    boucle.quit();
            });
            veille.start(50);
            boucle.exec(QEventLoop::ExcludeUserInputEvents);
        }
        for (auto &s : sockets) {
            s->disconnect();
            s->abort();
        }
        if (progression)
            progression(debut + n, int(cibles.size()));
    }
    return ouverts;
}

QStringList NomsServeurs(const QVector<TCibleTcp> &reponses, const QStringList &locales, quint16 portDefaut)
{
    QStringList noms;
    for (const TCibleTcp &c : reponses) {
        const QString hote = TexteIPv4(c.Adresse);
        if (hote.isEmpty() || hote == QLatin1String("127.0.0.1") || locales.contains(hote))
            continue;
        const QString nom = c.Port == portDefaut ? hote : hote + QLatin1Char(':') + QString::number(c.Port);
        if (!noms.contains(nom, Qt::CaseInsensitive))
            noms << nom;
    }
    std::sort(noms.begin(), noms.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return noms;
}

QStringList ScanSqlServers(const TTablesReseau &tables, const QVector<quint16> &ports, const std::atomic<bool> &annule,
                           const TProgressionScan &progression, const QStringList &prefixesDefaut)
{
    const TCiblesScan c = CiblesScan(tables, prefixesDefaut);
    QList<quint32> hotes(c.Hotes.begin(), c.Hotes.end());
    std::sort(hotes.begin(), hotes.end());
    QVector<TCibleTcp> cibles;
    for (quint32 h : hotes)
        for (quint16 p : ports)
            cibles.append({h, p});
    return NomsServeurs(SweepTcp(cibles, annule, progression), c.Locales);
}
