// Cost of a moulding entry (P_Enregistrer_Fabrication: rights, file lock, reference,
// calculation, dryer recalculation, status, audit and change triggers, returned row)
// against a plain single-row INSERT + COMMIT into a table of the same columns, on the
// same server and connection, in the same run.
#include "OutilsBench.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 3000;
    const QString nom = QStringLiteral("BENCH_SQL_SAISIE");
    double rapport = 0;
    TTempsMoyens moyens;
    {
        TData1 d;
        NouvelleBase(d, nom);
        d.OuvrirSession(QStringLiteral("admin"), Deploiement::MotDePasseAdminInitial());
        d.Valeur(QStringLiteral("SELECT id FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'chef_bench', 'Chef', 3, true, 'bench1234')"));
        d.OuvrirSession(QStringLiteral("chef_bench"), QStringLiteral("bench1234"));

        // Files whose dryers and line 2 are recorded: each entry on line 1 then recomputes a
        // dryer record and keeps its file ready, as a shift chief's corrections do.
        QVector<int> dossiers;
        for (int i = 0; i < 100; ++i) {
            const int id = d.Valeur(QStringLiteral("SELECT id FROM dbo.P_Ouvrir_Dossier(:p0, 'M')"),
                                    {DateSQL(QDate(2026, 1, 1).addDays(i))}).toInt();
            d.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Sechage(:p0, 1, 1, 30)"), {id});
            d.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Sechage(:p0, 2, 2, 30)"), {id});
            d.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Fabrication(:p0, 2, 2, 100, 20000, 30, 100, 60)"), {id});
            d.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Fabrication(:p0, 1, 1, 150, 20000, 32, 100, 60)"), {id});
            dossiers << id;
        }
        {
            // The bare baseline's table, written by the same login as the entries.
            TData1 proprietaire;
            ConnecterProprietaire(proprietaire, nom);
            proprietaire.Executer(QStringLiteral("CREATE TABLE public.fabrication_simple (LIKE dbo.fabrication INCLUDING ALL)"));
            proprietaire.Executer(QStringLiteral("GRANT INSERT ON public.fabrication_simple TO \"%1\"").arg(Deploiement::UtilisateurSql()));
        }

        auto saisie = [&](int i) {
            d.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Fabrication(:p0, 1, 1, :p1, 20000, 32, :p2, 60)"),
                     {dossiers.at(i % dossiers.size()), 100 + i % 97, 100 + i % 7});
        };
        auto insertion = [&](int i) {
            d.Executer(QStringLiteral(
                           "INSERT INTO public.fabrication_simple (dossier_id, ligne, ordre, produit_id, nb_piles, "
                           "compteur_mouleuse_sec, nb_claies_chargees, compteur_coupeur, compteur_butee, reference_id, "
                           "ref_pieces_par_coupe, ref_pieces_par_claie, q_theorique, q_chargee, casse_mouleuse_pct, saisi_par) "
                           "VALUES (:p0, 1, :p1, 1, :p2, 20000, 32, 100, 60, 1, 32, 96, 3200, 3072, 4.000, 1)"),
                       {1 + i / 30000, 1 + i % 30000, 100 + i % 97});
        };
        for (int i = 0; i < 300; ++i) // warm-up
            saisie(i), insertion(n + i);
        rapport = RapportAlterne(n, 20, saisie, insertion, &moyens);
    }
    SupprimerBase(nom);
    printf("P_Enregistrer_Fabrication / INSERT+COMMIT d'une ligne : %.2f  (objectif <= 5 ; %d appels de chaque ; %.3f ms / %.3f ms)\n",
           rapport, n, moyens.mesure, moyens.reference);
    return 0;
}
