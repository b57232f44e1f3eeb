#pragma once
// Building blocks of the text translator: reading the table, the fixed day and month
// names, the phrase list and the whole-word phrase replacement. QtCore only.
#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

// Reads "French|Arabic" lines: "#" comment lines and blank lines ignored; the last "|"
// separates, except on lines holding "*." where the second "|" does; both sides trimmed;
// a line with an empty side ignored; a French text given twice keeps its last Arabic.
QHash<QString, QString> LireTableTraduction(const QString &texte);
// Overrides the seven day names and the twelve month names (Maghreb month names).
void AjouterJoursEtMois(QHash<QString, QString> &dictionnaire);
// The entries whose French side is longer than 2 characters, longest first.
QVector<QPair<QString, QString>> ListePhrases(const QHash<QString, QString> &dictionnaire);
// Replaces, longest phrase first, the occurrences that stand as whole words.
QString RemplacerPhrases(const QString &texte, const QVector<QPair<QString, QString>> &phrases);
