// Review pictures of the production file screen: a filled file (two products on line 1,
// both dryers, unstacking, kiln exits with a cancelled one, a return for correction and
// comments) shown on every tab at 1366x768 and 1920x1080, saved as PNG files.
// Run by apercu_dossier.sh under Xvfb against a throwaway local server (not a test).
#include "base/Deploiement.h"
#include "data/Installation.h"
#include "data/U_Data1.h"
#include "screens/Ecrans.h"
#include "screens/production/U_Dossier.h"
#include "ui/EditeursChamps.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTabWidget>
#include <cstdio>

namespace {

const QString BASE = QStringLiteral("APERCU_DOSSIER");

void Comptes(TData1 &d)
{
    d.OuvrirSession(QStringLiteral("admin"), Deploiement::MotDePasseAdminInitial());
    d.Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'chef1', 'Mohamed Benali', 3, true, 'apercu')"));
    d.Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'dir1', 'Direction Générale', 4, true, 'apercu')"));
    d.FermerSession();
}

// A file typed by the chief, returned by management with a correction on the kilns.
int RemplirDossier(TData1 &d)
{
    d.OuvrirSession(QStringLiteral("chef1"), QStringLiteral("apercu"));
    const int id = d.Valeur(QStringLiteral("SELECT id FROM dbo.P_Ouvrir_Dossier('2026-03-10', 'A')")).toInt();
    const QString fab = QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Fabrication(:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10)");
    d.Ouvrir(fab, {id, 1, 1, 90, 16200, 200, 640, 380, QStringLiteral("Démarrage normal"), 1, QVariant()});
    d.Ouvrir(fab, {id, 1, 2, 60, 10800, 120, 520, 300, QVariant(), QVariant(), QStringLiteral("18:30")});
    d.Ouvrir(fab, {id, 2, 2, 130, 25200, 390, 1200, 850, QVariant(), 1, QVariant()});
    d.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Sechage(:p0, 1, 1, 195, 'Porte 3 bloquée une heure')"), {id});
    d.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Sechage(:p0, 1, 2, 118, NULL)"), {id});
    d.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Sechage(:p0, 2, 2, 385, NULL)"), {id});
    d.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Depilage(:p0, 1, 1, 40, 2)"), {id});
    d.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Depilage(:p0, 2, 2, 30, 0)"), {id});
    const QString four = QStringLiteral("SELECT * FROM dbo.P_Ajouter_Sortie_Four(:p0, :p1, :p2, :p3, gen_random_uuid())");
    d.Ouvrir(four, {id, 1, 1, 12});
    d.Ouvrir(four, {id, 1, 2, 5});
    d.Ouvrir(four, {id, 2, 1, 8});
    d.Ouvrir(four, {id, 2, 2, 4});
    d.Ouvrir(four, {id, 2, 2, 3});
    const QVariant derniere = d.Valeur(QStringLiteral("SELECT max(id) FROM dbo.sorties_fours WHERE dossier_id = :p0"), {id});
    d.Executer(QStringLiteral("SELECT dbo.P_Annuler_Sortie_Four(:p0, 'Wagons déjà comptés dans la sortie précédente')"), {derniere});
    d.Executer(QStringLiteral("SELECT dbo.P_Ajouter_Commentaire(:p0, :p1, NULL)"),
               {id, QStringLiteral("Coupure de courant de 19 h 10 à 19 h 40 sur la ligne 1 : la mouleuse a été relancée "
                                   "après contrôle des filières par l'équipe de maintenance.")});
    d.Executer(QStringLiteral("SELECT dbo.P_Valider_Chef(:p0, 'Poste sans incident majeur', true)"), {id});
    d.Executer(QStringLiteral("SELECT dbo.P_Transmettre_Direction(:p0, NULL)"), {id});
    d.FermerSession();
    d.OuvrirSession(QStringLiteral("dir1"), QStringLiteral("apercu"));
    d.Executer(QStringLiteral("SELECT dbo.P_Retourner_Correction(:p0, :p1, 'FOURS')"),
               {id, QStringLiteral("Recompter les wagons du four 2 : l'écart avec le dépilage de la ligne 2 est trop grand.")});
    d.FermerSession();
    d.OuvrirSession(QStringLiteral("chef1"), QStringLiteral("apercu"));
    return id;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const QString sortie = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("apercu_dossier");
    QDir().mkpath(sortie);
    const QString user = Deploiement::UtilisateurSql(), pass = Deploiement::MotDePasseSql();
    {
        TData1 maitre;
        maitre.Connecter(QStringLiteral("."), QStringLiteral("postgres"), false, user, pass);
        maitre.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(BASE));
    }
    InstallerBase(QStringLiteral("."), BASE, false, user, pass);
    TData1 d;
    d.Connecter(QStringLiteral("."), BASE, false, user, pass);
    Comptes(d);
    const int id = RemplirDossier(d);
    EnregistrerEcransProgramme();
    DefinirModeAutoTest(true, [](const QString &l) { fprintf(stderr, "%s\n", qPrintable(l)); });

    const QList<QSize> tailles = {QSize(1366, 768), QSize(1920, 1080)};
    for (const QSize &t : tailles) {
        std::unique_ptr<TF_Dossier> e(TF_Base::Creer<TF_Dossier>());
        // The page area of the main window: the screen less its ribbon's tab headers,
        // page tabs and status bar.
        e->resize(t.width(), t.height() - 110);
        e->Initialiser(id);
        e->show();
        // Something typed and not saved on line 2, as a chief would leave it.
        e->Fab[1].Piles->setText(QStringLiteral("131"));
        const QStringList codes = TF_Dossier::CodesOnglets();
        for (const QString &code : codes) {
            e->AllerA(code);
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            const QString nom = QStringLiteral("%1/%2x%3_%4.png").arg(sortie).arg(t.width()).arg(t.height()).arg(code);
            e->grab().save(nom);
            printf("%s\n", qPrintable(nom));
        }
    }
    return 0;
}
