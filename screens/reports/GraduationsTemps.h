#pragma once
// Ticks of the dashboard's time axis: each falls on the period it names (the first day
// of a month by month, a day by day), at the abscissa of that period's point.
#include <QDate>
#include <QString>
#include <QVector>

struct TGraduation {
    double Position = 0; // abscissa: noon UTC of the day, in milliseconds since the epoch
    QString Libelle;     // "janv. 2026" by month (names in the interface language), "18/12/2026" by day
};

// Abscissa of a day on the chart (noon UTC keeps the day whatever the zone shown).
double AbscisseJour(const QDate &jour);

// The ticks between two days, both included. By month: month starts, every 1, 2, 3, 4,
// 6 or 12 months (then whole years) counted from January, at most `maxMois`. By day:
// every n days from the first, at most `maxJours`. Empty when au < du.
QVector<TGraduation> GraduationsTemps(const QDate &du, const QDate &au, bool parMois, int maxMois = 12, int maxJours = 8);
