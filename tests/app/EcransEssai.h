#pragma once
// Screens used by the main window's tests: one that counts its initialisations and
// one whose initialisation fails.
#include "app/U_Base.h"
#include "data/Erreurs.h"

class TF_Essai : public TF_Base {
    Q_OBJECT
public:
    using TF_Base::TF_Base;
    static inline int Initialisations = 0;
    void Initialiser(const QVariant &AParam) override
    {
        ++Initialisations;
        TF_Base::Initialiser(AParam);
    }
};

class TF_EssaiEchec : public TF_Base {
    Q_OBJECT
public:
    using TF_Base::TF_Base;
    void Initialiser(const QVariant &) override { throw EOrmizan(EOrmizan::Autre, QStringLiteral("Écran en panne.")); }
};
