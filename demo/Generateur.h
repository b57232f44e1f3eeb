#pragma once
// Plausible history of the brick works written into a database through the server's own
// procedures, as the users of each role would type it: three shifts a day with the team
// of the rotation calendar, moulding with die changes, dryers, kiln exits, unstacking,
// the validation circuit, the 06:00 stock counts, loadings, second-choice exits and
// recycling, one new calendar and one new reference during the period.
#include "demo/SessionDemo.h"

#include <QDate>
#include <QString>
#include <functional>

struct TOptionsDemo {
    int jours = 365;          // operational days generated (1 to JoursDemoMax)
    quint64 graine = 1;       // same seed, same history
    QDate fin;                // last day; invalid: the day before the server's current operational date
    QString mdpAdmin;         // current password of "admin" (the installation's initial one)
    QString mdpComptes;       // password of every demonstration account, admin included
};

constexpr int JoursDemoMax = 3660; // ten years

struct TBilanDemo {
    QDate debut;
    QDate fin;
    int jours = 0;
    int dossiers = 0;
    int validesDirection = 0;
    int retours = 0;
    int reouvertures = 0;
    int changementsFiliere = 0;
    int annulationsFabrication = 0;
    int sortiesFours = 0;
    int annulationsSortiesFours = 0;
    int journeesStock = 0;
    int ecartsVoulus = 0;       // counts deliberately different from the theoretical stock
    int chargements = 0;
    int sorties2c = 0;
    int recyclages = 0;
    int mouvementsAnnules = 0;
    QDate jourCalendrier;       // effective date of the new rotation calendar (invalid: none)
    QDate jourReference;        // effective date of the new reference (invalid: none)
    TBilanAppels appels;
    qint64 dureeMs = 0;
};

// Progress after each generated day.
using TSuiviDemo = std::function<void(int fait, int total, const QDate &jour)>;

// Fills the installed, still empty database `base` (see PreparationBase.h). Refusals
// of the server do not stop the generation: they are counted in the result.
TBilanDemo GenererDemo(const TParametresConnexion &p, const QString &base, const TOptionsDemo &options,
                       const TSuiviDemo &suivi = {});

// The accounts of the demonstration database (login, full name, role, team code or 0).
struct TCompteDemo {
    const char *login;
    const char *nom;
    int role;
    char equipe;
};
const QVector<TCompteDemo> &ComptesDemo();
