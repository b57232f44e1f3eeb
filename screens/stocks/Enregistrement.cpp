#include "cadre/Ecrans.h"
#include "screens/Ecrans.h"
#include "screens/stocks/U_Stocks.h"

// Screens of this folder known to the main window.
void EnregistrerEcransStocks()
{
    EnregistrerEcran(QStringLiteral("TF_Stocks"), ClasseEcran<TF_Stocks>());
}
