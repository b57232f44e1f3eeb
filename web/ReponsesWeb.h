#pragma once
// What the web server answers with, built from the dashboard's own statements: the
// filter read from a request's query, the tiles' figures as plain JSON numbers, the
// latest production files of the filter and the stock alerts of the period.
#include "core/tableau/ChiffresTableauBord.h"

#include <QJsonObject>
#include <QUrlQuery>

// du, au (yyyy-mm-dd; by default the last 30 days up to `aujourdhui`), poste (M, A, N),
// equipe and produit. Returns the French reason of a refusal, empty when valid.
QString FiltreDepuisRequete(const QUrlQuery &q, const QDate &aujourdhui, TFiltreTableauBord &filtre);

// {"du", "au", "produits": [...], "tuiles": {...}}: every figure a number or null.
QJsonObject JsonTableau(const TFiltreTableauBord &filtre, const TChiffresTableauBord &c);

// The latest production files matching the filter (without the product), newest first.
QString RequeteDerniersDossiers();
// Stock alerts of the period, newest first.
QString RequeteAlertesPeriode();
// Rows as an array of objects (dates as yyyy-mm-dd; `traduire` columns in the current
// language).
QJsonArray JsonLignes(const TJeuDonnees &j, const QStringList &traduire = {});
