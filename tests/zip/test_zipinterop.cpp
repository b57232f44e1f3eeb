// The container against standard archivers: Info-ZIP zip/unzip, 7-Zip and
// libarchive's bsdtar must open what the program writes, and the program must read
// what they write with traditional encryption (or none). A missing archiver is a
// failure, never a skip.
#include "OutilsZip.h"
#include "zip/U_ZipMdp.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace OutilsZip;

namespace {

const QString MDP_INCORRECT = QStringLiteral("Mot de passe de l'archive incorrect.");
const QString INFLATE = QStringLiteral("Archive zip corrompue (données compressées invalides).");
const QString CRC = QStringLiteral("Archive zip corrompue (CRC incorrect).");

struct TOutil {
    const char *nom;
    const char *paquet;
};
const TOutil UNZIP{"unzip", "unzip"};
const TOutil ZIP{"zip", "zip"};
const TOutil SEPTZ{"7z", "p7zip-full"};
const TOutil BSDTAR{"bsdtar", "libarchive-tools"};

// Resolves a peer's path or fails the test.
#define OUTIL(variable, outil)                                                                                 \
    const QString variable = Outil(QString::fromLatin1(outil.nom));                                            \
    QVERIFY2(!variable.isEmpty(), OutilAbsent(QString::fromLatin1(outil.nom), QString::fromLatin1(outil.paquet)).constData())

template <typename F>
QString Refus(F f)
{
    try {
        f();
    } catch (const EZipMdp &e) {
        return e.Message();
    }
    return QStringLiteral("<aucune erreur>");
}

} // namespace

class TestZipInterop : public QObject {
    Q_OBJECT
    QTemporaryDir FDeploiement;

private Q_SLOTS:
    void initTestCase() { InstallerDeploiementTest(FDeploiement); }

    // Archives written by the program, opened by each peer: one file, the
    // source's name, the same bytes.
    void versPairs_data()
    {
        QTest::addColumn<QString>("outil");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<QString>("motDePasse");
        QTest::addColumn<bool>("stocke");
        const QString arabe = QString::fromUtf8("سجل_الإنتاج.bak");
        for (const char *outil : {"unzip", "7z", "bsdtar"}) {
            const QString o = QString::fromLatin1(outil);
            QTest::addRow("%s, nom arabe", outil) << o << arabe << ContenuMixte(300000, 11) << MotDePasseTest() << false;
            QTest::addRow("%s, vide", outil) << o << QStringLiteral("vide.bak") << QByteArray() << MotDePasseTest() << false;
            QTest::addRow("%s, plusieurs blocs", outil) << o << QStringLiteral("ormizan.backup")
                                                        << ContenuMixte(1500000, 12) + ContenuAleatoire(400000, 13)
                                                        << MotDePasseTest() << false;
            QTest::addRow("%s, stockée", outil) << o << QStringLiteral("stockee.bak")
                                                << ContenuMixte(700000, 15) + ContenuAleatoire(300000, 16) << MotDePasseTest() << true;
        }
        // The password is used as UTF-8, as Info-ZIP does on a UTF-8 system.
        QTest::newRow("unzip, mot de passe accentue") << "unzip" << QStringLiteral("s.bak") << ContenuMixte(5000, 14)
                                                      << QString::fromUtf8("Prêt-à-clé") << false;
    }

