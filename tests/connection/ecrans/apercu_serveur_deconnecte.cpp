// Review tool (not run by ctest): writes PNGs of the connection-loss window while trying,
// reconnected and giving up, to look at them. Usage under Xvfb:
//   xvfb-run -s '-screen 0 1920x1080x24' build/tests/connection/apercu_serveur_deconnecte DOSSIER
#include "connection/ecrans/U_Serveur_Deconnecte.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString dossier = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    TF_Serveur_Deconnecte::Essai = [](const TParametresConnexion &) { return false; }; // never leaves the machine
    const char *noms[] = {"essai", "retour", "abandon"};
    for (int cas = 0; cas < 3; ++cas) {
        TF_Serveur_Deconnecte f;
        f.FEtat = TAttenteReconnexion(30);
        f.show();
        QTest::qWait(1200); // a few trials and frames
        if (cas == 1)
            f.FEtat.ResultatEssai(true, f.Maintenant());
        if (cas == 2)
            f.FEtat.Tick(f.Maintenant() + 31000);
        f.update();
        QTest::qWait(100);
        f.grab().save(dossier + QStringLiteral("/serveur_deconnecte_%1.png").arg(QLatin1String(noms[cas])));
    }
    return 0;
}
