// Panels of the stock tabs: one common width (the widest panel's, also when a panel's
// content grows after the build), rows that wrap when the width runs out, and a height
// for a width that holds every row.
#include "screens/stocks/DispositionPanneaux.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A panel holding one label (its preferred width follows the label's text).
QWidget *Panneau(QWidget *parent, const QString &texte, QLabel **libelle = nullptr)
{
    auto *p = new QWidget(parent);
    auto *l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    auto *t = new QLabel(texte);
    l->addWidget(t);
    if (libelle)
        *libelle = t;
    return p;
}

} // namespace

class TestDispositionPanneaux : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void largeurCommuneEtRangees_data()
    {
        QTest::addColumn<int>("largeurFenetre");
        QTest::addColumn<int>("rangees");
        QTest::newRow("tout sur une rangée") << 4000 << 1;
        QTest::newRow("une par rangée") << 10 << 3;
    }
    void largeurCommuneEtRangees()
    {
        QFETCH(int, largeurFenetre);
        QFETCH(int, rangees);
        QWidget rangee;
        auto *d = new TDispositionPanneaux(&rangee, 10);
        QLabel *long_ = nullptr;
        QWidget *a = Panneau(&rangee, QStringLiteral("court"));
        QWidget *b = Panneau(&rangee, QStringLiteral("un libellé nettement plus long que les autres"), &long_);
        QWidget *c = Panneau(&rangee, QStringLiteral("moyen moyen"));
        for (QWidget *p : {a, b, c})
            d->addWidget(p);
        const int large = b->sizeHint().width();
        QVERIFY(large > a->sizeHint().width());

        const int hauteur = d->heightForWidth(largeurFenetre);
        rangee.resize(largeurFenetre, hauteur);
        rangee.show();
        QCoreApplication::processEvents();
        for (QWidget *p : {a, b, c})
            QCOMPARE(p->width(), large);
        QSet<int> lignes;
        for (QWidget *p : {a, b, c}) {
            lignes.insert(p->y());
            QVERIFY2(p->geometry().bottom() < hauteur, "panneau hors de la hauteur donnée");
        }
        QCOMPARE(int(lignes.size()), rangees);
        QCOMPARE(d->minimumSize().width(), large);

        // A text filled in after the build widens every panel, not only its own.
        long_->setText(long_->text() + QStringLiteral(" et encore un complément"));
        QCoreApplication::processEvents(); // the layout requests climb as in the program
        const int plusLarge = b->sizeHint().width();
        QVERIFY(plusLarge > large);
        rangee.resize(largeurFenetre, d->heightForWidth(largeurFenetre));
        QCoreApplication::processEvents();
        for (QWidget *p : {a, b, c})
            QCOMPARE(p->width(), plusLarge);
    }
};

QTEST_MAIN(TestDispositionPanneaux)
#include "test_disposition_panneaux.moc"
