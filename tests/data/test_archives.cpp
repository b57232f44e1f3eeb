// Archives against the run's server: a database archived into a verified ZIP, changed, then
// its archive opened into the user's archive database (the old state seen there), the
// session moved there and back, the archive database dropped; two logins opening archives at
// once get two databases; a ZIP that holds no readable backup fails at the restore and every
// extraction folder is removed whatever the outcome.
#include "BaseTest.h"
#include "data/Archives.h"
#include "base/Erreurs.h"
#include "zip/U_ZipMdp.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

namespace {
const QString BASE = QStringLiteral("ORMIZAN_ESSAI_ARCHIVES");

QString Societe(TData1 &d) { return d.Valeur(QStringLiteral("SELECT valeur FROM dbo.parametres WHERE cle = 'SOCIETE'")).toString(); }

int Bases(TData1 &d, const QString &nom)
{
    return d.Valeur(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = :p0"), {nom}).toInt();
}

// Folders beside `dossier` whose name starts with its name + "_ouverture".
QStringList Extractions(const QString &dossier)
{
    const QFileInfo i(dossier);
    return QDir(i.absolutePath()).entryList({i.fileName() + QStringLiteral("_ouverture*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}
} // namespace

class TestArchives : public QObject {
    Q_OBJECT
    QTemporaryDir FDossier;
    QString FZip; // archive of the database in its first state

    QString Archives() const { return FDossier.filePath(QStringLiteral("archives")); }

    void Session(TData1 &d, const QString &login = QStringLiteral("admin"), const QString &mdp = QStringLiteral("admin"))
    {
        ConnecterTest(d, BASE);
        d.OuvrirSession(login, mdp);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDossier.isValid());
        QVERIFY(QDir().mkpath(Archives()));
        CloneModele(BASE);
        TData1 d;
        Session(d);
        // A second administrator, for two archives opened at once.
        d.Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'admin2', 'Admin Deux', 1, true, 'admin2')"));
    }

    // Archive, change the working database, open the archive: the old state is there; the
    // session moves there and back; closing drops the archive database.
    void allerRetour()
    {
        TData1 d;
        Session(d);
        QStringList etapes;
        const TResultatArchivage r = ArchiverBase(CibleArchive(d), Archives(), QString(),
                                                  [&](const QString &e, int) { if (!etapes.contains(e)) etapes << e; });
        QVERIFY(r.Avertissement.isEmpty());
        QVERIFY2(r.Fichier.endsWith(QLatin1String(".zip")), qPrintable(r.Fichier));
        QCOMPARE(QDir(Archives()).entryList(QDir::Files), QStringList{QFileInfo(r.Fichier).fileName()}); // backup file gone
        QVERIFY(ZipVerifier(r.Fichier));
        QCOMPARE(etapes, (QStringList{QStringLiteral("Sauvegarde de la base..."), QStringLiteral("Compression de l'archive..."),
                                      QStringLiteral("Vérification de l'archive...")}));
        FZip = r.Fichier;

        d.Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('SOCIETE', 'Après archive')"));
        QList<int> pourcents;
        const QString archive = RestaurerFichierArchive(CibleArchive(d), FZip, QString(),
                                                        [&](const QString &, int p) { pourcents << p; });
        QCOMPARE(archive, BASE + QStringLiteral("_Restor_admin"));
        QVERIFY(Extractions(Archives()).isEmpty());
        QCOMPARE(pourcents.last(), 100);
        QList<int> mesures;
        for (int p : pourcents)
            if (p >= 0)
                mesures << p;
        QVERIFY(mesures.size() > 2 && std::is_sorted(mesures.begin(), mesures.end()));

        QSignalSpy basculee(&d, &TData1::BaseBasculee);
        QSignalSpy reprise(&d, &TData1::Reprise);
        d.BasculerBase(archive);
        QCOMPARE(basculee.count(), 1);
        QCOMPARE(reprise.count(), 1);
        QVERIFY(d.ArchiveOuverte);
        QVERIFY(d.EstConnecte());
        QCOMPARE(d.Parametres().Base, archive);
        QCOMPARE(Societe(d), QStringLiteral("EURL ORMIZAN"));
        QVERIFY(d.ADroit(QStringLiteral("ADMIN_PARAMETRES")));

        d.BasculerBase(BaseDeTravail(archive));
        QVERIFY(!d.ArchiveOuverte);
        QCOMPARE(Societe(d), QStringLiteral("Après archive"));
        SupprimerBaseArchive(d, archive);
        QCOMPARE(Bases(d, archive), 0);
        QCOMPARE(Bases(d, BASE), 1);
    }

    // A switch the server refuses leaves the session on the database it was on.
    void basculeRefusee()
    {
        TData1 d;
        Session(d);
        QSignalSpy basculee(&d, &TData1::BaseBasculee);
        const QString texte = Texte([&] { d.BasculerBase(BASE + QStringLiteral("_Restor_absente")); });
        QVERIFY2(texte.contains(BASE + QStringLiteral("_Restor_absente")), qPrintable(texte));
        QCOMPARE(basculee.count(), 0);
        QVERIFY(d.EstConnecte());
        QVERIFY(!d.ArchiveOuverte);
        QCOMPARE(d.Parametres().Base, BASE);
        QCOMPARE(d.Login, QStringLiteral("admin"));
        QCOMPARE(Societe(d), QStringLiteral("Après archive"));
    }

    // Two administrators opening the same archive at the same moment get one database each.
    void deuxConnexions()
    {
        QVERIFY(!FZip.isEmpty());
        TData1 a, b;
        Session(a);
        Session(b, QStringLiteral("admin2"), QStringLiteral("admin2"));
        const TCibleArchive ca = CibleArchive(a), cb = CibleArchive(b);
        QString ra, rb, ea, eb;
        std::thread ta([&] { try { ra = RestaurerFichierArchive(ca, FZip); } catch (const std::exception &e) { ea = MessageErreur(e); } });
        std::thread tb([&] { try { rb = RestaurerFichierArchive(cb, FZip); } catch (const std::exception &e) { eb = MessageErreur(e); } });
        ta.join();
        tb.join();
        QVERIFY2(ea.isEmpty() && eb.isEmpty(), qPrintable(ea + eb));
        QCOMPARE(ra, BASE + QStringLiteral("_Restor_admin"));
        QCOMPARE(rb, BASE + QStringLiteral("_Restor_admin2"));
        QCOMPARE(Bases(a, ra) + Bases(a, rb), 2);
        QVERIFY(Extractions(Archives()).isEmpty());
        // Each one then works in its own archive.
        a.BasculerBase(ra);
        b.BasculerBase(rb);
        a.Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('SOCIETE', 'Archive de admin')"));
        QCOMPARE(Societe(b), QStringLiteral("EURL ORMIZAN"));
        a.BasculerBase(BASE);
        b.BasculerBase(BASE);
        SupprimerBaseArchive(a, ra);
        SupprimerBaseArchive(a, rb);
        QCOMPARE(Bases(a, ra) + Bases(a, rb), 0);
    }

    // ZIPs that hold no readable backup, or that cannot be read at all: refused with the
    // reader's words, the extraction folder removed, an older archive database left alone.
    void archivesIllisibles_data()
    {
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<bool>("zip");
        QTest::addColumn<QString>("message");
        QTest::newRow("zip d'un fichier quelconque") << QByteArray("pas une sauvegarde") << true << "pg_restore";
        QTest::newRow("zip tronqué") << QByteArray() << false << "Archive zip";
    }
    void archivesIllisibles()
    {
        QFETCH(QByteArray, contenu);
        QFETCH(bool, zip);
        QFETCH(QString, message);
        TData1 d;
        Session(d);
        const QString ancienne = RestaurerFichierArchive(CibleArchive(d), FZip);
        const QString source = FDossier.filePath(QStringLiteral("illisible.ghbak"));
        const QString fichier = Archives() + QStringLiteral("/illisible.zip");
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contenu);
        }
        if (zip) {
            ZipCreer(source, fichier);
        } else {
            QFile::remove(fichier);
            QVERIFY(QFile::copy(FZip, fichier));
            QVERIFY(QFile::resize(fichier, QFileInfo(fichier).size() / 2));
        }
        const QString texte = Texte([&] { RestaurerFichierArchive(CibleArchive(d), fichier); });
        QVERIFY2(texte.contains(message), qPrintable(texte));
        QVERIFY(Extractions(Archives()).isEmpty());
        QCOMPARE(Bases(d, ancienne), 1);
        SupprimerBaseArchive(d, ancienne);
        QFile::remove(fichier);
    }

    // A folder in which the ZIP cannot be written: the backup stays as it is, with a warning.
    void compressionImpossible()
    {
        TData1 d;
        Session(d);
        const QString dossier = FDossier.filePath(QStringLiteral("sans_zip"));
        QVERIFY(QDir().mkpath(dossier));
        // Names come from the server's clock to the minute: every name of the next two minutes
        // is taken by a folder, so packing cannot create its file.
        const QDateTime t = d.Valeur(QStringLiteral("SELECT dbo.F_Maintenant()")).toDateTime();
        for (int m = 0; m < 3; ++m)
            QVERIFY(QDir().mkpath(dossier + QLatin1Char('/') + BASE + QStringLiteral("__")
                                  + t.addSecs(60 * m).toString(QStringLiteral("yyyy-MM-dd__HH-mm")) + QStringLiteral(".zip/x")));
        const TResultatArchivage r = ArchiverBase(CibleArchive(d), dossier);
        QVERIFY(r.Fichier.endsWith(QLatin1String(".ghbak")));
        QVERIFY(QFileInfo(r.Fichier).isFile());
        QVERIFY(!r.Avertissement.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestArchives)
#include "test_archives.moc"
