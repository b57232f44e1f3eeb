#pragma once
// Creation of grids and presentation of their columns from column definitions.
#include <QStringList>

class QWidget;
class TGrille;
class TModeleGrille;
class TRequete;
class TVueGrille;

// A new grid filling its parent, bound to the query (nullptr: the grid gets its own,
// fed through TModeleGrille::Charger). Returns its table view.
TVueGrille *CreerGrille(QWidget *parent, TRequete *source = nullptr);
// Applies "field|caption|format|flags" definitions. The columns are created once;
// later calls (after a reload) refresh the formats and the widths.
void PreparerColonnes(TVueGrille *vue, const QStringList &definitions);
// Automatic widths measured over the first 200 rows.
void AjusterLargeurs(TVueGrille *vue);
// AjusterLargeurs on every grid inside a container, at any depth.
void AjusterGrilles(QWidget *conteneur);
// Width a column needs: caption + 30, each of the first `lignesMax` rows' text + 24,
// then at least its minimum width ("L="), at most 420, then at least 150 for a
// column showing hours, 110 for another date column, 80 for any other.
int LargeurOptimale(const TModeleGrille *modele, int colonne, int lignesMax = 200);