    void versPairs()
    {
        QFETCH(QString, outil);
        QFETCH(QString, nom);
        QFETCH(QByteArray, contenu);
        QFETCH(QString, motDePasse);
        QFETCH(bool, stocke);
        QTemporaryDir dir, sortie;
        const QString source = dir.filePath(nom);
        Ecrire(source, contenu);
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        ZipCreer(source, archive, motDePasse, stocke ? EModeZip::Stocke : EModeZip::Compresse);

        QString journal;
        int code = -1;
        if (outil == QLatin1String("unzip")) {
            OUTIL(unzip, UNZIP);
            QCOMPARE(Lancer(unzip, {QStringLiteral("-tqq"), QStringLiteral("-P"), motDePasse, archive}, &journal), 0);
            code = Lancer(unzip, {QStringLiteral("-q"), QStringLiteral("-P"), motDePasse, archive, QStringLiteral("-d"),
                                  sortie.path()}, &journal);
        } else if (outil == QLatin1String("7z")) {
            OUTIL(septz, SEPTZ);
            code = Lancer(septz, {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-bd"), QStringLiteral("-p") + motDePasse,
                                  QStringLiteral("-o") + sortie.path(), archive}, &journal);
        } else {
            OUTIL(bsdtar, BSDTAR);
            code = Lancer(bsdtar, {QStringLiteral("-x"), QStringLiteral("-f"), archive, QStringLiteral("-C"), sortie.path(),
                                   QStringLiteral("--passphrase"), motDePasse}, &journal);
        }
        QVERIFY2(code == 0, qPrintable(journal));
        QCOMPARE(Fichiers(sortie.path()), QStringList{nom});
        QVERIFY(Lire(sortie.filePath(nom)) == contenu);
        const QFile::Permissions droits = QFileInfo(sortie.filePath(nom)).permissions();
        QVERIFY(droits.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    }

    // Archives written by the peers, read by the program.
    void depuisPairs_data()
    {
        QTest::addColumn<QString>("outil");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<bool>("chiffree");
        const QString p = MotDePasseTest();
        // zip and bsdtar write the CRC after the data (flag bit 3): their header
        // check byte is the time's high byte; 7-Zip puts the CRC's there.
        QTest::newRow("zip -P, deflate") << "zip" << QStringList{"-q", "-P", p} << "donnees.bak" << true;
        QTest::newRow("zip -P, stocke") << "zip" << QStringList{"-q", "-0", "-P", p} << "donnees.bak" << true;
        QTest::newRow("zip sans chiffrement") << "zip" << QStringList{"-q"} << "donnees.bak" << false;
        QTest::newRow("zip sans chiffrement, stocke") << "zip" << QStringList{"-q", "-0"} << "donnees.bak" << false;
        QTest::newRow("7z ZipCrypto, deflate") << "7z" << QStringList{"-mem=ZipCrypto", "-p" + p} << "donnees.bak" << true;
        QTest::newRow("7z ZipCrypto, stocke") << "7z" << QStringList{"-mem=ZipCrypto", "-mx=0", "-p" + p} << "donnees.bak"
                                              << true;
        QTest::newRow("7z ZipCrypto, nom arabe") << "7z" << QStringList{"-mem=ZipCrypto", "-p" + p}
                                                 << QString::fromUtf8("مخزون ٢٠٢٦.bak") << true;
        QTest::newRow("bsdtar zipcrypt") << "bsdtar" << QStringList{"--options", "zip:encryption=zipcrypt", "--passphrase", p}
                                         << "donnees.bak" << true;
    }

    void depuisPairs()
    {
        QFETCH(QString, outil);
        QFETCH(QStringList, options);
        QFETCH(QString, nom);
        QFETCH(bool, chiffree);
        QTemporaryDir dir, sortie;
        const QByteArray contenu = ContenuMixte(700000, 21);
        Ecrire(dir.filePath(nom), contenu);
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        QString journal;
        int code = -1;
        if (outil == QLatin1String("zip")) {
            OUTIL(zip, ZIP);
            code = Lancer(zip, options + QStringList{archive, nom}, &journal, dir.path());
        } else if (outil == QLatin1String("7z")) {
            OUTIL(septz, SEPTZ);
            code = Lancer(septz, QStringList{"a", "-bd", "-tzip"} + options + QStringList{archive, nom}, &journal, dir.path());
        } else {
            OUTIL(bsdtar, BSDTAR);
            code = Lancer(bsdtar, QStringList{"--format", "zip"} + options + QStringList{"-cf", archive, nom}, &journal,
                          dir.path());
        }
        QVERIFY2(code == 0, qPrintable(journal));

        QVERIFY(ZipVerifier(archive, MotDePasseTest()));
        QCOMPARE(ZipExtraire(archive, sortie.path(), MotDePasseTest()), sortie.filePath(nom));
        QCOMPARE(Fichiers(sortie.path()), QStringList{nom});
        QVERIFY(Lire(sortie.filePath(nom)) == contenu);

        if (chiffree) {
            QTemporaryDir vide;
            const QString m = Refus([&] { ZipExtraire(archive, vide.path(), QStringLiteral("Faux#Passe1")); });
            QVERIFY2(m == MDP_INCORRECT || m == INFLATE || m == CRC, qPrintable(m));
            QCOMPARE(Fichiers(vide.path()), QStringList());
        }
    }

    // Only the first entry of the central directory is extracted.
    void premiereEntreeSeulement()
    {
        OUTIL(zip, ZIP);
        QTemporaryDir dir, sortie;
        Ecrire(dir.filePath(QStringLiteral("premier.bak")), ContenuMixte(40000, 31));
        Ecrire(dir.filePath(QStringLiteral("second.bak")), ContenuMixte(40000, 32));
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        QString journal;
        QVERIFY2(Lancer(zip, {"-q", "-P", MotDePasseTest(), archive, "premier.bak", "second.bak"}, &journal, dir.path()) == 0,
                 qPrintable(journal));
        QVERIFY(ZipVerifier(archive, MotDePasseTest()));
        ZipExtraire(archive, sortie.path(), MotDePasseTest());
        QCOMPARE(Fichiers(sortie.path()), QStringList{QStringLiteral("premier.bak")});
        QVERIFY(Lire(sortie.filePath(QStringLiteral("premier.bak"))) == Lire(dir.filePath(QStringLiteral("premier.bak"))));
    }

    // A zip comment of 65 000 bytes after the directory: the end record is still found.
    void commentaireLong()
    {
        OUTIL(zip, ZIP);
        QTemporaryDir dir, sortie;
        Ecrire(dir.filePath(QStringLiteral("donnees.bak")), ContenuMixte(30000, 33));
        Ecrire(dir.filePath(QStringLiteral("commentaire.txt")), QByteArray(65000, 'c'));
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        QString journal;
        QVERIFY2(Lancer(zip, {"-q", "-z", "-P", MotDePasseTest(), archive, "donnees.bak"}, &journal, dir.path(),
                        dir.filePath(QStringLiteral("commentaire.txt"))) == 0,
                 qPrintable(journal));
        QVERIFY(QFileInfo(archive).size() > 65000 + 22);
        ZipExtraire(archive, sortie.path(), MotDePasseTest());
        QVERIFY(Lire(sortie.filePath(QStringLiteral("donnees.bak"))) == Lire(dir.filePath(QStringLiteral("donnees.bak"))));
    }

    // AES (method 99) is not traditional encryption: refused, nothing written.
    void aesRefuse()
    {
        OUTIL(septz, SEPTZ);
        QTemporaryDir dir, sortie;
        Ecrire(dir.filePath(QStringLiteral("donnees.bak")), ContenuMixte(30000, 34));
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        QString journal;
        QVERIFY2(Lancer(septz, {"a", "-bd", "-tzip", "-mem=AES256", "-p" + MotDePasseTest(), archive, "donnees.bak"}, &journal,
                        dir.path()) == 0,
                 qPrintable(journal));
        const QString m = Refus([&] { ZipExtraire(archive, sortie.path(), MotDePasseTest()); });
        QVERIFY2(m.startsWith(QStringLiteral("Methode de compression non geree")), qPrintable(m));
        QCOMPARE(m, QStringLiteral("Methode de compression non geree (chiffrement AES ?). Utiliser un zip standard."));
        QVERIFY(!ZipVerifier(archive, MotDePasseTest()));
        QCOMPARE(Fichiers(sortie.path()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestZipInterop)
#include "test_zipinterop.moc"
