// QUELTA ORMIZAN: start-up and shutdown of the workstation program.
#include "app/U_Config.h"
#include "app/U_PRINCIPAL.h"
#include "connection/U_Connecter.h"
#include "data/U_Data1.h"
#include "ui/Application.h"
#include "ui/U_Langue.h"

#include <QIcon>
#include <cstdio>
#include <memory>

namespace {

// The self-test runner is not part of this version: it says so and fails.
int LancerAutoTest(TF_PRINCIPAL &)
{
    fprintf(stderr, "%s\n", qPrintable(Traduire(QStringLiteral("L'auto-test n'est pas disponible dans cette version."))));
    return 1;
}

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
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icones/LOGO_QUELTA.png")));

    Config().Charger();
    ChoisirLangue(Config().Langue);
    // The data module lives until the very end: its destruction closes the session.
    auto data = std::make_unique<TData1>();

    const TOptionsLigne options = AnalyserLigneCommande(QApplication::arguments());
    TF_PRINCIPAL *principal = nullptr;
    int code = 0;
    if (options.SelfTest) {
        if (!options.Langue.isEmpty())
            ChoisirLangue(options.Langue); // for this run only, not saved
        principal = new TF_PRINCIPAL;
        code = LancerAutoTest(*principal);
        principal->SansConfirmationFermeture = true;
    } else if (TF_Connecter::Executer(false)) {
        principal = new TF_PRINCIPAL;
        principal->Demarrer();
        principal->showMaximized();
        // The loop ends when the main window is closed (after its close question).
        QApplication::setQuitOnLastWindowClosed(true);
        QApplication::exec();
    }
    Arreter(principal);
    data.reset();
    return code;
}
