// The guide window: the chapter chosen for the active tab, the picture bar, the
// chapters' texts and pictures, the enlarged view and the ribbon's "Guide" command.
#include "cadre/Ecrans.h"
#include "app/U_PRINCIPAL.h"
#include "screens/aide/ChapitresGuide.h"
#include "screens/aide/U_Guide.h"
#include "ui/Messages.h"
#include "base/U_Langue.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

// A screen that shows nothing, for the main window's pages.
class TF_EcranVide : public TF_Base {
    Q_OBJECT
public:
    using TF_Base::TF_Base;
};

namespace {
bool LettresArabes(const QString &s)
{
    static const QRegularExpression arabe(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    return s.contains(arabe);
}

QString Ressource(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

class TestGuide : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        DefinirModeAutoTest(false);
        DefinirLangue(QStringLiteral("FR"));
    }

    // Caption of the active tab -> chapter shown (number in the title, row of the list).
    void chapitreDeLOnglet_data()
    {
        QTest::addColumn<QString>("legende");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<int>("numero");
        QTest::newRow("aucun onglet") << QString() << "PRESENTATION" << 1;
        QTest::newRow("liste des dossiers") << "Liste des dossiers" << "DOSSIER" << 5;
        QTest::newRow("sorties des fours") << "Sorties des fours" << "FOURS" << 9;
        QTest::newRow("page d'un dossier") << "Dossier 14/12/2026 Matin" << "DOSSIER" << 5;
        // "Dossiers" has no space after "Dossier": the validation lists are not files.
        QTest::newRow("dossiers à contrôler") << "Dossiers à contrôler" << "VALIDATION" << 11;
        QTest::newRow("dossiers à valider") << "Dossiers à valider" << "VALIDATION" << 11;
        QTest::newRow("stocks") << "Stocks et expédition" << "STOCKS" << 12;
        QTest::newRow("casse ignorée") << "TABLEAU DE BORD" << "TABLEAU" << 13;
        QTest::newRow("rapports") << "Rapports de production" << "RAPPORTS" << 14;
        QTest::newRow("planning") << "Planning des équipes" << "PLANNING" << 4;
        QTest::newRow("utilisateurs") << "Utilisateurs et droits" << "UTILISATEURS" << 15;
        QTest::newRow("références") << "Produits et références" << "REFERENCES" << 16;
        QTest::newRow("rotations") << "Équipes et rotations" << "PARAMETRAGE" << 17;
        QTest::newRow("journal") << "Journal d'activité" << "JOURNAL" << 18;
        QTest::newRow("connexion") << "Connexion" << "CONNEXION" << 2;
        QTest::newRow("écran sans chapitre") << "Concepteur de rapport" << "PRESENTATION" << 1;
    }
    void chapitreDeLOnglet()
    {
        QFETCH(QString, legende);
        QFETCH(QString, cle);
        QFETCH(int, numero);
        QCOMPARE(CleGuideEcran(legende), cle);
        TFicheGuide g(CleGuideEcran(legende));
        QVERIFY2(g.LTitre->text().startsWith(QString::number(numero) + QStringLiteral(". ")), qPrintable(g.LTitre->text()));
        QCOMPARE(g.Liste->currentRow(), numero - 1);
        QCOMPARE(g.ChapitreCourant(), numero - 1);
    }

    // Keys open their chapter without regard to case; an unknown key opens chapter 1.
    void ouvertureParCle_data()
    {
        QTest::addColumn<QString>("cle");
        QTest::addColumn<int>("index");
        QTest::newRow("exacte") << "STOCKS" << 11;
        QTest::newRow("minuscules") << "problemes" << 19;
        QTest::newRow("inconnue") << "INCONNU" << 0;
        QTest::newRow("vide") << QString() << 0;
    }
    void ouvertureParCle()
    {
        QFETCH(QString, cle);
        QFETCH(int, index);
        TFicheGuide g(cle);
        QCOMPARE(g.ChapitreCourant(), index);
        const TChapitreGuide &c = ChapitresGuide().at(index);
        QCOMPARE(g.LTitre->text(), c.Titre);
        QCOMPARE(g.Fr->toPlainText(), c.Fr);
        QCOMPARE(g.Ar->toPlainText(), c.Ar);
        QCOMPARE(g.Liste->item(index)->text(), QStringLiteral("  ") + c.Titre);
    }

    // Chapter 12: "Image >" walks the five stock pictures and comes back to the first;
    // "< Image" on the first goes to the last; each step shows another picture.
    void imagesDuChapitreStocks()
    {
        TFicheGuide g(QStringLiteral("STOCKS"));
        QCOMPARE(g.FImages, (QStringList{"stocks_journee", "stocks_exp", "stocks_2c", "stocks_rec", "stocks_etat"}));
        QCOMPARE(g.FNum, 0);
        QCOMPARE(g.LNum->text(), QStringLiteral("Image 1 / 5  -  cliquer pour agrandir"));
        QSet<qint64> vues;
        QVERIFY(!g.Photo->Image().isNull());
        vues.insert(g.Photo->Image().cacheKey());
        for (int i = 1; i <= 5; ++i) {
            g.B_Suivante->click();
            QCOMPARE(g.FNum, i % 5);
            QCOMPARE(g.LNum->text(), QStringLiteral("Image %1 / 5  -  cliquer pour agrandir").arg(i % 5 + 1));
            QVERIFY(!g.Photo->Image().isNull());
            vues.insert(g.Photo->Image().cacheKey());
        }
        QCOMPARE(vues.size(), 6); // five pictures, the first loaded again when it comes back
        g.B_Precedente->click();
        QCOMPARE(g.FNum, 4);
        QCOMPARE(g.LNum->text(), QStringLiteral("Image 5 / 5  -  cliquer pour agrandir"));
        // Another chapter starts again on its first picture.
        g.Liste->setCurrentRow(0);
        QCOMPARE(g.FNum, 0);
        QCOMPARE(g.LNum->text(), QStringLiteral("Image 1 / 1  -  cliquer pour agrandir"));
        g.B_Suivante->click();
        QCOMPARE(g.FNum, 0);
    }

    // Every chapter has both texts in the right language and every picture it names.
    void chapitresCompletsEtImagesPresentes()
    {
        const QVector<TChapitreGuide> &c = ChapitresGuide();
        QCOMPARE(c.size(), 20);
        QSet<QString> cles;
        for (int i = 0; i < c.size(); ++i) {
            const TChapitreGuide &ch = c.at(i);
            QVERIFY2(!cles.contains(ch.Cle), qPrintable(ch.Cle));
            cles.insert(ch.Cle);
            QVERIFY2(ch.Titre.startsWith(QString::number(i + 1) + QStringLiteral(". ")) && ch.Titre.contains(QStringLiteral("  /  ")),
                     qPrintable(ch.Titre));
            QVERIFY2(ch.Fr.size() >= 200, qPrintable(ch.Cle + QStringLiteral(" : texte français trop court")));
            QVERIFY2(ch.Ar.size() >= 200, qPrintable(ch.Cle + QStringLiteral(" : texte arabe trop court")));
            QVERIFY2(LettresArabes(ch.Ar), qPrintable(ch.Cle));
            // The French text may quote the Arabic language button only.
            QVERIFY2(!LettresArabes(QString(ch.Fr).remove(QStringLiteral("عربي"))), qPrintable(ch.Cle));
            const QStringList images = ch.Images.split(QLatin1Char(','));
            QVERIFY(!images.isEmpty());
            for (const QString &n : images) {
                const QString chemin = RessourceImageGuide(n);
                QVERIFY2(!chemin.isEmpty(), qPrintable(ch.Cle + QStringLiteral(" : image absente ") + n));
                const QPixmap p(chemin);
                QVERIFY2(!p.isNull() && p.width() >= 600, qPrintable(chemin));
            }
        }
        // No section of the text files is left out by a mistyped key.
        for (const char *fichier : {":/guide/chapitres_fr.txt", ":/guide/chapitres_ar.txt"}) {
            const QHash<QString, QString> t = LireTextesGuide(Ressource(QString::fromLatin1(fichier)));
            const QList<QString> lues = t.keys();
            QCOMPARE(QSet<QString>(lues.begin(), lues.end()), cles);
        }
    }

    // The text files' format: sections, comments, CRLF, blank lines around a text.
    void lectureDesTextes()
    {
        const QString contenu = QStringLiteral("# commentaire\r\navant la première section\r\n== un\r\n\r\nLigne 1\r\n"
                                               "# note ignorée\r\n\r\nLigne 3\r\n\r\n==DEUX\r\nTexte\r\n== vide\r\n\r\n");
        const QHash<QString, QString> t = LireTextesGuide(contenu);
        QCOMPARE(t.size(), 3);
        QCOMPARE(t.value(QStringLiteral("UN")), QStringLiteral("Ligne 1\n\nLigne 3"));
        QCOMPARE(t.value(QStringLiteral("DEUX")), QStringLiteral("Texte"));
        QVERIFY(t.contains(QStringLiteral("VIDE")) && t.value(QStringLiteral("VIDE")).isEmpty());
    }

    // Layout: the texts panel takes half of the window's height; the Arabic text reads
    // right to left beside the French one.
    void dispositionDesTextes()
    {
        TFicheGuide g(QStringLiteral("DOSSIER"));
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QVERIFY2(qAbs(g.Textes->height() - g.height() / 2) <= 4,
                 qPrintable(QStringLiteral("%1 / %2").arg(g.Textes->height()).arg(g.height())));
        QCOMPARE(g.Ar->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(g.Ar->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
        QVERIFY(g.Fr->geometry().right() < g.Ar->geometry().left());
        QVERIFY(qAbs(g.Fr->width() - g.Ar->width()) <= 2);
        QVERIFY(g.Fr->isReadOnly() && g.Ar->isReadOnly());
        QCOMPARE(g.Liste->width(), 440);
        QCOMPARE(g.LTitre->height(), 52);
        QCOMPARE(g.Barre->height(), 38);
    }

    // The enlarged view shows the same picture; a click or Escape closes it.
    void agrandissement()
    {
        TFicheGuide g(QStringLiteral("TABLEAU"));
        g.B_Suivante->click();
        for (bool clic : {true, false}) {
            std::unique_ptr<QDialog> d(g.CreerAgrandissement());
            QCOMPARE(d->windowTitle(), QStringLiteral("Echap ou clic pour fermer"));
            auto *image = d->findChild<TImageAjustee *>(QStringLiteral("Agrandie"));
            QVERIFY(image);
            QCOMPARE(image->Image().cacheKey(), g.Photo->Image().cacheKey());
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d.get()));
            if (clic)
                QTest::mouseClick(image, Qt::LeftButton);
            else
                QTest::keyClick(d.get(), Qt::Key_Escape);
            QVERIFY(!d->isVisible());
            QCOMPARE(d->result(), clic ? int(QDialog::Accepted) : int(QDialog::Rejected));
        }
    }

    // The ribbon's "Guide" opens the chapter of the active tab (self-test mode: no wait).
    void commandeDuRuban_data()
    {
        QTest::addColumn<QString>("onglet");
        QTest::addColumn<QString>("journal");
        QTest::newRow("aucun onglet") << QString() << "DIALOGUE Guide PRESENTATION";
        QTest::newRow("liste des dossiers") << "Liste des dossiers" << "DIALOGUE Guide DOSSIER";
        QTest::newRow("sorties des fours") << "Sorties des fours" << "DIALOGUE Guide FOURS";
    }
    void commandeDuRuban()
    {
        QFETCH(QString, onglet);
        QFETCH(QString, journal);
        QStringList capture;
        DefinirModeAutoTest(true, [&capture](const QString &l) { capture << l; });
        TF_PRINCIPAL w;
        if (!onglet.isEmpty()) {
            w.PAGE_PR->addTab(new QWidget, QStringLiteral("Planning des équipes"));
            w.PAGE_PR->setCurrentIndex(w.PAGE_PR->addTab(new QWidget, onglet));
        }
        QCOMPARE(w.TitreOngletCourant(), onglet);
        w.BoutonRuban(QStringLiteral("Guide"))->click();
        QCOMPARE(capture, QStringList{journal});
        capture.clear();
        w.BoutonRuban(QStringLiteral("À propos"))->click();
        QCOMPARE(capture, QStringList{QStringLiteral("DIALOGUE À propos")});
    }

    // Arabic interface: captions are translated. A file's page ("الملف " + date) is told
    // from the lists ("الملفات ...") by the trailing space, as in French.
    void legendesTraduites_data()
    {
        QTest::addColumn<QString>("francais");
        QTest::addColumn<QString>("cle");
        QTest::newRow("page d'un dossier") << "Dossier" << "DOSSIER";
        QTest::newRow("liste des dossiers") << "Liste des dossiers" << "DOSSIER";
        QTest::newRow("dossiers à contrôler") << "Dossiers à contrôler" << "VALIDATION";
        QTest::newRow("dossiers à valider") << "Dossiers à valider" << "VALIDATION";
        QTest::newRow("tableau de bord") << "Tableau de bord" << "TABLEAU";
    }
    void legendesTraduites()
    {
        QFETCH(QString, francais);
        QFETCH(QString, cle);
        DefinirLangue(QStringLiteral("AR"));
        QString legende = Traduire(francais);
        QVERIFY2(LettresArabes(legende), qPrintable(legende));
        if (francais == QLatin1String("Dossier"))
            legende += QStringLiteral(" 14/12/2026 ") + Traduire(QStringLiteral("Matin"));
        QCOMPARE(CleGuideEcran(legende), cle);
    }

    // The ribbon's command finds the chapter from the page's French title, whatever the
    // language of its caption ("سجل النشاط" holds no translation of "Journal").
    void commandeDuRubanEnArabe_data()
    {
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QString>("journal");
        QTest::newRow("journal") << "Journal d'activité" << "DIALOGUE Guide JOURNAL";
        QTest::newRow("planning") << "Planning des équipes" << "DIALOGUE Guide PLANNING";
        QTest::newRow("rotations") << "Équipes et rotations" << "DIALOGUE Guide PARAMETRAGE";
    }
    void commandeDuRubanEnArabe()
    {
        QFETCH(QString, titre);
        QFETCH(QString, journal);
        DefinirLangue(QStringLiteral("AR"));
        QStringList capture;
        DefinirModeAutoTest(true, [&capture](const QString &l) { capture << l; });
        TF_PRINCIPAL w;
        QVERIFY(w.Afficher(ClasseEcran<TF_EcranVide>(), titre, QVariant()));
        QCOMPARE(w.TitreOngletCourant(), Traduire(titre));
        QVERIFY(LettresArabes(w.TitreOngletCourant()));
        capture.clear();
        QToolButton *guide = w.BoutonRuban(QStringLiteral("Guide"));
        if (!guide)
            guide = w.BoutonRuban(Traduire(QStringLiteral("Guide")));
        QVERIFY(guide);
        guide->click();
        QCOMPARE(capture, QStringList{journal});
    }
};

QTEST_MAIN(TestGuide)
#include "test_guide.moc"
