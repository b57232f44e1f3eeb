#pragma once
// Display of a product's 06:00 entry while it is typed: theoretical stocks, gaps and
// their texts. The same formulas as the server's stock computation, used only to show
// the effect of each figure before saving; the stored result always comes from the server.
#include <QColor>
#include <QString>
#include <optional>

// Previous closing stocks and breakage total, and the day's flows (from the server).
struct TFluxJour {
    int PrecConf = 0, Prec2c = 0, PrecRec = 0, PrecCasses = 0;
    int Transferes = 0, ARecycler = 0, Charges = 0, Sorties2c = 0, Recycles = 0;
};

// What is typed; an empty input is no value.
struct TSaisieJour {
    std::optional<int> Declasses, Casses, InvConf, Inv2c, InvRec;
};

struct TTheoriques {
    int Conforme = 0, DeuxiemeChoix = 0, Recyclage = 0, Cumul = 0;
};

// Empty downgraded and broken counts count 0.
TTheoriques CalculerTheoriques(const TFluxJour &f, const TSaisieJour &s);

// A text with its colour; `Petit` for the note shown instead of a gap.
struct TTexteColore {
    QString Texte;
    QColor Couleur;
    bool Petit = false;
};

QColor CouleurSombre();  // ordinary figures
QColor CouleurRouge();   // negative stocks, gaps
QColor CouleurVerte();   // no gap, saved state
QColor CouleurGriseEtat(); // not entered, count not entered
QColor CouleurOrange();  // unsaved changes

// "#,##0" with French separators.
QString Palettes(int n);
// "pc  /  p2  /  pr".
QString TextePrecedent(const TFluxJour &f);
// A flow preceded by "+ " (entering) or "- " (leaving).
QString TexteFlux(int n, bool entree);
// A theoretical stock, red when negative.
TTexteColore TexteTheorique(int n);
// Count − theoretical: "inventaire non saisi" without a count, "0  ✓" in green when equal,
// otherwise the signed gap followed by "  ⚠" in red.
TTexteColore TexteEcart(const std::optional<int> &physique, int theorique);
