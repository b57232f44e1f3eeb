#pragma once
// The program's icon set: 43 named pictures ("ICO_" + name in capitals), drawn once
// at first use in 32 x 32 and 16 x 16 pixels, and the logo.
#include <QIcon>
#include <QPixmap>
#include <QStringList>

class QLabel;

// Icon names in list order (lower case).
const QStringList &NomsIcones();
// Position of a name in the list (without regard to case); -1 = no icon.
int IndexIcone(const QString &nom);
// The icon (16 and 32 pixels); a null icon for a name that is not in the list.
QIcon Icone(const QString &nom);
// The picture at 16 or 32 pixels (null for an unknown name).
QPixmap ImageIcone(const QString &nom, int taille);
// Puts the logo "LOGO_QUELTA" into an image label, scaled to the label's size.
void ChargerLogo(QLabel *image);
