#pragma once
// Products and their versioned calculation references. A reference is never changed:
// a new version is added with its date of effect and its reason; of a product only
// the designation and the active flag change.
#include "cadre/U_ListeBase.h"

class QPushButton;
class TRequete;
class TVueGrille;

class TF_References : public TF_ListeBase {
    Q_OBJECT
public:
    using TF_ListeBase::TF_ListeBase;

    void Construire() override;
    void Initialiser(const QVariant &AParam) override;
    void Rafraichir() override;
    TGrille *GrilleExport() override;

    // "Nouvelle version de référence": product, then the values from a date of effect.
    void NouvelleReference();
    // "Modifier le produit": designation and active flag of the current product.
    void ModifierProduit();

    TRequete *Q_Produits = nullptr;
    TVueGrille *V_Produits = nullptr;
    TRequete *Q = nullptr;
    TVueGrille *V = nullptr;
    QPushButton *B_Nouvelle = nullptr;
    QPushButton *B_Produit = nullptr;
};
