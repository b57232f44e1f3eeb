#pragma once
// Accounts and the rights of each profile: the users grid with its new / modify
// dialog, and the check list of a profile's rights granted or withdrawn at once. Every
// change goes through the server's administration procedures, which check the right,
// hash passwords and refuse self-lockout.
#include "cadre/U_ListeBase.h"
#include "core/LigneCapturee.h"

#include <QVector>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TRequete;
class TVueGrille;

class TF_Utilisateurs : public TF_ListeBase {
    Q_OBJECT
public:
    using TF_ListeBase::TF_ListeBase;

    void Construire() override;
    void Initialiser(const QVariant &AParam) override;
    void Rafraichir() override;
    TGrille *GrilleExport() override;

    // Rights of the selected profile, ticked when held.
    void ChargerDroits();
    // "Nouvel utilisateur" and "Modifier" (double-click): the account dialog.
    void NouvelUtilisateur();
    void ModifierUtilisateur();

    TRequete *Q = nullptr;
    TVueGrille *V = nullptr;
    QComboBox *C_Role = nullptr;
    QListWidget *L_Droits = nullptr;
    QPushButton *B_Nouveau = nullptr;
    QPushButton *B_Modifier = nullptr;
    QVector<int> FRoles;     // role ids in list order
    QStringList FRolesLib;   // role labels in list order
    QStringList FDroits;     // right codes in check-list order
    bool FChargementDroits = false;

private:
    void CreerPanneauDroits();
    void DroitCoche(QListWidgetItem *item);
    void EditerUtilisateur(const TLigneCapturee &compte);
    int RoleChoisi() const;
};
