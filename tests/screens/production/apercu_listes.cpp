// Review tool (not a test): opens the list of production files (plain, "CHEF" and
// "DIRECTION") and the planning of the teams on a database of the local server "." and
// saves them as PNG pictures, at the main window's page size and on a narrow screen where
// the filter bar wraps. Run under xvfb-run:
//   apercu_listes FOLDER [DATABASE]   (default database ORMIZAN_DEMO)
#include "base/Deploiement.h"
#include "cadre/Theme.h"
#include "data/U_Data1.h"
#include "screens/production/U_Liste_Dossiers.h"
#include "screens/production/U_Planning.h"
#include "ui/Application.h"
#include "core/Contexte.h"
#include "ui/Grille.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

namespace {
// The same screens on a narrow screen (900 pixels of work area): the filter bar wraps.
template <class T> class TEtroit : public T {
public:
    using T::T;
    int LargeurTravail() const override { return 900; }
};

void Sauver(TF_Base *ecran, const QSize &taille, const QString &dossier, const QString &nom)
{
    ecran->resize(taille);
    ecran->show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QString fichier = QDir(dossier).filePath(nom + QStringLiteral(".png"));
    ecran->grab().save(fichier);
    printf("%s\n", qPrintable(fichier));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallerAfficheurErreurs();
    const QString dossier = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const QString base = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("ORMIZAN_DEMO");
    TData1 d;
    d.Connecter(QStringLiteral("."), base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
    // The last day of the history is "today"; a user holding the export rights.
    const QDate dernier = d.Valeur(QStringLiteral("SELECT coalesce(max(date_operationnelle), current_date) "
                                                  "FROM dbo.dossiers_production")).toDate();
    DefinirContexteUI([dernier] { return dernier; }, [](const QString &) { return true; });

    const QSize page(1366, 640), etroite(900, 560);
    for (const char *param : {"TOUS", "CHEF", "DIRECTION"}) {
        TF_Liste_Dossiers *l = TF_Base::Creer<TF_Liste_Dossiers>();
        l->Initialiser(QString::fromLatin1(param));
        Sauver(l, page, dossier, QStringLiteral("liste_") + QString::fromLatin1(param).toLower());
        if (QLatin1String(param) == QLatin1String("TOUS")) {
            TModeleGrille *m = l->V->Modele();
            m->Grouper(m->ColonneDuChamp(QStringLiteral("statut_libelle")));
            Sauver(l, page, dossier, QStringLiteral("liste_groupee"));
        }
        delete l;
    }
    TF_Liste_Dossiers *l = TF_Base::Creer<TEtroit<TF_Liste_Dossiers>>();
    l->Initialiser(QStringLiteral("CHEF"));
    Sauver(l, etroite, dossier, QStringLiteral("liste_etroite"));
    delete l;
    TF_Planning *p = TF_Base::Creer<TF_Planning>();
    p->Initialiser(QVariant());
    Sauver(p, page, dossier, QStringLiteral("planning"));
    delete p;
    p = TF_Base::Creer<TEtroit<TF_Planning>>();
    p->Initialiser(QVariant());
    Sauver(p, QSize(700, 500), dossier, QStringLiteral("planning_etroit"));
    delete p;
    return 0;
}
