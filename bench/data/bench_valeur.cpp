// Cost of the data layer's Valeur on a one-parameter SELECT, against the same
// statement sent with raw libpq on the same connection, in the same run.
#include "base/Deploiement.h"
#include "data/U_Data1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <libpq-fe.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 20000;
    TData1 d;
    d.Connecter(QStringLiteral("."), QStringLiteral("postgres"), false, Deploiement::UtilisateurSql(),
                Deploiement::MotDePasseSql());
    PGconn *c = d.Connexion();

    auto brut = [&](int i) {
        const QByteArray v = QByteArray::number(i);
        const char *valeurs[] = {v.constData()};
        PGresult *r = PQexecParams(c, "SELECT $1::int + 1", 1, nullptr, valeurs, nullptr, nullptr, 0);
        const int x = atoi(PQgetvalue(r, 0, 0));
        PQclear(r);
        return x;
    };
    auto couche = [&](int i) { return d.Valeur(QStringLiteral("SELECT :p0::int + 1"), {i}).toInt(); };

    // Warm-up, then alternating blocks so that both sides see the same machine load.
    for (int i = 0; i < 500; ++i)
        brut(i), couche(i);
    qint64 tBrut = 0, tCouche = 0;
    long long controle = 0;
    const int bloc = 500;
    for (int debut = 0; debut < n; debut += bloc) {
        QElapsedTimer t;
        t.start();
        for (int i = debut; i < debut + bloc; ++i)
            controle += brut(i);
        tBrut += t.nsecsElapsed();
        t.restart();
        for (int i = debut; i < debut + bloc; ++i)
            controle -= couche(i);
        tCouche += t.nsecsElapsed();
    }
    if (controle != 0) {
        fprintf(stderr, "résultats différents\n");
        return 1;
    }
    printf("Valeur (1 paramètre) / libpq brut : %.3f  (objectif <= 1.10 ; %d appels de chaque)\n",
           double(tCouche) / double(tBrut), n);
    return 0;
}
