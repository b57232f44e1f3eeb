#pragma once
// Column definitions ("field|caption|format|flags") and the display rules of grid
// values: number masks, dates, Booleans, summaries. Shared by the grids and by the
// printed reports, so it needs QtCore only.
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVector>

// Kind of value of a data-set field.
enum class TGenreValeur { Texte, Nombre, Booleen, Date, DateHeure, Heure };
TGenreValeur GenreDeType(const QMetaType &type);

enum class TResume { Somme, Moyenne, Compte };

// One parsed column definition.
struct TSpecColonne {
    QString Champ;
    QString Titre;
    QString Format;        // "", "N0", "N2", "N3", "N4", "P", "D", "DT", "H" (upper case)
    bool Traduire = false; // "T"
    bool Groupe = false;   // "G"
    int LargeurMin = 0;    // "L=" + up to four digits
    QVector<TResume> Resumes; // "S", "M", "C" in the order written
};

// Reads "field|caption|format|flags"; trailing parts may be missing.
TSpecColonne LireSpecColonne(const QString &definition);

// Field names shown as plain centred text even when numeric (identifiers, codes).
bool EstChampIdentifiant(const QString &nom);

// Display mask of a number column: "#,##0", "#,##0.00", "#,##0.000", "#,##0.0000",
// "0.000 %" for "P", "0.###" otherwise.
QString MasqueNombre(const QString &code);
// Mask of a summary: "#,##0" for a count or an "N0" column, "#,##0.000" for "N3",
// "0.000 %" for "P", "#,##0.00" otherwise.
QString MasqueResume(TResume resume, const QString &code);
// The separators of every number the program shows (tiles, grids, panels, charts,
// exports, messages): those of the default locale, the workstation's own regional
// settings; French ones (decimal comma, no-break space between thousands) when the
// workstation sets none (the C / POSIX locale).
struct TSeparateursNombres {
    QString Decimale;
    QString Milliers;
    bool operator==(const TSeparateursNombres &) const = default;
};
TSeparateursNombres SeparateursNombres();
// The locale whose separators are those above (for the number labels Qt draws itself,
// such as a chart's value axis).
class QLocale;
QLocale LocaleNombres();
// Replaces the workstation's separators (tests; empty Decimale = back to the workstation).
void DefinirSeparateursNombres(const TSeparateursNombres &separateurs);

// Formats a number with a mask made of an integer part ("0", "#,##0"), optional
// decimals ("." + "0" kept, "#" optional) and a literal suffix (" %"), with the
// separators above.
QString FormaterMasque(double valeur, const QString &masque);
// A number with its thousands grouped and a fixed count of decimals ("3 872 256",
// "12,50"): the one format of numbers written outside grids.
QString TexteNombre(double valeur, int decimales = 0);

// Whether a date column shows hours ("DT" or "H", or a time field).
bool DateAvecHeure(TGenreValeur genre, const QString &code);
// Qt date/time pattern shown for a date or time value.
QString MotifDate(TGenreValeur genre, const QString &code);

// Text shown for one value of a column (Null = empty). Booleans read "Oui" / "Non"
// translated; `traduire` passes the result through the translation.
QString TexteValeur(const QVariant &valeur, TGenreValeur genre, const QString &code, bool identifiant,
                    bool traduire);

// Text of a summary value (Null = empty).
QString TexteResume(const QVariant &valeur, TResume resume, const QString &code);
// French word of a summary kind, for tooltips and exports.
QString NomResume(TResume resume);
