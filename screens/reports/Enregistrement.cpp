#include "screens/Ecrans.h"
#include "screens/reports/U_Rapports.h"
#include "screens/reports/U_Tableau_Bord.h"

// Screens of this folder known to the main window.
void EnregistrerEcransRapports()
{
    EnregistrerTableauBord();
    EnregistrerRapports();
}
