#pragma once
// Font of the guide and About windows: Arial sized in pixels, with fallbacks that cover Arabic.
#include <QFont>

QFont PoliceGuide(int pixels, bool gras = false);
