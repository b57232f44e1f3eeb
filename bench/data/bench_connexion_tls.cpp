// Log-in over TLS against log-in without TLS on loopback: a connection of the software's
// login, the user's session opened by P_Connexion, the connection closed; rounds of the
// two alternate on one server of the bench's own (the plant server's certificates, with
// loopback lines that accept both), medians reported with their ratio.
#include "base/Deploiement.h"
#include "base/Erreurs.h"
#include "data/Installation.h"
#include "data/ReseauServeur.h"
#include "data/ServeurLocal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <stdexcept>
#include <cstdio>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

int PortLibre()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &l);
    ::close(s);
    return ntohs(a.sin_port);
}

double Mediane(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One log-in: connection, P_Connexion, end. Returns milliseconds, or -1 on failure.
double Connexion(const QByteArray &conninfo)
{
    QElapsedTimer t;
    t.start();
    PGconn *c = PQconnectdb(conninfo.constData());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
        PGresult *r = PQexec(c, "CALL dbo.P_Connexion('admin', 'admin', NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
        ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok)
            fprintf(stderr, "%s", PQresultErrorMessage(r));
        PQclear(r);
    } else {
        fprintf(stderr, "%s", PQerrorMessage(c));
    }
    PQfinish(c);
    return ok ? double(t.nsecsElapsed()) / 1e6 : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 100;
    QTemporaryDir dossier(QStringLiteral("/tmp/ormizan-bench-tls-XXXXXX"));
    ::chmod(QFile::encodeName(dossier.path()).constData(), 0755);
    qputenv("ORMIZAN_LOCAL_DIR", dossier.path().toUtf8());
    const int port = PortLibre();
    int code = 0;
    try {
        ReseauServeur::TReseau r;
        r.adresse = QStringLiteral("127.0.0.1");
        r.port = port;
        r.reseaux = {QStringLiteral("127.0.0.0/8")};
        ReseauServeur::Activer(r, QDateTime::currentDateTime());
        // Local only keeps TLS offered (the certificates stay) and lets loopback in without it.
        ReseauServeur::Desactiver();
        const QString base = QStringLiteral("BENCH_CONNEXION");
        InstallerBase(QStringLiteral("."), base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
        const QByteArray commun = QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 password='%4' ")
                                      .arg(port)
                                      .arg(base, Deploiement::UtilisateurSql(),
                                           QString(Deploiement::MotDePasseSql()).replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                                               .replace(QLatin1Char('\''), QLatin1String("\\'")))
                                      .toUtf8();
        const QByteArray tls = commun + "sslmode=verify-full sslrootcert='" + ReseauServeur::FichierAutorite().toUtf8() + "'";
        const QByteArray clair = commun + "sslmode=disable";
        std::vector<double> avec, sans;
        for (int i = 0; i < n + 5; ++i) {
            const double a = Connexion(tls), b = Connexion(clair);
            if (a < 0 || b < 0)
                throw std::runtime_error("connexion refusée");
            if (i >= 5) {
                avec.push_back(a);
                sans.push_back(b);
            }
        }
        printf("Connexion et ouverture de session sur 127.0.0.1 (%d fois chacune, alternées) :\n", n);
        printf("  avec TLS vérifié %.2f ms (médiane), sans TLS %.2f ms ; rapport %.2f (indicatif)\n", Mediane(avec), Mediane(sans),
               Mediane(avec) / Mediane(sans));
    } catch (const std::exception &e) {
        fprintf(stderr, "bench_connexion_tls : %s\n", qPrintable(MessageErreur(e)));
        code = 1;
    }
    try {
        ServeurLocal::Arreter({}, true);
    } catch (...) {
    }
    return code;
}
