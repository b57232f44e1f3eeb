#pragma once
// A plant history for the screen benchmarks: a pg_dump -Fc file restored into a new
// database on the local server, as the software's login (objects that need more rights
// may be refused: the tables are what counts).
#include "base/Deploiement.h"
#include "data/Installation.h"
#include "data/Proprietaire.h"
#include "data/RequetePg.h"
#include "data/Sauvegardes.h"
#include "data/ServeurLocal.h"
#include "data/U_Data1.h"

#include <QProcess>
#include <QStandardPaths>

// Path of a PostgreSQL client program (Debian keeps them outside PATH too).
inline QString OutilPostgres(const QString &nom)
{
    QString p = QStandardPaths::findExecutable(nom);
    if (p.isEmpty())
        p = QStandardPaths::findExecutable(nom, {QStringLiteral("/usr/lib/postgresql/15/bin")});
    return p;
}

// Drops and creates `base` as the program's own archive restore does (owned by the owner
// role, through the local server's administration connection: the software's login creates
// no database), restores `dump` into it as the owner role with the dump's rights, and
// gathers the statistics as that restore ends. Returns pg_restore's error output.
inline QByteArray RestaurerDump(const QString &base, const QString &dump)
{
    {
        const TConnexionPg c(ServeurLocal::OuvrirAdministration(QStringLiteral("postgres")));
        ExecuterPg(c, "DROP DATABASE IF EXISTS " + IdentifiantPg(c, base) + " WITH (FORCE)");
        CreerBaseProprietaire(c, base);
    }
    const TConnexionPg c(ServeurLocal::OuvrirAdministration(base));
    QProcess p;
    p.setProcessEnvironment(EnvironnementOutilsPg(c));
    p.start(OutilPostgres(QStringLiteral("pg_restore")),
            {QStringLiteral("--no-owner"), QStringLiteral("--role=") + Deploiement::RoleProprietaire(), QStringLiteral("--dbname"),
             base, dump});
    p.waitForFinished(-1);
    ActualiserStatistiques(c);
    return p.readAllStandardError();
}
