#include "screens/Ecrans.h"

// Screens of this folder known to the main window.
void EnregistrerEcransStocks()
{
}
