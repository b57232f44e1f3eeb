#pragma once
// Excel export of a report: one worksheet in which the bands follow each other as
// rows (title, headings once, one row per data row, summary), cells placed in the
// columns of the data band, numbers and dates written as native values with the
// cells' formats, totals as numbers. The page footer goes to the sheet's printed footer.
#include <QString>

class TRenduEtat;

// Throws EOrmizan (FichierCreation) when the file cannot be written.
void EcrireExcelEtat(const TRenduEtat &rendu, const QString &titre, const QString &fichier);
