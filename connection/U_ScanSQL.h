#pragma once
// The "Scan Serveur" search for PostgreSQL servers on the local private networks.
// PostgreSQL has no browser service, so the search is a TCP sweep of the PostgreSQL
// port(s). Which addresses are swept is a pure function of the machine's interface,
// neighbour (ARP) and route tables, so that it is tested on tables the tests give;
// reading the real tables and sweeping are kept apart.
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>

struct TInterfaceIPv4 {
    quint32 Adresse = 0; // host byte order
    quint32 Masque = 0;
};
struct TVoisinIPv4 {
    quint32 Adresse = 0;
    bool Valide = true; // false for an incomplete ("invalid") entry
};
struct TRouteIPv4 {
    quint32 Destination = 0;
    quint32 Masque = 0;
    quint32 Passerelle = 0;
};
struct TTablesReseau {
    QVector<TInterfaceIPv4> Interfaces;
    QVector<TVoisinIPv4> Voisins;
    QVector<TRouteIPv4> Routes;
};

// 10/8, 172.16/12, 192.168/16.
bool IsPrivateAddress(quint32 a);
quint32 AdresseIPv4(const QString &texte); // 0 when not a dotted IPv4 address
QString TexteIPv4(quint32 a);

// Hosts of address `a` with mask `m` (narrowed to at least 255.255.0.0): every host of
// the subnet but the network and broadcast addresses (the base itself for a /31 or
// /32), private ones only, added to `cibles`.
void AjouterHotes(QSet<quint32> &cibles, quint32 a, quint32 m);

struct TCiblesScan {
    QSet<quint32> Hotes;    // addresses to sweep
    QStringList Locales;    // the machine's own addresses (never reported)
};
// Addresses to sweep: the /24 of every private interface address, every valid private
// neighbour, the subnets of private routes of /24 or narrower and private next hops,
// and the default prefixes ("192.168.1." gives 192.168.1.1 ... 254).
TCiblesScan CiblesScan(const TTablesReseau &tables, const QStringList &prefixesDefaut = {QStringLiteral("192.168.1.")});

// Readers of the system's tables (Linux texts of /proc/net/arp and /proc/net/route,
// whose addresses are written as the machine's native 32-bit values).
QVector<TVoisinIPv4> LireArp(const QByteArray &texte);
QVector<TRouteIPv4> LireRoutes(const QByteArray &texte);
// The machine's real tables (interfaces from the system, the two files above).
TTablesReseau TablesReseau();

struct TCibleTcp {
    quint32 Adresse = 0;
    quint16 Port = 0;
    bool operator==(const TCibleTcp &o) const { return Adresse == o.Adresse && Port == o.Port; }
};
using TProgressionScan = std::function<void(int faits, int total)>;
// Non-blocking connections in batches of `lot`, each batch waiting at most `attenteMs`
// for its answers; returns the targets that accepted. Stops between batches when
// `annule` is set.
QVector<TCibleTcp> SweepTcp(const QVector<TCibleTcp> &cibles, const std::atomic<bool> &annule,
                            const TProgressionScan &progression = {}, int lot = 64, int attenteMs = 400);

// Server names found (host, or host:port when not on the default port), without the
// machine's own addresses and 127.0.0.1, each once, sorted without regard to case.
QStringList NomsServeurs(const QVector<TCibleTcp> &reponses, const QStringList &locales, quint16 portDefaut = 5432);

// The whole scan on the given tables: targets × ports, sweep, names.
QStringList ScanSqlServers(const TTablesReseau &tables, const QVector<quint16> &ports, const std::atomic<bool> &annule,
                           const TProgressionScan &progression = {},
                           const QStringList &prefixesDefaut = {QStringLiteral("192.168.1.")});
