#include "screens/stocks/AffichageJour.h"
#include "core/Formats.h"

TTheoriques CalculerTheoriques(const TFluxJour &f, const TSaisieJour &s)
{
    const int declasses = s.Declasses.value_or(0);
    const int casses = s.Casses.value_or(0);
    TTheoriques t;
    t.Conforme = f.PrecConf + f.Transferes - f.Charges - declasses - casses;
    t.DeuxiemeChoix = f.Prec2c + declasses - f.Sorties2c;
    t.Recyclage = f.PrecRec + f.ARecycler - f.Recycles;
    t.Cumul = f.PrecCasses + casses;
    return t;
}

QColor CouleurSombre() { return QColor(0x33, 0x33, 0x33); }
QColor CouleurRouge() { return QColor(0xC0, 0x2A, 0x2A); }
QColor CouleurVerte() { return QColor(0x2E, 0x8B, 0x47); }
QColor CouleurGriseEtat() { return QColor(0x70, 0x70, 0x70); }
QColor CouleurOrange() { return QColor(0xE6, 0x7D, 0x15); }

QString Palettes(int n) { return FormaterMasque(n, QStringLiteral("#,##0")); }

QString TextePrecedent(const TFluxJour &f)
{
    return Palettes(f.PrecConf) + QStringLiteral("  /  ") + Palettes(f.Prec2c) + QStringLiteral("  /  ")
           + Palettes(f.PrecRec);
}

QString TexteFlux(int n, bool entree) { return (entree ? QStringLiteral("+ ") : QStringLiteral("- ")) + Palettes(n); }

TTexteColore TexteTheorique(int n) { return {Palettes(n), n < 0 ? CouleurRouge() : CouleurSombre(), false}; }

TTexteColore TexteEcart(const std::optional<int> &physique, int theorique)
{
    if (!physique)
        return {QStringLiteral("inventaire non saisi"), CouleurGriseEtat(), true};
    const int ecart = *physique - theorique;
    if (ecart == 0)
        return {QStringLiteral("0  \u2713"), CouleurVerte(), false};
    // "+#,##0;-#,##0"
    const QString signe = ecart > 0 ? QStringLiteral("+") : QStringLiteral("-");
    return {signe + Palettes(qAbs(ecart)) + QStringLiteral("  \u26A0"), CouleurRouge(), false};
}
