// The list of production files over a whole plant history (about 11 000 files for ten
// years): the screen's reload of the whole period, grouped by status with its group and
// footer summaries, laid out and painted, against the same statement's rows loaded into a
// plain QStandardItemModel + QTableView, in alternating blocks of one run. Also the same
// comparison once the rows are fetched (the client's share alone).
// History: the pg_dump -Fc file named by ORMIZAN_DUMP_HISTOIRE when set, otherwise one
// generated through the server's procedures (argument: days, default 3 650; several
// minutes of CPU). ORMIZAN_BENCH_REUTILISER=1 keeps the database for the next run and
// reuses it when it is already filled; ORMIZAN_BENCH_BASE names another database.
#include "../outils/RestaurationBench.h"
#include "../sql/OutilsBench.h"
#include "../ui/PagesGrille.h"
#include "data/Sauvegardes.h"
#include "demo/Generateur.h"
#include "demo/PreparationBase.h"
#include "screens/production/U_Liste_Dossiers.h"
#include "core/Contexte.h"
#include "ui/Messages.h"
#include "core/Requete.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>

namespace {

const QString BASE = qEnvironmentVariable("ORMIZAN_BENCH_BASE", QStringLiteral("BENCH_LISTE_ECRAN"));
const QSize TAILLE(1366, 700);

TParametresConnexion Serveur()
{
    return {QStringLiteral("."), BASE, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()};
}

void Restaurer(const QString &dump)
{
    const QByteArray erreurs = RestaurerDump(BASE, dump);
    if (!erreurs.trimmed().isEmpty())
        fprintf(stderr, "pg_restore : %s\n", erreurs.constData());
}

void Generer(int jours)
{
    PreparerBaseVide(Serveur(), BASE, true, QString());
    TOptionsDemo o;
    o.jours = jours;
    o.graine = 1;
    o.mdpAdmin = Deploiement::MotDePasseAdminInitial();
    o.mdpComptes = QStringLiteral("bench-liste");
    const TBilanDemo b = GenererDemo(Serveur(), BASE, o, [](int fait, int total, const QDate &) {
        if (fait % 365 == 0 || fait == total)
            fprintf(stderr, "  historique : %d / %d jours\n", fait, total);
    });
    fprintf(stderr, "  %d dossiers générés en %.0f s\n", b.dossiers, b.dureeMs / 1000.0);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int jours = argc > 1 ? atoi(argv[1]) : 3650;
    const int repetitions = argc > 2 ? atoi(argv[2]) : 3;
    const QString dump = qEnvironmentVariable("ORMIZAN_DUMP_HISTOIRE");
    const bool reutiliser = qEnvironmentVariableIntValue("ORMIZAN_BENCH_REUTILISER") != 0;

    if (reutiliser && EtatBase(Serveur(), BASE) == EEtatBase::Remplie) {
        fprintf(stderr, "Base %s réutilisée\n", qPrintable(BASE));
    } else if (!dump.isEmpty()) {
        if (!QFileInfo::exists(dump))
            qFatal("ORMIZAN_DUMP_HISTOIRE : fichier introuvable");
        fprintf(stderr, "Restauration de %s\n", qPrintable(dump));
        Restaurer(dump);
    } else {
        fprintf(stderr, "Génération d'un historique de %d jours\n", jours);
        Generer(jours);
    }

    double rapport = 0, rapportClient = 0;
    qint64 tEcran = 0, tPlate = 0, tGrille = 0, tPlateClient = 0, tRequete = 0;
    int lignes = 0;
    {
        TData1 d;
        d.Connecter(QStringLiteral("."), BASE, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
        d.Executer(QStringLiteral("VACUUM ANALYZE"));
        PJeuDonnees bornes = d.Ouvrir(QStringLiteral(
            "SELECT min(date_operationnelle), max(date_operationnelle), count(*) FROM dbo.dossiers_production"));
        const QDate du = bornes->Valeur(0, 0).toDate(), au = bornes->Valeur(0, 1).toDate();
        lignes = bornes->Valeur(0, 2).toInt();
        // No message box may stop the run: messages go to the error output.
        DefinirModeAutoTest(true, [](const QString &ligne) { fprintf(stderr, "%s\n", qPrintable(ligne)); });
        // "Today" is the last day of the history; a user holding the export rights.
        DefinirContexteUI([au] { return au; }, [](const QString &) { return true; });
        const TParametres params{DateSQL(du), DateSQL(au), QString(), QString()};
        const QString sql = TF_Liste_Dossiers::TexteRequete(QString(), QString());

        rapport = RapportAlterne(
            repetitions, 1,
            [&](int) {
                QElapsedTimer t;
                t.start();
                std::unique_ptr<TF_Liste_Dossiers> l(TF_Base::Creer<TF_Liste_Dossiers>());
                l->resize(TAILLE);
                l->E_Du->setDate(du);
                l->E_Au->setDate(au);
                l->FInitialise = true;
                l->Recharger(); // what a change of period does
                TModeleGrille *m = l->V->Modele();
                m->Grouper(m->ColonneDuChamp(QStringLiteral("statut_libelle")));
                l->show();
                if (l->grab().isNull() || l->Q->Jeu().NbLignes() != lignes)
                    qFatal("liste incomplète");
                tEcran += t.elapsed();
            },
            [&](int) {
                QElapsedTimer t;
                t.start();
                PJeuDonnees r = d.Ouvrir(sql, params);
                if (AfficherVuePlate(*r, TAILLE) <= 0 || r->NbLignes() != lignes)
                    qFatal("vue simple incomplète");
                tPlate += t.elapsed();
            });

        QElapsedTimer t;
        t.start();
        PJeuDonnees jeu = d.Ouvrir(sql, params);
        tRequete = t.elapsed();
        rapportClient = RapportAlterne(
            repetitions, 1,
            [&](int) {
                QElapsedTimer c;
                c.start();
                TPageGrille g(*jeu, TAILLE, TF_Liste_Dossiers::Colonnes(), QStringLiteral("statut_libelle"));
                tGrille += c.elapsed();
            },
            [&](int) {
                QElapsedTimer c;
                c.start();
                AfficherVuePlate(*jeu, TAILLE);
                tPlateClient += c.elapsed();
            });
        DefinirContexteUI({}, {});
    }
    printf("Liste des dossiers sur tout l'historique (%d dossiers), groupée par statut avec résumés / même requête dans "
           "QStandardItemModel + QTableView : %.2f  (%.0f ms contre %.0f ms ; requête seule %lld ms)\n",
           lignes, rapport, double(tEcran) / repetitions, double(tPlate) / repetitions, qlonglong(tRequete));
    printf("Part du client seule (lignes déjà lues) : grille groupée / vue simple : %.2f  (%.0f ms contre %.0f ms)\n",
           rapportClient, double(tGrille) / repetitions, double(tPlateClient) / repetitions);
    fflush(stdout);
    if (!reutiliser)
        SupprimerBase(BASE);
    return 0;
}
