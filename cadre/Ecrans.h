#pragma once
// Screens known to the main window by class name ("TF_Liste_Dossiers", "TF_Stocks",
// ...). Each screen unit registers its class once at start-up; the ribbon opens a
// screen through this list and tells the user when the screen is not part of this
// version. A screen that can show one of its tabs declares
// `Q_INVOKABLE void AllerA(const QString &code)`.
#include "cadre/U_Base.h"

#include <QString>
#include <QStringList>
#include <functional>

void EnregistrerEcran(const QString &nom, const TF_BaseClass &classe);
void RetirerEcran(const QString &nom);
// Names of the registered screens, sorted.
QStringList EcransEnregistres();
// The registered class, or null.
const TF_BaseClass *ClasseEcranNommee(const QString &nom);

// Text shown by a command whose screen is not in this version.
QString TexteEcranIndisponible();

// What a screen may ask of the main window, which provides it while it exists (the
// screens sit below the main window and do not know it): open a production file in
// its page; write a timing line to the self-test's journal (set during a self-test).
struct TServicesPrincipal {
    std::function<void(int ADossierId)> OuvrirDossier;
    std::function<void(const QString &ligne)> JournalAutoTest;
};
TServicesPrincipal &ServicesPrincipal();
