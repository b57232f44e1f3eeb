#pragma once
// The interface toolkit in one include: messages, input dialog, controls, icons,
// grids and their export.
#include "ui/Apparence.h"
#include "core/Contexte.h"
#include "ui/Controles.h"
#include "ui/Dialogue.h"
#include "ui/Disposition.h"
#include "ui/Export.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"
#include "ui/Icones.h"
#include "ui/Messages.h"
#include "core/Requete.h"
#include "base/U_Langue.h"
