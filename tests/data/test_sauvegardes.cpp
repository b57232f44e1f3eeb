// The backup service's work, run here in process on the server's administration connection
// as the service runs it: the daily backup when the server says one is due, failed backups
// that leave the previous file intact, archives written and restored into the user's archive
// database (objects of the owner role) and dropped, the list of a folder's archives and the
// names of archives the service refuses to read.
#include "BaseTest.h"
#include "data/Archives.h"
#include "base/Erreurs.h"
#include "data/RequetePg.h"
#include "data/Sauvegardes.h"
#include "data/ServeurLocal.h"
#include "data/TravauxSauvegardes.h"
#include "zip/U_ZipMdp.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString BASE = QStringLiteral("ORMIZAN_ESSAI_SAUVEGARDES");

QByteArray Lire(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Ecrire(const QString &chemin, const QByteArray &texte, bool executable = false)
{
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texte);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

void Dater(const QString &chemin, int ageMinutes)
{
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * ageMinutes), QFileDevice::FileModificationTime));
}
} // namespace

class TestSauvegardes : public QObject {
    Q_OBJECT
    QTemporaryDir FDossier;   // backup folder of the service during the tests
    QTemporaryDir FOutils;    // stand-ins for pg_dump
    QByteArray FPath;
    std::unique_ptr<TConnexionPg> FAdmin; // the service's connection to the test database

    QString Dossier() const { return FDossier.path() + QStringLiteral("/sauvegardes"); }

    TTravailServeur Travail(QStringList *etapes = nullptr)
    {
        TTravailServeur t;
        t.Connexion = *FAdmin;
        // The folder of these tests is the server's backup folder for the test database.
        ValeurPg(*FAdmin, "SELECT dbo.P_Dossier_Sauvegardes($1)", {Dossier().toUtf8()});
        t.Outils = EnvironnementOutilsPg(*FAdmin);
        t.Dossier = Dossier();
        if (etapes)
            t.Suivi = [etapes](const QString &e, int) { if (!etapes->contains(e)) *etapes << e; };
        return t;
    }

    QString Etats(const QString &type)
    {
        return ValeurPg(*FAdmin, "SELECT string_agg(etat, ',' ORDER BY id) FROM dbo.sauvegardes WHERE type = $1", {type.toUtf8()});
    }

    // Ages every recorded backup by 21 hours: the next one is the first of a new day.
    void Vieillir()
    {
        ExecuterPg(*FAdmin, "UPDATE dbo.sauvegardes SET debut = debut - interval '21 hours', fin = fin - interval '21 hours'");
    }

