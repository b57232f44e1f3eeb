#include "cadre/Ecrans.h"
#include "screens/Ecrans.h"
#include "screens/production/U_Dossier.h"
#include "screens/production/U_Liste_Dossiers.h"
#include "screens/production/U_Planning.h"

// Screens of this folder known to the main window.
void EnregistrerEcransProduction()
{
    EnregistrerEcran(QStringLiteral("TF_Dossier"), ClasseEcran<TF_Dossier>());
    EnregistrerEcran(QStringLiteral("TF_Liste_Dossiers"), ClasseEcran<TF_Liste_Dossiers>());
    EnregistrerEcran(QStringLiteral("TF_Planning"), ClasseEcran<TF_Planning>());
}
