#pragma once
// Screens used by the main window's tests: one that counts its initialisations and
// one whose initialisation fails.
#include "cadre/U_Base.h"
#include "base/Erreurs.h"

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

// A screen with one page whatever its parameter, that notes the tabs it is sent to.
class TF_EssaiUnique : public TF_Base {
    Q_OBJECT
public:
    using TF_Base::TF_Base;
    static QString Cle(const QMetaObject &classe, const QVariant &) { return QString::fromLatin1(classe.className()); }
    Q_INVOKABLE void AllerA(const QString &code) { Onglets << code; }
    QStringList Onglets;
};
