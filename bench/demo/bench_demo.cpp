// Generation of a demonstration history on a new database of the local server ".":
// days generated per second, the cost of one procedure call of the generation against
// a plain single-row INSERT + COMMIT on the same server (measured before and after, so
// that both see the same machine load), and the database size per year of history
// (pg_database_size before and after), all in one run.
#include "app/Deploiement.h"
#include "demo/Generateur.h"
#include "demo/PreparationBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <libpq-fe.h>

namespace {

const QString Base = QStringLiteral("BENCH_DEMO");

TParametresConnexion Serveur()
{
    return {QStringLiteral("."), Base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()};
}

qint64 Taille(TData1 &d) { return d.Valeur(QStringLiteral("SELECT pg_database_size(current_database())")).toLongLong(); }

// Mean time of a single-row INSERT + COMMIT, in nanoseconds, with the generator's commit setting.
double InsertionSimple(TData1 &d, int n)
{
    d.Executer(QStringLiteral("SET synchronous_commit = off"));
    d.Executer(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ligne_simple (id serial, jour date, produit int, nb int, texte text)"));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        d.Executer(QStringLiteral("INSERT INTO ligne_simple (jour, produit, nb, texte) VALUES (current_date, :p0, :p1, 'camion')"),
                   {1 + i % 2, i});
    return double(t.nsecsElapsed()) / n;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int jours = argc > 1 ? atoi(argv[1]) : 365;
    PreparerBaseVide(Serveur(), Base, true, QString());
    TData1 d;
    d.Connecter(QStringLiteral("."), Base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
    const qint64 vide = Taille(d);
    const double insertionAvant = InsertionSimple(d, 2000);

    TOptionsDemo o;
    o.jours = jours;
    o.graine = 1;
    o.mdpAdmin = Deploiement::MotDePasseAdminInitial();
    o.mdpComptes = QStringLiteral("bench-demo");
    const TBilanDemo b = GenererDemo(Serveur(), Base, o);

    const double insertionApres = InsertionSimple(d, 2000);
    d.Executer(QStringLiteral("DROP TABLE ligne_simple"));
    const qint64 pleine = Taille(d);
    d.Deconnecter();
    {
        TData1 maitre;
        maitre.Connecter(QStringLiteral("."), QStringLiteral("postgres"), false, Deploiement::UtilisateurSql(),
                         Deploiement::MotDePasseSql());
        maitre.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(Base));
    }

    const double secondes = b.dureeMs / 1000.0;
    const double parAppelNs = b.dureeMs * 1e6 / qMax<qint64>(1, b.appels.appels);
    const double parAn = double(pleine - vide) * 365.0 / jours / (1024.0 * 1024.0);
    printf("Historique de %d jours : %.1f s, soit %.2f jours/s (%lld appels, %.0f appels/s ; refus inattendus : %lld)\n",
           jours, secondes, jours / qMax(0.001, secondes), qlonglong(b.appels.appels), b.appels.appels / qMax(0.001, secondes),
           qlonglong(b.appels.inattendus));
    printf("Un appel de la génération / INSERT+COMMIT d'une ligne : %.2f\n", parAppelNs / ((insertionAvant + insertionApres) / 2));
    printf("Taille de la base par année d'historique : %.1f Mo (base neuve %.1f Mo, après %d jours %.1f Mo)\n", parAn,
           vide / 1048576.0, jours, pleine / 1048576.0);
    printf("Dix ans à ce rythme : %.0f min\n", 3650.0 / qMax(0.001, jours / qMax(0.001, secondes)) / 60.0);
    return b.appels.inattendus == 0 ? 0 : 1;
}
