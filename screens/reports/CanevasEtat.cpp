#include "screens/reports/CanevasEtat.h"
#include "screens/reports/RenduEtat.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>

namespace {
constexpr double POIGNEE = 7; // resize handle, pixels

// A cell's text as the canvas shows it: fields and totals shortened so that narrow
// columns stay readable ([Rapport."piles"] -> [piles], SUM(...) -> [Σ piles]); the
// tooltip and the property panel show the whole text.
QString TexteAbrege(const QString &texte)
{
    static const QRegularExpression agregat(
        QStringLiteral(R"re(\[\s*(\w+)\s*\(\s*<\s*Rapport\s*\.\s*"([^"]+)"\s*>[^\]]*\])re"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression champ(QStringLiteral(R"re(\[\s*Rapport\s*\.\s*"([^"]+)"\s*\])re"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString t = texte;
    t.replace(champ, QStringLiteral("[\\1]"));
    QRegularExpressionMatch m;
    while ((m = agregat.match(t)).hasMatch()) {
        const QString f = m.captured(1).toUpper();
        t.replace(m.capturedStart(), m.capturedLength(),
                  QStringLiteral("[%1 %2]").arg(f == QLatin1String("SUM") ? QStringLiteral("Σ") : f, m.captured(2)));
    }
    return t;
}
} // namespace

TCanevasEtat::TCanevasEtat(TModeleEtat *modele, QWidget *parent) : QWidget(parent), FModele(modele)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(214, 218, 224));
    setPalette(p);
    Actualiser();
}

double TCanevasEtat::LargeurDessin() const
{
    double l = FModele->LargeurUtile();
    for (const TBandeEtat &b : FModele->Bandes)
        for (const TCelluleEtat &c : b.Cellules)
            l = std::max(l, c.X + c.Largeur);
    return l;
}

QSize TCanevasEtat::sizeHint() const
{
    const double h = Haut(int(FModele->Bandes.size()));
    return QSize(int(std::ceil(LargeurDessin() + 2 * BORD)), int(std::ceil(h + BORD)));
}

void TCanevasEtat::Actualiser()
{
    if (FBande >= FModele->Bandes.size())
        FBande = -1;
    if (FBande < 0 || FCellule >= FModele->Bandes.at(FBande).Cellules.size())
        FCellule = -1;
    setMinimumSize(sizeHint());
    resize(sizeHint());
    update();
}

double TCanevasEtat::Haut(int bande) const
{
    double y = BORD;
    for (int i = 0; i < bande && i < FModele->Bandes.size(); ++i)
        y += CAPTION + FModele->Bandes.at(i).Hauteur;
    return y;
}

QRectF TCanevasEtat::RectBande(int bande) const
{
    return QRectF(BORD, Haut(bande) + CAPTION, FModele->LargeurUtile(), FModele->Bandes.at(bande).Hauteur);
}

QRectF TCanevasEtat::RectCellule(int bande, int cellule) const
{
    const TCelluleEtat &c = FModele->Bandes.at(bande).Cellules.at(cellule);
    const QRectF b = RectBande(bande);
    return QRectF(b.left() + c.X, b.top() + c.Y, c.Largeur, c.Hauteur);
}

TCelluleEtat *TCanevasEtat::Cellule()
{
    return FBande >= 0 && FCellule >= 0 ? &FModele->Bandes[FBande].Cellules[FCellule] : nullptr;
}

void TCanevasEtat::Choisir(int bande, int cellule)
{
    FBande = bande;
    FCellule = bande >= 0 ? cellule : -1;
    update();
    Q_EMIT SelectionChangee();
}

