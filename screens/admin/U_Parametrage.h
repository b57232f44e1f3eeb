#pragma once
// The administrator's settings in five tabs (teams, rotation calendars, shift times,
// equipment, technical parameters): one edit dialog for the selected row of each tab and
// a new dated rotation calendar. Nothing is deleted here; each procedure checks its own
// right, so a holder of one administration right sees every tab and changes only its own.
#include "cadre/U_ListeBase.h"
#include "screens/admin/ParametrageOnglets.h"

class QPushButton;
class QTabWidget;
class TRequete;
class TVueGrille;

class TF_Parametrage : public TF_ListeBase {
    Q_OBJECT
public:
    using TF_ListeBase::TF_ListeBase;

    void Construire() override;
    void Initialiser(const QVariant &AParam) override;
    void Rafraichir() override;
    TGrille *GrilleExport() override;

    // Activates tab I (from 0).
    void AllerOnglet(int I);
    // "Modifier la ligne sélectionnée" (and double-click).
    void ModifierLigne();
    // "Nouveau calendrier".
    void NouveauCalendrier();

    struct TOnglet {
        TRequete *Q = nullptr;
        TVueGrille *V = nullptr;
    };
    QTabWidget *Pages = nullptr;
    TOnglet O[NB_ONGLETS];
    QPushButton *B_Modifier = nullptr;
    QPushButton *B_Calendrier = nullptr;
};
