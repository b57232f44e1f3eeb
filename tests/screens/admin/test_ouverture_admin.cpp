// The administration tab of the ribbon opens the four screens, each on one page with
// its title, for the profiles that hold their right and for no other.
#include "PosteAdmin.h"
#include "app/Ruban.h"
#include "app/U_PRINCIPAL.h"
#include "screens/Ecrans.h"
#include "ui/Messages.h"

#include <QToolButton>
#include <QtTest>

namespace {
const QString BASE = QStringLiteral("ORMIZAN_ECRAN_OUVERTURE");
const QStringList BOUTONS = {QStringLiteral("Utilisateurs et droits"), QStringLiteral("Produits et références"),
                             QStringLiteral("Équipes et rotations"), QStringLiteral("Journal d'activité")};
} // namespace

class TestOuvertureAdmin : public QObject {
    Q_OBJECT
    TPostesAdmin postes;

private Q_SLOTS:
    void initTestCase()
    {
        EnregistrerEcransProgramme();
        postes.Ouvrir(BASE);
        TData1 &d = *postes.autre;
        d.Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'chef', 'Chef', 3, true, 'chef')"));
        d.Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'dir', 'Direction', 4, true, 'direction')"));
        d.Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'four', 'Four', 2, true, 'four')"));
        d.Executer(QStringLiteral("SELECT dbo.P_Admin_Droit_Role(2, 'ADMIN_EQUIPEMENTS', true)"));
    }
    void cleanupTestCase() { postes.Fermer(); }
    void cleanup() { DefinirModeAutoTest(false); }

    void boutons_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("mdp");
        QTest::addColumn<QStringList>("visibles");
        QTest::newRow("administrateur") << "admin" << "admin" << BOUTONS;
        QTest::newRow("direction : le journal") << "dir" << "direction" << QStringList{BOUTONS.at(3)};
        QTest::newRow("chef de poste : rien") << "chef" << "chef" << QStringList();
        QTest::newRow("équipements seuls : le paramétrage") << "four" << "four" << QStringList{BOUTONS.at(2)};
    }
    void boutons()
    {
        QFETCH(QString, login);
        QFETCH(QString, mdp);
        QFETCH(QStringList, visibles);
        TData1 &d = *postes.ici;
        d.FermerSession();
        d.OuvrirSession(login, mdp);
        QStringList capture;
        DefinirModeAutoTest(true, [&](const QString &l) { capture << l; });
        TF_PRINCIPAL w;
        w.SansConfirmationFermeture = true;
        w.Demarrer();
        const QStringList classes = {QStringLiteral("TF_Utilisateurs"), QStringLiteral("TF_References"),
                                     QStringLiteral("TF_Parametrage"), QStringLiteral("TF_Journal")};
        for (int i = 0; i < BOUTONS.size(); ++i) {
            QToolButton *b = w.BoutonRuban(BOUTONS.at(i));
            QVERIFY(b);
            QCOMPARE(w.Ribbon->BoutonMontre(b), visibles.contains(BOUTONS.at(i)));
            if (!w.Ribbon->BoutonMontre(b))
                continue;
            b->click();
            QVERIFY2(capture.filter(QStringLiteral("ERREUR")).isEmpty() && capture.filter(QStringLiteral("INFO")).isEmpty(),
                     qPrintable(capture.join(QLatin1Char('\n'))));
            QVERIFY(w.EcranCourant());
            QCOMPARE(QString::fromLatin1(w.EcranCourant()->metaObject()->className()), classes.at(i));
            QCOMPARE(w.TitreOngletCourant(), BOUTONS.at(i));
            // A second press shows the same page.
            TF_Base *ecran = w.EcranCourant();
            b->click();
            QCOMPARE(w.EcranCourant(), ecran);
        }
        QCOMPARE(w.NombrePages(), visibles.size());
        w.FermerPages();
        d.FermerSession();
        d.OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
    }
};

QTEST_MAIN(TestOuvertureAdmin)
#include "test_ouverture_admin.moc"
