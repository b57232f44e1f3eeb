// Generation of a demonstration history on a new database of the local server ".":
// days generated per second, the cost of one procedure call of the generation against
// a plain single-row INSERT + COMMIT on the same server (measured before and after, so
// that both see the same machine load), and the database size per year of history
// (pg_database_size before and after), and how much slower a day is at the end of the
// history than at its start, all in one run. Argument: days of history (default 365).
#include "base/Deploiement.h"
#include "demo/Generateur.h"
#include "demo/PreparationBase.h"
#include "../sql/OutilsBench.h"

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
    // Pace of the first and of the last tenth of the history: a server whose work per
    // call grows with the history slows down as the database fills.
    QElapsedTimer chrono;
    chrono.start();
    QVector<qint64> temps(jours + 1, 0); // elapsed time when each day was done
    const TBilanDemo b = GenererDemo(Serveur(), Base, o, [&](int fait, int, const QDate &) { temps[fait] = chrono.nsecsElapsed(); });
    const int dixieme = qMax(1, jours / 10);

    const double insertionApres = InsertionSimple(d, 2000);
    d.Executer(QStringLiteral("DROP TABLE ligne_simple"));
    const qint64 pleine = Taille(d);
    d.Deconnecter();
    SupprimerBase(Base); // (the generator's connections may still be ending)

    const double secondes = b.dureeMs / 1000.0;
    const double parAppelNs = b.dureeMs * 1e6 / qMax<qint64>(1, b.appels.appels);
    const double parAn = double(pleine - vide) * 365.0 / jours / (1024.0 * 1024.0);
    printf("Historique de %d jours : %.1f s, soit %.2f jours/s (%lld appels, %.0f appels/s ; refus inattendus : %lld)\n",
           jours, secondes, jours / qMax(0.001, secondes), qlonglong(b.appels.appels), b.appels.appels / qMax(0.001, secondes),
           qlonglong(b.appels.inattendus));
    printf("Un appel de la génération / INSERT+COMMIT d'une ligne : %.2f\n", parAppelNs / ((insertionAvant + insertionApres) / 2));
    printf("Taille de la base par année d'historique : %.1f Mo (base neuve %.1f Mo, après %d jours %.1f Mo)\n", parAn,
           vide / 1048576.0, jours, pleine / 1048576.0);
    if (jours >= 20)
        printf("Durée d'un jour à la fin / au début de l'historique : %.2f\n",
               double(temps[jours] - temps[jours - dixieme]) / double(qMax<qint64>(1, temps[1 + dixieme] - temps[1])));
    return b.appels.inattendus == 0 ? 0 : 1;
}
