#include "app/Ecrans.h"
#include "screens/Ecrans.h"
#include "screens/production/U_Dossier.h"

// Screens of this folder known to the main window.
void EnregistrerEcransProduction()
{
    EnregistrerEcran(QStringLiteral("TF_Dossier"), ClasseEcran<TF_Dossier>());
}
