#pragma once
// Pieces shared by the administration screens: a screen query that reads one fixed
// statement, grids shown without their footer or group-by box, the current data row of
// a grid.
#include "data/U_Data1.h"

#include <QString>
#include <QVariant>
#include <functional>

class QObject;
class TRequete;
class TVueGrille;

// A query of the screen that (re)opens `sql` with the parameters `parametres` gives at
// each opening (none when empty).
TRequete *RequeteEcran(QObject *parent, const QString &sql, std::function<TParametres()> parametres = {});

// The grid's footer and group-by box take no room (the screens that ask for none).
void SansPied(TVueGrille *vue);
void SansBoiteGroupes(TVueGrille *vue);

// Source row of the grid's current data row, -1 when there is none (empty grid, group
// heading focused).
int LigneFocalisee(TVueGrille *vue);
// Value of a field of the grid's current data row (Null without one).
QVariant ValeurCourante(TVueGrille *vue, const QString &champ);
