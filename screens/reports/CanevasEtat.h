#pragma once
// The designer's page: the template's bands stacked under their captions, their cells
// drawn as they print (expressions shown as written). Select a cell with the mouse or
// Tab, move it by dragging or with the arrows, resize it by its lower right handle or
// with Shift + arrows, delete it with Del; drag a band's lower edge to change its height.
// What lies past the right margin (cells of a wider page) is shown on a tinted ground.
#include "core/etats/ModeleEtat.h"

#include <QWidget>

class TCanevasEtat : public QWidget {
    Q_OBJECT
public:
    explicit TCanevasEtat(TModeleEtat *modele, QWidget *parent = nullptr);

    // Selection: a band (cellule -1) or a cell of it; bande -1 = nothing.
    int BandeChoisie() const { return FBande; }
    int CelluleChoisie() const { return FCellule; }
    void Choisir(int bande, int cellule);
    // Geometry changed outside (undo, properties): size and picture follow.
    void Actualiser();

    // Band and cell at a point of the canvas (-1 when none), for tests and the mouse.
    QRectF RectCellule(int bande, int cellule) const;
    QRectF RectBande(int bande) const; // the band's area under its caption
    static constexpr double CAPTION = 18; // caption strip above each band (pixels)
    static constexpr double BORD = 16;    // margin around the page (pixels)

    QSize sizeHint() const override;

Q_SIGNALS:
    void SelectionChangee();
    // A change is about to be made: the designer keeps the template as it was, for undo.
    void AvantChangement();
    // The change started by AvantChangement is over.
    void Change();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool focusNextPrevChild(bool) override { return false; } // Tab walks the cells

private:
    enum class TGeste { Aucun, Deplacer, Redimensionner, HauteurBande };
    double Haut(int bande) const; // top of a band's caption
    // Width drawn: the page inside its margins, or more when cells run past it.
    double LargeurDessin() const;
    TCelluleEtat *Cellule();

    TModeleEtat *FModele;
    int FBande = -1;
    int FCellule = -1;
    TGeste FGeste = TGeste::Aucun;
    QPointF FDepart;
    TCelluleEtat FCelluleDepart;
    double FHauteurDepart = 0;
    bool FBouge = false;
};
