#include "cadre/Ecrans.h"
#include "screens/Ecrans.h"
#include "screens/admin/U_Journal.h"
#include "screens/admin/U_Parametrage.h"
#include "screens/admin/U_References.h"
#include "screens/admin/U_Utilisateurs.h"

// Screens of this folder known to the main window.
void EnregistrerEcransAdministration()
{
    EnregistrerEcran(QStringLiteral("TF_Utilisateurs"), ClasseEcran<TF_Utilisateurs>());
    EnregistrerEcran(QStringLiteral("TF_References"), ClasseEcran<TF_References>());
    EnregistrerEcran(QStringLiteral("TF_Parametrage"), ClasseEcran<TF_Parametrage>());
    EnregistrerEcran(QStringLiteral("TF_Journal"), ClasseEcran<TF_Journal>());
}
