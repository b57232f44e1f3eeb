// The ribbon of the main window: what each set of rights shows, the archive buttons,
// captions that never wrap, the lookup by caption and the self-test pass.
#include "EcransEssai.h"
#include "cadre/Ecrans.h"
#include "core/U_Config.h"
#include "app/U_PRINCIPAL.h"
#include "ui/Application.h"
#include "ui/Messages.h"
#include "base/U_Langue.h"

#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

namespace {

TADroit Droits(const QStringList &droits)
{
    return [droits](const QString &d) { return droits.contains(d, Qt::CaseInsensitive); };
}

const QStringList SESSION = {"Changer le mot de passe", "Changer d'utilisateur", "Quitter"};
const QStringList AIDE = {"Guide", "Mise à jour", "À propos"};
const QStringList STOCKS = {"Saisie de 06h00", "Chargements camions", "Sorties 2e choix", "Recyclage", "Stocks et écarts"};
const QStringList ADMIN = {"CONSULTATION_DOSSIERS", "CONSULTATION_AUDIT", "ADMIN_UTILISATEURS", "ADMIN_REFERENCES",
                           "ADMIN_PLANNING", "ADMIN_EQUIPEMENTS", "ADMIN_PARAMETRES", "MODELES_IMPRESSION"};
const QStringList BOUTONS_ADMIN = QStringList{"Dossier du poste en cours", "Ouvrir un dossier", "Liste des dossiers",
                                              "Rapports de production", "Planning des équipes", "Utilisateurs et droits",
                                              "Produits et références", "Équipes et rotations", "Journal d'activité"}
                                  + SESSION;

} // namespace

class TestRuban : public QObject {
    Q_OBJECT

    static QStringList OngletsVisibles(const TF_PRINCIPAL &w)
    {
        QStringList l;
        for (int i = 0; i < w.Ribbon->NombreOnglets(); ++i)
            if (w.Ribbon->OngletVisible(i))
                l << w.Ribbon->LibelleOnglet(i);
        return l;
    }
    static QStringList BoutonsVisibles(const TF_PRINCIPAL &w)
    {
        QStringList l;
        for (const TBoutonDroits &r : w.Ribbon->Boutons())
            if (w.Ribbon->BoutonMontre(r.Bouton))
                l << TRuban::Libelle(r.Bouton);
        return l;
    }

private Q_SLOTS:
    void initTestCase() { InstallerAfficheurErreurs(); }

    void visibiliteSelonLesDroits_data()
    {
        QTest::addColumn<QStringList>("droits");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<QStringList>("onglets");
        QTest::addColumn<QStringList>("boutons");
        QTest::newRow("aucun droit") << QStringList() << false
                                     << QStringList{"Tableau de bord", "Session", "Aide"}
                                     << QStringList{"Planning des équipes"} + SESSION + AIDE;
        QTest::newRow("consultation des stocks seule")
            << QStringList{"CONSULTATION_STOCKS"} << false
            << QStringList{"Stocks et expédition", "Tableau de bord", "Session", "Aide"}
            << STOCKS + QStringList{"Rapports de production", "Planning des équipes"} + SESSION + AIDE;
        QTest::newRow("opérateur des fours")
            << QStringList{"SAISIE_FOURS"} << false << QStringList{"Production", "Tableau de bord", "Session", "Aide"}
            << QStringList{"Dossier du poste en cours", "Ouvrir un dossier", "Sorties des fours", "Planning des équipes"}
                   + SESSION + AIDE;
        QTest::newRow("administrateur sans archive")
            << ADMIN << false << QStringList{"Production", "Tableau de bord", "Administration", "Session", "Aide"}
            << BOUTONS_ADMIN + QStringList{"Archiver la base", "Ouvrir une archive"} + AIDE;
        QTest::newRow("administrateur dans une archive")
            << ADMIN << true << QStringList{"Production", "Tableau de bord", "Administration", "Session", "Aide"}
            << BOUTONS_ADMIN + QStringList{"Fermer l'archive"} + AIDE;
    }
    void visibiliteSelonLesDroits()
    {
        QFETCH(QStringList, droits);
        QFETCH(bool, archive);
        QFETCH(QStringList, onglets);
        QFETCH(QStringList, boutons);
        TF_PRINCIPAL w;
        // A previous user's rights leave nothing behind.
        w.AppliquerDroits(Droits(ADMIN + STOCKS + QStringList{"SAISIE_FOURS", "VALIDATION_CHEF", "TABLEAU_BORD"}), false);
        w.AppliquerDroits(Droits(droits), archive);
        QCOMPARE(OngletsVisibles(w), onglets);
        QCOMPARE(BoutonsVisibles(w), boutons);
        QCOMPARE(w.Ribbon->LibelleOnglet(w.Ribbon->OngletCourant()), onglets.first());
        const bool groupeArchive = !w.B_Archiver->parentWidget()->isHidden();
        QCOMPARE(groupeArchive, droits.contains(QStringLiteral("ADMIN_PARAMETRES")));
    }

