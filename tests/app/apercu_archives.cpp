// Writes pictures of the archive chooser, the progress window and the update window
// (not run by ctest): apercu_archives OUTPUT_FOLDER, under xvfb-run.
#include "app/FicheProgression.h"
#include "app/U_Choix_Archive.h"
#include "app/U_MiseAJour.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QDateTime>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString sortie = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(sortie);
    // The list the server's service would give.
    TListeArchives liste{QStringLiteral("/un/chemin/assez/long/pour/etre/raccourci/au/milieu/sauvegardes"), true, {}};
    for (const char *n : {"ORMIZAN__2026-12-15__14-50.zip", "ORMIZAN__2026-11-02__09-12.ghbak", "ORMIZAN__2026-10-01__18-00.zip"}) {
        const QString nom = QString::fromLatin1(n);
        liste.Archives << TArchiveServeur{nom, 1500000,
                                          QDateTime::fromString(nom.mid(9, 10) + nom.mid(20, 6).replace(QLatin1Char('-'), QLatin1Char(':')),
                                                                QStringLiteral("yyyy-MM-ddHH:mm"))};
    }
    {
        TFicheChoix c(liste);
        c.show();
        app.processEvents();
        c.grab().save(sortie + QStringLiteral("/choix_archive.png"));
        TFicheChoix vide(TListeArchives{liste.Dossier, false, {}});
        vide.show();
        app.processEvents();
        vide.grab().save(sortie + QStringLiteral("/choix_archive_absent.png"));
    }
    {
        TFicheProgression p(QStringLiteral("Ouvrir une archive"));
        p.Etape(QStringLiteral("Restauration de l'archive..."), 42);
        p.show();
        app.processEvents();
        p.grab().save(sortie + QStringLiteral("/progression.png"));
    }
    {
        TFicheMiseAJour m;
        m.FSite->setText(QStringLiteral("1.2.0.0"));
        m.FDateSite->setText(QStringLiteral("15/12/2026"));
        m.FApplicable->setText(QStringLiteral("1.2.0.0"));
        m.Etat(QStringLiteral("Une nouvelle version est disponible."), TFicheMiseAJour::Nouvelle);
        m.show();
        app.processEvents();
        m.grab().save(sortie + QStringLiteral("/mise_a_jour.png"));
    }
    return 0;
}
