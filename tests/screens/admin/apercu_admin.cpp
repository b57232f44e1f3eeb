// Review tool (not a test): opens the four administration screens and their dialogs on a
// small database of the local server "." and saves them as PNG pictures in the folder
// given on the command line. Run under xvfb-run with the local server started
// (tests/screens/admin/apercu_admin.sh does both).
#include "bench/sql/OutilsBench.h"
#include "screens/admin/U_Journal.h"
#include "screens/admin/U_Parametrage.h"
#include "screens/admin/U_References.h"
#include "screens/admin/U_Utilisateurs.h"
#include "ui/Application.h"
#include "ui/Grille.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {

QString dossier;

void Sauver(QWidget *w, const QString &nom)
{
    w->show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    w->grab().save(QDir(dossier).filePath(nom + QStringLiteral(".png")));
}

// Saves every modal window that appears under the next name, then closes it.
void CapturerDialogues(QStringList noms)
{
    auto *t = new QTimer(qApp);
    t->setInterval(50);
    QObject::connect(t, &QTimer::timeout, [t, noms]() mutable {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || noms.isEmpty())
            return;
        const QString nom = noms.takeFirst();
        QApplication::processEvents();
        w->grab().save(QDir(dossier).filePath(nom + QStringLiteral(".png")));
        w->close();
        if (noms.isEmpty())
            t->deleteLater();
    });
    t->start();
}

template <class T> T *Ecran()
{
    T *e = TF_Base::Creer<T>();
    e->resize(1500, 760);
    e->show();
    e->Initialiser(QVariant());
    return e;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallerAfficheurErreurs();
    dossier = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const QString base = QStringLiteral("ORMIZAN_APERCU_ADMIN");
    TData1 d;
    NouvelleBase(d, base);
    d.OuvrirSession(QStringLiteral("admin"), Deploiement::MotDePasseAdminInitial());

    // A few accounts, a second reference version, a new calendar: the journal fills too.
    d.Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'chef1', 'Karim Belkacem', 3, true, 'chef1')"));
    d.Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'four1', 'Samir Haddad', 2, true, 'four1')"));
    d.Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'dir1', 'Nadia Ferhat', 4, false, 'dir1')"));
    d.Executer(QStringLiteral("SELECT dbo.P_Admin_Ajouter_Reference(1, :p0, 34, 102, 51, 187, 7344, 3, 3.950, "
                              "'Nouvelle filière 34 trous, moins de casse au séchoir')"),
               {DateSQL(AujourdhuiServeur().addDays(1))});
    d.Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Nouveau_Calendrier(:p0, :p0, 3, 'Passage aux rotations de trois jours')"),
               {DateSQL(AujourdhuiServeur().addDays(7))});
    d.Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Equipe(1, 'Équipe A', 'Rachid Mansouri')"));

    auto *u = Ecran<TF_Utilisateurs>();
    Sauver(u, QStringLiteral("utilisateurs"));
    CapturerDialogues({QStringLiteral("utilisateurs_nouveau")});
    u->B_Nouveau->click();

    auto *r = Ecran<TF_References>();
    Sauver(r, QStringLiteral("references"));
    CapturerDialogues({QStringLiteral("references_produit")});
    r->NouvelleReference();

    auto *p = Ecran<TF_Parametrage>();
    Sauver(p, QStringLiteral("parametrage_equipes"));
    p->AllerOnglet(ongCalendriers);
    Sauver(p, QStringLiteral("parametrage_calendriers"));
    p->O[ongCalendriers].V->AllerALigne(0);
    CapturerDialogues({QStringLiteral("parametrage_rotation")});
    p->ModifierLigne();
    p->AllerOnglet(ongParametres);
    Sauver(p, QStringLiteral("parametrage_parametres"));
    CapturerDialogues({QStringLiteral("parametrage_calendrier")});
    p->B_Calendrier->click();

    auto *j = Ecran<TF_Journal>();
    j->V->AllerALigne(0);
    Sauver(j, QStringLiteral("journal"));

    delete u;
    delete r;
    delete p;
    delete j;
    d.FermerSession();
    d.Deconnecter();
    SupprimerBase(base);
    return 0;
}
