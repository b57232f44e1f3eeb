#pragma once
// Text fields that stop at the length of the column their value is written to.
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Stops a one-line field at `longueur` characters (what goes past is not typed).
void LimiterLongueur(QLineEdit *champ, int longueur);
// Stops a multi-line field at `longueur` characters: what a keystroke or a paste would
// add past the limit is cut at the cursor, an initial text past it is cut at its end.
void LimiterLongueur(QPlainTextEdit *champ, int longueur);
// Limit set on a text field by LimiterLongueur (0: none).
int LongueurMax(const QWidget *champ);
