// Live refresh: a change committed on workstation A until RefreshFor runs on the
// interface thread of listener B (TDATA_EV), against a bare NOTIFY round trip between two
// plain connections measured in the same run (median and 99th percentile of each); then
// the same change with 50 listeners at once, each on its own thread like 50 programs,
// the slowest listener against the single listener. With ORMIZAN_BENCH_OCCUPE=n, n
// processes of the benchmark's own keep the processor busy during every measurement
// (both cores of a workstation at work: n = 2).
#include "base/Deploiement.h"
#include "core/IRefreshable.h"
#include "data/Installation.h"
#include "data/U_DATA_EV.h"
#include "data/U_Data1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
QElapsedTimer horloge; // one clock for every thread

double Quantile(std::vector<qint64> v, double q)
{
    std::sort(v.begin(), v.end());
    return double(v[std::min(v.size() - 1, size_t(q * double(v.size())))]) / 1e6;
}

// Arrivals of the current change: the measuring thread sleeps until the last one (it must
// not take the processor from the listeners it waits for).
struct TArrivees {
    std::mutex verrou;
    std::condition_variable fini;
    int attendues = 0;
    int recues = 0;
    void Noter()
    {
        std::lock_guard<std::mutex> l(verrou);
        if (++recues == attendues)
            fini.notify_one();
    }
} arrivees;

// A receiver noting when each table arrives, on the listener's thread.
class TRecepteur : public QObject, public IRefreshable {
    Q_OBJECT
    Q_INTERFACES(IRefreshable)
public:
    std::atomic<qint64> Arrivee{-1};
    void RefreshFor(const QString &table) override
    {
        if (table == QLatin1String("produits") && Arrivee < 0) {
            Arrivee = horloge.nsecsElapsed();
            arrivees.Noter();
        }
    }
};

// Processes that keep the processor busy until the benchmark ends (they die with it).
std::vector<pid_t> Occuper(int n)
{
    std::vector<pid_t> pids;
    for (int i = 0; i < n; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (;;)
                asm volatile("");
        }
        if (pid > 0)
            pids.push_back(pid);
    }
    return pids;
}

void Liberer(const std::vector<pid_t> &pids)
{
    for (pid_t pid : pids)
        kill(pid, SIGKILL);
    for (pid_t pid : pids)
        waitpid(pid, nullptr, 0);
}

// A listener on a thread of its own, with its event loop (one "program").
struct TProgramme {
    QThread fil;
    QObject *contexte = nullptr;
    TDATA_EV *ecoute = nullptr;
    TRecepteur recepteur;
    explicit TProgramme(const TParametresConnexion &p)
    {
        fil.start();
        contexte = new QObject;
        contexte->moveToThread(&fil);
        recepteur.moveToThread(&fil);
        QMetaObject::invokeMethod(contexte, [this, p] {
            ecoute = new TDATA_EV(p);
            ecoute->Destinataires = [this] { return QList<QObject *>{&recepteur}; };
        }, Qt::BlockingQueuedConnection);
    }
    ~TProgramme()
    {
        QMetaObject::invokeMethod(contexte, [this] { delete ecoute; delete contexte; }, Qt::BlockingQueuedConnection);
        fil.quit();
        fil.wait();
    }
};

const QString CHANGEMENT = QStringLiteral("SELECT dbo.P_Admin_Modifier_Produit(p.id, p.designation, p.actif) FROM dbo.produits p WHERE p.id = 1");

// One change on A; waits until every program got it; returns each one's delay (ns) and
// the change's own round trip on A (`commande`). With `depuisValidation`, the change runs
// in a transaction first and the clock starts at its COMMIT (what the listener adds to the
// commit, the change's own work left out).
bool Mesurer(TData1 &a, const std::vector<std::unique_ptr<TProgramme>> &programmes, std::vector<qint64> &delais, qint64 &commande,
             bool depuisValidation = false)
{
    {
        std::lock_guard<std::mutex> l(arrivees.verrou);
        arrivees.attendues = int(programmes.size());
        arrivees.recues = 0;
        for (auto &p : programmes)
            p->recepteur.Arrivee = -1;
    }
    if (depuisValidation) {
        a.Executer(QStringLiteral("BEGIN"));
        a.Executer(CHANGEMENT);
    }
    const qint64 depart = horloge.nsecsElapsed();
    a.Executer(depuisValidation ? QStringLiteral("COMMIT") : CHANGEMENT);
    commande = horloge.nsecsElapsed() - depart;
    {
        std::unique_lock<std::mutex> l(arrivees.verrou);
        if (!arrivees.fini.wait_for(l, std::chrono::seconds(10), [] { return arrivees.recues >= arrivees.attendues; }))
            return false;
    }
    delais.clear();
    for (auto &p : programmes)
        delais.push_back(p->recepteur.Arrivee - depart);
    return true;
}

