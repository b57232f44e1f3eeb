#pragma once
// Alignment of child controls as the screens describe it: a control sticks to the
// top, bottom, left or right edge of its parent with its own height or width, and
// one control fills what remains. Controls without alignment keep their position.
#include <QLayout>
#include <QList>

class QWidget;

enum class TAlignement { Aucun, Haut, Bas, Gauche, Droite, Client };

class TDispositionAlignee : public QLayout {
    Q_OBJECT
public:
    explicit TDispositionAlignee(QWidget *parent = nullptr);
    ~TDispositionAlignee() override;

    void Ajouter(QWidget *w, TAlignement alignement);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }

private:
    struct TElement {
        QLayoutItem *item;
        TAlignement alignement;
    };
    QList<TElement> FElements;
};

// Places a child in its parent's aligned layout (created when the parent has none;
// a parent with another layout gets the child added to that layout).
void Aligner(QWidget *enfant, TAlignement alignement);
