#include "screens/aide/PoliceGuide.h"

#include <QStringList>

QFont PoliceGuide(int pixels, bool gras)
{
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                   QStringLiteral("Noto Sans Arabic")});
    f.setPixelSize(pixels);
    f.setBold(gras);
    return f;
}
