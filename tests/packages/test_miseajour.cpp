// The online update against a local HTTPS site on loopback (its own certificate authority,
// trusted for these tests only): version file, comparison of versions, the window's states,
// failed downloads and checks that leave the installed executable as it was, cancellation
// by closing, a locked executable, and the successful swap and restart.
#include "base/Deploiement.h"
#include "data/U_Data1.h"
#include "packages/MiseAJourInstallation.h"
#include "app/U_MiseAJour.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray Lire(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Ecrire(const QString &chemin, const QByteArray &contenu)
{
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contenu);
}

bool Openssl(const QStringList &arguments, const QString &dossier)
{
    QProcess p;
    p.setWorkingDirectory(dossier);
    p.start(QStringLiteral("openssl"), arguments);
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

} // namespace

class TestMiseAJour : public QObject {
    Q_OBJECT
    QTemporaryDir FDossier;
    QProcess FServeur;
    TSiteMiseAJour FSite;
    QString FCle;           // publisher's public key, base64 DER
    QByteArray FNeuf;       // the published executable (version 9.9.9.9, padded above 1 MiB)

    QString Site(const QString &n = {}) const { return FDossier.filePath(QStringLiteral("site/LOGICIEL/")) + n; }
    QString Installe() const { return FDossier.filePath(QStringLiteral("app/QUELTA_ORMIZAN")); }

    // Publishes `contenu` under `nom`, signed with the publisher's key (or with `signeComme`).
    void Publier(const QString &nom, const QByteArray &contenu, const QByteArray &signeComme = {})
    {
        Ecrire(Site(nom), contenu);
        const QString aSigner = FDossier.filePath(QStringLiteral("a_signer"));
        Ecrire(aSigner, signeComme.isEmpty() ? contenu : signeComme);
        QVERIFY(Openssl({QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-inkey"), QStringLiteral("editeur.key"),
                         QStringLiteral("-rawin"), QStringLiteral("-in"), aSigner, QStringLiteral("-out"), Site(nom + QStringLiteral(".sig"))},
                        FDossier.path()));
    }

