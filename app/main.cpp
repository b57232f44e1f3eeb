// QUELTA ORMIZAN: start-up and shutdown of the workstation program.
#include "core/U_Config.h"
#include "app/U_PRINCIPAL.h"
#include "connection/ecrans/U_Connecter.h"
#include "connection/ecrans/U_Serveur_Deconnecte.h"
#include "data/Sauvegardes.h"
#include "data/U_Data1.h"
#include "app/U_MiseAJour.h"
#include "screens/Ecrans.h"
#include "screens/aide/U_A_propos.h"
#include "screens/aide/U_Guide.h"
#include "selftest/U_AutoTest.h"
#include "ui/Application.h"
#include "ui/Icones.h"
#include "ui/TraductionFormes.h"
#include "base/U_Langue.h"

#include <QIcon>
#include <QLabel>
#include <cstdio>
#include <memory>

namespace {

// Shutdown: the main window (its pages and screens), then the change listener.
void Arreter(TF_PRINCIPAL *&principal)
{
    TF_PRINCIPAL *f = principal;
    principal = nullptr;
    delete f;
    QObject *ecouteur = EcouteurGlobal();
    EcouteurGlobal() = nullptr;
    delete ecouteur;
}

} // namespace

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QUELTA ORMIZAN"));
    QApplication::setQuitOnLastWindowClosed(false);
    {
        QLabel logo;
        logo.resize(64, 64);
        ChargerLogo(&logo);
        QApplication::setWindowIcon(QIcon(logo.pixmap()));
    }

    EnregistrerEcransProgramme();
    Config().Charger();
    ChoisirLangue(Config().Langue);
    InstallerTraductionFormes();
    // The data module lives until the very end: its destruction closes the session.
    auto data = std::make_unique<TData1>();
    // The daily automatic backup is taken at the first session of the day.
    BrancherSauvegardeAuto(*data);
    // Every loss of the server during a session goes through the waiting window;
    // giving up ends the program with a message and a non-zero exit code.
    TPerteServeur perte(*data);
    TF_PRINCIPAL *principal = nullptr;
    perte.AvantFermeture = [&principal] {
        if (principal)
            principal->SansConfirmationFermeture = true;
    };
    // The change listener: its own connection, created by the main window at start.
    TF_PRINCIPAL::CreationEcouteur = CreerEcouteurProgramme;
    // The main window checks the publisher's site for a newer version once per run.
    TF_PRINCIPAL::VerificationVersion = [](TF_PRINCIPAL &) { VerifierAuDemarrage(); };

    // The self-test opens the guide on each chapter without waiting, and the About box.
    TAutoTest::OuvrirGuide = [](const QString &cle, QWidget *parent) -> QWidget * {
        auto *g = new TFicheGuide(cle, parent);
        g->show();
        return g;
    };
    TAutoTest::CreerAPropos = [](QWidget *parent) -> QWidget * { return new TFicheAPropos(parent); };

    const TOptionsLigne options = AnalyserLigneCommande(QApplication::arguments());
    int code = 0;
    if (options.SelfTest) {
        if (!options.Langue.isEmpty())
            ChoisirLangue(options.Langue); // for this run only, not saved
        principal = new TF_PRINCIPAL;
        code = LancerAutoTest(*principal);
        principal->SansConfirmationFermeture = true;
    } else {
        // An error that escapes the start (memory file that cannot be written, ...) is
        // shown, and the program ends through the normal shutdown.
        const bool sansErreur = ExecuterProtege([&] {
            if (!TF_Connecter::Executer(false))
                return;
            principal = new TF_PRINCIPAL;
            principal->Demarrer();
            if (perte.Fin())
                return; // the server was given up while the window started
            principal->showMaximized();
            // The loop ends when the main window is closed (after its close question),
            // or when the server is given up.
            QApplication::setQuitOnLastWindowClosed(true);
            QApplication::exec();
        });
        code = perte.Fin() ? TPerteServeur::CODE_FIN : sansErreur ? 0 : 1;
    }
    Arreter(principal);
    data.reset();
    return code;
}
