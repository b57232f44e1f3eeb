#pragma once
// Before a dialog's input is written: is the record captured when the dialog opened
// still there as it was shown? A record gone meanwhile is reported and nothing is
// written; one changed on another workstation is reported and written only when the
// user confirms.
#include "core/LigneCapturee.h"

// True when the write may go on. `frais` is a reading of the same query made after
// the dialog closed.
bool LigneToujoursValable(const TLigneCapturee &ligne, const TJeuDonnees &frais);