    // Replaces pg_dump by a script that writes `contenu` into its output file and exits with `code`.
    void FauxPgDump(const QByteArray &contenu, int code)
    {
        Ecrire(FOutils.path() + QStringLiteral("/pg_dump"),
               "#!/bin/sh\nwhile [ $# -gt 0 ]; do if [ \"$1\" = -f ]; then f=$2; fi; shift; done\n"
               "printf '%s' '" + contenu + "' > \"$f\"\necho 'pg_dump: error: panne simulée' >&2\nexit "
                   + QByteArray::number(code) + "\n",
               true);
        qputenv("PATH", FOutils.path().toUtf8() + ':' + FPath);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDossier.isValid() && FOutils.isValid());
        FPath = qgetenv("PATH");
        CloneModele(BASE);
        FAdmin = std::make_unique<TConnexionPg>(ServeurLocal::OuvrirAdministration(BASE));
    }

    void cleanupTestCase()
    {
        FAdmin.reset();
        qputenv("PATH", FPath);
    }

    // The first backup of the day writes the weekday's file; later ones of the day do not;
    // 21 hours after the last backup the same weekday's file is written again.
    void sauvegardeDuJour()
    {
        const QString fichier = SauvegardeDuJour(Travail());
        const QStringList jours{QStringLiteral("1_lundi"), QStringLiteral("2_mardi"), QStringLiteral("3_mercredi"),
                                QStringLiteral("4_jeudi"), QStringLiteral("5_vendredi"), QStringLiteral("6_samedi"),
                                QStringLiteral("7_dimanche")};
        const int jour = ValeurPg(*FAdmin, "SELECT extract(isodow FROM localtimestamp)::int").toInt();
        const QString nom = BASE + QStringLiteral("_auto_") + jours.at(jour - 1) + QStringLiteral(".bak");
        QCOMPARE(fichier, Dossier() + QLatin1Char('/') + nom);
        QCOMPARE(Etats(QStringLiteral("AUTO")), QStringLiteral("REUSSIE"));
        QCOMPARE(QDir(Dossier()).entryList(QDir::Files), QStringList{nom}); // nothing left beside it
        QVERIFY(VerifierSauvegarde(fichier).join(QLatin1Char('\n')).contains(QLatin1String("TABLE DATA dbo stock_journees")));

        Ecrire(fichier, "repère");
        QCOMPARE(SauvegardeDuJour(Travail()), QString());
        QCOMPARE(Lire(fichier), QByteArray("repère"));

        Vieillir();
        QCOMPARE(SauvegardeDuJour(Travail()), fichier);
        QCOMPARE(Etats(QStringLiteral("AUTO")), QStringLiteral("REUSSIE,REUSSIE"));
        QVERIFY(Lire(fichier) != QByteArray("repère"));
        VerifierSauvegarde(fichier);
    }

    // A backup that fails, while being written or when read back, leaves the previous file
    // as it was and nothing else; the server records the failure with the tool's words.
    void echecSansFichierPartiel()
    {
        const QString nom = ValeurPg(*FAdmin, "SELECT max(fichier) FROM dbo.sauvegardes WHERE type = 'AUTO'");
        const QString fichier = Dossier() + QLatin1Char('/') + nom;
        const QByteArray avant = Lire(fichier);
        QVERIFY(!avant.isEmpty());
        for (int code : {1, 0}) {
            Vieillir();
            FauxPgDump("moitie de sauvegarde", code);
            const QString texte = Texte([&] { SauvegardeDuJour(Travail()); });
            qputenv("PATH", FPath);
            QVERIFY2(texte.contains(code ? QStringLiteral("panne simulée") : QStringLiteral("pg_restore")), qPrintable(texte));
            QCOMPARE(Lire(fichier), avant);
            QCOMPARE(QDir(Dossier()).entryList(QDir::Files), QStringList{nom});
            QCOMPARE(ValeurPg(*FAdmin, "SELECT message FROM dbo.sauvegardes WHERE id = (SELECT max(id) FROM dbo.sauvegardes)"), texte);
        }
        QCOMPARE(Etats(QStringLiteral("AUTO")), QStringLiteral("REUSSIE,REUSSIE,ECHEC,ECHEC"));
    }

    // An archive is written under the server's name, checked and packed; restored, it becomes
    // the user's archive database, whose objects belong to the owner role, replaced by the next
    // restore even while in use; an archive of another name is never dropped.
    void archiveEtRestauration()
    {
        QStringList etapes;
        const TResultatArchivage r = ArchiverSurServeur(Travail(&etapes));
        QVERIFY(r.Avertissement.isEmpty());
        const QString date = ValeurPg(*FAdmin, "SELECT to_char(localtimestamp, 'YYYY-MM-DD')");
        QVERIFY2(r.Fichier.startsWith(Dossier() + QLatin1Char('/') + BASE + QStringLiteral("__") + date + QStringLiteral("__")),
                 qPrintable(r.Fichier));
        QVERIFY(QRegularExpression(QStringLiteral("__\\d\\d-\\d\\d\\.zip$")).match(r.Fichier).hasMatch());
        QVERIFY(ZipVerifier(r.Fichier));
        QVERIFY(!QFileInfo::exists(QString(r.Fichier).replace(QLatin1String(".zip"), QLatin1String(".ghbak"))));
        QCOMPARE(etapes, (QStringList{QStringLiteral("Sauvegarde de la base..."), QStringLiteral("Compression de l'archive..."),
                                      QStringLiteral("Vérification de l'archive...")}));
        QCOMPARE(Etats(QStringLiteral("ARCHIVE")), QStringLiteral("REUSSIE"));

        ExecuterPg(*FAdmin, "UPDATE dbo.parametres SET valeur = 'Après archive' WHERE cle = 'SOCIETE'");
        const QString archive = BASE + QStringLiteral("_Restor_admin");
        QCOMPARE(RestaurerSurServeur(Travail(), QFileInfo(r.Fichier).fileName(), archive), archive);
        QVERIFY(QDir(Dossier()).entryList({QStringLiteral(".ouverture*")}, QDir::Dirs | QDir::Hidden).isEmpty());
        {
            const QString proprietaire = Deploiement::RoleProprietaire();
            const TConnexionPg a(ServeurLocal::OuvrirAdministration(archive));
            QCOMPARE(ValeurPg(a, "SELECT valeur FROM dbo.parametres WHERE cle = 'SOCIETE'"), QStringLiteral("EURL ORMIZAN"));
            QCOMPARE(ValeurPg(a, "SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = current_database()"), proprietaire);
            QCOMPARE(ValeurPg(a, "SELECT count(*) FROM pg_class WHERE relnamespace = 'dbo'::regnamespace "
                                 "AND pg_get_userbyid(relowner) <> $1", {proprietaire.toUtf8()}), QStringLiteral("0"));
            QCOMPARE(ValeurPg(a, "SELECT count(*) FROM pg_proc WHERE pronamespace = 'dbo'::regnamespace "
                                 "AND pg_get_userbyid(proowner) <> $1", {proprietaire.toUtf8()}), QStringLiteral("0"));
            QVERIFY(ValeurPg(a, "SELECT count(*) FROM pg_class WHERE relnamespace = 'dbo'::regnamespace").toInt() > 30);
        }
        // The archive works as the working database does, for the software's login.
        {
            TData1 s;
            ConnecterTest(s, archive);
            s.OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
            s.Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('SOCIETE', 'Dans l''archive')"));
            QCOMPARE(s.Valeur(QStringLiteral("SELECT count(*) FROM dbo.EV WHERE tb = 'parametres'")).toInt(), 1);
        }
        // Restoring again replaces the archive database, even while a session uses it.
        TData1 occupee;
        ConnecterTest(occupee, archive);
        QCOMPARE(RestaurerSurServeur(Travail(), QFileInfo(r.Fichier).fileName(), archive), archive);
        {
            TData1 a2;
            ConnecterTest(a2, archive);
            QCOMPARE(a2.Valeur(QStringLiteral("SELECT valeur FROM dbo.parametres WHERE cle = 'SOCIETE'")).toString(),
                     QStringLiteral("EURL ORMIZAN"));
        }
        // An unreadable file is refused with pg_restore's words, before the archive is touched.
        Ecrire(Dossier() + QStringLiteral("/illisible.ghbak"), "pas une sauvegarde");
        QVERIFY(Texte([&] { RestaurerSurServeur(Travail(), QStringLiteral("illisible.ghbak"), archive); }).contains(QLatin1String("pg_restore")));
        QCOMPARE(ValeurPg(*FAdmin, "SELECT count(*) FROM pg_database WHERE datname = $1", {archive.toUtf8()}), QStringLiteral("1"));
        // The server accepts only this database's archive name.
        try {
            RestaurerSurServeur(Travail(), QFileInfo(r.Fichier).fileName(), BASE + QStringLiteral("_Restor_") + QString(60, QLatin1Char('x')));
            QFAIL("restauration acceptée");
        } catch (const std::exception &e) {
            QCOMPARE(CodeErreur(e), 50040);
        }
        // Only this database's archive databases are dropped.
        QVERIFY(!Texte([&] { SupprimerBaseServeur(*FAdmin, BASE); }).isEmpty());
        QVERIFY(!Texte([&] { SupprimerBaseServeur(*FAdmin, QStringLiteral("AUTRE_Restor_admin")); }).isEmpty());
        SupprimerBaseServeur(*FAdmin, archive);
        QCOMPARE(ValeurPg(*FAdmin, "SELECT string_agg(datname, ',') FROM pg_database WHERE datname LIKE $1", {(BASE + QLatin1Char('%')).toUtf8()}),
                 BASE);
    }

    // A folder in which the ZIP cannot be written: the backup stays as it is, with a warning.
    void compressionImpossible()
    {
        // Names come from the server's clock to the minute: every name of the next two minutes
        // is taken by a folder, so packing cannot create its file.
        const QDateTime t = QDateTime::fromString(ValeurPg(*FAdmin, "SELECT to_char(dbo.F_Maintenant(), 'YYYY-MM-DD\"T\"HH24:MI:SS')"),
                                                  Qt::ISODate);
        QStringList dossiers;
        for (int m = 0; m < 3; ++m) {
            dossiers << Dossier() + QLatin1Char('/') + BASE + QStringLiteral("__")
                            + t.addSecs(60 * m).toString(QStringLiteral("yyyy-MM-dd__HH-mm")) + QStringLiteral(".zip");
            QFile::remove(dossiers.last()); // an archive of the same minute
            QVERIFY(QDir().mkpath(dossiers.last() + QStringLiteral("/x")));
        }
        const TResultatArchivage r = ArchiverSurServeur(Travail());
        QVERIFY(r.Fichier.endsWith(QLatin1String(".ghbak")));
        QVERIFY(QFileInfo(r.Fichier).isFile());
        QVERIFY(!r.Avertissement.isEmpty());
        QFile::remove(r.Fichier);
        for (const QString &d : dossiers)
            QDir(d).removeRecursively();
    }

    // The list of a folder: .zip and .ghbak files of any case, newest first; no folder, no
    // other file, no symbolic link.
    void listeDuDossier()
    {
        QTemporaryDir d;
        const QList<QPair<QString, int>> fichiers{{QStringLiteral("B__1.ghbak"), 30}, {QStringLiteral("B__2.zip"), 10},
                                                   {QStringLiteral("B__3.ZIP"), 20}, {QStringLiteral("notes.txt"), 1},
                                                   {QStringLiteral("B.zip.old"), 2}};
        for (const auto &f : fichiers) {
            Ecrire(d.filePath(f.first), QByteArray(1500, 'a'));
            Dater(d.filePath(f.first), f.second);
        }
        QVERIFY(QDir(d.path()).mkpath(QStringLiteral("sous.zip")));
        QVERIFY(QFile::link(d.filePath(QStringLiteral("B__2.zip")), d.filePath(QStringLiteral("lien.zip"))));
        const TListeArchives l = LireListeArchives(TexteListeArchives(ListerArchivesDossier(d.path())));
        QVERIFY(l.Existe);
        QCOMPARE(l.Dossier, d.path());
        QStringList vus;
        for (const TArchiveServeur &a : l.Archives)
            vus << a.Nom + QLatin1Char('|') + QString::number(a.Taille);
        QCOMPARE(vus, (QStringList{"B__2.zip|1500", "B__3.ZIP|1500", "B__1.ghbak|1500"}));
        QVERIFY(qAbs(l.Archives.first().Date.secsTo(QDateTime::currentDateTime()) - 600) < 5);
        QVERIFY(!ListerArchivesDossier(d.filePath(QStringLiteral("absent"))).Existe);
    }

    // Names the service refuses to read: anything but a bare archive name of the folder.
    void nomsRefuses_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::newRow("remontée") << "../x.zip";
        QTest::newRow("chemin absolu") << "/etc/passwd";
        QTest::newRow("sous-dossier") << "sous/x.zip";
        QTest::newRow("séparateur Windows") << "..\\x.zip";
        QTest::newRow("point-point") << "..";
        QTest::newRow("pas une archive") << "notes.txt";
        QTest::newRow("absente") << "absente.zip";
        QTest::newRow("lien sortant du dossier") << "lien.zip";
        QTest::newRow("vide") << "";
    }
    void nomsRefuses()
    {
        QFETCH(QString, nom);
        QTemporaryDir ailleurs, d;
        Ecrire(ailleurs.filePath(QStringLiteral("x.zip")), "x");
        Ecrire(d.filePath(QStringLiteral("notes.txt")), "x");
        Ecrire(d.filePath(QStringLiteral("vraie.zip")), "x");
        QVERIFY(QFile::link(ailleurs.filePath(QStringLiteral("x.zip")), d.filePath(QStringLiteral("lien.zip"))));
        QVERIFY(QDir(d.path()).mkpath(QStringLiteral("sous")));
        Ecrire(d.filePath(QStringLiteral("sous/x.zip")), "x");
        const QString texte = Texte([&] { CheminArchiveAdmis(d.path(), nom); });
        QVERIFY2(texte.startsWith(QStringLiteral("Archive refusée : « ") + nom), qPrintable(texte));
        QCOMPARE(CheminArchiveAdmis(d.path(), QStringLiteral("vraie.zip")), QFileInfo(d.filePath(QStringLiteral("vraie.zip"))).canonicalFilePath());
    }

    void nomsDesBases_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<QString>("travail");
        QTest::newRow("travail") << "ORMIZAN" << false << "ORMIZAN";
        QTest::newRow("archive") << "ORMIZAN_Restor_admin" << true << "ORMIZAN";
        QTest::newRow("archive d'une archive") << "ORMIZAN_Restor_a_Restor_b" << true << "ORMIZAN";
        QTest::newRow("casse différente") << "ORMIZAN_restor_admin" << false << "ORMIZAN_restor_admin";
    }
    void nomsDesBases()
    {
        QFETCH(QString, base);
        QFETCH(bool, archive);
        QFETCH(QString, travail);
        QCOMPARE(EstBaseArchive(base), archive);
        QCOMPARE(BaseDeTravail(base), travail);
    }
};

QTEST_GUILESS_MAIN(TestSauvegardes)
#include "test_sauvegardes.moc"
