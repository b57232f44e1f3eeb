// Round trip of a change notification: a statement committed on one connection until the
// LISTENing connection has received it, against the same statement's own round trip on its
// connection, in the same run (median of each).
#include "base/Deploiement.h"
#include "data/Installation.h"
#include "data/Proprietaire.h"
#include "data/U_Data1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <poll.h>
#include <vector>

namespace {
double Mediane(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return double(v[v.size() / 2]);
}

void Executer(PGconn *c, const char *sql)
{
    PGresult *r = PQexec(c, sql);
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        fprintf(stderr, "%s : %s\n", sql, PQresultErrorMessage(r));
        exit(1);
    }
    PQclear(r);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 300;
    const QString user = Deploiement::UtilisateurSql(), pass = Deploiement::MotDePasseSql();
    const QString base = QStringLiteral("BENCH_NOTIFICATION");
    {
        TData1 maitre; // databases belong to the owner role
        maitre.ConnecterProprietaire({QStringLiteral("."), QStringLiteral("postgres"), false, user, pass});
        maitre.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(base));
    }
    InstallerBase(QStringLiteral("."), base, false, user, pass);
    const TParametresConnexion p{QStringLiteral("."), base, false, user, pass};
    PGconn *ecoute = OuvrirConnexionPg(p, base, 0);
    PGconn *poste = OuvrirConnexionProprietaire(p, base); // a direct write: the owner role's
    Executer(ecoute, "LISTEN ormizan_ev");
    const char *sql = "UPDATE dbo.produits SET designation = designation WHERE id = 1";

    std::vector<qint64> allerRetour, instruction;
    for (int i = 0; i < n + 20; ++i) {
        QElapsedTimer t;
        t.start();
        Executer(poste, sql);
        const qint64 fin = t.nsecsElapsed();
        bool recue = false;
        while (!recue) {
            pollfd f{PQsocket(ecoute), POLLIN, 0};
            if (::poll(&f, 1, 2000) <= 0) {
                fprintf(stderr, "notification non reçue\n");
                return 1;
            }
            PQconsumeInput(ecoute);
            while (PGnotify *m = PQnotifies(ecoute)) {
                recue = true;
                PQfreemem(m);
            }
        }
        const qint64 total = t.nsecsElapsed();
        if (i >= 20) { // warm-up first
            allerRetour.push_back(total);
            instruction.push_back(fin);
        }
    }
    printf("Notification reçue par l'autre connexion : médiane %.3f ms ; / aller-retour de l'instruction elle-même : %.2f  (%d mesures)\n",
           Mediane(allerRetour) / 1e6, Mediane(allerRetour) / Mediane(instruction), n);
    PQfinish(ecoute);
    PQfinish(poste);
    return 0;
}
