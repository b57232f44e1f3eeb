#pragma once
// The current shift as the main window shows it: the server query, the texts of the
// status bar and of the welcome panel, the end of the shift, and when a change
// notification must refresh them.
#include <QDateTime>
#include <QString>

class TJeuDonnees;

// Current shift, its team and the day's rotation, read from the server's clock.
QString RequeteEntetePoste();

struct TEntetePoste {
    QString TextePoste;    // "Poste en cours : ..." (status bar and welcome panel)
    QString TextePlanning; // "Planning du jour (...) : ..."
    QDateTime FinPoste;    // end of the shift, server time
};

// Texts and end of shift from row `ligne` of the query's result.
TEntetePoste CalculerEntetePoste(const TJeuDonnees &jeu, int ligne = 0);

// End of a shift that starts at `debut` and ends at `fin` ("hh:mm") on the operational
// date `jour`: the same day, or the next morning when the end is not after the start.
QDateTime FinDePoste(const QDate &jour, const QString &debut, const QString &fin);

// Tables whose change always refreshes the shift header.
bool TableEntetePoste(const QString &table);

// Whether a change of `table` seen at `maintenant` refreshes the shift header: the
// shift's own tables always; the production files only once the shift has ended.
bool RafraichirEntetePour(const QString &table, const QDateTime &maintenant, const QDateTime &finPoste);

// Milliseconds to wait before checking the end of the shift again: until half a second
// after `finPoste` (the server has switched shift by then), never less than a second
// and never more than a minute (a sleeping computer or a changed clock is caught up
// within a minute). Without a known end, a minute.
int DelaiVerificationPoste(const QDateTime &maintenant, const QDateTime &finPoste);