void TCanevasEtat::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont legende = font();
    legende.setPointSizeF(8);
    for (int b = 0; b < FModele->Bandes.size(); ++b) {
        const TBandeEtat &bande = FModele->Bandes.at(b);
        const QRectF caption(BORD, Haut(b), FModele->LargeurUtile(), CAPTION);
        p.fillRect(caption, b == FBande && FCellule < 0 ? QColor(31, 111, 178) : QColor(176, 184, 196));
        p.setPen(Qt::white);
        p.setFont(legende);
        p.drawText(caption.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1  -  %2  (%3)").arg(LibelleBande(bande.Genre), bande.Nom).arg(bande.Hauteur, 0, 'f', 0));
        const QRectF zone = RectBande(b);
        p.fillRect(zone, Qt::white);
        if (const double dehors = LargeurDessin() - zone.width(); dehors > 0) // past the right margin
            p.fillRect(QRectF(zone.right(), zone.top(), dehors, zone.height()), QColor(244, 226, 222));
        p.setPen(QPen(QColor(225, 228, 234), 1, Qt::DotLine));
        for (double x = zone.left() + 50; x < zone.right(); x += 50)
            p.drawLine(QPointF(x, zone.top()), QPointF(x, zone.bottom()));
        for (int k = 0; k < bande.Cellules.size(); ++k) {
            const TCelluleEtat &c = bande.Cellules.at(k);
            const QRectF r = RectCellule(b, k);
            DessinerCellule(p, c, r, TexteAbrege(c.Texte), PoliceCellule(c, 1, this), 1);
            if (c.Cadre.isEmpty() && !c.AvecFond) {
                p.setPen(QPen(QColor(200, 204, 210), 1, Qt::DashLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
        }
        p.setPen(QPen(QColor(150, 156, 166), 1));
        p.drawLine(zone.bottomLeft(), zone.bottomRight());
    }
    if (LargeurDessin() > FModele->LargeurUtile()) {
        const double x = BORD + FModele->LargeurUtile();
        p.setPen(QPen(QColor(180, 71, 46), 1, Qt::DashLine));
        p.drawLine(QPointF(x, BORD), QPointF(x, Haut(int(FModele->Bandes.size()))));
    }
    if (FBande >= 0 && FCellule >= 0) {
        const QRectF r = RectCellule(FBande, FCellule);
        p.setPen(QPen(QColor(31, 111, 178), 1.5, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.fillRect(QRectF(r.right() - POIGNEE / 2, r.bottom() - POIGNEE / 2, POIGNEE, POIGNEE), QColor(31, 111, 178));
    }
}

void TCanevasEtat::mousePressEvent(QMouseEvent *e)
{
    setFocus();
    if (e->button() != Qt::LeftButton)
        return;
    const QPointF pt = e->position();
    FBouge = false;
    FDepart = pt;
    FGeste = TGeste::Aucun;
    // The selected cell's handle first, then the cells from the top of the pile.
    if (TCelluleEtat *c = Cellule()) {
        const QRectF r = RectCellule(FBande, FCellule);
        if (QLineF(pt, r.bottomRight()).length() <= POIGNEE) {
            FGeste = TGeste::Redimensionner;
            FCelluleDepart = *c;
            return;
        }
    }
    for (int b = 0; b < FModele->Bandes.size(); ++b) {
        const QRectF zone = RectBande(b);
        if (std::fabs(pt.y() - zone.bottom()) <= 3 && pt.x() >= zone.left() && pt.x() <= zone.right()) {
            Choisir(b, -1);
            FGeste = TGeste::HauteurBande;
            FHauteurDepart = FModele->Bandes.at(b).Hauteur;
            return;
        }
        if (QRectF(BORD, Haut(b), FModele->LargeurUtile(), CAPTION).contains(pt)) {
            Choisir(b, -1);
            return;
        }
        for (int k = int(FModele->Bandes.at(b).Cellules.size()) - 1; k >= 0; --k)
            if (RectCellule(b, k).contains(pt)) {
                Choisir(b, k);
                FGeste = TGeste::Deplacer;
                FCelluleDepart = *Cellule();
                return;
            }
        if (zone.contains(pt)) {
            Choisir(b, -1);
            return;
        }
    }
    Choisir(-1, -1);
}

void TCanevasEtat::mouseMoveEvent(QMouseEvent *e)
{
    const QPointF d = e->position() - FDepart;
    if (FGeste == TGeste::Aucun) {
        // cursor hints
        Qt::CursorShape forme = Qt::ArrowCursor;
        if (Cellule() && QLineF(e->position(), RectCellule(FBande, FCellule).bottomRight()).length() <= POIGNEE)
            forme = Qt::SizeFDiagCursor;
        QString bulle;
        for (int b = 0; b < FModele->Bandes.size(); ++b) {
            if (std::fabs(e->position().y() - RectBande(b).bottom()) <= 3)
                forme = Qt::SizeVerCursor;
            for (int k = 0; k < FModele->Bandes.at(b).Cellules.size(); ++k)
                if (RectCellule(b, k).contains(e->position())) // the whole text of a narrow cell
                    bulle = FModele->Bandes.at(b).Cellules.at(k).Texte;
        }
        setCursor(forme);
        setToolTip(bulle);
        return;
    }
    if (!FBouge && std::hypot(d.x(), d.y()) < 2)
        return;
    if (!FBouge)
        Q_EMIT AvantChangement();
    FBouge = true;
    const double dx = std::round(d.x()), dy = std::round(d.y());
    if (FGeste == TGeste::HauteurBande) {
        FModele->Bandes[FBande].Hauteur = std::max(0.0, FHauteurDepart + dy);
        BornerModeleEtat(*FModele);
        Actualiser();
        return;
    }
    TCelluleEtat *c = Cellule();
    if (!c)
        return;
    if (FGeste == TGeste::Deplacer) {
        c->X = FCelluleDepart.X + dx;
        c->Y = FCelluleDepart.Y + dy;
    } else {
        c->Largeur = std::max(4.0, FCelluleDepart.Largeur + dx);
        c->Hauteur = std::max(4.0, FCelluleDepart.Hauteur + dy);
    }
    BornerModeleEtat(*FModele);
    update();
    Q_EMIT SelectionChangee(); // the property panel shows the new geometry
}

void TCanevasEtat::mouseReleaseEvent(QMouseEvent *)
{
    if (FGeste != TGeste::Aucun && FBouge)
        Q_EMIT Change();
    FGeste = TGeste::Aucun;
    FBouge = false;
}

void TCanevasEtat::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
        // next cell, across bands
        QVector<QPair<int, int>> toutes;
        for (int b = 0; b < FModele->Bandes.size(); ++b)
            for (int k = 0; k < FModele->Bandes.at(b).Cellules.size(); ++k)
                toutes.append({b, k});
        if (toutes.isEmpty())
            return;
        const int i = int(toutes.indexOf(QPair<int, int>(FBande, FCellule)));
        const int n = int(toutes.size());
        const int j = i < 0 ? 0 : (i + (e->key() == Qt::Key_Tab ? 1 : n - 1)) % n;
        Choisir(toutes.at(j).first, toutes.at(j).second);
        return;
    }
    TCelluleEtat *c = Cellule();
    if (!c) {
        QWidget::keyPressEvent(e);
        return;
    }
    const double pas = e->modifiers() & Qt::ControlModifier ? 10 : 1;
    double dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Left: dx = -pas; break;
    case Qt::Key_Right: dx = pas; break;
    case Qt::Key_Up: dy = -pas; break;
    case Qt::Key_Down: dy = pas; break;
    default: QWidget::keyPressEvent(e); return;
    }
    Q_EMIT AvantChangement();
    if (e->modifiers() & Qt::ShiftModifier) {
        c->Largeur = std::max(4.0, c->Largeur + dx);
        c->Hauteur = std::max(4.0, c->Hauteur + dy);
    } else {
        c->X += dx;
        c->Y += dy;
    }
    BornerModeleEtat(*FModele);
    update();
    Q_EMIT Change();
    Q_EMIT SelectionChangee();
}
