// Every registered screen, opened in the main window against the run's local server,
// then switched to Arabic: no two visible neighbours overlap and no caption is left in
// French; switching back restores the French captions.
#include "BaseTest.h"
#include "cadre/Ecrans.h"
#include "core/U_Config.h"
#include "app/U_PRINCIPAL.h"
#include "connection/ecrans/U_Connecter.h"
#include "data/JeuDonnees.h"
#include "screens/Ecrans.h"
#include "ui/Application.h"
#include "ui/Messages.h"
#include "base/U_Langue.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString BASE = QStringLiteral("ORMIZAN_LANGUE_ECRANS");

// Visible sibling widgets whose rectangles overlap (layout-managed or free).
QStringList Chevauchements(QWidget *racine)
{
    QStringList r;
    QList<QWidget *> parents = racine->findChildren<QWidget *>();
    parents.prepend(racine);
    for (QWidget *p : parents) {
        if (!p->isVisible())
            continue;
        QVector<QWidget *> enfants;
        for (QObject *o : p->children())
            if (auto *w = qobject_cast<QWidget *>(o); w && w->isVisible() && !w->isWindow() && w->width() > 0
                                                       && w->height() > 0 && !w->inherits("QScrollBar")
                                                       && !w->inherits("QFocusFrame"))
                enfants.append(w);
        for (int i = 0; i < enfants.size(); ++i)
            for (int j = i + 1; j < enfants.size(); ++j) {
                const QRect a = enfants.at(i)->geometry(), b = enfants.at(j)->geometry();
                if (!a.intersects(b))
                    continue;
                // Only captions are checked: containers may stack (pages, viewports).
                // Empty labels are pictures or colour strips laid under a caption on purpose.
                auto libelle = [](QWidget *w) {
                    return (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w))
                           && !w->property("text").toString().trimmed().isEmpty();
                };
                if (!libelle(enfants.at(i)) || !libelle(enfants.at(j)))
                    continue;
                const QRect c = a.intersected(b);
                if (c.width() <= 1 || c.height() <= 1)
                    continue;
                r << QStringLiteral("%1 « %2 » / %3 « %4 »")
                         .arg(QString::fromLatin1(enfants.at(i)->metaObject()->className()),
                              enfants.at(i)->property("text").toString(),
                              QString::fromLatin1(enfants.at(j)->metaObject()->className()),
                              enfants.at(j)->property("text").toString());
            }
    }
    return r;
}

// Every visible caption of the tree, in order (for the exact way back to French).
QStringList Libelles(QWidget *racine)
{
    QStringList r;
    for (QWidget *w : racine->findChildren<QWidget *>())
        if (auto *l = qobject_cast<QLabel *>(w))
            r << l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            r << b->text();
    return r;
}
} // namespace

class TestLangueEcrans : public QObject {
    Q_OBJECT
    QTemporaryDir FDossier;
    std::unique_ptr<TData1> FData;

private Q_SLOTS:
    void initTestCase()
    {
        InstallerAfficheurErreurs();
        EnregistrerEcransProgramme();
        CloneModele(BASE);
        Config().Serveur = QStringLiteral(".");
        TF_Connecter::CheminMemoire = FDossier.filePath(QStringLiteral("QUELTA_DOC/Connection.xml"));
        FData = std::make_unique<TData1>();
        ConnecterTest(*FData, BASE);
        FData->OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
    }
    void cleanupTestCase()
    {
        DefinirLangue(QStringLiteral("FR"));
        FData.reset();
    }

