#include "screens/stocks/DispositionPanneaux.h"

#include <QWidget>

TDispositionPanneaux::TDispositionPanneaux(QWidget *parent, int ecart) : QLayout(parent), FEcart(ecart)
{
    setContentsMargins(0, 0, 0, 0);
}

TDispositionPanneaux::~TDispositionPanneaux()
{
    while (QLayoutItem *i = takeAt(0))
        delete i;
}

void TDispositionPanneaux::addItem(QLayoutItem *item) { FElements.append(item); }

QLayoutItem *TDispositionPanneaux::takeAt(int index)
{
    return index >= 0 && index < FElements.size() ? FElements.takeAt(index) : nullptr;
}

// Rows of panels at their preferred size; a row is as high as its highest panel and
// every panel of a row takes that height. Returns the height used.
int TDispositionPanneaux::Placer(const QRect &rect, bool appliquer) const
{
    int x = rect.x(), y = rect.y(), hauteurRangee = 0;
    QList<QLayoutItem *> rangee;
    auto finirRangee = [&] {
        if (appliquer)
            for (QLayoutItem *i : rangee)
                i->setGeometry(QRect(i->geometry().topLeft(), QSize(i->geometry().width(), hauteurRangee)));
        rangee.clear();
    };
    for (QLayoutItem *i : FElements) {
        const QSize t = i->sizeHint().expandedTo(i->minimumSize());
        if (x > rect.x() && x + t.width() > rect.right() + 1) {
            finirRangee();
            x = rect.x();
            y += hauteurRangee + FEcart;
            hauteurRangee = 0;
        }
        if (appliquer)
            i->setGeometry(QRect(QPoint(x, y), t));
        rangee.append(i);
        x += t.width() + FEcart;
        hauteurRangee = qMax(hauteurRangee, t.height());
    }
    finirRangee();
    return y + hauteurRangee - rect.y();
}

void TDispositionPanneaux::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    Placer(rect, true);
}

int TDispositionPanneaux::heightForWidth(int largeur) const { return Placer(QRect(0, 0, largeur, 0), false); }

QSize TDispositionPanneaux::sizeHint() const
{
    int largeur = 0, hauteur = 0;
    for (QLayoutItem *i : FElements) {
        const QSize t = i->sizeHint();
        largeur += t.width() + (largeur > 0 ? FEcart : 0);
        hauteur = qMax(hauteur, t.height());
    }
    return {largeur, hauteur};
}

QSize TDispositionPanneaux::minimumSize() const
{
    QSize s;
    for (QLayoutItem *i : FElements)
        s = s.expandedTo(i->sizeHint());
    return s;
}
