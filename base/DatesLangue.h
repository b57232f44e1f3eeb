#pragma once
// Dates written with day and month names in the interface language: the French names
// of Qt's patterns ("dddd", "ddd", "MMMM", "MMM") go through the translator, every other
// part of the pattern is formatted as usual. QtCore only.
#include <QDate>
#include <QDateTime>
#include <QString>

// The date in a Qt pattern ("dddd dd/MM/yyyy", "MMMM yyyy"); French names in French,
// the translated names in Arabic ("الجمعة 18/12/2026") and "French / Arabic" names in
// the bilingual mode. An invalid date gives an empty text.
QString DateEnLangue(const QDate &date, const QString &motif);
QString DateEnLangue(const QDateTime &moment, const QString &motif);

// French name of a day (1 = Monday ... 7 = Sunday) and of a month (1 ... 12), lower case.
QString NomJourFrancais(int jour);
QString NomMoisFrancais(int mois);
