// Page-control theme: one theme per control, page colours, drawn tabs, caption
// ellipsis before the close cross, release.
#include "cadre/Theme.h"
#include "ui/Apparence.h"
#include "ui/Controles.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionTab>
#include <QTest>

namespace {
QTabWidget *Pages(QWidget *parent, bool fermables = false)
{
    auto *p = new QTabWidget(parent);
    p->setTabsClosable(fermables);
    for (const char *t : {"Fabrication", "Séchage", "Dépilage"})
        p->addTab(new QLabel(QString::fromUtf8(t)), QString::fromUtf8(t));
    p->setGeometry(0, 0, 700, 200);
    return p;
}
} // namespace

class TestTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void palettes();
    void uneSeuleFois();
    void couleursDesPages();
    void dessinDesOnglets();
    void libelleAvantLaCroix();
    void largeurOnglets();
    void liberation();
};

void TestTheme::palettes()
{
    const TPalette p = PalettePrincipale(), e = PaletteEcrans();
    QCOMPARE(p.ActiveTab, QColor(179, 214, 240));
    QCOMPARE(p.HotTrackTab, QColor(22, 47, 208));
    QCOMPARE(p.InactiveText, QColor(179, 214, 240));
    QCOMPARE(p.TabStrip, QColor(7, 20, 105));
    QVERIFY(p.FontName.isEmpty());
    QCOMPARE(e.ActiveTab, QColor(255, 255, 255));
    QCOMPARE(e.HotTrackTab, QColor(229, 244, 255));
    QCOMPARE(e.InactiveTab, QColor(179, 214, 240));
    QCOMPARE(e.FontName, QStringLiteral("Arial"));
    QCOMPARE(e.FontSize, 10);
    QCOMPARE(e.FontStyle, int(fsGras));
    for (const TPalette &x : {p, e}) {
        QCOMPARE(x.CornerRadius, 8);
        QCOMPARE(x.AccentHeight, 3);
        QCOMPARE(x.TabMargin, 10);
        QCOMPARE(x.CloseMargin, 3);
        QCOMPARE(x.TabHeight, 0);
        QCOMPARE(x.TabWidth, 0);
        QVERIFY(x.HotTrack && !x.Rotate);
        QCOMPARE(x.TabPosition, QTabWidget::North);
        QCOMPARE(x.PageColor, QApplication::palette().color(QPalette::Button));
    }
}

void TestTheme::uneSeuleFois()
{
    QWidget w;
    QTabWidget *p = Pages(&w);
    ThemeEcran(p);
    ThemeEcran(p);
    ThemePrincipal(p);
    QCOMPARE(p->findChildren<TTheme *>().size(), 1);
    QCOMPARE(ThemeDe(p)->Palette().ActiveTab, QColor(255, 255, 255)); // the first one stays
    QVERIFY(p->documentMode());
}

void TestTheme::couleursDesPages()
{
    QWidget w;
    QTabWidget *p = Pages(&w);
    ThemePrincipal(p);
    const QColor face = PalettePrincipale().PageColor;
    for (int i = 0; i < p->count(); ++i)
        QCOMPARE(p->widget(i)->palette().color(QPalette::Window), face);
    auto *nouvelle = new QLabel(QStringLiteral("Tableau de bord"));
    PeindreFond(nouvelle, Qt::red);
    p->addTab(nouvelle, QStringLiteral("Tableau de bord"));
    w.show();
    p->grab(); // next paint
    QCOMPARE(nouvelle->palette().color(QPalette::Window), face);
}

void TestTheme::dessinDesOnglets()
{
    QWidget w;
    QTabWidget *p = Pages(&w);
    ThemeEcran(p);
    w.resize(700, 200);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QImage image = p->grab().toImage();
    const TPalette e = PaletteEcrans();
    const QRect choisi = p->tabBar()->tabRect(0);
    const QRect autre = p->tabBar()->tabRect(1);
    const QPoint decalage = p->tabBar()->mapTo(p, QPoint(0, 0));
    auto pixel = [&](int x, int y) { return QColor(image.pixel(decalage + QPoint(x, y))); };
    QCOMPARE(pixel(choisi.left() + 5, choisi.bottom() - 2), e.ActiveTab);        // selected fill
    QCOMPARE(pixel(autre.left() + 5, autre.bottom() - 2), e.InactiveTab);        // other tabs
    QCOMPARE(pixel(choisi.left(), choisi.top()), e.GapColor);                    // rounded outer corner
    QCOMPARE(pixel(choisi.center().x(), choisi.top() + 1), e.AccentColor);       // accent strip
    QCOMPARE(QColor(image.pixel(p->width() - 5, decalage.y() + 5)), e.TabStrip); // strip beyond the tabs
}

void TestTheme::libelleAvantLaCroix()
{
    QWidget w;
    QTabWidget *p = Pages(&w, true);
    ThemePrincipal(p);
    w.show();
    QStyleOptionTab o;
    o.initFrom(p->tabBar());
    o.rect = QRect(0, 0, 140, 30);
    o.text = QStringLiteral("Tableau de bord de direction avec un titre très long");
    o.rightButtonSize = QSize(16, 16);
    o.state = QStyle::State_Enabled;
    o.shape = QTabBar::RoundedNorth;
    QImage image(o.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    ThemeDe(p)->DessinerLibelle(o, &painter, p->tabBar());
    painter.end();
    const QRect croix = QApplication::style()->subElementRect(QStyle::SE_TabBarTabRightButton, &o, p->tabBar());
    QVERIFY(croix.width() > 0);
    int texte = 0, surCroix = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) != Qt::black)
                (x >= croix.left() - 1 ? surCroix : texte)++;
    QVERIFY(texte > 0);
    QCOMPARE(surCroix, 0);
}

void TestTheme::largeurOnglets()
{
    QWidget w;
    QTabWidget *p = Pages(&w);
    p->addTab(new QLabel, QStringLiteral("Sorties des fours et expéditions"));
    ThemeEcran(p);
    w.show();
    AjusterOnglets(p);
    QFont gras = p->tabBar()->font();
    gras.setBold(true);
    const int attendu = QFontMetrics(gras).horizontalAdvance(QStringLiteral("Sorties des fours et expéditions")) + 44;
    for (int i = 0; i < p->count(); ++i)
        QCOMPARE(p->tabBar()->tabRect(i).width(), attendu);
}

void TestTheme::liberation()
{
    QPointer<TTheme> theme;
    {
        QWidget w;
        QTabWidget *p = Pages(&w, true);
        ThemeEcran(p);
        theme = ThemeDe(p);
        QStyle *style = p->tabBar()->style();
        QVERIFY(style != QApplication::style());
        delete theme.data(); // the tab bar gets its own style back
        QCOMPARE(p->tabBar()->style(), QApplication::style());
        ThemeEcran(p);
        theme = ThemeDe(p);
        w.show();
        p->grab();
    } // freeing the page control frees its theme
    QVERIFY(theme.isNull());
}

QTEST_MAIN(TestTheme)
#include "test_theme.moc"
