// Reading damaged or unusual archives: every fault ends in a refusal with its
// message (never a silent success) and no output file is left behind.
#include "OutilsZip.h"
#include "zip/U_ZipMdp.h"
#include "zip/ZipLecture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtTest>

using namespace OutilsZip;

namespace {

const QString ILLISIBLE = QStringLiteral("Archive zip illisible.");
const QString TRONQUEE = QStringLiteral("Archive zip tronquee.");
const QString METHODE = QStringLiteral("Methode de compression non geree (chiffrement AES ?). Utiliser un zip standard.");
const QString MDP_INCORRECT = QStringLiteral("Mot de passe de l'archive incorrect.");
const QString INFLATE = QStringLiteral("Archive zip corrompue (données compressées invalides).");
const QString CRC = QStringLiteral("Archive zip corrompue (CRC incorrect).");
const QString SUCCES = QStringLiteral("<aucune erreur>");

} // namespace

class TestZipLecture : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QByteArray FContenu; // source of FArchive, named "s.bak"
    QByteArray FArchive;

    // Reads `archive` in memory (the loops below try thousands of variants); returns
    // the refusal's message or SUCCES.
    static QString LireEnMemoire(const QByteArray &archive, QByteArray *extrait = nullptr)
    {
        QBuffer entree;
        entree.setData(archive);
        entree.open(QIODevice::ReadOnly);
        QBuffer sortie;
        sortie.open(QIODevice::WriteOnly);
        try {
            ExtraireEntree(entree, LocaliserEntree(entree), MotDePasseTest().toUtf8(), &sortie);
        } catch (const EZipMdp &e) {
            return e.Message();
        }
        if (extrait)
            *extrait = sortie.data();
        return SUCCES;
    }

    // Extracts `archive` into an empty folder; returns the refusal's message (or
    // SUCCES) after checking that ZipVerifier agrees and that a refusal left nothing.
    QString Extraire(const QByteArray &archive, QByteArray *extrait = nullptr)
    {
        QTemporaryDir sortie;
        const QString chemin = FDir.filePath(QStringLiteral("essai.zip"));
        Ecrire(chemin, archive);
        QString message = SUCCES;
        try {
            ZipExtraire(chemin, sortie.path(), MotDePasseTest());
        } catch (const EZipMdp &e) {
            message = e.Message();
        }
        const QStringList fichiers = Fichiers(sortie.path());
        if (ZipVerifier(chemin, MotDePasseTest()) != (message == SUCCES))
            return QStringLiteral("ZipVerifier en désaccord avec ZipExtraire (%1)").arg(message);
        if (message != SUCCES && !fichiers.isEmpty())
            return QStringLiteral("fichier laissé après « %1 »").arg(message);
        if (message == SUCCES && extrait)
            *extrait = Lire(sortie.filePath(fichiers.value(0)));
        return message;
    }

