#pragma once
// The common look of every screen: Segoe UI (or a sans-serif fallback that covers
// Arabic), the light grey background and the few shared colours.
#include <QColor>
#include <QFont>

class QWidget;

// Segoe UI at the given size in points, falling back to Noto Sans / DejaVu Sans.
QFont PoliceUI(double points = 10, bool gras = false);
// Same font sized in pixels (for painting on printers and PDF at a fixed scale).
QFont PoliceUIPixels(double pixels, bool gras = false);

inline QColor CouleurFond() { return QColor(243, 245, 247); }      // screens and dialogs
inline QColor CouleurGrise() { return QColor(112, 112, 112); }     // explanations, secondary text
inline QColor CouleurLigneImpaire() { return QColor(236, 239, 255); } // odd grid rows

// Fills the widget's background with a colour (opaque).
void PeindreFond(QWidget *w, const QColor &couleur);
// Background, font and reading order shared by every form built in code.
void AppliquerAspectForme(QWidget *forme);
