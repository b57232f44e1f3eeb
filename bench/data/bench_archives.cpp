// Archives of a plant history, in one run on the local server ".": the backup service's work
// (run here in process on its administration connection) archiving it (backup, check, ZIP
// packing and its verification) against pg_dump -Fc plus zip -P by hand, and opening the
// archive (extraction, restore into the archive database) against unzip plus pg_restore by hand. The history is the dump named by ORMIZAN_BENCH_DUMP (pg_dump -Fc of a
// demonstration database, for example ten years), else a generated one of N days (argument,
// default 365).
#include "base/Deploiement.h"
#include "../sql/OutilsBench.h"
#include "base/Erreurs.h"
#include "data/Archives.h"
#include "data/RequetePg.h"
#include "data/Sauvegardes.h"
#include "data/ServeurLocal.h"
#include "data/TravauxSauvegardes.h"
#include "demo/Generateur.h"
#include "demo/PreparationBase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QString Base = QStringLiteral("BENCH_ARCHIVES");

TParametresConnexion Serveur(const QString &base = Base)
{
    return {QStringLiteral("."), base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()};
}

void Outil(const QString &outil, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(outil, args);
    if (!p.waitForStarted() || !p.waitForFinished(-1) || p.exitCode() != 0) {
        fprintf(stderr, "%s a échoué\n", qPrintable(outil));
        exit(1);
    }
}

// Drops a database of the bench (its restore may still be analysed by the server) as its
// owner: the software's login for the copies it created, else the owner role.
void Supprimer(const QString &base)
{
    {
        TData1 m;
        m.Connecter(QStringLiteral("."), QStringLiteral("postgres"), false, Deploiement::UtilisateurSql(),
                    Deploiement::MotDePasseSql());
        try {
            m.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(base));
            return;
        } catch (const EBaseDonnees &e) {
            if (e.EtatSql() != QLatin1String("42501")) // not the login's: the installed database
                throw;
        }
    }
    SupprimerBase(base);
}

// A statement of the owner role (the software's login creates no database).
void Sql(const QString &sql)
{
    TData1 m;
    m.ConnecterProprietaire(Serveur(QStringLiteral("postgres")));
    m.Executer(sql);
}

double Secondes(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IONBF, 0);
    const QString dump = qEnvironmentVariable("ORMIZAN_BENCH_DUMP");
    QTemporaryDir dossier;
    const QString mdp = Deploiement::MotDePasseArchives();

    if (!dump.isEmpty() && QFileInfo::exists(dump)) {
        Supprimer(Base);
        Sql(QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE template0 ENCODING 'UTF8'").arg(Base));
        Outil(QStringLiteral("pg_restore"), {QStringLiteral("--no-owner"), QStringLiteral("-d"), Base, dump},
              EnvironnementOutilsPg(Serveur(), Base));
        printf("Historique : %s\n", qPrintable(dump));
    } else {
        const int jours = argc > 1 ? atoi(argv[1]) : 365;
        PreparerBaseVide(Serveur(), Base, true, QString());
        TOptionsDemo o;
        o.jours = jours;
        o.graine = 1;
        o.mdpAdmin = Deploiement::MotDePasseAdminInitial();
        o.mdpComptes = QStringLiteral("bench-archives");
        GenererDemo(Serveur(), Base, o, {});
        printf("Historique généré : %d jours\n", jours);
    }
    TData1 d;
    d.Connecter(QStringLiteral("."), Base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
    printf("Taille de la base : %.0f Mo\n", d.Valeur(QStringLiteral("SELECT pg_database_size(current_database())")).toDouble() / 1048576.0);
    const QProcessEnvironment env = EnvironnementOutilsPg(Serveur(), Base);
    const TConnexionPg administration(ServeurLocal::OuvrirAdministration(Base));
    TTravailServeur travail;
    travail.Connexion = administration;
    travail.Outils = EnvironnementOutilsPg(administration);
    travail.Dossier = dossier.filePath(QStringLiteral("programme"));

    // Archiving.
    const QString main = dossier.filePath(QStringLiteral("main"));
    QDir().mkpath(main);
    const double dumpZip = Secondes([&] {
        Outil(QStringLiteral("pg_dump"), {QStringLiteral("-Fc"), QStringLiteral("-f"), main + QStringLiteral("/b.dump")}, env);
        Outil(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-j"), QStringLiteral("-P"), mdp,
                                      main + QStringLiteral("/b.zip"), main + QStringLiteral("/b.dump")});
    });
    TResultatArchivage r;
    QElapsedTimer etapes;
    etapes.start();
    QString etape;
    travail.Suivi = [&](const QString &e, int) {
        if (e != etape) {
            printf("  %6.1f s : %s\n", etapes.nsecsElapsed() / 1e9, qPrintable(e));
            etape = e;
        }
    };
    const double archivage = Secondes([&] { r = ArchiverSurServeur(travail); });
    if (!r.Fichier.endsWith(QLatin1String(".zip"))) {
        fprintf(stderr, "archive non compressée : %s\n", qPrintable(r.Avertissement));
        return 1;
    }

    // Opening.
    const QString cibleMain = Base + QStringLiteral("_main");
    const double unzipRestore = Secondes([&] {
        Outil(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("-P"), mdp, main + QStringLiteral("/b.zip"),
                                        QStringLiteral("-d"), main + QStringLiteral("/x")});
        Supprimer(cibleMain);
        Sql(QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE template0 ENCODING 'UTF8'").arg(cibleMain));
        Outil(QStringLiteral("pg_restore"), {QStringLiteral("--no-owner"), QStringLiteral("--single-transaction"), QStringLiteral("-d"),
                                             cibleMain, main + QStringLiteral("/x/b.dump")},
              env);
    });
    QString archive;
    travail.Suivi = {};
    const double ouverture = Secondes(
        [&] { archive = RestaurerSurServeur(travail, QFileInfo(r.Fichier).fileName(), Base + MARQUEUR_ARCHIVE + QStringLiteral("bench")); });

    printf("Archiver la base : %.1f s ; pg_dump -Fc + zip -P : %.1f s ; rapport %.2f (objectif <= 1.2)\n", archivage, dumpZip,
           archivage / dumpZip);
    printf("Ouvrir l'archive : %.1f s ; unzip + pg_restore : %.1f s ; rapport %.2f (objectif <= 1.2)\n", ouverture, unzipRestore,
           ouverture / unzipRestore);
    printf("Taille de l'archive : %.1f Mo (zip à la main : %.1f Mo)\n", QFileInfo(r.Fichier).size() / 1048576.0,
           QFileInfo(main + QStringLiteral("/b.zip")).size() / 1048576.0);

    d.Deconnecter();
    SupprimerBaseServeur(administration, archive);
    Supprimer(cibleMain);
    Supprimer(Base);
    return 0;
}
