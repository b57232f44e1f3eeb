#pragma once
// Column definitions of the production report's two tabs: the grids' columns and the
// printed report's columns when no template is stored.
#include <QStringList>

const QStringList &ColonnesProduction();
const QStringList &ColonnesStocks();
