#include "ui/Apparence.h"

#include <QApplication>
#include <QPalette>
#include <QStringList>
#include <QWidget>

namespace {
const QStringList &Familles()
{
    static const QStringList f = {QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"),
                                  QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans Arabic")};
    return f;
}
} // namespace

QFont PoliceUI(double points, bool gras)
{
    QFont f;
    f.setFamilies(Familles());
    f.setPointSizeF(points);
    f.setBold(gras);
    return f;
}

QFont PoliceUIPixels(double pixels, bool gras)
{
    QFont f;
    f.setFamilies(Familles());
    f.setPixelSize(qMax(1, qRound(pixels)));
    f.setBold(gras);
    return f;
}

void PeindreFond(QWidget *w, const QColor &couleur)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, couleur);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void AppliquerAspectForme(QWidget *forme)
{
    PeindreFond(forme, CouleurFond());
    forme->setFont(PoliceUI(10));
    forme->setLayoutDirection(QApplication::layoutDirection());
}
