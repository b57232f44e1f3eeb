// The translator: table reading, text translation in the three languages, composed
// messages, bounded cache and reverse dictionary, and the translation of widget trees
// (round trips between languages, fitting or French fall-back, texts left in French).
#include "base/DatesLangue.h"
#include "app/Ruban.h"
#include "ui/Apparence.h"
#include "ui/ModeleGrille.h"
#include "base/TraductionTable.h"
#include "base/U_Langue.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QListWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "../ui/JeuxEssai.h"

namespace {

const QChar NBSP(0x00A0);

// A small table in the program's format, with the cases the reader must handle.
const char *const TABLE = "# commentaire|ignoré\n"
                          "\n"
                          "Annuler|إلغاء\n"
                          "  Oui  |  نعم  \n"
                          "Oui|نعم\n"
                          "Non|لا\n"
                          "Fermer|إغلاق\n"
                          "Produit|المنتج\n"
                          "Date|التاريخ\n"
                          "Date d'effet|تاريخ السريان\n"
                          "effet|أثر\n"
                          "Accès refusé : le droit|تم رفض الوصول: الصلاحية\n"
                          "est requis.|مطلوبة.\n"
                          "Document PDF (*.pdf)|*.pdf|ملف PDF (*.pdf)|*.pdf\n"
                          "Saisie quotidienne|الإدخال اليومي\n"
                          "Inventaire physique du %s à 06h00|الجرد الفعلي ليوم %s على الساعة 06:00\n"
                          "Vide|\n"
                          "|فارغ\n"
                          "mardi|ثلاثاء خطأ\n"
                          "RAS|لا شيء\n"
                          "Long|نص عربي طويل جدا لا يمكن أن يتسع في مكان الكلمة الفرنسية القصيرة\n"
                          "Observation|ملاحظة\n";

void Table() { DefinirTableTraduction(QString::fromUtf8(TABLE)); }

QString U(const char *s) { return QString::fromUtf8(s); }

} // namespace

