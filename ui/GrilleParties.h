#pragma once
// The parts around a grid's table view: wrapping header, cell painter, row
// indicator, footer of summaries, group-by box, find panel and filter bar.
#include <QFrame>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTimer>

class QLabel;
class QLineEdit;
class QHBoxLayout;
class QPushButton;
class TGrille;
class TVueGrille;

// Header whose captions wrap over several lines: its height follows the captions.
// A caption dragged upwards out of the header can be dropped on the group-by box.
class TEnteteGrille : public QHeaderView {
    Q_OBJECT
public:
    explicit TEnteteGrille(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    static const char *const TypeGlisse; // mime type of a dragged column

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    int FSectionPressee = -1;
    QPoint FPointPresse;
};

// Cell painter: Booleans as a centred check box.
class TDelegueGrille : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Narrow strip at the left of the rows: an arrow in front of the current row.
class TIndicateurLigne : public QWidget {
    Q_OBJECT
public:
    static constexpr int Largeur = 14;
    explicit TIndicateurLigne(TVueGrille *vue);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TVueGrille *FVue;
};

// Footer: the summaries of every column, under their columns.
class TPiedGrille : public QWidget {
    Q_OBJECT
public:
    explicit TPiedGrille(TGrille *grille);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TGrille *FGrille;
};

// Group-by box: the grouping columns, each removable; a hint when none.
class TBoiteGroupes : public QFrame {
    Q_OBJECT
public:
    explicit TBoiteGroupes(TGrille *grille);
    void MettreAJour();
    QStringList Libelles() const; // captions shown, in level order

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    TGrille *FGrille;
    QHBoxLayout *FDisposition;
    QLabel *FAide;
    QList<QPushButton *> FPuces;
};

// Find panel, opened on demand (Ctrl+F or the header menu).
class TPanneauRecherche : public QFrame {
    Q_OBJECT
public:
    explicit TPanneauRecherche(TGrille *grille);
    QLineEdit *Saisie() const { return FSaisie; }
    void Appliquer(); // applies the typed text at once

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    TGrille *FGrille;
    QLineEdit *FSaisie;
    QTimer FDelai;
};

// Filter bar, shown while a column filter is set.
class TBarreFiltre : public QFrame {
    Q_OBJECT
public:
    explicit TBarreFiltre(TGrille *grille);
    void MettreAJour();
    QString Texte() const;

private:
    TGrille *FGrille;
    QLabel *FTexte;
};
