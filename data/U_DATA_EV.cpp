#include "data/U_DATA_EV.h"
#include "base/Erreurs.h"
#include "data/ConfianceServeur.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QSocketNotifier>
#include <QTimer>
#include <cstring>
#include <thread>

#include <libpq-fe.h>
#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

// Shared between the listener and a background reconnection: the reconnection hands
// its connection over only while the listener still exists.
struct TDATA_EV::TJeton {
    QMutex verrou;
    TDATA_EV *cible = nullptr;
};

namespace {

// The stamps in the notifications' own fixed-width form (whatever the session's DateStyle).
const char *const REQUETE_EV = "SELECT TB, to_char(Date_EV, 'YYYY-MM-DD HH24:MI:SS.MS') FROM dbo.EV";

// The delivery of a pass, posted ahead of the interface's ordinary posted work.
const QEvent::Type LIVRAISON = static_cast<QEvent::Type>(QEvent::registerEventType());

// A notification's payload: "table<TAB>stamp", or the table alone (no stamp known).
void LirePayload(const char *payload, QString &table, QByteArray &stamp)
{
    const char *tab = std::strrchr(payload, '\t');
    table = QString::fromUtf8(payload, tab ? int(tab - payload) : -1).trimmed();
    stamp = tab ? QByteArray(tab + 1) : QByteArray();
}

// A listener waits silently: a cut cable must still be noticed. TCP keep-alive probes
// end a dead connection within about half a minute (unix sockets need none).
void DetecterCoupure(PGconn *c)
{
#ifdef Q_OS_LINUX
    const int s = PQsocket(c);
    sockaddr_storage a{};
    socklen_t l = sizeof a;
    if (s < 0 || ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &l) != 0 || (a.ss_family != AF_INET && a.ss_family != AF_INET6))
        return;
    const int un = 1, inactif = 10, intervalle = 5, essais = 4, delaiMs = 30000;
    ::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &un, sizeof un);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &inactif, sizeof inactif);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &intervalle, sizeof intervalle);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPCNT, &essais, sizeof essais);
    ::setsockopt(s, IPPROTO_TCP, TCP_USER_TIMEOUT, &delaiMs, sizeof delaiMs);
#else
    Q_UNUSED(c)
#endif
}

// LISTEN on a fresh connection; throws the server's error.
void Ecouter(PGconn *c)
{
    PGresult *r = PQexec(c, (QByteArray("LISTEN ") + TDATA_EV::CANAL).constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) {
        const EBaseDonnees e = ErreurPg(c, r);
        PQclear(r);
        throw e;
    }
    PQclear(r);
}

// A connection opened by a worker: freed unless the listener takes it.
struct TConnexionNeuve {
    PGconn *c = nullptr;
    explicit TConnexionNeuve(PGconn *x) : c(x) {}
    ~TConnexionNeuve()
    {
        if (c)
            PQfinish(c);
    }
    PGconn *Prendre()
    {
        PGconn *x = c;
        c = nullptr;
        return x;
    }
};

} // namespace

TDATA_EV::TDATA_EV(const TParametresConnexion &p, QObject *parent)
    : QObject(parent), FParametres(p), FJeton(std::make_shared<TJeton>())
{
    FJeton->cible = this;
    PGconn *c = OuvrirConnexionPg(p, p.Base, 0);
    try {
        Ecouter(c);
    } catch (...) {
        PQfinish(c);
        throw;
    }
    Brancher(c);
    try {
        LoadStamps();
    } catch (...) {
        Perdu(QString());
        throw;
    }
    FReprise = new QTimer(this);
    FReprise->setSingleShot(true);
    connect(FReprise, &QTimer::timeout, this, &TDATA_EV::Reconnecter);
    if (!EcouteurChangements())
        DefinirEcouteurChangements(this);
}

TDATA_EV::~TDATA_EV()
{
    {
        QMutexLocker verrou(&FJeton->verrou);
        FJeton->cible = nullptr;
    }
    if (EcouteurChangements() == this)
        DefinirEcouteurChangements(nullptr);
    delete FLecture;
    if (FConn)
        PQfinish(FConn);
}