// Fifty plain LISTENing connections, each read by a thread of its own: what the server's
// fan-out of one notification costs without any listener code (the floor of the 50
// programs' figure).
struct TBruts {
    std::vector<PGconn *> connexions;
    std::vector<std::thread> fils;
    std::unique_ptr<std::atomic<qint64>[]> arrivees;
    std::atomic<bool> fin{false};
    TArrivees compte;
    TBruts(const TParametresConnexion &p, int nb) : arrivees(new std::atomic<qint64>[nb])
    {
        for (int k = 0; k < nb; ++k) {
            connexions.push_back(OuvrirConnexionPg(p, p.Base, 0));
            PQclear(PQexec(connexions.back(), "LISTEN bench_brut50"));
            fils.emplace_back([this, k] {
                PGconn *c = connexions[k];
                while (!fin) {
                    pollfd f{PQsocket(c), POLLIN, 0};
                    if (::poll(&f, 1, 100) <= 0)
                        continue;
                    PQconsumeInput(c);
                    while (PGnotify *m = PQnotifies(c)) {
                        PQfreemem(m);
                        arrivees[k] = horloge.nsecsElapsed();
                        compte.Noter();
                    }
                }
            });
        }
    }
    ~TBruts()
    {
        fin = true;
        for (auto &f : fils)
            f.join();
        for (PGconn *c : connexions)
            PQfinish(c);
    }
    // One NOTIFY on A; each connection's delay (ns), or false when one never got it.
    bool Mesurer(PGconn *a, std::vector<qint64> &delais)
    {
        {
            std::lock_guard<std::mutex> l(compte.verrou);
            compte.attendues = int(connexions.size());
            compte.recues = 0;
        }
        const qint64 depart = horloge.nsecsElapsed();
        PQclear(PQexec(a, "NOTIFY bench_brut50"));
        std::unique_lock<std::mutex> l(compte.verrou);
        if (!compte.fini.wait_for(l, std::chrono::seconds(10), [this] { return compte.recues >= compte.attendues; }))
            return false;
        delais.clear();
        for (size_t k = 0; k < connexions.size(); ++k)
            delais.push_back(arrivees[k] - depart);
        return true;
    }
};

