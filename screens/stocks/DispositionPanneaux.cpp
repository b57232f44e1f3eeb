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

// Width every panel takes: the widest preferred width (panels grow with their captions
// and figures, and stay aligned in columns).
int TDispositionPanneaux::LargeurPanneau() const
{
    int l = 0;
    for (QLayoutItem *i : FElements)
        l = qMax(l, i->sizeHint().expandedTo(i->minimumSize()).width());
    return l;
}

// Rows of panels at the common width and their preferred height; a row is as high as its
// highest panel and every panel of a row takes that height. Returns the height used.
int TDispositionPanneaux::Placer(const QRect &rect, bool appliquer) const
{
    const int largeur = LargeurPanneau();
    int x = rect.x(), y = rect.y(), hauteurRangee = 0;
    QList<QLayoutItem *> rangee;
    auto finirRangee = [&] {
        if (appliquer)
            for (QLayoutItem *i : rangee)
                i->setGeometry(QRect(i->geometry().topLeft(), QSize(i->geometry().width(), hauteurRangee)));
        rangee.clear();
    };
    for (QLayoutItem *i : FElements) {
        const QSize t(largeur, i->sizeHint().expandedTo(i->minimumSize()).height());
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
    const int n = int(FElements.size());
    int hauteur = 0;
    for (QLayoutItem *i : FElements)
        hauteur = qMax(hauteur, i->sizeHint().height());
    return {n > 0 ? n * LargeurPanneau() + (n - 1) * FEcart : 0, hauteur};
}

QSize TDispositionPanneaux::minimumSize() const
{
    int hauteur = 0;
    for (QLayoutItem *i : FElements)
        hauteur = qMax(hauteur, i->sizeHint().height());
    return {LargeurPanneau(), hauteur};
}
