#include "cadre/Theme.h"
#include "ui/Apparence.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOptionTab>
#include <QTabBar>

namespace {

QColor Face() { return QApplication::palette().color(QPalette::Button); }

// Style of a themed tab bar: every tab, its caption and its close cross are drawn by
// the theme; the rest is left to the application's style.
class TStyleOnglets : public QProxyStyle {
public:
    explicit TStyleOnglets(TTheme *theme) : FTheme(theme) {}

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *p,
                     const QWidget *widget) const override
    {
        const auto *onglet = qstyleoption_cast<const QStyleOptionTab *>(option);
        if (onglet && (element == CE_TabBarTab || element == CE_TabBarTabShape || element == CE_TabBarTabLabel)) {
            if (element != CE_TabBarTabLabel)
                FTheme->DessinerForme(*onglet, p, widget);
            if (element != CE_TabBarTabShape)
                FTheme->DessinerLibelle(*onglet, p, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, p, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *p,
                       const QWidget *widget) const override
    {
        if (element == PE_FrameTabBarBase || element == PE_FrameTabWidget)
            return;
        if (element == PE_IndicatorTabClose) {
            FTheme->DessinerFermeture(option->rect, widget, p);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, p, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contenu,
                           const QWidget *widget) const override
    {
        if (type == CT_TabBarTab)
            return FTheme->TailleOnglet(contenu, widget);
        return QProxyStyle::sizeFromContents(type, option, contenu, widget);
    }

private:
    TTheme *FTheme;
};

bool Vertical(QTabBar::Shape forme)
{
    return forme == QTabBar::RoundedWest || forme == QTabBar::RoundedEast || forme == QTabBar::TriangularWest
           || forme == QTabBar::TriangularEast;
}

} // namespace

TPalette PalettePrincipale()
{
    TPalette p;
    p.ActiveTab = QColor(179, 214, 240);
    p.ActiveText = QColor(7, 20, 105);
    p.HotTrackTab = QColor(22, 47, 208);
    p.HotTrackText = Face();
    p.InactiveTab = QColor(7, 20, 105);
    p.InactiveText = QColor(179, 214, 240);
    p.TabStrip = QColor(7, 20, 105);
    p.GapColor = QColor(7, 20, 105);
    p.PageColor = Face();
    p.AccentColor = QColor(230, 125, 21);
    return p;
}

TPalette PaletteEcrans()
{
    TPalette p;
    p.ActiveTab = QColor(255, 255, 255);
    p.ActiveText = QColor(7, 20, 105);
    p.HotTrackTab = QColor(229, 244, 255);
    p.HotTrackText = QColor(7, 20, 105);
    p.InactiveTab = QColor(179, 214, 240);
    p.InactiveText = QColor(7, 20, 105);
    p.TabStrip = QColor(179, 214, 240);
    p.GapColor = QColor(179, 214, 240);
    p.PageColor = Face();
    p.FontName = QStringLiteral("Arial");
    p.FontSize = 10;
    p.FontStyle = fsGras;
    p.AccentColor = QColor(31, 111, 178);
    return p;
}

// ---------------------------------------------------------------- theme

TTheme::TTheme(QTabWidget *APageControl, const TPalette &APalette)
    : QObject(APageControl), FPageControl(APageControl), FPalette(APalette)
{
    setObjectName(QStringLiteral("TTheme"));
    FStyle = new TStyleOnglets(this);
    FStyle->setParent(this);
    QTabBar *barre = APageControl->tabBar();
    FBarre = barre;

    QFont police = barre->font();
    if (!FPalette.FontName.isEmpty())
        police.setFamilies({FPalette.FontName, QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    if (FPalette.FontSize > 0)
        police.setPointSize(FPalette.FontSize);
    police.setBold(FPalette.FontStyle & fsGras);
    police.setItalic(FPalette.FontStyle & fsItalique);
    police.setUnderline(FPalette.FontStyle & fsSouligne);
    barre->setFont(police);
    barre->setProperty("policeOnglets", police);
    barre->setProperty("themeOrmizan", true);
    barre->setStyle(FStyle);
    barre->setAttribute(Qt::WA_Hover, FPalette.HotTrack);
    barre->setMouseTracking(FPalette.HotTrack);
    barre->setDrawBase(false);
    for (QAbstractButton *b : barre->findChildren<QAbstractButton *>())
        b->setStyle(FStyle);

    PeindreFond(APageControl, FPalette.TabStrip);
    APageControl->setDocumentMode(true); // no frame around the pages
    APageControl->setTabPosition(FPalette.TabPosition);
    ColorerPages();
    barre->installEventFilter(this);
    APageControl->installEventFilter(this);
    barre->update();
}

TTheme::~TTheme()
{
    // The tab bar may already be gone when the page control is being freed.
    if (QTabBar *barre = FBarre.data()) {
        barre->removeEventFilter(this);
        for (QAbstractButton *b : barre->findChildren<QAbstractButton *>())
            if (b->style() == FStyle)
                b->setStyle(nullptr);
        barre->setStyle(nullptr);
        barre->setProperty("themeOrmizan", QVariant());
    }
}

void TTheme::ColorerPages() const
{
    if (!FPageControl)
        return;
    for (int i = 0; i < FPageControl->count(); ++i) {
        QWidget *page = FPageControl->widget(i);
        if (page && (!page->autoFillBackground() || page->palette().color(QPalette::Window) != FPalette.PageColor))
            PeindreFond(page, FPalette.PageColor);
    }
}

bool TTheme::eventFilter(QObject *objet, QEvent *evenement)
{
    switch (evenement->type()) {
    case QEvent::Paint:
        ColorerPages();
        break;
    case QEvent::ChildPolished:
        // Close and scroll buttons of the tab bar are drawn by the theme too.
        if (FPageControl && objet == FPageControl->tabBar())
            if (auto *b = qobject_cast<QAbstractButton *>(static_cast<QChildEvent *>(evenement)->child()))
                if (b->style() != FStyle)
                    b->setStyle(FStyle);
        break;
    default: break;
    }
    return QObject::eventFilter(objet, evenement);
}

bool TTheme::Survole(int index) const
{
    if (!FPalette.HotTrack || !FPageControl)
        return false;
    const QTabBar *barre = FPageControl->tabBar();
    return barre->underMouse() && barre->tabAt(barre->mapFromGlobal(QCursor::pos())) == index;
}

void TTheme::Couleurs(bool selectionne, bool survole, QColor &fond, QColor &texte) const
{
    if (selectionne) {
        fond = FPalette.ActiveTab;
        texte = FPalette.ActiveText;
    } else if (survole && FPalette.HotTrack) {
        fond = FPalette.HotTrackTab;
        texte = FPalette.HotTrackText;
    } else {
        fond = FPalette.InactiveTab;
        texte = FPalette.InactiveText;
    }
}

void TTheme::DessinerForme(const QStyleOptionTab &onglet, QPainter *p, const QWidget *) const
{
    ColorerPages();
    const bool selectionne = onglet.state & QStyle::State_Selected;
    const bool survole = (onglet.state & QStyle::State_MouseOver) || Survole(onglet.tabIndex);
    QColor fond, texte;
    Couleurs(selectionne, survole, fond, texte);
    const QRect r = onglet.rect;
    const int R = FPalette.CornerRadius;
    p->save();
    p->fillRect(r, FPalette.GapColor);
    p->setRenderHint(QPainter::Antialiasing);
    // Rounded shape extended past the side touching the page: only the outer corners show.
    QRectF forme = r;
    switch (onglet.shape) {
    case QTabBar::RoundedSouth:
    case QTabBar::TriangularSouth: forme.adjust(0, -R, 0, 0); break;
    case QTabBar::RoundedWest:
    case QTabBar::TriangularWest: forme.adjust(0, 0, R, 0); break;
    case QTabBar::RoundedEast:
    case QTabBar::TriangularEast: forme.adjust(-R, 0, 0, 0); break;
    default: forme.adjust(0, 0, 0, R); break;
    }
    p->setClipRect(r);
    p->setPen(fond);
    p->setBrush(fond);
    p->drawRoundedRect(forme.adjusted(0.5, 0.5, -0.5, -0.5), R, R);
    if (selectionne && FPalette.AccentHeight > 0) {
        const QColor accent = FPalette.AccentColor.isValid() ? FPalette.AccentColor : FPalette.ActiveTab;
        const int a = FPalette.AccentHeight, m = R / 2;
        QRect bande;
        switch (onglet.shape) {
        case QTabBar::RoundedSouth:
        case QTabBar::TriangularSouth: bande = QRect(r.left() + m, r.bottom() - a + 1, r.width() - 2 * m, a); break;
        case QTabBar::RoundedWest:
        case QTabBar::TriangularWest: bande = QRect(r.left(), r.top() + m, a, r.height() - 2 * m); break;
        case QTabBar::RoundedEast:
        case QTabBar::TriangularEast: bande = QRect(r.right() - a + 1, r.top() + m, a, r.height() - 2 * m); break;
        default: bande = QRect(r.left() + m, r.top(), r.width() - 2 * m, a); break;
        }
        p->setRenderHint(QPainter::Antialiasing, false);
        p->fillRect(bande, accent);
    }
    p->restore();
}

void TTheme::DessinerLibelle(const QStyleOptionTab &onglet, QPainter *p, const QWidget *barre) const
{
    const bool selectionne = onglet.state & QStyle::State_Selected;
    const bool survole = (onglet.state & QStyle::State_MouseOver) || Survole(onglet.tabIndex);
    QColor fond, texte;
    Couleurs(selectionne, survole, fond, texte);
    const bool vertical = Vertical(onglet.shape);
    QRect r = onglet.rect;
    const int M = FPalette.TabMargin;
    if (vertical)
        r.adjust(0, M, 0, -M);
    else
        r.adjust(M, 0, -M, 0);
    // The caption stops 2 pixels before the close button, on whichever side the reading
    // order puts it (right to left: on the tab's left).
    if (onglet.rightButtonSize.isValid() && onglet.rightButtonSize.width() > 0 && barre) {
        const QRect bouton = QApplication::style()->subElementRect(QStyle::SE_TabBarTabRightButton, &onglet, barre);
        if (vertical)
            r.setBottom(qMin(r.bottom(), bouton.top() - 2));
        else if (bouton.center().x() < r.center().x())
            r.setLeft(qMax(r.left(), bouton.right() + 3));
        else
            r.setRight(qMin(r.right(), bouton.left() - 2));
    }
    p->save();
    p->setFont(barre ? barre->font() : QFont());
    p->setPen(texte);
    if (vertical && FPalette.Rotate) {
        const bool gauche = onglet.shape == QTabBar::RoundedWest || onglet.shape == QTabBar::TriangularWest;
        p->translate(r.center());
        p->rotate(gauche ? 90 : 270);
        const QRect tourne(-r.height() / 2, -r.width() / 2, r.height(), r.width());
        p->drawText(tourne, Qt::AlignCenter, p->fontMetrics().elidedText(onglet.text, Qt::ElideRight, tourne.width()));
    } else {
        const QString t = p->fontMetrics().elidedText(onglet.text, Qt::ElideRight, r.width());
        p->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, t);
    }
    p->restore();
}

void TTheme::DessinerFermeture(const QRect &rect, const QWidget *bouton, QPainter *p) const
{
    bool selectionne = false, survole = false;
    if (FPageControl && bouton) {
        const QTabBar *barre = FPageControl->tabBar();
        for (int i = 0; i < barre->count(); ++i)
            if (barre->tabButton(i, QTabBar::RightSide) == bouton || barre->tabButton(i, QTabBar::LeftSide) == bouton) {
                selectionne = i == barre->currentIndex();
                survole = Survole(i);
            }
    }
    QColor fond, texte;
    Couleurs(selectionne, survole, fond, texte);
    const QRectF r = QRectF(rect).adjusted(FPalette.CloseMargin, FPalette.CloseMargin, -FPalette.CloseMargin,
                                           -FPalette.CloseMargin);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(texte, 2));
    p->drawLine(r.topLeft(), r.bottomRight());
    p->drawLine(r.topRight(), r.bottomLeft());
    p->restore();
}

QSize TTheme::TailleOnglet(const QSize &contenu, const QWidget *barre) const
{
    QSize s(contenu.width() + 2 * FPalette.TabMargin, contenu.height());
    if (barre)
        s.setHeight(qMax(s.height(), barre->fontMetrics().height() + 14));
    const int fixe = barre ? barre->property("largeurOnglet").toInt() : 0;
    const bool vertical = barre && Vertical(static_cast<const QTabBar *>(barre)->shape());
    if (FPalette.TabWidth > 0)
        (vertical ? s.rheight() : s.rwidth()) = FPalette.TabWidth;
    if (fixe > 0)
        (vertical ? s.rheight() : s.rwidth()) = fixe;
    if (FPalette.TabHeight > 0)
        (vertical ? s.rwidth() : s.rheight()) = FPalette.TabHeight;
    return s;
}

// ---------------------------------------------------------------- entry points

TTheme *ThemeDe(const QTabWidget *pages)
{
    return pages ? pages->findChild<TTheme *>(QStringLiteral("TTheme"), Qt::FindDirectChildrenOnly) : nullptr;
}

void AppliquerTheme(QTabWidget *pages, const TPalette &palette)
{
    if (!pages || ThemeDe(pages))
        return;
    new TTheme(pages, palette);
}

void ThemePrincipal(QTabWidget *pages) { AppliquerTheme(pages, PalettePrincipale()); }

void ThemeEcran(QTabWidget *pages) { AppliquerTheme(pages, PaletteEcrans()); }
