// Installing a new database from the embedded scripts, against cloning an installed
// template database on the same server, in the same run.
#include "base/Deploiement.h"
#include "data/Installation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 3;
    const QString user = Deploiement::UtilisateurSql(), pass = Deploiement::MotDePasseSql();
    TData1 maitre;
    maitre.ConnecterProprietaire({QStringLiteral("."), QStringLiteral("postgres"), false, user, pass}); // databases belong to the owner role
    auto supprimer = [&](const QString &nom) {
        maitre.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(nom));
    };
    supprimer(QStringLiteral("BENCH_MODELE"));
    InstallerBase(QStringLiteral("."), QStringLiteral("BENCH_MODELE"), false, user, pass);

    qint64 tInstall = 0, tClone = 0;
    for (int i = 0; i < n; ++i) {
        const QString a = QStringLiteral("BENCH_INSTALL_%1").arg(i), b = QStringLiteral("BENCH_CLONE_%1").arg(i);
        supprimer(a);
        supprimer(b);
        QElapsedTimer t;
        t.start();
        InstallerBase(QStringLiteral("."), a, false, user, pass);
        tInstall += t.nsecsElapsed();
        t.restart();
        maitre.Executer(QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"BENCH_MODELE\"").arg(b));
        tClone += t.nsecsElapsed();
        supprimer(a);
        supprimer(b);
    }
    supprimer(QStringLiteral("BENCH_MODELE"));
    printf("Installation depuis les scripts / clonage d'un modèle : %.2f  (%d de chaque)\n",
           double(tInstall) / double(tClone), n);
    return 0;
}
