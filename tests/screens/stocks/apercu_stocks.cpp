// Review tool (not a test): opens the stocks screen on a filled database of the local
// server and saves a PNG picture of each of its five tabs, for the products of the
// database. Usage: apercu_stocks DATABASE LOGIN PASSWORD FOLDER SUFFIX (run under
// xvfb-run; apercu_stocks.sh prepares the database and runs it with two and five products).
#include "base/Deploiement.h"
#include "data/U_Data1.h"
#include "screens/Ecrans.h"
#include "screens/stocks/U_Stocks.h"
#include "ui/EditeursChamps.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 6) {
        fprintf(stderr, "apercu_stocks BASE LOGIN MOT_DE_PASSE DOSSIER SUFFIXE\n");
        return 2;
    }
    const QString base = QString::fromLocal8Bit(argv[1]);
    const QString dossier = QString::fromLocal8Bit(argv[4]);
    const QString suffixe = QString::fromLocal8Bit(argv[5]);
    QDir().mkpath(dossier);
    DefinirModeAutoTest(true, [](const QString &l) { fprintf(stderr, "%s\n", qPrintable(l)); });
    EnregistrerEcransProgramme();
    TData1 d;
    d.Connecter(QStringLiteral("."), base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
    d.OuvrirSession(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    TF_Stocks *f = TF_Base::Creer<TF_Stocks>();
    f->resize(1600, 900);
    f->show();
    f->Initialiser(QVariant());
    // A product being typed, to show every state.
    if (!f->Jour.isEmpty()) {
        f->Jour[0].InvConf->setText(QStringLiteral("1234"));
        f->Jour[0].Casses->setText(QStringLiteral("2"));
    }
    auto photographier = [&](const QStringList &codes, const QString &nom) {
        for (const QString &code : codes) {
            f->AllerA(code);
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            const QString fichier = QDir(dossier).filePath(QStringLiteral("stocks_%1_%2.png").arg(code.toLower(), nom));
            f->grab().save(fichier);
            printf("%s\n", qPrintable(fichier));
        }
    };
    photographier({"JOURNEE", "EXP", "2C", "REC", "ETAT"}, suffixe);
    // The page of the main window on a 1366 x 768 screen.
    f->resize(1340, 600);
    photographier({"JOURNEE", "2C", "ETAT"}, suffixe + QStringLiteral("_1366"));
    delete f;
    return 0;
}