    void libellesSansCoupure()
    {
        TF_PRINCIPAL w;
        QToolButton *liste = w.BoutonRuban(QStringLiteral("Liste des dossiers"));
        QVERIFY(liste);
        QVERIFY(liste->text().contains(QChar(0x00A0)));
        QVERIFY(!liste->text().contains(QLatin1Char(' ')));
        QToolButton *long_ = w.BoutonRuban(QStringLiteral("Dossier du poste en cours"));
        QVERIFY(long_);
        QVERIFY(!long_->text().contains(QChar(0x00A0)));
        QVERIFY(!w.BoutonRuban(QStringLiteral("Liste des dossiers ")));
        QVERIFY(!w.BoutonRuban(QStringLiteral("liste des dossiers")));
        QCOMPARE(LibelleBouton(QStringLiteral("Sorties 2e choix"), QStringLiteral("FR")), QStringLiteral("Sorties\u00A02e\u00A0choix"));
        QCOMPARE(LibelleBouton(QStringLiteral("Sorties 2e choix"), QStringLiteral("AR")), QStringLiteral("Sorties 2e choix"));
        QCOMPARE(LibelleBouton(QStringLiteral("Rapports de production"), QStringLiteral("FR")),
                 QStringLiteral("Rapports de production"));
    }

    // Whether a visible tab of the ribbon lies under the language selector.
    static bool TabsSous(TF_PRINCIPAL &w)
    {
        auto *barre = w.Ribbon->findChild<QTabBar *>();
        if (!barre)
            return true;
        const QRect selecteur = w.P_Langue->geometry();
        for (int i = 0; i < barre->count(); ++i) {
            if (!barre->isTabVisible(i))
                continue;
            const QRect onglet(barre->mapTo(&w, barre->tabRect(i).topLeft()), barre->tabRect(i).size());
            if (onglet.intersected(barre->rect().translated(barre->mapTo(&w, QPoint(0, 0)))).intersects(selecteur))
                return true;
        }
        return false;
    }

