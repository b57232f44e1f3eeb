#include "ui/Disposition.h"

#include <QWidget>
#include <QWidgetItem>

TDispositionAlignee::TDispositionAlignee(QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

TDispositionAlignee::~TDispositionAlignee()
{
    while (QLayoutItem *i = takeAt(0))
        delete i;
}

void TDispositionAlignee::Ajouter(QWidget *w, TAlignement alignement)
{
    addChildWidget(w);
    FElements.append({new QWidgetItem(w), alignement});
    invalidate();
}

void TDispositionAlignee::addItem(QLayoutItem *item) { FElements.append({item, TAlignement::Client}); }

int TDispositionAlignee::count() const { return int(FElements.size()); }

QLayoutItem *TDispositionAlignee::itemAt(int index) const
{
    return index >= 0 && index < FElements.size() ? FElements.at(index).item : nullptr;
}

QLayoutItem *TDispositionAlignee::takeAt(int index)
{
    if (index < 0 || index >= FElements.size())
        return nullptr;
    return FElements.takeAt(index).item;
}

// Edges first (top, bottom, left, right, each in insertion order), then the client.
void TDispositionAlignee::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    QRect reste = contentsRect();
    const TAlignement ordre[] = {TAlignement::Haut, TAlignement::Bas, TAlignement::Gauche, TAlignement::Droite,
                                 TAlignement::Client};
    for (TAlignement a : ordre) {
        for (const TElement &e : FElements) {
            if (e.alignement != a || !e.item->widget() || e.item->widget()->isHidden())
                continue;
            QWidget *w = e.item->widget();
            switch (a) {
            case TAlignement::Haut: {
                const int h = qMin(w->height(), reste.height());
                w->setGeometry(reste.left(), reste.top(), reste.width(), h);
                reste.setTop(reste.top() + h);
                break;
            }
            case TAlignement::Bas: {
                const int h = qMin(w->height(), reste.height());
                w->setGeometry(reste.left(), reste.bottom() - h + 1, reste.width(), h);
                reste.setBottom(reste.bottom() - h);
                break;
            }
            case TAlignement::Gauche: {
                const int l = qMin(w->width(), reste.width());
                w->setGeometry(reste.left(), reste.top(), l, reste.height());
                reste.setLeft(reste.left() + l);
                break;
            }
            case TAlignement::Droite: {
                const int l = qMin(w->width(), reste.width());
                w->setGeometry(reste.right() - l + 1, reste.top(), l, reste.height());
                reste.setRight(reste.right() - l);
                break;
            }
            default: w->setGeometry(reste); break;
            }
        }
    }
}

QSize TDispositionAlignee::sizeHint() const { return minimumSize(); }

QSize TDispositionAlignee::minimumSize() const
{
    int l = 0, h = 0;
    for (const TElement &e : FElements) {
        const QWidget *w = e.item->widget();
        if (!w || w->isHidden())
            continue;
        if (e.alignement == TAlignement::Haut || e.alignement == TAlignement::Bas)
            h += w->height();
        else if (e.alignement == TAlignement::Gauche || e.alignement == TAlignement::Droite)
            l += w->width();
    }
    const QMargins m = contentsMargins();
    return QSize(l + m.left() + m.right(), h + m.top() + m.bottom());
}

void Aligner(QWidget *enfant, TAlignement alignement)
{
    QWidget *parent = enfant->parentWidget();
    if (!parent || alignement == TAlignement::Aucun)
        return;
    if (!parent->layout())
        new TDispositionAlignee(parent);
    if (auto *d = qobject_cast<TDispositionAlignee *>(parent->layout()))
        d->Ajouter(enfant, alignement);
    else
        parent->layout()->addWidget(enfant);
}
