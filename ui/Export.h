#pragma once
// Export of a grid to PDF or Excel (.xlsx), as the user sees it: columns in display
// order and widths, groups expanded with their summaries, the footer.
#include <QString>

class TGrille;

// Title cleaned for a file name: \ / : * ? " < > | become "-", line breaks and tabs
// spaces; trimmed; at most 150 characters.
QString NomFichierPropre(const QString &titre);

// Asks for the file (save dialog, overwrite question), writes it, reports a failure
// and offers to open the file. In self-test mode: the temporary folder, no dialog,
// journal "EXPORT   " + file name.
void ExporterGrille(TGrille *grille, const QString &titre, bool pdf);

// Writes the file; throws EOrmizan (FichierCreation) with the system's message on failure.
void EcrireExportPdf(TGrille *grille, const QString &titre, const QString &fichier);
void EcrireExportXlsx(TGrille *grille, const QString &titre, const QString &fichier);

// Shared with the report builder's Excel export.
// A display mask in Excel's notation: " %" is a literal (values are already
// percentages), "0.###" becomes the general format.
QString MasqueExcel(const QString &masque);
// Excel pattern of a Qt date pattern ("dd/MM/yyyy HH:mm" -> "dd/mm/yyyy hh:mm").
QString MotifExcel(const QString &motifQt);
// Excel serial date of a date, time or date-time (days since 30/12/1899).
class QVariant;
double SerieExcel(const QVariant &v);
// A worksheet name from a title: without []:*?/\, at most 31 characters.
QString NomFeuilleExcel(const QString &titre);
// Copies a workbook written in a temporary folder over `fichier` in one step (the old
// file stays whole when the copy fails); throws EOrmizan (FichierCreation).
void RemplacerParBrouillon(const QString &brouillon, const QString &fichier);
