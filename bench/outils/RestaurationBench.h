#pragma once
// A plant history for the screen benchmarks: a pg_dump -Fc file restored into a new
// database on the local server, as the software's login (objects that need more rights
// may be refused: the tables are what counts).
#include "base/Deploiement.h"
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

// Drops and creates `base`, restores `dump` into it; returns pg_restore's error output.
inline QByteArray RestaurerDump(const QString &base, const QString &dump)
{
    const QString user = Deploiement::UtilisateurSql(), pass = Deploiement::MotDePasseSql();
    {
        TData1 maitre;
        maitre.Connecter(QStringLiteral("."), QStringLiteral("postgres"), false, user, pass);
        maitre.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(base));
        maitre.Executer(QStringLiteral("CREATE DATABASE \"%1\"").arg(base));
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), pass);
    p.setProcessEnvironment(env);
    p.start(OutilPostgres(QStringLiteral("pg_restore")),
            {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("-h"), ServeurLocal::Hote(),
             QStringLiteral("-p"), QString::number(ServeurLocal::Port()), QStringLiteral("-U"), user, QStringLiteral("-d"),
             base, dump});
    p.waitForFinished(-1);
    return p.readAllStandardError();
}
