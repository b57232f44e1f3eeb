// The About window: its texts come from the deployment settings (an overriding file
// changes them), and the link opens only a web address.
#include "base/Deploiement.h"
#include "data/U_Data1.h"
#include "screens/aide/U_A_propos.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TestAPropos : public QObject {
    Q_OBJECT

    QTemporaryDir FDossier;

    // Points the deployment settings at a file holding `contenu` (empty: the built-in ones).
    void Deploiement(const QByteArray &contenu)
    {
        if (contenu.isEmpty()) {
            qunsetenv("ORMIZAN_DEPLOIEMENT");
        } else {
            const QString chemin = FDossier.filePath(QStringLiteral("deploiement.ini"));
            QFile f(chemin);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(contenu);
            f.close();
            qputenv("ORMIZAN_DEPLOIEMENT", chemin.toLocal8Bit());
        }
        Deploiement::Recharger();
    }

private Q_SLOTS:
    void cleanup() { Deploiement(QByteArray()); }

    // Window of the built-in settings: name, version, publisher's lines, site.
    void valeursParDefaut()
    {
        TFicheAPropos f;
        QCOMPARE(f.windowTitle(), QStringLiteral("À propos . . ."));
        QCOMPARE(f.size(), QSize(385, 497));
        QCOMPARE(f.LNom->text(), QStringLiteral(" QUELTA ORMIZAN "));
        QVERIFY(f.LVersion->text().contains(VersionComplete()));
        QVERIFY(!f.Logo->pixmap().isNull());
        QVERIFY(!f.LEditeur->text().isEmpty());
        const QString site = ::Deploiement::Valeur(QStringLiteral("EDITEUR"), QStringLiteral("SiteWeb"));
        QVERIFY(site.startsWith(QLatin1String("https://")));
        QVERIFY(site.contains(f.LSite->text()));
        QVERIFY(f.B_Fermer->isDefault());
    }

    // A deployment file changes the lines and the link; only http(s) addresses become a link.
    void reglagesDuDeploiement_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("lignes");
        QTest::addColumn<QString>("affiche");
        QTest::addColumn<QString>("ouvert");
        QTest::newRow("tout renseigné")
            << QByteArray("[EDITEUR]\nLigne1=Briqueterie de l'Est\nLigne2=\nLigne3=Service clients\nTelephone=+213 21 00 00 00\n"
                          "Courriel=contact@exemple.test\nSiteWeb=https://www.exemple.test/ormizan\n")
            << QStringLiteral("Briqueterie de l'Est\nService clients\nTél. : +213 21 00 00 00\nCourriel : contact@exemple.test")
            << "www.exemple.test/ormizan" << "https://www.exemple.test/ormizan";
        QTest::newRow("lignes vidées")
            << QByteArray("[EDITEUR]\nLigne1=\nLigne2=\nLigne3=\nTelephone=\nCourriel=\nSiteWeb=http://exemple.test/\n")
            << QString() << "exemple.test" << "http://exemple.test/";
        QTest::newRow("adresse de fichier refusée")
            << QByteArray("[EDITEUR]\nLigne1=Éditeur\nLigne2=\nLigne3=\nTelephone=\nCourriel=\nSiteWeb=file:///etc/passwd\n")
            << QStringLiteral("Éditeur") << QString() << QString();
        QTest::newRow("script refusé")
            << QByteArray("[EDITEUR]\nLigne1=Éditeur\nLigne2=\nLigne3=\nTelephone=\nCourriel=\nSiteWeb=javascript:alert(1)\n")
            << QStringLiteral("Éditeur") << QString() << QString();
    }
    void reglagesDuDeploiement()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, lignes);
        QFETCH(QString, affiche);
        QFETCH(QString, ouvert);
        Deploiement(ini);
        TFicheAPropos f;
        QCOMPARE(f.LEditeur->text(), lignes);
        QCOMPARE(f.LSite->text(), affiche);
        QList<QUrl> ouverts;
        f.OuvrirAdresse = [&ouverts](const QUrl &u) { ouverts << u; };
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTest::mouseClick(f.LSite, Qt::LeftButton);
        QCOMPARE(ouverts.size(), ouvert.isEmpty() ? 0 : 1);
        if (!ouvert.isEmpty())
            QCOMPARE(ouverts.first(), QUrl(ouvert));
        QTest::keyClick(&f, Qt::Key_Escape);
        QVERIFY(!f.isVisible());
    }
};

QTEST_MAIN(TestAPropos)
#include "test_a_propos.moc"
