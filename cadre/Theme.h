#pragma once
// Look of every tabbed page control: rounded tabs drawn by the program with the
// colours, margins and font of a palette. The main window's page control uses the
// dark palette, page controls inside screens the light one.
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

class QProxyStyle;
class QStyleOptionTab;
class QPainter;

enum TStylePolice { fsGras = 1, fsItalique = 2, fsSouligne = 4 };

struct TPalette {
    QColor ActiveTab, ActiveText;
    QColor HotTrackTab, HotTrackText;
    QColor InactiveTab, InactiveText;
    QColor TabStrip, GapColor, PageColor;
    int CornerRadius = 8;
    int AccentHeight = 3;
    int TabMargin = 10;
    int CloseMargin = 3;
    int TabHeight = 0; // 0 keeps the control's own
    int TabWidth = 0;  // 0 keeps the control's own
    bool HotTrack = true;
    bool Rotate = false;
    QString FontName;  // empty keeps the control's font
    int FontSize = 0;  // 0 keeps the control's size
    int FontStyle = 0; // TStylePolice flags
    QTabWidget::TabPosition TabPosition = QTabWidget::North;
    QColor AccentColor; // strip along the selected tab's outer edge (invalid: ActiveTab)
};

TPalette PalettePrincipale();
TPalette PaletteEcrans();

// Attached to one page control: draws its tabs and keeps its colours in line.
class TTheme : public QObject {
    Q_OBJECT
public:
    TTheme(QTabWidget *APageControl, const TPalette &APalette);
    ~TTheme() override;

    QTabWidget *PageControl() const { return FPageControl; }
    const TPalette &Palette() const { return FPalette; }

    // Drawing of one tab (called by the tab bar's style).
    void DessinerForme(const QStyleOptionTab &onglet, QPainter *p, const QWidget *barre) const;
    void DessinerLibelle(const QStyleOptionTab &onglet, QPainter *p, const QWidget *barre) const;
    void DessinerFermeture(const QRect &rect, const QWidget *bouton, QPainter *p) const;
    QSize TailleOnglet(const QSize &contenu, const QWidget *barre) const;
    // Gives every page the palette's page colour.
    void ColorerPages() const;

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void Couleurs(bool selectionne, bool survole, QColor &fond, QColor &texte) const;
    bool Survole(int index) const;

    QPointer<QTabWidget> FPageControl;
    QPointer<QTabBar> FBarre;
    TPalette FPalette;
    QProxyStyle *FStyle; // the tab bar's style (its "window procedure")
};

// Themes a page control once; a control that already has a theme keeps it.
void AppliquerTheme(QTabWidget *pages, const TPalette &palette);
void ThemePrincipal(QTabWidget *pages);
void ThemeEcran(QTabWidget *pages);
// The theme of a page control, null when it has none.
TTheme *ThemeDe(const QTabWidget *pages);