    static QByteArray Executable(const char *chemin)
    {
        QByteArray e = Lire(QString::fromUtf8(chemin));
        e.append(QByteArray(1536 * 1024 - e.size() % 1024, '\0')); // an executable still runs with bytes appended
        return e;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDossier.isValid());
        QVERIFY(QDir().mkpath(Site()));
        QVERIFY(QDir().mkpath(FDossier.filePath(QStringLiteral("app"))));
        QVERIFY(Openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519"), QStringLiteral("-out"),
                         QStringLiteral("editeur.key")},
                        FDossier.path()));
        QVERIFY(Openssl({QStringLiteral("pkey"), QStringLiteral("-in"), QStringLiteral("editeur.key"), QStringLiteral("-pubout"),
                         QStringLiteral("-outform"), QStringLiteral("DER"), QStringLiteral("-out"), QStringLiteral("editeur.pub")},
                        FDossier.path()));
        FCle = QString::fromLatin1(Lire(FDossier.filePath(QStringLiteral("editeur.pub"))).toBase64());

        FNeuf = Executable(ESSAI_MAJ_NEUF);
        const QByteArray ancien = Executable(ESSAI_MAJ_ANCIEN);
        QVERIFY(FNeuf.size() > TAILLE_MINIMUM_EXECUTABLE);
        Publier(QStringLiteral("bon"), FNeuf);
        Publier(QStringLiteral("verrou"), FNeuf);
        Publier(QStringLiteral("lent"), FNeuf);
        Publier(QStringLiteral("tronque"), FNeuf);
        Publier(QStringLiteral("petit"), QByteArray(1000, 'x'));
        Publier(QStringLiteral("autre"), ancien);
        Publier(QStringLiteral("signature"), FNeuf, ancien);
        Ecrire(Site(QStringLiteral("sanssig")), FNeuf);
        Ecrire(Site(QStringLiteral("Version.txt")),
               "Autre_logiciel.exe 01/01/2026 99.0\r\n"
               "  bon 15/12/2026 9.9.9.9\r\nverrou 15/12/2026 9.9.9.9\r\nlent 15/12/2026 9.9.9.9\r\n"
               "tronque 15/12/2026 9.9.9.9\r\npetit 15/12/2026 9.9.9.9\r\nautre 15/12/2026 9.9.9.9\r\n"
               "signature 15/12/2026 9.9.9.9\r\nSANSSIG 15/12/2026 9.9.9.9\r\n"
               "ajour 01/12/2026 " + VersionProduit().toLatin1() + "\r\nancien 01/01/2020 0.9\r\n"
               "deux 15/12/2026\r\nbon 16/12/2026 10.0\r\n");

        FServeur.start(QStringLiteral("python3"), {QStringLiteral(SERVEUR_MAJ), FDossier.path()});
        QVERIFY(FServeur.waitForReadyRead(60000));
        const int port = FServeur.readLine().trimmed().toInt();
        QVERIFY(port > 0);
        FSite.Adresse = QStringLiteral("https://127.0.0.1:%1").arg(port);
        FSite.Autorite = FDossier.filePath(QStringLiteral("ca.pem"));
    }

    void cleanupTestCase()
    {
        FServeur.closeWriteChannel();
        if (!FServeur.waitForFinished(5000))
            FServeur.kill();
    }

    void init()
    {
        Ecrire(Installe(), "programme installe");
        QFile(Installe()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::remove(Installe() + QStringLiteral(".new"));
        QDir(Installe() + QStringLiteral(".bak")).removeRecursively();
        QFile::remove(Installe() + QStringLiteral(".bak"));
        QFile::remove(FDossier.filePath(QStringLiteral("app/demarre.txt")));
    }

    void versionPlusRecente_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("plusRecente");
        QTest::newRow("mineure") << "2.1.0" << "2.0.9" << true;
        QTest::newRow("zéro final") << "2.1" << "2.1.0" << false;
        QTest::newRow("nombres, pas texte") << "2.10" << "2.9" << true;
        QTest::newRow("partie non numérique") << "3.x" << "3.0" << false;
        QTest::newRow("égales") << "1.0.0.0" << "1.0.0.0" << false;
        QTest::newRow("plus ancienne") << "1.9.9" << "2" << false;
        QTest::newRow("partie de plus") << "2.0.0.1" << "2.0" << true;
    }
    void versionPlusRecente()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, plusRecente);
        QCOMPARE(VersionPlusRecente(a, b), plusRecente);
    }

    void ligneDeVersion_data()
    {
        QTest::addColumn<QByteArray>("texte");
        QTest::addColumn<bool>("lu");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("version");
        QTest::newRow("première ligne qui convient") << QByteArray("x 1 2\r\n  quelta_ormizan 15/12/2026 2.1.0\r\nQUELTA_ORMIZAN a 3\r\n")
                                                    << true << "15/12/2026" << "2.1.0";
        QTest::newRow("aucune ligne") << QByteArray("QUELTA_ORMIZANX 1 2\n") << false << "" << "";
        QTest::newRow("deux parties") << QByteArray("QUELTA_ORMIZAN 15/12/2026\nQUELTA_ORMIZAN 16/12/2026 3.0\n") << false << "" << "";
        QTest::newRow("Windows-1252") << QByteArray("QUELTA_ORMIZAN d\xe9""c.2026 2.2\n") << true << QString::fromUtf8("déc.2026") << "2.2";
    }
    void ligneDeVersion()
    {
        QFETCH(QByteArray, texte);
        QFETCH(bool, lu);
        QFETCH(QString, date);
        QFETCH(QString, version);
        const TInfoSite i = LireVersionTexte(texte, QStringLiteral("QUELTA_ORMIZAN"));
        QCOMPARE(i.Lu, lu);
        QCOMPARE(i.Date, date);
        QCOMPARE(i.Version, version);
    }

    // What the window says after reading the site.
    void verification_data()
    {
        QTest::addColumn<QString>("fichier");
        QTest::addColumn<bool>("autorite");
        QTest::addColumn<QString>("etat");
        QTest::addColumn<int>("couleur");
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("bouton");
        QTest::newRow("nouvelle version") << "bon" << true << "Une nouvelle version est disponible." << int(TFicheMiseAJour::Nouvelle) << "9.9.9.9" << true;
        QTest::newRow("à jour") << "ajour" << true << "Le logiciel est à jour." << int(TFicheMiseAJour::Succes) << VersionProduit() << false;
        QTest::newRow("plus ancienne publiée") << "ancien" << true << "Le logiciel est à jour." << int(TFicheMiseAJour::Succes) << "0.9" << false;
        QTest::newRow("ligne absente") << "absent" << true << "Impossible de joindre le site QUELTA SOFT." << int(TFicheMiseAJour::Echec) << "-" << false;
        QTest::newRow("ligne en deux parties") << "deux" << true << "Impossible de joindre le site QUELTA SOFT." << int(TFicheMiseAJour::Echec) << "-" << false;
        // Without the test authority the site's certificate is refused: validation is on.
        QTest::newRow("certificat inconnu") << "bon" << false << "Impossible de joindre le site QUELTA SOFT." << int(TFicheMiseAJour::Echec) << "-" << false;
    }
    void verification()
    {
        QFETCH(QString, fichier);
        QFETCH(bool, autorite);
        QFETCH(QString, etat);
        QFETCH(int, couleur);
        QFETCH(QString, site);
        QFETCH(bool, bouton);
        TFicheMiseAJour f;
        f.Site = FSite;
        f.Site.Fichier = fichier;
        if (!autorite)
            f.Site.Autorite.clear();
        QCOMPARE(f.FEtat->text(), QStringLiteral("Vérification sur le site QUELTA SOFT..."));
        QVERIFY(!f.FInstaller->isEnabled());
        f.Verifier();
        QTRY_VERIFY_WITH_TIMEOUT(f.CouleurEtat() != TFicheMiseAJour::Neutre, 20000);
        QVERIFY2(f.FEtat->text().startsWith(etat), qPrintable(f.FEtat->text()));
        QCOMPARE(int(f.CouleurEtat()), couleur);
        QCOMPARE(f.FSite->text(), site);
        QCOMPARE(f.FInstaller->isEnabled(), bouton);
        QCOMPARE(f.FApplicable->text(), bouton ? site : QStringLiteral("-"));
    }

    // Every failed download or check: the message, no ".new" left, the installed
    // executable unchanged, the button available again.
    void echecs_data()
    {
        QTest::addColumn<QString>("fichier");
        QTest::addColumn<QString>("message");
        QTest::newRow("téléchargement tronqué") << "tronque" << "Le fichier téléchargé est incomplet.";
        QTest::newRow("fichier trop petit") << "petit" << "Le fichier téléchargé est invalide.";
        QTest::newRow("autre version") << "autre" << "Le fichier téléchargé n'est pas la version annoncée (8.0.0.0).";
        QTest::newRow("mauvaise signature") << "signature" << "La signature du fichier téléchargé est invalide : il n'a pas été installé.";
        QTest::newRow("sans signature") << "sanssig" << "La signature du fichier téléchargé est invalide : il n'a pas été installé.";
        QTest::newRow("exécutable verrouillé") << "verrou" << "Impossible de remplacer le programme (fichier verrouillé).";
    }
    void echecs()
    {
        QFETCH(QString, fichier);
        QFETCH(QString, message);
        if (fichier == QLatin1String("verrou")) {
            // The old executable cannot be renamed: a non-empty folder holds its ".bak" name.
            QVERIFY(QDir().mkpath(Installe() + QStringLiteral(".bak/occupe")));
        }
        TFicheMiseAJour f;
        f.Site = FSite;
        f.Site.Fichier = fichier;
        f.Executable = Installe();
        f.ClePublique = FCle;
        bool redemarre = false;
        f.Redemarrer = [&](const QString &) { redemarre = true; };
        f.Verifier();
        QTRY_VERIFY_WITH_TIMEOUT(f.FInstaller->isEnabled(), 20000);
        f.InstallerClick();
        QVERIFY(f.FOccupe);
        QCOMPARE(f.FEtat->text(), QStringLiteral("Téléchargement en cours..."));
        QTRY_VERIFY_WITH_TIMEOUT(!f.FOccupe, 30000);
        QCOMPARE(f.FEtat->text(), message);
        QCOMPARE(int(f.CouleurEtat()), int(TFicheMiseAJour::Echec));
        QVERIFY(!QFile::exists(Installe() + QStringLiteral(".new")));
        QCOMPARE(Lire(Installe()), QByteArray("programme installe"));
        QVERIFY(f.FInstaller->isEnabled());
        QVERIFY(!redemarre);
        if (fichier != QLatin1String("verrou")) // the download itself went through there
            QCOMPARE(f.FBarre->value(), 0);
    }

    // Closing during a download cancels it at its next block: no ".new" left, window closed.
    void annulationParFermeture()
    {
        TFicheMiseAJour f;
        f.Site = FSite;
        f.Site.Fichier = QStringLiteral("lent");
        f.Executable = Installe();
        f.ClePublique = FCle;
        f.show();
        f.Verifier();
        QTRY_VERIFY_WITH_TIMEOUT(f.FInstaller->isEnabled(), 20000);
        f.InstallerClick();
        QTRY_VERIFY_WITH_TIMEOUT(f.FTelecharge->text() != QLatin1String("-"), 20000);
        QVERIFY(!f.close()); // refused while the download runs
        QVERIFY(f.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), 20000);
        QCOMPARE(f.result(), int(QDialog::Rejected));
        QCOMPARE(f.FEtat->text(), QStringLiteral("Téléchargement annulé."));
        QVERIFY(!QFile::exists(Installe() + QStringLiteral(".new")));
        QCOMPARE(Lire(Installe()), QByteArray("programme installe"));
    }

    // The signed newer executable replaces the installed one, which stays as ".bak"; the new
    // one is started in its folder.
    void remplacementEtRedemarrage()
    {
        TFicheMiseAJour f;
        f.Site = FSite;
        f.Site.Fichier = QStringLiteral("bon");
        f.Executable = Installe();
        f.ClePublique = FCle;
        QString relance;
        f.Redemarrer = [&](const QString &exe) {
            relance = exe;
            QProcess::startDetached(exe, {}, QFileInfo(exe).absolutePath());
        };
        f.Verifier();
        QTRY_VERIFY_WITH_TIMEOUT(f.FInstaller->isEnabled(), 20000);
        f.InstallerClick();
        QTRY_VERIFY_WITH_TIMEOUT(!relance.isEmpty(), 30000);
        QCOMPARE(f.FEtat->text(), QStringLiteral("Installation... le programme va redémarrer."));
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(relance, Installe());
        QCOMPARE(Lire(Installe()), FNeuf);
        QCOMPARE(Lire(Installe() + QStringLiteral(".bak")), QByteArray("programme installe"));
        QVERIFY(!QFile::exists(Installe() + QStringLiteral(".new")));
        QCOMPARE(VersionDuFichier(Installe()), QStringLiteral("9.9.9.9"));
        QTRY_COMPARE_WITH_TIMEOUT(Lire(FDossier.filePath(QStringLiteral("app/demarre.txt"))), QByteArray("9.9.9.9"), 10000);
    }

    // The version stamp is read from the bytes, and the program's own stamp is its version.
    void versionDuFichier()
    {
        QCOMPARE(VersionDuFichier(QCoreApplication::applicationFilePath()), VersionProduit());
        QCOMPARE(VersionDuFichier(Site(QStringLiteral("autre"))), QStringLiteral("8.0.0.0"));
        QCOMPARE(VersionDuFichier(Site(QStringLiteral("petit"))), QString());
    }

    // The signature check refuses a key that is missing or not an Ed25519 key.
    void clesRefusees()
    {
        const QByteArray sig = Lire(Site(QStringLiteral("bon.sig")));
        QVERIFY(VerifierSignature(Site(QStringLiteral("bon")), sig, FCle).isEmpty());
        QVERIFY(!VerifierSignature(Site(QStringLiteral("bon")), sig, QString()).isEmpty());
        QVERIFY(!VerifierSignature(Site(QStringLiteral("bon")), sig, QStringLiteral("AAAA")).isEmpty());
        QVERIFY(!VerifierSignature(Site(QStringLiteral("bon")), sig.left(63) + 'x', FCle).isEmpty());
    }
};

QTEST_MAIN(TestMiseAJour)
#include "test_miseajour.moc"