void TDATA_EV::Brancher(PGconn *c)
{
    FConn = c;
    FInAlert = false;
    FAlertPending = false;
    DetecterCoupure(c);
    PQsetnonblocking(c, 1);
    FLecture = new QSocketNotifier(PQsocket(c), QSocketNotifier::Read, this);
    connect(FLecture, &QSocketNotifier::activated, this, &TDATA_EV::Lire);
    FRaison.clear();
}

void TDATA_EV::LoadStamps()
{
    if (!FConn)
        return;
    PQsetnonblocking(FConn, 0);
    PGresult *r = PQexec(FConn, REQUETE_EV);
    PQsetnonblocking(FConn, 1);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const EBaseDonnees e = ErreurPg(FConn, r);
        PQclear(r);
        throw e;
    }
    ++FLectures;
    FStamps.clear();
    for (int i = 0; i < PQntuples(r); ++i)
        FStamps.insert(QString::fromUtf8(PQgetvalue(r, i, 0)).trimmed(), QByteArray(PQgetvalue(r, i, 1)));
    PQclear(r);
    // Notifications that came with the read are already off the socket: no wake-up will
    // announce them.
    QMetaObject::invokeMethod(this, &TDATA_EV::Lire, Qt::QueuedConnection);
}

void TDATA_EV::Perdu(const QString &raison)
{
    delete FLecture;
    FLecture = nullptr;
    if (FConn)
        PQfinish(FConn);
    FConn = nullptr;
    FInAlert = false;
    FRaison = raison;
    if (!raison.isEmpty()) {
        Q_EMIT EtatChange(false, raison);
        PlanifierReconnexion();
    }
}

void TDATA_EV::Lire()
{
    if (!FConn)
        return;
    if (!PQconsumeInput(FConn) || PQstatus(FConn) != CONNECTION_OK) {
        Perdu(QString::fromUtf8(PQerrorMessage(FConn)).trimmed());
        return;
    }
    // The result of a read of EV first: libpq takes in the notifications that follow it
    // in the same data only while the result is collected, so they are drained after.
    bool relire = false;
    if (FInAlert) {
        while (!PQisBusy(FConn)) {
            PGresult *r = PQgetResult(FConn);
            if (!r) {
                FInAlert = false;
                relire = FAlertPending;
                FAlertPending = false;
                break;
            }
            Resultat(r);
            PQclear(r);
            if (!FConn)
                return;
        }
    }
    // Every notification taken in so far: those with a stamp are settled here; one read of
    // EV serves all those without (and, after a reconnection, the full pass's read serves
    // them all).
    while (PGnotify *n = PQnotifies(FConn)) {
        QString table;
        QByteArray stamp;
        LirePayload(n->extra, table, stamp);
        PQfreemem(n);
        if (stamp.isEmpty() || table.isEmpty() || FPassePleine)
            relire = true;
        else
            Noter(table, stamp, false);
    }
    if (relire)
        Alerte();
    Poster();
}

void TDATA_EV::Alerte()
{
    if (!FConn)
        return;
    if (FInAlert) {
        FAlertPending = true;
        return;
    }
    if (!PQsendQuery(FConn, REQUETE_EV)) {
        Perdu(QString::fromUtf8(PQerrorMessage(FConn)).trimmed());
        return;
    }
    FInAlert = true;
    ++FLectures;
    PQflush(FConn);
}

void TDATA_EV::Resultat(PGresult *r)
{
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        // A refused read (rights, missing table) only loses this wake-up; a dead
        // connection is noticed by the next read of the socket.
        if (PQstatus(FConn) != CONNECTION_OK)
            Perdu(ErreurPg(FConn, r).Message());
        return;
    }
    const bool pleine = FPassePleine;
    FPassePleine = false;
    for (int i = 0; i < PQntuples(r); ++i)
        Noter(QString::fromUtf8(PQgetvalue(r, i, 0)).trimmed(), QByteArray(PQgetvalue(r, i, 1)), pleine);
    Poster();
}

void TDATA_EV::Noter(const QString &table, const QByteArray &stamp, bool pleine)
{
    // A stamp never goes back, and one commit gives each table one stamp: a stamp not past
    // the one seen was delivered already (by the read or the notification that saw it).
    // A full pass (a new connection, maybe another database) takes what it reads as is.
    const auto it = FStamps.constFind(table);
    if (!pleine && it != FStamps.cend() && !(stamp > it.value()))
        return;
    FStamps.insert(table, stamp);
    FPending.insert(table);
}

