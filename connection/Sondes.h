#pragma once
// Reachability of servers, checked on worker threads: one TCP port check with a
// time-out, probe threads that repeat it every two seconds and publish changes on
// the interface thread, the coordinator of the login dialog's three probes, and the
// listing of a server's production databases.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

// True when a TCP connection to host:port succeeds within `delaiMs`.
bool TcpPortOpen(const QString &host, quint16 port, int delaiMs);

using TExecuteFunc = std::function<void(bool)>;
using TUpdateHostFunc = std::function<QString()>;

// A probe thread: checks host:port every 2 s and calls `onStatus` on the thread of
// `contexte` (the interface thread) with the first result and then with each change,
// waiting for the call to finish. It frees itself once asked to terminate; results
// for a destroyed `contexte` are dropped.
class TProbeThread {
public:
    static std::shared_ptr<TProbeThread> Create(const QString &AHost, quint16 APort, QObject *contexte,
                                                TExecuteFunc AOnStatus, TUpdateHostFunc AOnResolve = {});
    void Terminate() { FTermine = true; }
    bool Termine() const { return FTermine; }
    bool Fini() const { return FFini; }   // the thread has left its loop

    // Timing of the loop (tests shorten them).
    static std::atomic<int> PeriodeMs;
    static std::atomic<int> DelaiCheckMs;
    // The loop's sleep of one slice (50 ms): the clock of the loop, which tests replace
    // to count slices instead of measuring time.
    static constexpr int TRANCHE_MS = 50;
    static std::function<void(int ms)> Dormir;

private:
    TProbeThread() = default;
    void Boucle();
    void Publier(bool r);

    QString FHost;
    quint16 FPort = 0;
    TExecuteFunc FOnStatus;
    TUpdateHostFunc FOnResolve;
    bool FConnected = false;
    bool FHasStatus = false;
    QPointer<QObject> FContexte;
    std::atomic<bool> FTermine{false};
    std::atomic<bool> FFini{false};
};

// The login dialog's coordinator: probes "PC" (127.0.0.1), "LAN" (the chosen server)
// and "NET" (an internet host) on one port.
class TConnectionMotileThreading {
public:
    TConnectionMotileThreading(const QString &ALanHost, const QString &ANetHost, quint16 APort, QObject *contexte,
                               TExecuteFunc AOnPC, TExecuteFunc AOnLan, TExecuteFunc AOnNet,
                               TUpdateHostFunc AOnResolveNet);
    ~TConnectionMotileThreading();
    void UpdateLan(const QString &AHost, quint16 APort);

private:
    QObject *FContexte;
    TExecuteFunc FOnLan;
    std::shared_ptr<TProbeThread> PC, LAN, NET;
};

// Appends to `liste` the production databases of server `serveur` (names holding
// "ORMIZAN" and not "Restor", sorted), connecting with the given SQL account.
// False when the server does not answer or the listing fails (names already found stay);
// a server that is not trusted throws ERefusServeur (see data/ConfianceServeur.h).
bool ListDatabases(const QString &serveur, QStringList &liste, const QString &utilisateur, const QString &motDePasse);
