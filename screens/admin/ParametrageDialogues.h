#pragma once
// The edit dialogs of the settings screen, one per tab, and the new rotation calendar.
// Each runs the matching administration procedure on confirmation; a server refusal
// is thrown to the caller.
#include "screens/admin/ParametrageOnglets.h"

class TJeuDonnees;

// Opens the dialog of tab `onglet` for row `ligne` of its data set.
void ModifierLigneParametrage(TNumeroOnglet onglet, const TJeuDonnees &jeu, int ligne);
// "Nouveau calendrier des rotations": true when a calendar was created.
bool CreerCalendrierRotation();
