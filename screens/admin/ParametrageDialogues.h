#pragma once
// The edit dialogs of the settings screen, one per tab, and the new rotation calendar.
// An edit dialog works on the row captured before it opened and gives back the call
// of the matching administration procedure; the new calendar runs its own. A server
// refusal is thrown to the caller.
#include "screens/admin/ParametrageOnglets.h"
#include "core/LigneCapturee.h"
#include "data/U_Data1.h"

#include <optional>

// A procedure call prepared by a dialog.
struct TEcriture {
    QString Sql;
    TParametres Parametres;
};

// Opens the dialog of tab `onglet` for the captured row; nothing when cancelled.
std::optional<TEcriture> DialogueLigneParametrage(TNumeroOnglet onglet, const TLigneCapturee &ligne);
// "Nouveau calendrier des rotations": true when a calendar was created.
bool CreerCalendrierRotation();