void TDATA_EV::Poster()
{
    if (FPending.empty() || FPosted)
        return;
    FPosted = true;
    QCoreApplication::postEvent(this, new QEvent(LIVRAISON), Qt::HighEventPriority);
}

bool TDATA_EV::event(QEvent *e)
{
    if (e->type() != LIVRAISON)
        return QObject::event(e);
    Livrer();
    return true;
}

void TDATA_EV::Livrer()
{
    FPosted = false;
    if (FInNotify)
        return; // the running pass posts again at its end
    FInNotify = true;
    const std::set<QString> tables = std::move(FPending);
    FPending.clear();
    ++FPasse;
    QStringList livrees;
    for (const QString &table : tables) {
        QList<QPointer<QObject>> instantane;
        if (Destinataires)
            for (QObject *o : Destinataires())
                instantane << o;
        for (const QPointer<QObject> &o : instantane) {
            if (!o)
                continue;
            if (IRefreshable *r = qobject_cast<IRefreshable *>(o.data())) {
                // One failing receiver never keeps the others from being told; the
                // failure is reported, never swallowed.
                try {
                    r->RefreshFor(table);
                } catch (const std::exception &e) {
                    Q_EMIT RafraichissementEchoue(table, MessageErreur(e));
                } catch (...) {
                    Q_EMIT RafraichissementEchoue(table, QStringLiteral("erreur inconnue"));
                }
            }
        }
        livrees << table;
    }
    FInNotify = false;
    Q_EMIT PasseLivree(FPasse, livrees);
    Poster();
}

void TDATA_EV::Reprendre(const TParametresConnexion &p)
{
    QMetaObject::invokeMethod(
        this,
        [this, p] {
            const bool autreBase = p.Serveur != FParametres.Serveur || p.Base != FParametres.Base
                                   || p.Utilisateur != FParametres.Utilisateur;
            FParametres = p;
            if (autreBase && FConn) {
                Perdu(QString());
                FPassePleine = true;
                Reconnecter();
            } else if (FConn) {
                Alerte();
            } else if (!FEnReconnexion) {
                FReprise->stop();
                Reconnecter();
            }
        },
        Qt::QueuedConnection);
}

void TDATA_EV::PlanifierReconnexion()
{
    FPassePleine = true;
    if (FReprise && !FEnReconnexion)
        FReprise->start(DelaiReconnexionMs);
}

void TDATA_EV::Reconnecter()
{
    if (FConn || FEnReconnexion)
        return;
    FEnReconnexion = true;
    // Opening a connection may wait for the network: it runs on a worker, which hands
    // the new connection back to this listener's thread (or frees it when the listener
    // is gone).
    std::thread([jeton = FJeton, p = FParametres] {
        PGconn *c = nullptr;
        QString erreur;
        bool refuse = false;
        try {
            c = OuvrirConnexionPg(p, p.Base, 0);
            Ecouter(c);
        } catch (const std::exception &e) {
            if (c)
                PQfinish(c);
            c = nullptr;
            erreur = MessageErreur(e);
            refuse = dynamic_cast<const ERefusServeur *>(&e) != nullptr;
        }
        auto conn = std::make_shared<TConnexionNeuve>(c);
        QMutexLocker verrou(&jeton->verrou);
        if (!jeton->cible)
            return;
        TDATA_EV *moi = jeton->cible;
        QMetaObject::invokeMethod(
            moi,
            [moi, conn, erreur, refuse] {
                moi->FEnReconnexion = false;
                if (!conn->c) {
                    moi->FRaison = erreur;
                    // An untrusted server is not tried again: the listener waits for Reprendre.
                    if (refuse)
                        Q_EMIT moi->EtatChange(false, erreur);
                    else
                        moi->PlanifierReconnexion();
                    return;
                }
                moi->Brancher(conn->Prendre());
                moi->FPassePleine = true;
                Q_EMIT moi->EtatChange(true, QString());
                // Changes made while nobody listened: one full pass.
                moi->Alerte();
            },
            Qt::QueuedConnection);
    }).detach();
}
