#pragma once
// Databases that receive invented data (demonstration history, self-test data): never
// the production database, and only an installed database that holds no data yet.
#include "data/U_Data1.h"

#include <QString>

enum class EEtatBase {
    Absente,      // no such database on the server
    NonInstallee, // the database exists but holds no QUELTA ORMIZAN schema
    Vide,         // installed, no production file, stock day or account besides admin
    Remplie       // installed and already used
};

// Refuses (EOrmizan) the production database "ORMIZAN", whatever its letter case.
void RefuserBaseProduction(const QString &base);

EEtatBase EtatBase(const TParametresConnexion &p, const QString &base);

// Makes `base` an installed database without data: installs it when it is absent or
// empty of schema; with `remplacer`, drops and reinstalls an installed database (used or
// not); otherwise a used database is refused. `mdpAdmin` is the initial administrator
// password of a new installation (empty: the deployment setting).
void PreparerBaseVide(const TParametresConnexion &p, const QString &base, bool remplacer, const QString &mdpAdmin);