// Bare round trip: NOTIFY committed on A until the plain LISTENing connection has it.
qint64 NotifyBrut(PGconn *a, PGconn *b)
{
    const qint64 depart = horloge.nsecsElapsed();
    PQclear(PQexec(a, "NOTIFY bench_brut"));
    for (;;) {
        pollfd f{PQsocket(b), POLLIN, 0};
        if (::poll(&f, 1, 5000) <= 0)
            return -1;
        PQconsumeInput(b);
        bool recue = false;
        while (PGnotify *m = PQnotifies(b)) {
            recue = true;
            PQfreemem(m);
        }
        if (recue)
            return horloge.nsecsElapsed() - depart;
    }
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    horloge.start();
    const int n = argc > 1 ? atoi(argv[1]) : 200;
    const int nMulti = argc > 2 ? atoi(argv[2]) : 100;
    const QString user = Deploiement::UtilisateurSql(), pass = Deploiement::MotDePasseSql();
    // Another server (the plant's, across a network link) and its installed database when
    // ORMIZAN_BENCH_SERVEUR names one; else a new database on the local server.
    const QString serveur = qEnvironmentVariable("ORMIZAN_BENCH_SERVEUR", QStringLiteral("."));
    const QString base = qEnvironmentVariable("ORMIZAN_BENCH_BASE", QStringLiteral("BENCH_ECOUTE"));
    if (serveur == QLatin1String(".")) {
        {
            TData1 maitre; // the database of an earlier run belongs to the owner role
            maitre.ConnecterProprietaire({QStringLiteral("."), QStringLiteral("postgres"), false, user, pass});
            maitre.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(base));
        }
        InstallerBase(QStringLiteral("."), base, false, user, pass);
    }
    const TParametresConnexion p{serveur, base, false, user, pass};
    const int occupes = qEnvironmentVariableIntValue("ORMIZAN_BENCH_OCCUPE");
    const std::vector<pid_t> occupants = Occuper(occupes);
    if (occupes > 0)
        printf("Processeur occupé par %d processus pendant les mesures\n", occupes);
    TData1 a;
    a.Connecter(p.Serveur, base, false, user, pass);
    a.OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
    PGconn *brutA = OuvrirConnexionPg(p, base, 0), *brutB = OuvrirConnexionPg(p, base, 0);
    PQclear(PQexec(brutB, "LISTEN bench_brut"));

    // One listener, alternating with the bare round trip so that both see the same load.
    // Goals: across a network, or with the processor busy, 5 times a bare NOTIFY; on a quiet
    // loopback, 2 times; the slowest of 50 listeners, 3 times a single one.
    const double objectif = serveur != QLatin1String(".") || occupes > 0 ? 5 : 2;
    std::vector<qint64> ecoute, brut, commandes, validation, d;
    qint64 commande = 0;
    {
        std::vector<std::unique_ptr<TProgramme>> un;
        un.push_back(std::make_unique<TProgramme>(p));
        const int lectures0 = un[0]->ecoute->LecturesEV();
        for (int i = 0; i < n + 20; ++i) {
            if (!Mesurer(a, un, d, commande)) {
                fprintf(stderr, "changement non reçu\n");
                Liberer(occupants);
                return 1;
            }
            const qint64 b = NotifyBrut(brutA, brutB);
            if (b < 0) {
                fprintf(stderr, "NOTIFY non reçu\n");
                Liberer(occupants);
                return 1;
            }
            if (i >= 20) {
                ecoute.push_back(d[0]);
                brut.push_back(b);
                commandes.push_back(commande);
            }
            if (!Mesurer(a, un, d, commande, true)) {
                fprintf(stderr, "validation non reçue\n");
                Liberer(occupants);
                return 1;
            }
            if (i >= 20)
                validation.push_back(d[0]);
        }
        printf("Un poste : changement -> RefreshFor %.3f ms (médiane), %.3f ms (99e centile) ; NOTIFY brut %.3f / %.3f ms\n",
               Quantile(ecoute, 0.5), Quantile(ecoute, 0.99), Quantile(brut, 0.5), Quantile(brut, 0.99));
        printf("  rapport médiane %.2f (objectif <= %.0f), rapport 99e centile %.2f ; lectures de EV par changement %.2f\n",
               Quantile(ecoute, 0.5) / Quantile(brut, 0.5), objectif, Quantile(ecoute, 0.99) / Quantile(brut, 0.99),
               double(un[0]->ecoute->LecturesEV() - lectures0) / (2 * (n + 20)));
        printf("  dont la commande du changement sur A : %.3f ms (médiane) ; depuis le COMMIT seul : %.3f ms (médiane), "
               "rapport %.2f au NOTIFY brut\n",
               Quantile(commandes, 0.5), Quantile(validation, 0.5), Quantile(validation, 0.5) / Quantile(brut, 0.5));
    }

    // Fifty programs at once (skipped when asked for 0 changes).
    const int nb = 50;
    if (nMulti <= 0) {
        Liberer(occupants);
        PQfinish(brutA);
        PQfinish(brutB);
        return 0;
    }
    std::vector<std::unique_ptr<TProgramme>> cinquante;
    for (int i = 0; i < nb; ++i)
        cinquante.push_back(std::make_unique<TProgramme>(p));
    std::vector<std::vector<qint64>> parPoste(nb), parConnexion(nb);
    for (int i = 0; i < nMulti + 10; ++i) {
        if (!Mesurer(a, cinquante, d, commande)) {
            fprintf(stderr, "changement non reçu par tous les postes\n");
            Liberer(occupants);
            return 1;
        }
        if (i >= 10)
            for (int k = 0; k < nb; ++k)
                parPoste[k].push_back(d[k]);
    }
    cinquante.clear();
    // Then the bare connections (a server's connections would not hold both at once).
    {
        TBruts bruts(p, nb);
        for (int i = 0; i < nMulti + 10; ++i) {
            if (!bruts.Mesurer(brutA, d)) {
                fprintf(stderr, "NOTIFY non reçu par toutes les connexions\n");
                Liberer(occupants);
                return 1;
            }
            if (i >= 10)
                for (int k = 0; k < nb; ++k)
                    parConnexion[k].push_back(d[k]);
        }
    }
    double pireMediane = 0, pireP99 = 0, pireBrut = 0;
    for (const auto &v : parPoste) {
        pireMediane = std::max(pireMediane, Quantile(v, 0.5));
        pireP99 = std::max(pireP99, Quantile(v, 0.99));
    }
    for (const auto &v : parConnexion)
        pireBrut = std::max(pireBrut, Quantile(v, 0.5));
    printf("50 postes : poste le plus lent %.3f ms (médiane), %.3f ms (99e centile) ; / un poste : %.2f (objectif <= 3) et %.2f ; "
           "/ NOTIFY brut : %.2f et %.2f\n",
           pireMediane, pireP99, pireMediane / Quantile(ecoute, 0.5), pireP99 / Quantile(ecoute, 0.99),
           pireMediane / Quantile(brut, 0.5), pireP99 / Quantile(brut, 0.99));
    printf("  50 connexions nues, mesurées ensuite : la plus lente %.3f ms (médiane), %.2f fois une seule\n", pireBrut,
           pireBrut / Quantile(brut, 0.5));
    Liberer(occupants);
    PQfinish(brutA);
    PQfinish(brutB);
    return 0;
}

#include "bench_data_ev.moc"
