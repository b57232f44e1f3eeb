#pragma once
// The page of a report template: paper, orientation and margins; the papers the
// designer offers; the limits of a page, which the template reader refuses beyond and
// the designer's controls stop at. QtCore only.
#include <QString>
#include <QVector>

// Units per millimetre (96 per inch).
constexpr double UNITES_PAR_MM = 96.0 / 25.4;

struct TPageEtat {
    double LargeurMm = 297, HauteurMm = 210; // as printed (orientation applied)
    bool Paysage = true;
    double MargeGauche = 8, MargeHaut = 8, MargeDroite = 8, MargeBas = 8;

    // Width and height inside the margins, in units.
    double LargeurUtile() const;
    double HauteurUtile() const;

    bool operator==(const TPageEtat &) const = default;
};

constexpr double COTE_PAPIER_MIN = 50;   // mm, each side of the paper
constexpr double COTE_PAPIER_MAX = 2000; // mm
constexpr double MARGE_MAX = 100;        // mm, each margin from 0
constexpr double ZONE_UTILE_MIN = 50;    // units, width and height left inside the margins

// A paper the designer offers, by its portrait size.
struct TPapier {
    QString Nom; // "A4", "Lettre US"...
    double LargeurMm = 0, HauteurMm = 0;
    int CodeTableur = 0; // paperSize of a spreadsheet's page setup (ECMA-376)

    QString Libelle() const; // "A4 (210 × 297 mm)"
};

// A4, A3, A5, Lettre US, Légal US.
const QVector<TPapier> &Papiers();
// The paper of a page (either orientation), -1 for a size that is none of them.
int IndicePapier(const TPageEtat &page);
// Another paper, or the other orientation, for the same margins.
void ChangerPapier(TPageEtat &page, const TPapier &papier);
void ChangerOrientation(TPageEtat &page, bool paysage);

// Why the page cannot print: its margins leave less than ZONE_UTILE_MIN units either
// way. Empty when it can.
QString ProblemePage(const TPageEtat &page);
