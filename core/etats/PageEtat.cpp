#include "core/etats/PageEtat.h"

#include <cmath>

double TPageEtat::LargeurUtile() const { return (LargeurMm - MargeGauche - MargeDroite) * UNITES_PAR_MM; }

double TPageEtat::HauteurUtile() const { return (HauteurMm - MargeHaut - MargeBas) * UNITES_PAR_MM; }

namespace {
QString Mm(double v) { return QString::number(v, 'g', 5).replace(QLatin1Char('.'), QLatin1Char(',')); }
} // namespace

QString TPapier::Libelle() const
{
    return QStringLiteral("%1 (%2 × %3 mm)").arg(Nom, Mm(LargeurMm), Mm(HauteurMm));
}

const QVector<TPapier> &Papiers()
{
    static const QVector<TPapier> papiers = {
        {QStringLiteral("A4"), 210, 297, 9},
        {QStringLiteral("A3"), 297, 420, 8},
        {QStringLiteral("A5"), 148, 210, 11},
        {QStringLiteral("Lettre US"), 215.9, 279.4, 1},
        {QStringLiteral("Légal US"), 215.9, 355.6, 5},
    };
    return papiers;
}

int IndicePapier(const TPageEtat &page)
{
    const double petit = std::min(page.LargeurMm, page.HauteurMm), grand = std::max(page.LargeurMm, page.HauteurMm);
    for (int i = 0; i < Papiers().size(); ++i)
        if (std::fabs(Papiers().at(i).LargeurMm - petit) < 0.5 && std::fabs(Papiers().at(i).HauteurMm - grand) < 0.5)
            return i;
    return -1;
}

void ChangerPapier(TPageEtat &page, const TPapier &papier)
{
    page.LargeurMm = page.Paysage ? papier.HauteurMm : papier.LargeurMm;
    page.HauteurMm = page.Paysage ? papier.LargeurMm : papier.HauteurMm;
}

void ChangerOrientation(TPageEtat &page, bool paysage)
{
    if (page.Paysage != paysage)
        std::swap(page.LargeurMm, page.HauteurMm);
    page.Paysage = paysage;
}

QString ProblemePage(const TPageEtat &page)
{
    if (page.LargeurUtile() < ZONE_UTILE_MIN || page.HauteurUtile() < ZONE_UTILE_MIN)
        return QStringLiteral("les marges ne laissent pas de place pour imprimer");
    return QString();
}
