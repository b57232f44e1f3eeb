// Pictures of the dashboard (tiles, a detail grid, the evolution of a year by day and
// of ten years by month) and of the reports screen, for review. Run under xvfb-run
// against a database holding a plant history on the local server, once per screen size:
//   xvfb-run -a -s '-screen 0 1366x768x24' apercu_tableau_bord BASE DOSSIER_PNG
#include "base/Deploiement.h"
#include "data/U_Data1.h"
#include "screens/reports/U_Rapports.h"
#include "screens/reports/U_Tableau_Bord.h"
#include "ui/U_UI.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage : apercu_tableau_bord BASE DOSSIER_PNG\n");
        return 2;
    }
    const QString base = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(QString::fromLocal8Bit(argv[2]));
    const QDir dossier(QString::fromLocal8Bit(argv[2]));
    TData1 d;
    d.Connecter(QStringLiteral("."), base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
    const QString mdp = Deploiement::Valeur(QStringLiteral("DEMO"), QStringLiteral("MotDePasse"));
    d.OuvrirSession(QStringLiteral("direction"), mdp.isEmpty() ? QStringLiteral("demo") : mdp);
    const QDate fin = d.Valeur(QStringLiteral("SELECT max(date_operationnelle) FROM dbo.dossiers_production")).toDate();
    DefinirContexteUI([fin] { return fin; }, [](const QString &) { return true; });
    DefinirModeAutoTest(true, [](const QString &l) { std::fprintf(stderr, "%s\n", qPrintable(l)); });

    auto photo = [&](QWidget *w, const QString &nom) {
        QApplication::processEvents();
        w->grab().save(dossier.filePath(nom));
        std::printf("%s\n", qPrintable(dossier.filePath(nom)));
    };
    // One set of pictures at the size of the screen (run once per screen size).
    {
        const QSize taille = QGuiApplication::primaryScreen()->size();
        const QString suffixe = QStringLiteral("_%1.png").arg(taille.width());
        TF_Tableau_Bord *t = TF_Base::Creer<TF_Tableau_Bord>();
        t->resize(taille);
        t->show();
        t->Initialiser(QVariant());
        photo(t, QStringLiteral("tableau_bord") + suffixe);
        t->AllerOnglet(1);
        photo(t, QStringLiteral("tableau_bord_fabrication") + suffixe);
        t->E_Du->setDate(fin.addDays(-364));
        t->AllerOnglet(7);
        photo(t, QStringLiteral("tableau_bord_evolution_an") + suffixe);
        t->E_Du->setDate(fin.addYears(-10));
        t->C_Periode->setCurrentIndex(1);
        photo(t, QStringLiteral("tableau_bord_evolution_dix_ans") + suffixe);
        t->VuesEvolution->setCurrentIndex(1);
        photo(t, QStringLiteral("tableau_bord_evolution_tableau") + suffixe);
        delete t;

        TF_Rapports *r = TF_Base::Creer<TF_Rapports>();
        r->resize(taille);
        r->show();
        r->Initialiser(QVariant());
        r->C_Regroupement->setCurrentIndex(2);
        photo(r, QStringLiteral("rapports") + suffixe);
        r->AllerOnglet(1);
        photo(r, QStringLiteral("rapports_stocks") + suffixe);
        delete r;
    }
    return 0;
}
