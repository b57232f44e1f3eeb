#pragma once
// Translation of a whole form after it is built (captions, lists, layout adaptation).
// The translation layer plugs its form translator in at start-up; until then forms
// keep the texts their builders already translated.
#include <functional>

class QWidget;

using TTraductionForme = std::function<void(QWidget *forme)>;
void DefinirTraductionFormes(TTraductionForme traduction);
void AppliquerTraductionForme(QWidget *forme);

// Plugs the translator in: every form built from now on is translated (TraduireEcran).
void InstallerTraductionFormes();
