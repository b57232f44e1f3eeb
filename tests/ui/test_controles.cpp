// Buttons, panels, labels, Enter moving through fields, tab widths, status colours, icons.
#include "ui/Controles.h"
#include "ui/EditeursChamps.h"
#include "ui/Icones.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

class TestControles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bouton_data();
    void bouton();
    void panneaux();
    void etiquette_data();
    void etiquette();
    void champSuivant();
    void champSuivantSansBoutonDefaut();
    void ajusterOnglets();
    void ajusterOngletsLibres();
    void couleurStatut_data();
    void couleurStatut();
    void icones();
};

void TestControles::bouton_data()
{
    QTest::addColumn<QString>("texte");
    QTest::addColumn<int>("largeur");
    QTest::addColumn<QString>("icone");
    QTest::newRow("largeur demandée suffisante") << "OK" << 120 << "valider";
    QTest::newRow("libellé plus large") << "Enregistrer dépilage ligne" << 40 << "enregistrer";
    QTest::newRow("sans icône connue") << "Fermer" << 10 << "inconnue";
}

void TestControles::bouton()
{
    QFETCH(QString, texte);
    QFETCH(int, largeur);
    QFETCH(QString, icone);
    QWidget parent;
    int clics = 0;
    QPushButton *b = Bouton(&parent, texte, largeur, [&clics] { ++clics; }, icone);
    QCOMPARE(b->parentWidget(), &parent);
    QCOMPARE(b->text(), texte);
    QCOMPARE(b->height(), 32);
    QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    QVERIFY(b->isFlat());
    QCOMPARE(b->property("largeurDesign").toInt(), largeur);
    QCOMPARE(b->icon().isNull(), IndexIcone(icone) < 0);
    const int besoin = b->fontMetrics().horizontalAdvance(texte) + (b->icon().isNull() ? 0 : 16);
    QCOMPARE(b->width(), qMax(largeur, LargeurBouton(b)));
    QVERIFY(b->width() >= besoin + 24);
    b->click();
    QCOMPARE(clics, 1);
}

void TestControles::panneaux()
{
    QWidget parent;
    parent.resize(400, 300);
    QWidget *haut = Panneau(&parent, TAlignement::Haut, Qt::white, 62);
    QWidget *bas = Panneau(&parent, TAlignement::Bas, Qt::white, 54);
    QWidget *gauche = Panneau(&parent, TAlignement::Gauche, Qt::red, 100);
    QWidget *droite = Panneau(&parent, TAlignement::Droite, Qt::blue, 50);
    QWidget *client = Panneau(&parent, TAlignement::Client, QColor(243, 245, 247), 0);
    parent.show();
    QCOMPARE(haut->geometry(), QRect(0, 0, 400, 62));
    QCOMPARE(bas->geometry(), QRect(0, 246, 400, 54));
    QCOMPARE(gauche->geometry(), QRect(0, 62, 100, 184));
    QCOMPARE(droite->geometry(), QRect(350, 62, 50, 184));
    QCOMPARE(client->geometry(), QRect(100, 62, 250, 184));
    QVERIFY(haut->autoFillBackground());
    QCOMPARE(gauche->palette().color(QPalette::Window), QColor(Qt::red));
    // A taller top panel pushes the others.
    haut->setFixedHeight(106);
    parent.layout()->activate();
    QCOMPARE(client->geometry(), QRect(100, 106, 250, 140));
    parent.resize(500, 300);
    parent.layout()->activate();
    QCOMPARE(client->geometry(), QRect(100, 106, 350, 140));
}

void TestControles::etiquette_data()
{
    QTest::addColumn<int>("taille");
    QTest::addColumn<int>("points");
    QTest::newRow("9 devient 10") << 9 << 10;
    QTest::newRow("8 devient 9") << 8 << 9;
    QTest::newRow("11 reste 11") << 11 << 11;
}

void TestControles::etiquette()
{
    QFETCH(int, taille);
    QFETCH(int, points);
    QWidget parent;
    QLabel *l = Etiquette(&parent, QStringLiteral("Poste en cours :"), QColor(7, 20, 105), true, taille, 20, 14);
    QCOMPARE(l->font().pointSize(), points);
    QVERIFY(l->font().bold());
    QCOMPARE(l->pos(), QPoint(14, 20));
    QCOMPARE(l->palette().color(QPalette::WindowText), QColor(7, 20, 105));
    QVERIFY(!l->autoFillBackground());
    QCOMPARE(l->text(), QStringLiteral("Poste en cours :"));
    QVERIFY(l->width() >= l->fontMetrics().horizontalAdvance(l->text()));
}

void TestControles::champSuivant()
{
    QWidget forme;
    auto *a = new QLineEdit(&forme);
    auto *b = new QLineEdit(&forme);
    b->setReadOnly(true);
    auto *c = new TEditeurNombre(false, 0, 100, &forme);
    auto *d = new QLineEdit(&forme);
    d->setEnabled(false);
    auto *e = new TEditeurDate(&forme);
    auto *f = new QComboBox(&forme);
    f->addItems({"Matin", "Nuit"});
    QWidget *panneau = Panneau(&forme, TAlignement::Bas, Qt::white, 54);
    int enregistre = 0;
    QPushButton *defaut = Bouton(panneau, QStringLiteral("Enregistrer"), 120, [&] { ++enregistre; });
    DefinirBoutonDefaut(defaut);
    ActiverChampSuivant(&forme);
    forme.show();
    QVERIFY(QTest::qWaitForWindowActive(&forme));

    a->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), c); // read-only b skipped
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(QApplication::focusWidget() == e || e->isAncestorOf(QApplication::focusWidget())); // disabled d skipped
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f);
    QCOMPARE(enregistre, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // last field: the default button
    QCOMPARE(enregistre, 1);
    defaut->setEnabled(false);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(enregistre, 1);
}

