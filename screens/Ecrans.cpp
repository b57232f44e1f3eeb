#include "screens/Ecrans.h"

// Each folder's function is defined next to its screens; a folder without screens
// yet registers nothing.
void EnregistrerEcransProgramme()
{
    EnregistrerEcransProduction();
    EnregistrerEcransStocks();
    EnregistrerEcransRapports();
    EnregistrerEcransAdministration();
}
