#include "screens/aide/PoliceGuide.h"

#include <QStringList>

QFont PoliceGuide(int pixels, bool gras)
{
    QFont f;
    // Arial's metric twins first, then the narrowest sans-serif with Arabic coverage.
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                   QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(pixels);
    f.setBold(gras);
    return f;
}
