#pragma once
// Command-line switches of the self-test and the pure rules of its checks (texts left
// in French, names of the screenshot files).
#include <QString>
#include <QStringList>

// Value of switch `nom` ("-nom" or "/nom", any case): the text after "=" ("-base=X"), or
// the next argument when it is not itself a switch; `defaut` when the switch is absent
// or has no value.
QString ParametreAutoTest(const QStringList &arguments, const QString &nom, const QString &defaut = QString());
// True when switch `nom` is present (with or without a value).
bool CommutateurAutoTest(const QStringList &arguments, const QString &nom);

// The production database's name (never a self-test target), compared without regard to case.
bool EstBaseProduction(const QString &base);

// Scenarios of the self-test, in their run order (1 to 10), and the number of the one
// a "seul" value selects (0 when the value names none).
int ScenarioSeul(const QString &valeur);

// Untranslated-text rule: with the product codes, file formats, test data words and
// identifiers holding an underscore (database names) removed,
// does the text still hold three Latin letters in a row?
bool TexteEnFrancais(const QString &texte);

// Name of a screenshot from the name of a check: carriage returns and apostrophes
// removed, line feeds, spaces and "/" turned into "_".
QString NomCaptureVerification(const QString &nom);
// File name part of a screenshot: ':', '*', '?', '"', '<', '>', '|', '\' and '/' turned into '_'.
QString NomFichierCapture(const QString &nom);
// Full path of screenshot number `numero` (from 1): prefix + "_capture_NN_" + name + ".png".
QString CheminCapture(const QString &prefixe, int numero, const QString &nom);

// JSON text of a string with the characters below 32 and above 127 escaped (\uXXXX).
QString ChaineJson(const QString &texte);