void TestControles::champSuivantSansBoutonDefaut()
{
    QWidget forme;
    auto *a = new QLineEdit(&forme);
    auto *suivant = new QPushButton(QStringLiteral("Suite"), &forme);
    suivant->setFocusPolicy(Qt::StrongFocus);
    forme.show();
    QVERIFY(QTest::qWaitForWindowActive(&forme));
    a->setFocus();
    ChampSuivant(a);
    QCOMPARE(QApplication::focusWidget(), suivant);
}

void TestControles::ajusterOnglets()
{
    QTabWidget pages;
    pages.addTab(new QWidget, QStringLiteral("Fabrication"));
    pages.addTab(new QWidget, QStringLiteral("Sorties des fours (tunnel)"));
    pages.addTab(new QWidget, QStringLiteral("Séchage"));
    pages.resize(900, 200);
    pages.show();
    AjusterOnglets(&pages);
    QFont gras = pages.tabBar()->font();
    gras.setBold(true);
    const int attendu = QFontMetrics(gras).horizontalAdvance(QStringLiteral("Sorties des fours (tunnel)")) + 44;
    for (int i = 0; i < pages.count(); ++i)
        QCOMPARE(pages.tabBar()->tabRect(i).width(), attendu);
}

// Pages that come and go, or a bar adjusted while empty: every tab added later keeps the
// width of its own caption (no width taken from other captions or from none).
void TestControles::ajusterOngletsLibres()
{
    for (const bool libres : {true, false}) {
        QTabWidget pages;
        if (libres)
            pages.setProperty("ongletsLibres", true);
        else
            AjusterOnglets(&pages); // adjusted while empty
        pages.resize(900, 200);
        pages.show();
        pages.addTab(new QWidget, QStringLiteral("Fabrication"));
        if (libres)
            AjusterOnglets(&pages);
        pages.addTab(new QWidget, QStringLiteral("Sorties des fours (tunnel)"));
        QCoreApplication::processEvents();
        QFontMetrics fm(pages.tabBar()->font());
        for (int i = 0; i < pages.count(); ++i)
            QVERIFY2(pages.tabBar()->tabRect(i).width() > fm.horizontalAdvance(pages.tabText(i)),
                     qPrintable(pages.tabText(i)));
        QVERIFY(pages.tabBar()->tabRect(0).width() < pages.tabBar()->tabRect(1).width());
    }
}

void TestControles::couleurStatut_data()
{
    QTest::addColumn<QString>("statut");
    QTest::addColumn<QColor>("couleur");
    QTest::newRow("DRAFT") << "DRAFT" << QColor(112, 112, 112);
    QTest::newRow("READY") << "READY" << QColor(31, 111, 178);
    QTest::newRow("CHEF_VALIDATED") << "CHEF_VALIDATED" << QColor(0, 138, 160);
    QTest::newRow("SUBMITTED") << "SUBMITTED" << QColor(230, 125, 21);
    QTest::newRow("RETURNED") << "RETURNED" << QColor(192, 42, 42);
    QTest::newRow("VALIDATED_DIRECTION") << "VALIDATED_DIRECTION" << QColor(46, 139, 71);
    QTest::newRow("REOPENED") << "REOPENED" << QColor(106, 79, 178);
    QTest::newRow("inconnu") << "ARCHIVED" << QColor(112, 112, 112);
    QTest::newRow("vide") << "" << QColor(112, 112, 112);
}

void TestControles::couleurStatut()
{
    QFETCH(QString, statut);
    QFETCH(QColor, couleur);
    QCOMPARE(CouleurStatut(statut), couleur);
}

void TestControles::icones()
{
    QCOMPARE(NomsIcones().size(), 43);
    QCOMPARE(IndexIcone(QStringLiteral("dossier")), 0);
    QCOMPARE(IndexIcone(QStringLiteral("EXCEL")), 16);
    QCOMPARE(IndexIcone(QStringLiteral("deuxieme_choix")), 30);
    QCOMPARE(IndexIcone(QStringLiteral("guide")), 42);
    QCOMPARE(IndexIcone(QStringLiteral("imprimer")), -1);
    QVERIFY(Icone(QStringLiteral("imprimer")).isNull());
    QVERIFY(ImageIcone(QStringLiteral("imprimer"), 16).isNull());
    for (const QString &nom : NomsIcones())
        for (int taille : {16, 32}) {
            const QImage image = ImageIcone(nom, taille).toImage();
            QCOMPARE(image.size(), QSize(taille, taille));
            int opaques = 0;
            for (int y = 0; y < taille; ++y)
                for (int x = 0; x < taille; ++x)
                    opaques += qAlpha(image.pixel(x, y)) > 128;
            QVERIFY2(opaques > taille * taille / 8, qPrintable(nom)); // really drawn
        }
    QLabel logo;
    logo.resize(120, 120);
    ChargerLogo(&logo);
    QVERIFY(!logo.pixmap().isNull());
    QCOMPARE(logo.pixmap().width(), 120);
}

QTEST_MAIN(TestControles)
#include "test_controles.moc"