    void ecransEnArabe()
    {
        QStringList capture;
        DefinirModeAutoTest(true, [&](const QString &l) { capture << l; });
        auto fin = qScopeGuard([] { DefinirModeAutoTest(false); });
        TF_PRINCIPAL w;
        w.SansConfirmationFermeture = true;
        w.resize(1366, 768);
        w.Demarrer();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // The home page, before any screen is open.
        ChangerLangue(QStringLiteral("AR"));
        QApplication::processEvents();
        const QStringList accueil = TextesNonTraduits(&w);
        for (const QString &t : accueil)
            qWarning("left in French on the home page: %s", qPrintable(t));
        QVERIFY2(accueil.isEmpty(), qPrintable(QStringLiteral("%1 texts left in French").arg(accueil.size())));
        ChangerLangue(QStringLiteral("FR"));

        struct TOuverture {
            const char *nom;
            const char *titre;
            QVariant param;
        };
        const QVector<TOuverture> ouvertures = {
            {"TF_Liste_Dossiers", "Liste des dossiers", QStringLiteral("TOUS")},
            {"TF_Stocks", "Stocks et expédition", QStringLiteral("JOURNEE")},
            {"TF_Tableau_Bord", "Tableau de bord", QVariant()},
            {"TF_Rapports", "Rapports de production", QVariant()},
            {"TF_Planning", "Planning des équipes", QVariant()},
            {"TF_Utilisateurs", "Utilisateurs et droits", QVariant()},
            {"TF_References", "Produits et références", QVariant()},
            {"TF_Parametrage", "Équipes et rotations", QVariant()},
            {"TF_Journal", "Journal d'activité", QVariant()},
        };
        QStringList couverts{QStringLiteral("TF_Dossier")};
        for (const TOuverture &o : ouvertures) {
            couverts << QString::fromLatin1(o.nom);
            QVERIFY2(w.AfficherEcran(QString::fromLatin1(o.nom), QString::fromUtf8(o.titre), o.param), o.nom);
        }
        // The production file of the current shift.
        const PJeuDonnees courant = FData->Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Ouvrir_Dossier_Courant()"));
        QVERIFY(courant->NbLignes() > 0);
        w.OuvrirDossier(courant->Valeur(0, QStringLiteral("id")).toInt());
        // Every registered screen is part of the walk.
        for (const QString &nom : EcransEnregistres())
            QVERIFY2(couverts.contains(nom), qPrintable(nom + QStringLiteral(" is not opened by the walk")));
        QVERIFY2(capture.filter(QStringLiteral("ERREUR")).isEmpty(), qPrintable(capture.join(QLatin1Char('\n'))));

        QMap<int, QStringList> francais;
        for (int i = 0; i < w.PAGE_PR->count(); ++i)
            francais.insert(i, Libelles(w.PAGE_PR->widget(i)));
        const QStringList francaisPrincipal = Libelles(&w);

        ChangerLangue(QStringLiteral("AR"));
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        QStringList restants, chevauchements;
        for (int i = 0; i < w.PAGE_PR->count(); ++i) {
            w.PAGE_PR->setCurrentIndex(i);
            QApplication::processEvents();
            QWidget *page = w.PAGE_PR->widget(i);
            const QString titre = w.PAGE_PR->tabText(i);
            for (const QString &t : TextesNonTraduits(page))
                restants << titre + QStringLiteral(" : ") + t;
            for (const QString &c : Chevauchements(page))
                chevauchements << titre + QStringLiteral(" : ") + c;
        }
        for (const QString &t : TextesNonTraduits(&w))
            if (!restants.contains(t))
                restants << t;
        restants.removeDuplicates();
        // The full lists go to the output (a failure message is cut short).
        for (const QString &c : chevauchements)
            qWarning("overlap: %s", qPrintable(c));
        for (const QString &t : restants)
            qWarning("left in French: %s", qPrintable(t));
        QVERIFY2(chevauchements.isEmpty(), qPrintable(QStringLiteral("%1 overlapping captions").arg(chevauchements.size())));
        QVERIFY2(restants.isEmpty(), qPrintable(QStringLiteral("%1 texts left in French").arg(restants.size())));

        // Bilingual captions are the longest: still no caption over another, and every
        // form reads in the application's order.
        ChangerLangue(QStringLiteral("FA"));
        QStringList chevauchementsFa;
        for (int i = 0; i < w.PAGE_PR->count(); ++i) {
            w.PAGE_PR->setCurrentIndex(i);
            QApplication::processEvents();
            for (const QString &c : Chevauchements(w.PAGE_PR->widget(i)))
                chevauchementsFa << w.PAGE_PR->tabText(i) + QStringLiteral(" : ") + c;
            for (QWidget *f : w.PAGE_PR->widget(i)->findChildren<QWidget *>())
                if (f->property("formeOrmizan").toBool())
                    QCOMPARE(f->layoutDirection(), Qt::RightToLeft);
        }
        for (const QString &c : chevauchementsFa)
            qWarning("overlap (bilingual): %s", qPrintable(c));
        QVERIFY2(chevauchementsFa.isEmpty(), qPrintable(QStringLiteral("%1 overlapping captions").arg(chevauchementsFa.size())));

        // Neither language makes the main window need more than its width (a squeezed
        // layout draws its captions over each other).
        for (const QString &langue : {QStringLiteral("AR"), QStringLiteral("FA")}) {
            ChangerLangue(langue);
            QApplication::processEvents();
            const int requise = w.layout()->totalMinimumSize().width();
            QVERIFY2(requise <= w.width(), qPrintable(QStringLiteral("%1: %2 > %3").arg(langue).arg(requise).arg(w.width())));
        }

        // Back to French: every caption as it was built.
        ChangerLangue(QStringLiteral("FR"));
        for (int i = 0; i < w.PAGE_PR->count(); ++i)
            QCOMPARE(Libelles(w.PAGE_PR->widget(i)), francais.value(i));
        QCOMPARE(Libelles(&w), francaisPrincipal);
        QCOMPARE(Config().Langue, QStringLiteral("FR"));
        w.FermerPages();
    }
};

QTEST_MAIN(TestLangueEcrans)
#include "test_langue_ecrans.moc"