private Q_SLOTS:
    void initTestCase()
    {
        InstallerDeploiementTest(FDir);
        FContenu = ContenuMixte(6000, 41);
        const QString source = FDir.filePath(QStringLiteral("s.bak"));
        Ecrire(source, FContenu);
        ZipCreer(source, FDir.filePath(QStringLiteral("a.zip")), MotDePasseTest());
        FArchive = Lire(FDir.filePath(QStringLiteral("a.zip")));
        QByteArray extrait;
        QCOMPARE(Extraire(FArchive, &extrait), SUCCES);
        QVERIFY(extrait == FContenu);
    }

    // One changed byte of the encrypted data (after the 12-byte header) always ends
    // in the inflate error or the CRC message, except a change confined to the
    // unused padding bits of the last byte, which leaves the data intact.
    void octetDonneesModifie()
    {
        const TPositions p = Positions(FArchive);
        const qsizetype debut = p.donnees + 12, fin = p.donnees + p.tailleC;
        int inflate = 0, crc = 0;
        for (qsizetype i = debut; i < fin; ++i) {
            for (const quint8 masque : {0x01, 0x10, 0x80, 0xFF}) {
                QByteArray a = FArchive;
                a[i] = char(quint8(a[i]) ^ masque);
                QByteArray extrait;
                const QString m = LireEnMemoire(a, &extrait);
                if (m == SUCCES) {
                    QVERIFY2(i == fin - 1 && extrait == FContenu, qPrintable(QStringLiteral("octet %1").arg(i)));
                    continue;
                }
                QVERIFY2(m == INFLATE || m == CRC, qPrintable(QStringLiteral("octet %1 : %2").arg(i).arg(m)));
                inflate += m == INFLATE;
                crc += m == CRC;
            }
        }
        QVERIFY(inflate > 0 && crc > 0);
        // The same through the files: refused, nothing left in the folder.
        QByteArray a = FArchive;
        a[debut + 3] = char(quint8(a[debut + 3]) ^ 0x10);
        const QString m = Extraire(a);
        QVERIFY2(m == INFLATE || m == CRC, qPrintable(m));
    }

    // The size the central directory declares bounds the inflated output: an entry that
    // inflates past it is refused as damaged as soon as it does, with little written
    // and nothing left behind; the exact size passes.
    void tailleDeclareeBorneLaDecompression_data()
    {
        QTest::addColumn<qint64>("ecart"); // declared size minus the real size
        QTest::addColumn<QString>("attendu");
        QTest::newRow("taille exacte") << qint64(0) << SUCCES;
        QTest::newRow("un octet de moins") << qint64(-1) << INFLATE;
        QTest::newRow("1000 octets déclarés") << qint64(1000 - 4000000) << INFLATE;
        QTest::newRow("rien de déclaré") << qint64(-4000000) << INFLATE;
    }
    void tailleDeclareeBorneLaDecompression()
    {
        QFETCH(qint64, ecart);
        QFETCH(QString, attendu);
        static QByteArray archive;
        const qint64 reel = 4000000;
        if (archive.isEmpty()) {
            const QString source = FDir.filePath(QStringLiteral("zeros.bak"));
            Ecrire(source, QByteArray(reel, '\0'));
            ZipCreer(source, FDir.filePath(QStringLiteral("zeros.zip")), MotDePasseTest());
            archive = Lire(FDir.filePath(QStringLiteral("zeros.zip")));
        }
        QByteArray a = archive;
        const TPositions p = Positions(a);
        QCOMPARE(qint64(Lu32(a, p.centrale + 24)), reel);
        Mettre32(a, p.centrale + 24, quint32(reel + ecart));
        QCOMPARE(Extraire(a), attendu);

        QBuffer entree;
        entree.setData(a);
        entree.open(QIODevice::ReadOnly);
        QBuffer sortie;
        sortie.open(QIODevice::WriteOnly);
        try {
            ExtraireEntree(entree, LocaliserEntree(entree), MotDePasseTest().toUtf8(), &sortie);
        } catch (const EZipMdp &) {
        }
        QVERIFY2(sortie.size() <= qMax<qint64>(0, reel + ecart), qPrintable(QString::number(sortie.size())));
    }

    // A changed header byte is mostly caught by the password check.
    void octetEnteteModifie()
    {
        const qsizetype debut = Positions(FArchive).donnees;
        int parEntete = 0;
        for (qsizetype i = debut; i < debut + 12; ++i) {
            QByteArray a = FArchive;
            a[i] = char(quint8(a[i]) ^ 0x5A);
            const QString m = Extraire(a);
            QVERIFY2(m == MDP_INCORRECT || m == INFLATE || m == CRC, qPrintable(m));
            parEntete += m == MDP_INCORRECT;
        }
        QVERIFY(parEntete >= 6);
    }

    // Any truncation loses the end record: unreadable, or truncated data.
    void troncatures()
    {
        for (qsizetype n = 0; n < FArchive.size(); ++n) {
            const QString m = LireEnMemoire(FArchive.left(n));
            QVERIFY2(m == ILLISIBLE || m == TRONQUEE, qPrintable(QStringLiteral("%1 octets : %2").arg(n).arg(m)));
        }
        QCOMPARE(Extraire(FArchive.left(FArchive.size() / 2)), ILLISIBLE);
    }

    // Data cut short while the directory is intact: reported as truncated.
    void donneesTronquees()
    {
        const TPositions p = Positions(FArchive);
        const qsizetype retire = p.tailleC - 12 - 10; // keep the header and 10 data bytes
        QByteArray a = FArchive.left(p.donnees + 22) + FArchive.mid(p.centrale);
        Mettre32(a, a.size() - 22 + 16, quint32(p.centrale - retire));
        QCOMPARE(Extraire(a), TRONQUEE);
    }

    // The end record is sought at most 70 000 bytes back from the end.
    void rechercheFin_data()
    {
        QTest::addColumn<int>("commentaire"); // length declared in the end record
        QTest::addColumn<int>("ajout");       // bytes after the end record
        QTest::addColumn<QString>("attendu");
        QTest::newRow("commentaire maximal") << 65535 << 65535 << SUCCES;
        QTest::newRow("a 70 000 octets de la fin") << 0 << 70000 - 22 << SUCCES;
        QTest::newRow("a 70 001 octets de la fin") << 0 << 70001 - 22 << ILLISIBLE;
        QTest::newRow("commentaire au-dela") << 65535 << 70001 - 22 << ILLISIBLE;
    }

    void rechercheFin()
    {
        QFETCH(int, commentaire);
        QFETCH(int, ajout);
        QFETCH(QString, attendu);
        QByteArray a = FArchive;
        Mettre16(a, a.size() - 2, quint16(commentaire));
        a.append(QByteArray(ajout, 'c'));
        QByteArray extrait;
        QCOMPARE(Extraire(a, &extrait), attendu);
        if (attendu == SUCCES)
            QVERIFY(extrait == FContenu);
    }

    // Directory fields that the reader must not trust.
    void champsRefuses_data()
    {
        QTest::addColumn<int>("champ"); // offset in the central directory entry (< 0: from the archive's start)
        QTest::addColumn<int>("taille");
        QTest::addColumn<qint64>("valeur"); // -1 with size 1: the byte inverted
        QTest::addColumn<QString>("attendu");
        QTest::newRow("methode AES") << 10 << 2 << qint64(99) << METHODE;
        QTest::newRow("methode bzip2") << 10 << 2 << qint64(12) << METHODE;
        // Deflate bytes taken as stored data: caught by the CRC.
        QTest::newRow("methode stockee") << 10 << 2 << qint64(0) << CRC;
        QTest::newRow("crc, octet bas") << 16 << 1 << qint64(-1) << CRC;
        // The header's check byte is the CRC's high byte.
        QTest::newRow("crc, octet haut") << 19 << 1 << qint64(-1) << MDP_INCORRECT;
        QTest::newRow("taille chiffree sous 12") << 20 << 4 << qint64(11) << ILLISIBLE;
        QTest::newRow("taille au-dela du fichier") << 20 << 4 << qint64(0x7FFFFFF0) << TRONQUEE;
        QTest::newRow("en-tete local hors fichier") << 42 << 4 << qint64(0x7FFFFFF0) << ILLISIBLE;
        QTest::newRow("en-tete local decale") << 42 << 4 << qint64(1) << ILLISIBLE;
        QTest::newRow("nom au-dela du fichier") << 28 << 2 << qint64(0xFFFF) << ILLISIBLE;
        QTest::newRow("signature centrale") << 0 << 1 << qint64(0x51) << ILLISIBLE;
        QTest::newRow("signature locale") << -1 << 1 << qint64(0x51) << ILLISIBLE;
    }

    void champsRefuses()
    {
        QFETCH(int, champ);
        QFETCH(int, taille);
        QFETCH(qint64, valeur);
        QFETCH(QString, attendu);
        QByteArray a = FArchive;
        const qsizetype pos = champ < 0 ? -1 - champ : Positions(a).centrale + champ;
        if (taille == 4)
            Mettre32(a, pos, quint32(valeur));
        else if (taille == 2)
            Mettre16(a, pos, quint16(valeur));
        else
            a[pos] = char(valeur < 0 ? quint8(a[pos]) ^ 0xFF : quint8(valeur));
        QCOMPARE(Extraire(a), attendu);
    }

    // The directory offset of the end record, pointing elsewhere.
    void positionRepertoire_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::newRow("au-dela de la fin") << qint64(0x7FFFFFF0);
        QTest::newRow("sur l'en-tete local") << qint64(0);
        QTest::newRow("sur la fin") << qint64(-1);
    }

    void positionRepertoire()
    {
        QFETCH(qint64, position);
        QByteArray a = FArchive;
        Mettre32(a, a.size() - 22 + 16, quint32(position < 0 ? a.size() - 22 : position));
        QCOMPARE(Extraire(a), ILLISIBLE);
    }
};

QTEST_GUILESS_MAIN(TestZipLecture)
#include "test_ziplecture.moc"