    void selecteurDeLangue()
    {
        TF_PRINCIPAL w;
        w.resize(1000, 700);
        w.show();
        QCoreApplication::processEvents();
        QCOMPARE(w.P_Langue->geometry().right(), w.width() - 12 - 1);
        QVERIFY(!TabsSous(w));
        QCOMPARE(w.P_Langue->y(), 2);
        QVERIFY(w.B_Langue[0]->font().bold() && !w.B_Langue[1]->font().bold());
        QVERIFY(w.BoutonRuban(QStringLiteral("Liste des dossiers"))->text().contains(QChar(0x00A0)));

        w.B_Langue[1]->click();
        QCOMPARE(LangueCourante(), QStringLiteral("AR"));
        QCOMPARE(Config().Langue, QStringLiteral("AR"));
        QVERIFY(!w.B_Langue[0]->font().bold() && w.B_Langue[1]->font().bold());
        // Only the French captions get no-break spaces.
        QToolButton *liste = w.BoutonRuban(QStringLiteral("Liste des dossiers"));
        QVERIFY(liste);
        QVERIFY(!liste->text().contains(QChar(0x00A0)));

        // The selector stays at the end of the tab row in the ribbon's reading order (the
        // left end in right to left), and no tab lies under it.
        w.resize(1200, 700);
        QCoreApplication::processEvents();
        if (w.Ribbon->isRightToLeft())
            QCOMPARE(w.P_Langue->x(), 12);
        else
            QCOMPARE(w.P_Langue->geometry().right(), w.width() - 12 - 1);
        QVERIFY(!TabsSous(w));
        w.setLayoutDirection(Qt::RightToLeft);
        w.resize(1000, 700);
        QCoreApplication::processEvents();
        QCOMPARE(w.P_Langue->x(), 12);
        QVERIFY(!TabsSous(w));
        w.setLayoutDirection(Qt::LeftToRight);
        w.B_Langue[0]->click();
        w.resize(1000, 700);
        QCoreApplication::processEvents();
        QCOMPARE(w.P_Langue->geometry().right(), w.width() - 12 - 1);
        QVERIFY(!TabsSous(w));
        QCOMPARE(LangueCourante(), QStringLiteral("FR"));
        QVERIFY(w.BoutonRuban(QStringLiteral("Liste des dossiers"))->text().contains(QChar(0x00A0)));
        w.SansConfirmationFermeture = true;
    }

    void uneSeulePageDeStocks()
    {
        EnregistrerEcran(QStringLiteral("TF_Stocks"), ClasseEcran<TF_EssaiUnique>());
        TF_PRINCIPAL w;
        w.AppliquerDroits(Droits({QStringLiteral("CONSULTATION_STOCKS")}), false);
        w.BoutonRuban(QStringLiteral("Saisie de 06h00"))->click();
        w.BoutonRuban(QStringLiteral("Recyclage"))->click();
        RetirerEcran(QStringLiteral("TF_Stocks"));
        QCOMPARE(w.NombrePages(), 1);
        QCOMPARE(w.TitreOngletCourant(), QStringLiteral("Stocks et expédition"));
        auto *e = qobject_cast<TF_EssaiUnique *>(w.EcranCourant());
        QVERIFY(e);
        QCOMPARE(e->Onglets, (QStringList{"JOURNEE", "REC"}));
    }

    void passageAutoTestSurLeRuban()
    {
        EnregistrerEcran(QStringLiteral("TF_Planning"), ClasseEcran<TF_Essai>());
        TF_PRINCIPAL w;
        w.AppliquerDroits(Droits({QStringLiteral("CONSULTATION_STOCKS")}), false);
        QStringList journal;
        QStringList ouverts;
        const int echecs = w.TestBoutonsRuban(journal, [&](TF_Base *e, const QString &libelle) {
            QVERIFY(qobject_cast<TF_Essai *>(e));
            ouverts << libelle;
        });
        RetirerEcran(QStringLiteral("TF_Planning"));
        const QString indisponible =
            QStringLiteral(" » : aucun écran ouvert : INFO     Cet écran n'est pas encore disponible dans cette version.");
        QStringList attendu;
        for (const QString &b : STOCKS + QStringList{"Rapports de production"})
            attendu << QStringLiteral("ECHEC  Bouton du ruban « ") + b + indisponible;
        attendu << QStringLiteral("OK     Bouton du ruban « Planning des équipes »");
        QCOMPARE(journal, attendu);
        QCOMPARE(echecs, 6);
        QCOMPARE(ouverts, QStringList{"Planning des équipes"});
        QCOMPARE(w.NombrePages(), 0);
        QVERIFY(!ModeAutoTest());
    }
};

QTEST_MAIN(TestRuban)
#include "test_ruban.moc"
