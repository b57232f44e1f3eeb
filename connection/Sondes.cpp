#include "connection/Sondes.h"
#include "data/AdresseServeur.h"
#include "data/RequetePg.h"

#include <QMetaObject>
#include <QThread>
#include <thread>

#include <QTcpSocket>

bool TcpPortOpen(const QString &host, quint16 port, int delaiMs)
{
    // Qt's sockets: the same check on every system the program is built for. Blocking
    // use, on the worker threads only (the name lookup runs inside the wait).
    const QString h = host.trimmed();
    if (h.isEmpty() || port == 0)
        return false;
    QTcpSocket s;
    s.connectToHost(h, port);
    const bool ouvert = s.waitForConnected(qMax(1, delaiMs));
    s.abort();
    return ouvert;
}

std::atomic<int> TProbeThread::PeriodeMs{2000};
std::atomic<int> TProbeThread::DelaiCheckMs{1000};
std::function<void(int)> TProbeThread::Dormir = [](int ms) { QThread::msleep(ms); };

std::shared_ptr<TProbeThread> TProbeThread::Create(const QString &AHost, quint16 APort, QObject *contexte,
                                                   TExecuteFunc AOnStatus, TUpdateHostFunc AOnResolve)
{
    std::shared_ptr<TProbeThread> t(new TProbeThread);
    t->FHost = AHost.trimmed();
    t->FPort = APort;
    t->FOnStatus = std::move(AOnStatus);
    t->FOnResolve = std::move(AOnResolve);
    t->FContexte = contexte;
    // The thread keeps its own reference: it frees the probe when it ends.
    std::thread([t] { t->Boucle(); }).detach();
    return t;
}

void TProbeThread::Publier(bool r)
{
    if (FHasStatus && r == FConnected)
        return;
    FHasStatus = true;
    FConnected = r;
    if (FTermine || !FOnStatus)
        return;
    QObject *c = FContexte.data();
    if (!c)
        return;
    // Delivered on the interface thread; dropped if the context dies meanwhile.
    auto rappel = FOnStatus;
    QMetaObject::invokeMethod(c, [rappel, r] { rappel(r); },
                              c->thread() == QThread::currentThread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
}

void TProbeThread::Boucle()
{
    int n = 0;
    while (!FTermine) {
        if (FHost.isEmpty() && FOnResolve) {
            if (n > 0) {
                n -= 2000;
            } else if (!FTermine) {
                QString hote;
                if (QObject *c = FContexte.data()) {
                    auto resolution = FOnResolve;
                    QMetaObject::invokeMethod(c, [&hote, resolution] { hote = resolution(); },
                                              c->thread() == QThread::currentThread() ? Qt::DirectConnection
                                                                                       : Qt::BlockingQueuedConnection);
                }
                FHost = hote.trimmed();
                n = 30000;
            }
        }
        if (!FTermine)
            Publier(TcpPortOpen(FHost, FPort, DelaiCheckMs));
        for (int attente = 0; attente < PeriodeMs && !FTermine; attente += TRANCHE_MS)
            Dormir(TRANCHE_MS);
    }
    FFini = true;
}

TConnectionMotileThreading::TConnectionMotileThreading(const QString &ALanHost, const QString &ANetHost, quint16 APort,
                                                       QObject *contexte, TExecuteFunc AOnPC, TExecuteFunc AOnLan,
                                                       TExecuteFunc AOnNet, TUpdateHostFunc AOnResolveNet)
    : FContexte(contexte), FOnLan(AOnLan)
{
    PC = TProbeThread::Create(QStringLiteral("127.0.0.1"), APort, contexte, std::move(AOnPC));
    LAN = TProbeThread::Create(ALanHost, APort, contexte, std::move(AOnLan));
    NET = TProbeThread::Create(ANetHost, APort, contexte, std::move(AOnNet), std::move(AOnResolveNet));
}

TConnectionMotileThreading::~TConnectionMotileThreading()
{
    for (auto *t : {&PC, &LAN, &NET})
        if (*t) {
            (*t)->Terminate();
            t->reset();
        }
}

void TConnectionMotileThreading::UpdateLan(const QString &AHost, quint16 APort)
{
    if (LAN) {
        LAN->Terminate();
        LAN.reset();
    }
    if (!AHost.trimmed().isEmpty() && APort != 0)
        LAN = TProbeThread::Create(AHost, APort, FContexte, FOnLan);
}

bool ListDatabases(const QString &serveur, QStringList &liste, const QString &utilisateur, const QString &motDePasse)
{
    const TAdresseServeur a = AnalyserServeur(serveur);
    if (!TcpPortOpen(a.hote, quint16(a.port), 1000))
        return false;
    return ListerBasesPg(serveur, utilisateur, motDePasse, liste);
}
