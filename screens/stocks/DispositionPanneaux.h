#pragma once
// Panels of the same width (the widest one's) side by side, going on to a new row when the
// width runs out
// (one panel per product on the 06:00 and current-stock tabs).
#include <QLayout>
#include <QList>

class TDispositionPanneaux : public QLayout {
    Q_OBJECT
public:
    explicit TDispositionPanneaux(QWidget *parent, int ecart = 10);
    ~TDispositionPanneaux() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(FElements.size()); }
    QLayoutItem *itemAt(int index) const override { return FElements.value(index); }
    QLayoutItem *takeAt(int index) override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largeur) const override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    int LargeurPanneau() const;
    int Placer(const QRect &rect, bool appliquer) const;
    QList<QLayoutItem *> FElements;
    int FEcart;
};
