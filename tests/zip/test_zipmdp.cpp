// Password-protected ZIP container: round trips, the exact layout of written
// archives, passwords, entry names and file-system failures.
#include "OutilsZip.h"
#include "zip/U_ZipMdp.h"
#include "zip/ZipStructures.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <zlib.h>

using namespace OutilsZip;

namespace {

const QString MDP_INCORRECT = QStringLiteral("Mot de passe de l'archive incorrect.");
const QString INFLATE = QStringLiteral("Archive zip corrompue (données compressées invalides).");
const QString CRC = QStringLiteral("Archive zip corrompue (CRC incorrect).");
const QString ILLISIBLE = QStringLiteral("Archive zip illisible.");

quint32 Crc32(const QByteArray &b)
{
    return quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(b.constData()), uInt(b.size())));
}

// Message of the EZipMdp raised by `f`, or "<aucune erreur>".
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

class TestZipMdp : public QObject {
    Q_OBJECT
    QTemporaryDir FDeploiement;

private Q_SLOTS:
    void initTestCase() { InstallerDeploiementTest(FDeploiement); }

    void allerRetour_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<bool>("stocke");
        for (const bool stocke : {false, true}) {
            const char *mode = stocke ? "stockée" : "compressée";
            QTest::addRow("vide, %s", mode) << "vide.bak" << QByteArray() << stocke;
            QTest::addRow("nom arabe, %s", mode) << QString::fromUtf8("نسخة_احتياطية ٢٠٢٦.bak") << ContenuMixte(100000, 1) << stocke;
            // Several 256 KiB blocks both read and written, incompressible runs included.
            QTest::addRow("plusieurs blocs, %s", mode) << "ormizan.backup" << ContenuMixte(1300000, 2) << stocke;
            QTest::addRow("incompressible, %s", mode) << "aleatoire.bin" << ContenuAleatoire(600000, 3) << stocke;
        }
    }

    void allerRetour()
    {
        QFETCH(QString, nom);
        QFETCH(QByteArray, contenu);
        QFETCH(bool, stocke);
        QTemporaryDir dir, sortie;
        const QString source = dir.filePath(nom);
        Ecrire(source, contenu);
        const QString archive = dir.filePath(QStringLiteral("archive.zip"));

        ZipCreer(source, archive, MotDePasseTest(), stocke ? EModeZip::Stocke : EModeZip::Compresse);
        const QByteArray a = Lire(archive);
        QCOMPARE(Lu16(a, 8), quint16(stocke ? 0 : 8)); // method in the local header
        if (stocke) // the data and the 12-byte encryption header, nothing else
            QCOMPARE(Lu32(a, 18), quint32(contenu.size() + 12));
        QVERIFY(!ZipVerifier(archive, MotDePasseTest() + QStringLiteral("x")));
        QStringList attendus{QStringLiteral("archive.zip"), nom}; // and no ".tmp"
        attendus.sort();
        QCOMPARE(Fichiers(dir.path()), attendus);
        QVERIFY(ZipVerifier(archive, MotDePasseTest()));
        QCOMPARE(ZipExtraire(archive, sortie.path(), MotDePasseTest()), sortie.filePath(nom));
        QCOMPARE(Fichiers(sortie.path()), QStringList{nom});
        QVERIFY(Lire(sortie.filePath(nom)) == contenu);
    }

    // Every field of the three records, against values worked out by hand.
    void structure()
    {
        QTemporaryDir dir;
        const QByteArray nom = QString::fromUtf8("تقرير-mars.bak").toUtf8();
        const QString source = dir.filePath(QString::fromUtf8(nom));
        const QByteArray contenu = ContenuMixte(70000, 4);
        Ecrire(source, contenu);
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime(QDate(2026, 3, 14), QTime(15, 9, 27)), QFileDevice::FileModificationTime));
        }
        const QString chemin = dir.filePath(QStringLiteral("a.zip"));
        ZipCreer(source, chemin, MotDePasseTest());
        const QByteArray a = Lire(chemin);

        const qsizetype n = nom.size();
        QCOMPARE(Lu32(a, 0), 0x04034B50u);
        QCOMPARE(Lu16(a, 4), quint16(20));
        QCOMPARE(Lu16(a, 6), quint16(0x0801));
        QCOMPARE(Lu16(a, 8), quint16(8));
        QCOMPARE(Lu16(a, 10), quint16(15 * 2048 + 9 * 32 + 13)); // 15:09:27
        QCOMPARE(Lu16(a, 12), quint16(46 * 512 + 3 * 32 + 14));  // 2026-03-14
        QCOMPARE(Lu32(a, 14), Crc32(contenu));
        const quint32 tailleC = Lu32(a, 18);
        QCOMPARE(Lu32(a, 22), quint32(contenu.size()));
        QCOMPARE(Lu16(a, 26), quint16(n));
        QCOMPARE(Lu16(a, 28), quint16(0));
        QCOMPARE(a.mid(30, n), nom);

        // Data: the 12-byte header then the Deflate output, which inflates back to
        // the source only after decryption (so is not the plain Deflate stream).
        QVERIFY(tailleC > 12 && tailleC < quint32(contenu.size()));
        const qsizetype c = 30 + n + tailleC;
        QCOMPARE(a.size(), c + 46 + n + 22);

        QCOMPARE(Lu32(a, c), 0x02014B50u);
        QCOMPARE(Lu16(a, c + 4), quint16(0x0314)); // made by Unix, version 2.0
        QCOMPARE(a.mid(c + 6, 22), a.mid(4, 22)); // version needed ... uncompressed size
        QCOMPARE(Lu16(a, c + 28), quint16(n));
        QCOMPARE(a.mid(c + 30, 8), QByteArray(8, '\0')); // extra, comment, disk, internal attributes
        QCOMPARE(Lu32(a, c + 38), 0100644u << 16);       // regular file rw-r--r--
        QCOMPARE(Lu32(a, c + 42), 0u);                   // local header offset
        QCOMPARE(a.mid(c + 46, n), nom);

        const qsizetype f = c + 46 + n;
        QCOMPARE(Lu32(a, f), 0x06054B50u);
        QCOMPARE(Lu16(a, f + 4), quint16(0));
        QCOMPARE(Lu16(a, f + 6), quint16(0));
        QCOMPARE(Lu16(a, f + 8), quint16(1));
        QCOMPARE(Lu16(a, f + 10), quint16(1));
        QCOMPARE(Lu32(a, f + 12), quint32(n + 46));
        QCOMPARE(Lu32(a, f + 16), quint32(c));
        QCOMPARE(Lu16(a, f + 20), quint16(0));
    }

    void heureDos_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<int>("heure");
        QTest::addColumn<int>("date");
        QTest::newRow("secondes impaires") << QDateTime(QDate(2026, 12, 15), QTime(10, 32, 11)) << 10 * 2048 + 32 * 32 + 5
                                           << 46 * 512 + 12 * 32 + 15;
        QTest::newRow("minuit 1980") << QDateTime(QDate(1980, 1, 1), QTime(0, 0, 0)) << 0 << 1 * 32 + 1;
        QTest::newRow("avant 1980") << QDateTime(QDate(1975, 6, 30), QTime(23, 59, 59)) << 23 * 2048 + 59 * 32 + 29
                                    << 6 * 32 + 30;
        QTest::newRow("derniere annee") << QDateTime(QDate(2107, 12, 31), QTime(12, 0, 0)) << 12 * 2048
                                        << 127 * 512 + 12 * 32 + 31;
    }

    void heureDos()
    {
        QFETCH(QDateTime, moment);
        QFETCH(int, heure);
        QFETCH(int, date);
        const ZipFormat::THeureDos h = ZipFormat::HeureDos(moment);
        QCOMPARE(int(h.heure), heure);
        QCOMPARE(int(h.date), date);
    }

    // The 11 header bytes are drawn afresh for every archive.
    void enteteAleatoire()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("s.bak"));
        Ecrire(source, ContenuMixte(5000, 5));
        QSet<QByteArray> entetes;
        for (int i = 0; i < 4; ++i) {
            const QString chemin = dir.filePath(QStringLiteral("a%1.zip").arg(i));
            ZipCreer(source, chemin, MotDePasseTest());
            const QByteArray a = Lire(chemin);
            entetes.insert(a.mid(Positions(a).donnees, 12));
        }
        QCOMPARE(entetes.size(), 4);
    }

    void remplaceArchiveExistante()
    {
        QTemporaryDir dir, sortie;
        const QString source = dir.filePath(QStringLiteral("s.bak"));
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        Ecrire(source, "contenu de la sauvegarde");
        Ecrire(archive, ContenuAleatoire(300000, 6)); // longer than the new archive
        ZipCreer(source, archive, MotDePasseTest());
        QCOMPARE(Lire(ZipExtraire(archive, sortie.path(), MotDePasseTest())), QByteArray("contenu de la sauvegarde"));
        QCOMPARE(Fichiers(dir.path()), QStringList({QStringLiteral("a.zip"), QStringLiteral("s.bak")}));
    }

    // Without an explicit password the deployment setting is used.
    void motDePasseDeploiement()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("s.bak"));
        Ecrire(source, ContenuMixte(20000, 7));
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        ZipCreer(source, archive);
        QVERIFY(ZipVerifier(archive));
        QVERIFY(ZipVerifier(archive, MotDePasseTest()));

        const QString autre = dir.filePath(QStringLiteral("autre.ini"));
        Ecrire(autre, "[ARCHIVES]\nMotDePasse=Autre#Val3ur\n");
        qputenv("ORMIZAN_DEPLOIEMENT", autre.toUtf8());
        Deploiement::Recharger();
        const bool avecAutre = ZipVerifier(archive);
        InstallerDeploiementTest(FDeploiement);
        QVERIFY(!avecAutre);
    }

    // A wrong password is refused from the 12-byte header (one chance in 256 per
    // password of passing it and failing on the data instead); nothing is written
    // and a previous file of the entry's name is kept.
    void motDePasseIncorrect()
    {
        QTemporaryDir dir, sortie;
        const QString source = dir.filePath(QStringLiteral("s.bak"));
        Ecrire(source, ContenuMixte(50000, 8));
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        ZipCreer(source, archive, MotDePasseTest());
        Ecrire(sortie.filePath(QStringLiteral("s.bak")), "version precedente");

        int parEntete = 0;
        for (const char *mdp : {"T3st#Arch1w", "t3st#Arch1v", "", "T3st#Arch1v "}) {
            const QString m = Refus([&] { ZipExtraire(archive, sortie.path(), QString::fromLatin1(mdp)); });
            QVERIFY2(m == MDP_INCORRECT || m == INFLATE || m == CRC, qPrintable(m));
            parEntete += m == MDP_INCORRECT;
            QVERIFY(!ZipVerifier(archive, QString::fromLatin1(mdp)));
            QCOMPARE(Fichiers(sortie.path()), QStringList{QStringLiteral("s.bak")});
            QCOMPARE(Lire(sortie.filePath(QStringLiteral("s.bak"))), QByteArray("version precedente"));
        }
        QVERIFY(parEntete > 0);
    }

    // Extraction uses the file name only: a relative folder part is dropped, a name that
    // leaves the folder (absolute, "..") is refused; nothing is ever written outside the folder.
    void nomsEntree_data()
    {
        QTest::addColumn<QByteArray>("nom");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("attendu"); // empty: refused with `message`
        QTest::addColumn<QString>("message");
        const QString horsDossier = QStringLiteral("Archive refusée : le fichier « %1 » de l'archive zip sortirait de son dossier.");
        QTest::newRow("dossiers") << QByteArray("sauvegardes/2026/ormizan.bak") << true << "ormizan.bak" << QString();
        QTest::newRow("remontee") << QByteArray("../../evasion.bak") << true << QString() << horsDossier.arg("../../evasion.bak");
        QTest::newRow("remontee windows") << QByteArray("..\\..\\evasion.bak") << true << QString()
                                          << horsDossier.arg("..\\..\\evasion.bak");
        QTest::newRow("remontee au milieu") << QByteArray("sauvegardes/../../evasion.bak") << true << QString()
                                            << horsDossier.arg("sauvegardes/../../evasion.bak");
        QTest::newRow("absolu") << QByteArray("/etc/evasion.bak") << true << QString() << horsDossier.arg("/etc/evasion.bak");
        QTest::newRow("partage windows") << QByteArray("\\\\serveur\\evasion.bak") << true << QString()
                                         << horsDossier.arg("\\\\serveur\\evasion.bak");
        QTest::newRow("lecteur windows") << QByteArray("C:evasion.bak") << true << QString() << horsDossier.arg("C:evasion.bak");
        QTest::newRow("utf8") << QString::fromUtf8("café.bak").toUtf8() << true << QString::fromUtf8("café.bak") << QString();
        QTest::newRow("cp437") << QByteArray("caf\x82 \x8e.bak") << false << QString::fromUtf8("café Ä.bak") << QString();
        QTest::newRow("parent") << QByteArray("..") << true << QString() << horsDossier.arg("..");
        QTest::newRow("point") << QByteArray("sauvegardes/.") << true << QString() << ILLISIBLE;
        QTest::newRow("dossier seul") << QByteArray("sauvegardes/") << true << QString() << ILLISIBLE;
        QTest::newRow("vide") << QByteArray() << true << QString() << ILLISIBLE;
        QTest::newRow("nul") << QByteArray("a\0b.bak", 7) << true << QString() << ILLISIBLE;
    }

    void nomsEntree()
    {
        QFETCH(QByteArray, nom);
        QFETCH(bool, utf8);
        QFETCH(QString, attendu);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("x/y/sortie")));
        const QString sortie = dir.filePath(QStringLiteral("x/y/sortie"));
        const QString source = dir.filePath(QStringLiteral("s.bak"));
        Ecrire(source, "donnees");
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        ZipCreer(source, archive, MotDePasseTest());
        Ecrire(archive, AvecNom(Lire(archive), nom, utf8));

        if (attendu.isEmpty()) {
            QCOMPARE(Refus([&] { ZipExtraire(archive, sortie, MotDePasseTest()); }), message);
            QVERIFY(!ZipVerifier(archive, MotDePasseTest()));
            QCOMPARE(Fichiers(sortie), QStringList());
        } else {
            QVERIFY(ZipVerifier(archive, MotDePasseTest()));
            QCOMPARE(ZipExtraire(archive, sortie, MotDePasseTest()), sortie + QLatin1Char('/') + attendu);
            QCOMPARE(Fichiers(sortie), QStringList{attendu});
            QCOMPARE(Lire(sortie + QLatin1Char('/') + attendu), QByteArray("donnees"));
        }
        QCOMPARE(Fichiers(dir.filePath(QStringLiteral("x"))), QStringList());
        QCOMPARE(Fichiers(dir.path()), QStringList({QStringLiteral("a.zip"), QStringLiteral("s.bak")}));
    }

    // A symbolic link already in the folder under the entry's name is followed: to a file of
    // the folder, that file is replaced; out of the folder (or broken), the extraction is
    // refused and the file outside is left as it was.
    void lienDansDossier_data()
    {
        QTest::addColumn<QString>("cible"); // relative to the test's folder
        QTest::addColumn<bool>("admis");
        QTest::newRow("vers le dossier") << "sortie/autre.bak" << true;
        QTest::newRow("hors du dossier") << "dehors.bak" << false;
        QTest::newRow("lien cassé hors du dossier") << "absent.bak" << false;
    }
    void lienDansDossier()
    {
        QFETCH(QString, cible);
        QFETCH(bool, admis);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sortie")));
        const QString source = dir.filePath(QStringLiteral("s.bak"));
        Ecrire(source, "donnees");
        Ecrire(dir.filePath(QStringLiteral("sortie/autre.bak")), "ancien");
        Ecrire(dir.filePath(QStringLiteral("dehors.bak")), "ancien");
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        ZipCreer(source, archive, MotDePasseTest());
        QVERIFY(QFile::link(dir.filePath(cible), dir.filePath(QStringLiteral("sortie/s.bak"))));
        const QString sortie = dir.filePath(QStringLiteral("sortie"));
        if (admis) {
            QCOMPARE(ZipExtraire(archive, sortie, MotDePasseTest()), sortie + QStringLiteral("/s.bak"));
            QCOMPARE(Lire(dir.filePath(cible)), QByteArray("donnees"));
        } else {
            QCOMPARE(Refus([&] { ZipExtraire(archive, sortie, MotDePasseTest()); }),
                     QStringLiteral("Chemin refusé : « s.bak » n'est pas dans le dossier %1.").arg(QDir::toNativeSeparators(sortie)));
            QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("absent.bak"))));
        }
        QCOMPARE(Lire(dir.filePath(QStringLiteral("dehors.bak"))), QByteArray("ancien"));
    }

    void sourceTropGrande()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("enorme.bak"));
        {
            QFile f(source); // sparse: no disk space used
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(0xF0000000LL));
        }
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        QCOMPARE(Refus([&] { ZipCreer(source, archive, MotDePasseTest()); }),
                 QStringLiteral("Fichier trop volumineux pour une archive zip (4 Go maximum)."));
        QCOMPARE(Fichiers(dir.path()), QStringList{QStringLiteral("enorme.bak")});
    }

    // File-system failures come as file errors (not container refusals) and leave
    // no temporary file behind.
    void erreursFichiers()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("s.bak"));
        Ecrire(source, "donnees");
        auto genre = [](auto f) {
            try {
                f();
            } catch (const EZipMdp &e) {
                return QStringLiteral("EZipMdp: ") + e.Message();
            } catch (const EOrmizan &e) {
                return QString::number(e.genre());
            }
            return QStringLiteral("<aucune erreur>");
        };
        const QString ouverture = QString::number(EOrmizan::FichierOuverture);
        const QString creation = QString::number(EOrmizan::FichierCreation);

        QCOMPARE(genre([&] { ZipCreer(dir.filePath(QStringLiteral("absent.bak")), dir.filePath(QStringLiteral("a.zip"))); }),
                 ouverture);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dossier.zip")));
        QCOMPARE(genre([&] { ZipCreer(source, dir.filePath(QStringLiteral("dossier.zip"))); }), creation);
        QCOMPARE(Fichiers(dir.path()), QStringList{QStringLiteral("s.bak")});

        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        ZipCreer(source, archive);
        QCOMPARE(genre([&] { ZipExtraire(archive, dir.filePath(QStringLiteral("absent/"))); }), creation);
        QCOMPARE(genre([&] { ZipExtraire(dir.filePath(QStringLiteral("absent.zip")), dir.path()); }), ouverture);
        QVERIFY(!ZipVerifier(dir.filePath(QStringLiteral("absent.zip"))));
        QCOMPARE(Fichiers(dir.path()), QStringList({QStringLiteral("a.zip"), QStringLiteral("s.bak")}));
    }

    // The container's refusals are shown to the user as they stand.
    void messageAffiche()
    {
        const QString m = QStringLiteral("Archive zip tronquee.");
        QCOMPARE(MessageErreur(EZipMdp(m)), m);
    }
};

QTEST_GUILESS_MAIN(TestZipMdp)
#include "test_zipmdp.moc"
