// Cost of one log-in as a workstation opens its session (the attempt checked with bcrypt and
// committed, then the session opened: P_Connexion; and the whole opening of the data module:
// setting check, P_Connexion, clock, rights, products) against a bare round trip (SELECT 1)
// on the same connection, in the same run; then the time of one password check for each
// bcrypt cost around the deployment's (the setting [SECURITE] CoutMotsDePasse is the lever).
#include "OutilsBench.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <unistd.h>

namespace {

// Processor time (user and system, milliseconds) used so far by server process `pid` of the
// local server, read from /proc; -1 when it cannot be read.
double TempsProcesseur(int pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray ligne = f.readAll();
    const QList<QByteArray> champs = ligne.mid(ligne.lastIndexOf(')') + 2).split(' ');
    if (champs.size() < 13)
        return -1;
    return (champs.at(11).toLongLong() + champs.at(12).toLongLong()) * 1000.0 / sysconf(_SC_CLK_TCK);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 60;
    const QString nom = QStringLiteral("BENCH_SQL_CONNEXION");
    const QString mdp = QStringLiteral("bench1234");
    TTempsMoyens procedure, session;
    double rapportProcedure = 0, rapportSession = 0;
    struct TCout {
        int cout;
        double ms;        // elapsed, as the workstation waits
        double processeur; // the server process's processor time
    };
    QList<TCout> couts;
    {
        TData1 d;
        NouvelleBase(d, nom);
        d.OuvrirSession(QStringLiteral("admin"), Deploiement::MotDePasseAdminInitial());
        d.Valeur(QStringLiteral("SELECT id FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'chef_bench', 'Chef', 3, true, :p0)"), {mdp});
        d.SauvegardeAuto = nullptr; // (the daily backup request is not part of a log-in's cost)

        auto appel = [&](int) {
            d.Executer(QStringLiteral("CALL dbo.P_Connexion('chef_bench', :p0, 'bench', NULL, NULL, NULL, NULL, NULL, NULL)"), {mdp});
        };
        auto ouverture = [&](int) { d.OuvrirSession(QStringLiteral("chef_bench"), mdp); };
        auto allerRetour = [&](int) { d.Valeur(QStringLiteral("SELECT 1")); };
        for (int i = 0; i < 5; ++i) // warm-up
            appel(i), ouverture(i), allerRetour(i);
        rapportProcedure = RapportAlterne(n, 5, appel, allerRetour, &procedure);
        rapportSession = RapportAlterne(n, 5, ouverture, allerRetour, &session);

        // One check (crypt of a stored value) per cost, as the owner's procedures run it.
        TData1 proprietaire;
        ConnecterProprietaire(proprietaire, nom);
        const int deploiement = Deploiement::CoutMotsDePasse();
        const int pid = proprietaire.Valeur(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        for (int cout = qMax(4, deploiement - 2); cout <= qMin(31, deploiement + 2); ++cout) {
            const QString stocke =
                proprietaire.Valeur(QStringLiteral("SELECT chiffrement.crypt('bench1234', chiffrement.gen_salt('bf', :p0))"), {cout})
                    .toString();
            const int essais = qMax(3, 40 >> qMax(0, cout - deploiement + 2));
            QElapsedTimer t;
            t.start();
            const double avant = TempsProcesseur(pid);
            for (int i = 0; i < essais; ++i)
                proprietaire.Valeur(QStringLiteral("SELECT chiffrement.crypt('bench1234', :p0) = :p0"), {stocke});
            const double apres = TempsProcesseur(pid);
            couts << TCout{cout, t.nsecsElapsed() / 1e6 / essais, avant < 0 || apres < 0 ? -1 : (apres - avant) / essais};
        }
    }
    SupprimerBase(nom);
    printf("P_Connexion / SELECT 1 : %.1f  (%d appels de chaque ; %.1f ms / %.3f ms)\n", rapportProcedure, n, procedure.mesure,
           procedure.reference);
    printf("Ouverture de session entière / SELECT 1 : %.1f  (%.1f ms / %.3f ms)\n", rapportSession, session.mesure, session.reference);
    for (const TCout &c : couts)
        printf("Vérification d'un mot de passe, coût bcrypt %d%s : %.1f ms de processeur du serveur (%.1f ms écoulées)\n", c.cout,
               c.cout == Deploiement::CoutMotsDePasse() ? " (réglage de déploiement)" : "", c.processeur, c.ms);
    return 0;
}