class TestLangue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Table();
        DefinirLangue(QStringLiteral("FR"));
    }
    void cleanupTestCase()
    {
        DefinirLangue(QStringLiteral("FR"));
        DefinirTableTraduction(QString());
    }

    void lectureTable_data()
    {
        QTest::addColumn<QString>("francais");
        QTest::addColumn<QString>("attendu"); // empty = no entry
        QTest::newRow("simple") << "Annuler" << U("إلغاء");
        QTest::newRow("trimmed, last wins") << "Oui" << U("نعم");
        QTest::newRow("filter: second bar separates") << "Document PDF (*.pdf)|*.pdf" << U("ملف PDF (*.pdf)|*.pdf");
        QTest::newRow("comment line") << "# commentaire" << QString();
        QTest::newRow("empty Arabic side") << "Vide" << QString();
        QTest::newRow("empty French side") << "" << QString();
        QTest::newRow("day overrides table") << "mardi" << U("الثلاثاء");
        QTest::newRow("Maghreb month") << "juillet" << U("جويلية");
        QTest::newRow("month with accent") << "décembre" << U("ديسمبر");
    }
    void lectureTable()
    {
        QFETCH(QString, francais);
        QFETCH(QString, attendu);
        QHash<QString, QString> d = LireTableTraduction(QString::fromUtf8(TABLE));
        AjouterJoursEtMois(d);
        QCOMPARE(d.value(francais), attendu);
        // A line with a last "|" and no "*." splits on the last bar.
        const QHash<QString, QString> b = LireTableTraduction(QStringLiteral("a|b|c\r\n# x|y\n"));
        QCOMPARE(b.value(QStringLiteral("a|b")), QStringLiteral("c"));
        QCOMPARE(b.size(), 1);
    }

    void traduire_data()
    {
        QTest::addColumn<QString>("langue");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("FR unchanged") << "FR" << "Annuler" << "Annuler";
        QTest::newRow("FR keeps no-break spaces") << "FR" << (QStringLiteral("Saisie") + NBSP + QStringLiteral("quotidienne"))
                                                  << (QStringLiteral("Saisie") + NBSP + QStringLiteral("quotidienne"));
        QTest::newRow("AR exact") << "AR" << "Annuler" << U("إلغاء");
        QTest::newRow("AR spaces around") << "AR" << " Annuler " << U(" إلغاء ");
        QTest::newRow("FA joined") << "FA" << "Annuler" << U("Annuler / إلغاء");
        QTest::newRow("FA spaces around") << "FA" << "  Annuler " << U("  Annuler / إلغاء ");
        QTest::newRow("AR no-break spaces") << "AR" << (QStringLiteral("Saisie") + NBSP + QStringLiteral("quotidienne"))
                                            << U("الإدخال اليومي");
        QTest::newRow("AR already Arabic") << "AR" << U("إلغاء") << U("إلغاء");
        QTest::newRow("FA no double translation") << "FA" << U("Annuler / إلغاء") << U("Annuler / إلغاء");
        QTest::newRow("AR unknown") << "AR" << "Bonjour" << "Bonjour";
        QTest::newRow("FA unknown") << "FA" << "Bonjour" << "Bonjour";
        QTest::newRow("phrase as word") << "AR" << "Date : 12/05" << U("التاريخ : 12/05");
        QTest::newRow("phrase inside longer word") << "AR" << "Dates et Mandate" << "Dates et Mandate";
        QTest::newRow("longest phrase first") << "AR" << "Date d'effet : 01/01" << U("تاريخ السريان : 01/01");
        QTest::newRow("shorter phrase after") << "AR" << "Nouvel effet, Date" << U("Nouvel أثر, التاريخ");
        QTest::newRow("composed server message")
            << "AR" << U("Accès refusé : le droit ADMIN_UTILISATEURS est requis.")
            << U("تم رفض الوصول: الصلاحية ADMIN_UTILISATEURS مطلوبة.");
        QTest::newRow("composed, bilingual")
            << "FA" << U("Accès refusé : le droit X est requis.")
            << U("Accès refusé : le droit X est requis. / تم رفض الوصول: الصلاحية X مطلوبة.");
        QTest::newRow("file filter") << "AR" << "Document PDF (*.pdf)|*.pdf" << U("ملف PDF (*.pdf)|*.pdf");
        QTest::newRow("empty") << "AR" << "" << "";
    }
    void traduire()
    {
        QFETCH(QString, langue);
        QFETCH(QString, texte);
        QFETCH(QString, attendu);
        DefinirLangue(langue);
        QCOMPARE(Traduire(texte), attendu);
        QCOMPARE(Traduire(texte), attendu); // from the cache
        if (attendu != texte)
            QCOMPARE(SourceFrancaise(attendu), texte);
    }

    void textesComposes()
    {
        const QString format = QStringLiteral("Inventaire physique du %s à 06h00");
        const QVariantList v{QStringLiteral("05/12/2026")};
        const QString fr = QStringLiteral("Inventaire physique du 05/12/2026 à 06h00");
        const QString ar = U("الجرد الفعلي ليوم 05/12/2026 على الساعة 06:00");
        struct Cas {
            const char *langue;
            QString attendu;
        };
        for (const Cas &c : {Cas{"FR", fr}, Cas{"AR", ar}, Cas{"FA", fr + QStringLiteral(" / ") + ar}}) {
            DefinirLangue(QString::fromLatin1(c.langue));
            QCOMPARE(TraduireFormat(format, v), c.attendu);
            QCOMPARE(SourceFrancaise(c.attendu), fr);
            QCOMPARE(Bilingue(QStringLiteral("Oui"), U("نعم")),
                     c.langue == QByteArray("FR")   ? QStringLiteral("Oui")
                     : c.langue == QByteArray("AR") ? U("نعم")
                                                    : U("Oui / نعم"));
            QCOMPARE(SelonLangue(QStringLiteral("Oui"), U("نعم")), c.langue == QByteArray("AR") ? U("نعم") : QStringLiteral("Oui"));
            QCOMPARE(TexteGrilleVide(), Bilingue(QStringLiteral("<Aucune donnée>"), U("<لا توجد بيانات>")));
        }
        DefinirLangue(QStringLiteral("FA"));
        // No Arabic for the format: the French text alone.
        QCOMPARE(TraduireFormat(QStringLiteral("%d briques, %.1f %%"), {12, 2.5}), QStringLiteral("12 briques, 2.5 %"));
    }

    // Day and month names follow the language; the rest of the pattern (numbers, quoted
    // text) is formatted as usual. The fixed Maghreb names win over the table's.
    void datesEnLangue_data()
    {
        QTest::addColumn<QString>("langue");
        QTest::addColumn<QString>("motif");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("français") << "FR" << "dddd dd/MM/yyyy" << U("vendredi 18/12/2026");
        QTest::newRow("arabe, jour") << "AR" << "dddd dd/MM/yyyy" << U("الجمعة 18/12/2026");
        QTest::newRow("bilingue, jour") << "FA" << "dddd dd/MM/yyyy" << U("vendredi / الجمعة 18/12/2026");
        QTest::newRow("arabe, mois") << "AR" << "MMMM yyyy" << U("ديسمبر 2026");
        QTest::newRow("arabe, noms courts écrits en entier") << "AR" << "ddd d MMM" << U("الجمعة 18 ديسمبر");
        QTest::newRow("français, noms courts") << "FR" << "ddd d MMM" << U("ven. 18 déc.");
        QTest::newRow("arabe, texte entre apostrophes gardé") << "AR" << "'le' dd/MM" << U("le 18/12");
        QTest::newRow("arabe, sans nom") << "AR" << "dd/MM/yyyy" << U("18/12/2026");
    }
    void datesEnLangue()
    {
        QFETCH(QString, langue);
        QFETCH(QString, motif);
        QFETCH(QString, attendu);
        DefinirLangue(langue);
        QCOMPARE(DateEnLangue(QDate(2026, 12, 18), motif), attendu);
        QCOMPARE(DateEnLangue(QDateTime(QDate(2026, 12, 18), QTime(6, 5)), motif + QStringLiteral(" HH:mm")),
                 attendu + QStringLiteral(" 06:05"));
        QCOMPARE(DateEnLangue(QDate(), motif), QString());
    }

    // Only a text the table knows as a whole is translated: typed data stays, even
    // when it holds a known word.
    void traduireSiConnu()
    {
        DefinirLangue(QStringLiteral("AR"));
        QCOMPARE(TraduireSiConnu(QStringLiteral("Observation")), U("ملاحظة"));
        QCOMPARE(TraduireSiConnu(QStringLiteral(" Oui ")), U(" نعم "));
        QCOMPARE(TraduireSiConnu(QStringLiteral("Observation du chef")), QStringLiteral("Observation du chef"));
        QCOMPARE(Traduire(QStringLiteral("Observation du chef")), U("ملاحظة du chef")); // (phrases, for contrast)
        DefinirLangue(QStringLiteral("FA"));
        QCOMPARE(TraduireSiConnu(QStringLiteral("Non")), U("Non / لا"));
        DefinirLangue(QStringLiteral("FR"));
        QCOMPARE(TraduireSiConnu(QStringLiteral("Non")), QStringLiteral("Non"));
    }

    // The items of a list filled in French (a screen's reload) follow every change of
    // language and come back exactly in French.
    void listeTraduite()
    {
        QWidget forme;
        auto *liste = new QListWidget(&forme);
        liste->addItems({QStringLiteral("Saisie quotidienne - Produit"), QStringLiteral("B12")});
        auto *exclue = new QListWidget(&forme);
        exclue->addItem(QStringLiteral("Produit"));
        NePasTraduire(exclue);
        for (const char *langue : {"AR", "FA", "FR"}) {
            DefinirLangue(QString::fromLatin1(langue));
            TraduireForme(&forme);
            QCOMPARE(liste->item(0)->text(), Traduire(QStringLiteral("Saisie quotidienne - Produit")));
            QCOMPARE(liste->item(1)->text(), QStringLiteral("B12"));
            QCOMPARE(exclue->item(0)->text(), QStringLiteral("Produit"));
        }
        QCOMPARE(liste->item(0)->text(), QStringLiteral("Saisie quotidienne - Produit"));
        DefinirLangue(QStringLiteral("AR"));
        QCOMPARE(Traduire(QStringLiteral("Saisie quotidienne - Produit")), U("الإدخال اليومي - المنتج"));
        QVERIFY(ExcluDeTraduction(exclue));
        QVERIFY(!ExcluDeTraduction(liste));
    }

    void cacheEtInverseBornes()
    {
        DefinirLangue(QStringLiteral("AR"));
        QCOMPARE(Traduire(QStringLiteral("Fermer")), U("إغلاق"));
        QVERIFY(TailleCacheTraduction() > 0);
        DefinirLangue(QStringLiteral("FA"));
        QCOMPARE(TailleCacheTraduction(), 0); // emptied at each change of language
        DefinirLangue(QStringLiteral("AR"));
        int plusGrand = 0;
        bool redemarre = false;
        for (int i = 0; i < 61000; ++i) {
            const QString t = QStringLiteral("Produit %1").arg(i);
            QCOMPARE(Traduire(t), U("المنتج %1").arg(i));
            const int taille = TailleCacheTraduction();
            redemarre |= taille < plusGrand;
            plusGrand = qMax(plusGrand, taille);
            QVERIFY(taille <= 20001);
        }
        QVERIFY(redemarre);
        QVERIFY(TailleInverseTraduction() <= 60000);
        // Translations stay right after the restart, old and new texts alike.
        QCOMPARE(Traduire(QStringLiteral("Produit 3")), U("المنتج 3"));
        QCOMPARE(Traduire(QStringLiteral("Produit 60999")), U("المنتج 60999"));
        QCOMPARE(Traduire(QStringLiteral("Annuler")), U("إلغاء"));
        // The reverse dictionary stopped growing but still knows its early entries.
        QCOMPARE(SourceFrancaise(U("المنتج 5")), QStringLiteral("Produit 5"));
    }

    void enFrancaisRestaure()
    {
        DefinirLangue(QStringLiteral("AR"));
        QString vu;
        EnFrancais([&] { vu = Traduire(QStringLiteral("Annuler")); });
        QCOMPARE(vu, QStringLiteral("Annuler"));
        QCOMPARE(LangueCourante(), QStringLiteral("AR"));
        bool leve = false;
        try {
            EnFrancais([] { throw std::runtime_error("x"); });
        } catch (const std::runtime_error &) {
            leve = true;
        }
        QVERIFY(leve);
        QCOMPARE(LangueCourante(), QStringLiteral("AR"));
    }

    // ------------------------------------------------------------------ widgets

    void allerRetourDesLangues_data()
    {
        QTest::addColumn<QStringList>("suite");
        QTest::newRow("AR FA FR") << QStringList{"AR", "FA", "FR"};
        QTest::newRow("FA AR FA FR") << QStringList{"FA", "AR", "FA", "FR"};
        QTest::newRow("AR FR AR FR") << QStringList{"AR", "FR", "AR", "FR"};
    }
    void allerRetourDesLangues()
    {
        QFETCH(QStringList, suite);
        QWidget forme;
        forme.setWindowTitle(QStringLiteral("Produit"));
        auto *v = new QVBoxLayout(&forme);
        auto *etiquette = new QLabel(QStringLiteral("Date"));
        auto *bouton = new QPushButton(QStringLiteral("Annuler"));
        bouton->setToolTip(QStringLiteral("Fermer"));
        auto *exclu = new QPushButton(QStringLiteral("Fermer"));
        NePasTraduire(exclu);
        auto *caseACocher = new QCheckBox(QStringLiteral("Oui"));
        auto *liste = new QComboBox;
        liste->addItems({QStringLiteral("Oui"), QStringLiteral("Non"), QStringLiteral("B12")});
        liste->setCurrentIndex(1);
        auto *onglets = new QTabWidget;
        onglets->addTab(new QWidget, QStringLiteral("Fermer"));
        onglets->addTab(new QWidget, QStringLiteral("Produit"));
        auto *cadre = new QGroupBox(QStringLiteral("Produit"));
        auto *saisie = new QLineEdit;
        saisie->setPlaceholderText(QStringLiteral("Date"));
        saisie->setText(QStringLiteral("Non")); // the user's data: never translated
        auto *table = new QTableWidget(1, 2);
        table->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Produit")});
        for (QWidget *w : {static_cast<QWidget *>(etiquette), static_cast<QWidget *>(bouton), static_cast<QWidget *>(exclu),
                           static_cast<QWidget *>(caseACocher), static_cast<QWidget *>(liste), static_cast<QWidget *>(onglets),
                           static_cast<QWidget *>(cadre), static_cast<QWidget *>(saisie), static_cast<QWidget *>(table)})
            v->addWidget(w);
        forme.resize(500, 500);

        auto textes = [&] {
            return QStringList{forme.windowTitle(),
                               etiquette->text(),
                               bouton->text(),
                               bouton->toolTip(),
                               exclu->text(),
                               caseACocher->text(),
                               liste->itemText(0),
                               liste->itemText(1),
                               liste->itemText(2),
                               onglets->tabText(0),
                               onglets->tabText(1),
                               cadre->title(),
                               saisie->placeholderText(),
                               saisie->text(),
                               table->horizontalHeaderItem(0)->text(),
                               table->horizontalHeaderItem(1)->text()};
        };
        const QStringList francais = textes();
        const QStringList arabe = {U("المنتج"), U("التاريخ"), U("إلغاء"), U("إغلاق"), QStringLiteral("Fermer"), U("نعم"),
                                   U("نعم"), U("لا"), QStringLiteral("B12"), U("إغلاق"), U("المنتج"), U("المنتج"), U("التاريخ"),
                                   QStringLiteral("Non"), U("التاريخ"), U("المنتج")};
        for (const QString &langue : suite) {
            DefinirLangue(langue);
            TraduireForme(&forme);
            QCOMPARE(liste->currentIndex(), 1);
            if (langue == QLatin1String("FR")) {
                QCOMPARE(textes(), francais);
                QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
            } else if (langue == QLatin1String("AR")) {
                QCOMPARE(textes(), arabe);
                QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
            } else {
                QCOMPARE(etiquette->text(), U("Date / التاريخ"));
                QCOMPARE(onglets->tabText(1), U("Produit / المنتج"));
                QCOMPARE(exclu->text(), QStringLiteral("Fermer"));
            }
            QVERIFY2(langue == QLatin1String("FR") || TextesNonTraduits(&forme).isEmpty(),
                     qPrintable(TextesNonTraduits(&forme).join(QLatin1String(" | "))));
        }
        // A caption the program changes while in Arabic follows the next translation and
        // comes back to the program's French text.
        DefinirLangue(QStringLiteral("AR"));
        TraduireForme(&forme);
        etiquette->setText(QStringLiteral("Fermer"));
        TraduireForme(&forme);
        QCOMPARE(etiquette->text(), U("إغلاق"));
        DefinirLangue(QStringLiteral("FR"));
        TraduireForme(&forme);
        QCOMPARE(etiquette->text(), QStringLiteral("Fermer"));
    }

    // Free controls (no layout): the caption grows into the room on its right, or
    // pushes its neighbours when the content still fits, or stays French.
    void placeDesLibelles_data()
    {
        QTest::addColumn<int>("largeurParent");
        QTest::addColumn<int>("xVoisin");
        QTest::addColumn<bool>("largeurFixe");
        QTest::addColumn<bool>("traduit");
        QTest::addColumn<bool>("voisinDeplace");
        QTest::newRow("room enough") << 2000 << 1200 << false << true << false;
        QTest::newRow("neighbour close, room in parent") << 2000 << 60 << false << true << true;
        QTest::newRow("no room in parent") << 400 << 60 << false << false << false;
        QTest::newRow("fixed width") << 2000 << 1200 << true << false << false;
    }
    void placeDesLibelles()
    {
        QFETCH(int, largeurParent);
        QFETCH(int, xVoisin);
        QFETCH(bool, largeurFixe);
        QFETCH(bool, traduit);
        QFETCH(bool, voisinDeplace);
        for (const QString &langue : {QStringLiteral("AR"), QStringLiteral("FA")}) {
            QWidget parent;
            parent.resize(largeurParent, 100);
            auto *l = new QLabel(QStringLiteral("Long"), &parent);
            l->adjustSize();
            l->move(10, 10);
            if (largeurFixe)
                l->setFixedWidth(l->width());
            auto *voisin = new QPushButton(QStringLiteral("Non"), &parent);
            voisin->setGeometry(xVoisin, 8, 80, 26);
            const QRect avant = l->geometry();
            DefinirLangue(langue);
            TraduireForme(&parent);
            QCOMPARE(l->text() != QStringLiteral("Long"), traduit);
            QCOMPARE(voisin->x() != xVoisin, voisinDeplace);
            // Never on top of the neighbour, never past the parent's edge.
            QVERIFY(!l->geometry().intersects(voisin->geometry()));
            QVERIFY(voisin->geometry().right() < parent.width());
            if (!traduit)
                QCOMPARE(l->geometry(), avant);
            DefinirLangue(QStringLiteral("FR"));
            TraduireForme(&parent);
            QCOMPARE(l->text(), QStringLiteral("Long"));
            QCOMPARE(voisin->x(), xVoisin);
            QCOMPARE(l->geometry(), avant);
        }
    }

    // A row of free buttons that all grow, through several changes of language: each
    // pushes the next one, none ends over another, French puts everything back.
    void rangeeDeBoutonsLibres()
    {
        QWidget parent;
        parent.resize(3000, 60);
        QVector<QPushButton *> boutons;
        QVector<QRect> avant;
        int x = 10;
        for (const char *t : {"Oui", "Long", "Non", "Fermer"}) {
            auto *b = new QPushButton(QString::fromLatin1(t), &parent);
            b->resize(b->sizeHint().width(), 30);
            b->move(x, 10);
            x += b->width() + 10;
            boutons << b;
            avant << b->geometry();
        }
        for (const char *langue : {"AR", "FA", "AR", "FA", "FR"}) {
            DefinirLangue(QString::fromLatin1(langue));
            TraduireForme(&parent);
            for (int i = 0; i + 1 < boutons.size(); ++i)
                QVERIFY2(boutons.at(i)->geometry().right() < boutons.at(i + 1)->x(),
                         qPrintable(QStringLiteral("%1: %2 over %3").arg(QString::fromLatin1(langue), boutons.at(i)->text(),
                                                                         boutons.at(i + 1)->text())));
        }
        for (int i = 0; i < boutons.size(); ++i)
            QCOMPARE(boutons.at(i)->geometry(), avant.at(i));
    }

    // Controls in layouts: a fixed-width label keeps French and the row does not move;
    // a window that would grow past the screen gets French captions back.
    void placeDansLesDispositions()
    {
        QWidget forme;
        auto *h = new QHBoxLayout(&forme);
        auto *fixe = new QLabel(QStringLiteral("Long"));
        fixe->setFixedWidth(fixe->sizeHint().width());
        auto *voisin = new QLabel(QStringLiteral("Oui"));
        h->addWidget(fixe);
        h->addWidget(voisin);
        h->addStretch();
        forme.show();
        QVERIFY(QTest::qWaitForWindowExposed(&forme));
        const int xVoisin = voisin->x();
        DefinirLangue(QStringLiteral("AR"));
        TraduireForme(&forme);
        QApplication::processEvents();
        QCOMPARE(fixe->text(), QStringLiteral("Long"));
        QCOMPARE(voisin->text(), U("نعم"));
        // Right to left: the row is mirrored but the fixed label keeps its width.
        QCOMPARE(fixe->width(), fixe->sizeHint().width());
        DefinirLangue(QStringLiteral("FR"));
        TraduireForme(&forme);
        QApplication::processEvents();
        QCOMPARE(voisin->x(), xVoisin);

        // Six captions whose Arabic is long cannot all be Arabic on one row of this screen.
        QWidget large;
        auto *rangee = new QHBoxLayout(&large);
        QVector<QLabel *> etiquettes;
        for (int i = 0; i < 6; ++i) {
            etiquettes << new QLabel(QStringLiteral("Long"));
            rangee->addWidget(etiquettes.back());
        }
        const int ecran = large.screen()->availableGeometry().width();
        QVERIFY(large.layout()->totalMinimumSize().width() <= ecran);
        DefinirLangue(QStringLiteral("AR"));
        TraduireForme(&large);
        large.layout()->invalidate();
        QVERIFY(large.layout()->totalMinimumSize().width() <= ecran);
        int arabes = 0;
        for (QLabel *e : etiquettes)
            arabes += ContientArabe(e->text()) ? 1 : 0;
        QVERIFY2(arabes > 0 && arabes < 6, qPrintable(QString::number(arabes)));
        QCOMPARE(TextesNonTraduits(&large).size(), 1); // the French fall-back is listed
        DefinirLangue(QStringLiteral("FR"));
        TraduireForme(&large);
        for (QLabel *e : etiquettes)
            QCOMPARE(e->text(), QStringLiteral("Long"));
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
    }

    void textesNonTraduits()
    {
        QWidget forme;
        auto *v = new QVBoxLayout(&forme);
        const QStringList textes = {QStringLiteral("Bonjour tout le monde"), QStringLiteral("Annuler"), QStringLiteral("B12"),
                                    QStringLiteral("12,5"), QStringLiteral("AB"), QStringLiteral("Quantité (palettes)"),
                                    QStringLiteral("B08 : 0     B12 : -"), QStringLiteral("L1 : 1 250")};
        for (const QString &t : textes)
            v->addWidget(new QLabel(t));
        auto *cache = new QLabel(QStringLiteral("Caché"));
        v->addWidget(cache);
        cache->hide();
        auto *saisie = new QLineEdit(QStringLiteral("Dupont"));
        v->addWidget(saisie);
        DefinirLangue(QStringLiteral("AR"));
        TraduireForme(&forme);
        QCOMPARE(TextesNonTraduits(&forme),
                 (QStringList{QStringLiteral("Bonjour tout le monde"), QStringLiteral("Quantité (palettes)")}));
    }

    void colonneTraduite()
    {
        TModeleGrille m;
        m.Charger(JeuProduction());
        m.CreerColonnes({LireSpecColonne(QStringLiteral("commentaire|Observation")), LireSpecColonne(QStringLiteral("produit|Produit"))});
        const int c = m.ColonneDuChamp(QStringLiteral("commentaire"));
        DefinirLangue(QStringLiteral("AR"));
        QCOMPARE(m.Texte(0, c), QStringLiteral("RAS"));
        QCOMPARE(m.headerData(c, Qt::Horizontal).toString(), U("ملاحظة"));
        TraduireChamp(&m, QStringLiteral("commentaire"));
        QCOMPARE(m.Texte(0, c), U("لا شيء"));
        QCOMPARE(m.Valeur(0, c).toString(), QStringLiteral("RAS")); // the stored value stays French
        QCOMPARE(m.Texte(1, c), U("Casse élevée"));
        DefinirLangue(QStringLiteral("FR"));
        QCOMPARE(m.Texte(0, c), QStringLiteral("RAS"));
    }

    void rubanBilingue()
    {
        TRuban ruban;
        ruban.AjouterOnglet(QStringLiteral("Produit"));
        QWidget *g = ruban.AjouterGroupe(QStringLiteral("Date"));
        const QString fr = U("Accès refusé : le droit");
        const QString ar = U("تم رفض الوصول: الصلاحية");
        QToolButton *b = ruban.AjouterBouton(g, fr, {}, {}, QStringLiteral("quitter"));
        QToolButton *inconnu = ruban.AjouterBouton(g, QStringLiteral("Bonjour"), {}, {}, QStringLiteral("quitter"));
        const int largeurFrancais = b->minimumWidth();
        DefinirLangue(QStringLiteral("FA"));
        TraduireForme(&ruban);
        QCOMPARE(b->text(), fr + QLatin1Char('\n') + ar);
        QCOMPARE(inconnu->text(), QStringLiteral("Bonjour"));
        QCOMPARE(ruban.LibelleOnglet(0), U("Produit / المنتج"));
        const QFontMetrics fm(PoliceUI(10));
        QVERIFY(b->minimumWidth() >= qMax(fm.horizontalAdvance(fr), fm.horizontalAdvance(ar)) + 28);
        // Shown: the two buttons side by side, each as wide as its two lines need.
        ruban.resize(1000, 200);
        ruban.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ruban));
        QApplication::processEvents();
        QVERIFY2(b->width() >= b->minimumWidth(), qPrintable(QStringLiteral("%1 < %2").arg(b->width()).arg(b->minimumWidth())));
        QVERIFY(!b->geometry().intersects(inconnu->geometry()));
        DefinirLangue(QStringLiteral("AR"));
        TraduireForme(&ruban);
        QCOMPARE(b->text().replace(QLatin1Char('\n'), QLatin1Char(' ')), ar); // long captions break in two
        DefinirLangue(QStringLiteral("FR"));
        TraduireForme(&ruban);
        QCOMPARE(TRuban::Libelle(b), fr);
        QCOMPARE(b->minimumWidth(), largeurFrancais);
        QCOMPARE(ruban.LibelleOnglet(0), QStringLiteral("Produit"));
    }

    void etatOublieALaDestruction()
    {
        DefinirLangue(QStringLiteral("AR"));
        // A control excluded and destroyed: a new control at the same address is translated.
        for (int i = 0; i < 4; ++i) {
            auto *l = new QLabel(QStringLiteral("Oui"));
            if (i % 2 == 0)
                NePasTraduire(l);
            TraduireForme(l);
            QCOMPARE(l->text(), i % 2 == 0 ? QStringLiteral("Oui") : U("نعم"));
            delete l;
        }
    }
};

QTEST_MAIN(TestLangue)
#include "test_langue.moc"
