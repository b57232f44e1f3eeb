#include "connection/Sondes.h"
#include "data/AdresseServeur.h"
#include "data/RequetePg.h"

#include <QMetaObject>
#include <QThread>
#include <thread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

bool TcpPortOpen(const QString &host, quint16 port, int delaiMs)
{
    const QByteArray h = host.trimmed().toUtf8();
    if (h.isEmpty() || port == 0)
        return false;
#ifdef Q_OS_UNIX
    addrinfo indice{};
    indice.ai_socktype = SOCK_STREAM;
    indice.ai_family = AF_UNSPEC;
    addrinfo *res = nullptr;
    if (::getaddrinfo(h.constData(), QByteArray::number(port).constData(), &indice, &res) != 0 || !res)
        return false;
    bool ouvert = false;
    for (addrinfo *a = res; a && !ouvert; a = a->ai_next) {
        const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0)
            continue;
        int r = ::connect(s, a->ai_addr, a->ai_addrlen);
        if (r != 0 && errno == EINPROGRESS) {
            pollfd p{s, POLLOUT, 0};
            if (::poll(&p, 1, delaiMs) == 1) {
                int err = 0;
                socklen_t l = sizeof err;
                r = (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &l) == 0 && err == 0) ? 0 : -1;
            } else {
                r = -1;
            }
        }
        ouvert = r == 0;
        ::close(s);
    }
    ::freeaddrinfo(res);
    return ouvert;
#else
    Q_UNUSED(delaiMs)
    return false;
#endif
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
