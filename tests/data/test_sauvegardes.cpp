// Backups and archives taken by the data module against the run's server: the daily
// automatic backup at the first session of the day, failed backups that leave the previous
// file intact, archives written, restored into the user's archive database and dropped.
#include "BaseTest.h"
#include "data/Archives.h"
#include "base/Erreurs.h"
#include "data/Sauvegardes.h"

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
} // namespace

class TestSauvegardes : public QObject {
    Q_OBJECT
    QTemporaryDir FDossier;   // backup folder of the deployment during the tests
    QTemporaryDir FOutils;    // stand-ins for pg_dump
    QByteArray FPath;

    QString Dossier() const { return FDossier.path() + QStringLiteral("/sauvegardes"); }

    // Opens a fresh session on the test database, with the automatic backup plugged in.
    void Session(TData1 &d)
    {
        ConnecterTest(d, BASE);
        BrancherSauvegardeAuto(d);
        d.OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
    }

    QString Etats(TData1 &d, const QString &type)
    {
        return d.Valeur(QStringLiteral("SELECT string_agg(etat, ',' ORDER BY id) FROM dbo.sauvegardes WHERE type = :p0"), {type})
            .toString();
    }

    // Ages every recorded backup by 21 hours: the next session is the first of a new day.
    void Vieillir(TData1 &d)
    {
        TData1 proprietaire;
        ConnecterProprietaire(proprietaire, d.Parametres().Base);
        proprietaire.Executer(QStringLiteral("UPDATE dbo.sauvegardes SET debut = debut - interval '21 hours', fin = fin - interval '21 hours'"));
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
        const QString ini = FDossier.path() + QStringLiteral("/deploiement.ini");
        Ecrire(ini, "[SAUVEGARDE]\nDossier=" + Dossier().toUtf8() + "\n");
        qputenv("ORMIZAN_DEPLOIEMENT", ini.toUtf8());
        Deploiement::Recharger();
        CloneModele(BASE);
    }

    void cleanupTestCase()
    {
        qunsetenv("ORMIZAN_DEPLOIEMENT");
        Deploiement::Recharger();
        qputenv("PATH", FPath);
    }

    // The first session of the day writes the weekday's file; later sessions of the day do
    // not; 21 hours after the last backup the same weekday's file is written again.
    void sauvegardeDuJour()
    {
        TData1 d;
        Session(d);
        const QString nom = d.Valeur(QStringLiteral("SELECT fichier FROM dbo.sauvegardes WHERE type = 'AUTO'")).toString();
        const QStringList jours{QStringLiteral("1_lundi"), QStringLiteral("2_mardi"), QStringLiteral("3_mercredi"),
                                QStringLiteral("4_jeudi"), QStringLiteral("5_vendredi"), QStringLiteral("6_samedi"),
                                QStringLiteral("7_dimanche")};
        const int jour = d.Valeur(QStringLiteral("SELECT extract(isodow FROM localtimestamp)::int")).toInt();
        QCOMPARE(nom, BASE + QStringLiteral("_auto_") + jours.at(jour - 1) + QStringLiteral(".bak"));
        QCOMPARE(Etats(d, QStringLiteral("AUTO")), QStringLiteral("REUSSIE"));
        const QString fichier = Dossier() + QLatin1Char('/') + nom;
        QCOMPARE(QDir(Dossier()).entryList(QDir::Files), QStringList{nom}); // nothing left beside it
        QVERIFY(VerifierSauvegarde(fichier).join(QLatin1Char('\n')).contains(QLatin1String("TABLE DATA dbo stock_journees")));

        Ecrire(fichier, "repère");
        TData1 d2;
        Session(d2);
        QCOMPARE(Etats(d2, QStringLiteral("AUTO")), QStringLiteral("REUSSIE"));
        QCOMPARE(Lire(fichier), QByteArray("repère"));

        // An archive open: no backup, however old the last one.
        Vieillir(d2);
        TData1 archive;
        ConnecterTest(archive, BASE);
        BrancherSauvegardeAuto(archive);
        archive.ArchiveOuverte = true;
        archive.OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
        QCOMPARE(Etats(archive, QStringLiteral("AUTO")), QStringLiteral("REUSSIE"));

        TData1 d3;
        Session(d3);
        QCOMPARE(Etats(d3, QStringLiteral("AUTO")), QStringLiteral("REUSSIE,REUSSIE"));
        QVERIFY(Lire(fichier) != QByteArray("repère"));
        VerifierSauvegarde(fichier);
    }

    // A backup that fails, while being written or when read back, leaves the previous file
    // as it was and nothing else; the session opens anyway and the server records the failure.
    void echecSansFichierPartiel()
    {
        TData1 d;
        ConnecterTest(d, BASE);
        const QString nom = d.Valeur(QStringLiteral("SELECT max(fichier) FROM dbo.sauvegardes WHERE type = 'AUTO'")).toString();
        const QString fichier = Dossier() + QLatin1Char('/') + nom;
        const QByteArray avant = Lire(fichier);
        QVERIFY(!avant.isEmpty());
        for (int code : {1, 0}) {
            Vieillir(d);
            FauxPgDump("moitie de sauvegarde", code);
            TData1 s;
            Session(s);
            qputenv("PATH", FPath);
            QVERIFY(s.UserId > 0);
            QCOMPARE(Lire(fichier), avant);
            QCOMPARE(QDir(Dossier()).entryList(QDir::Files), QStringList{nom});
            const QString message = s.Valeur(QStringLiteral("SELECT message FROM dbo.sauvegardes WHERE id = (SELECT max(id) FROM dbo.sauvegardes)"))
                                        .toString();
            QVERIFY2(message.contains(code ? QStringLiteral("panne simulée") : QStringLiteral("pg_restore")), qPrintable(message));
        }
        QCOMPARE(Etats(d, QStringLiteral("AUTO")), QStringLiteral("REUSSIE,REUSSIE,ECHEC,ECHEC"));
    }

    // An archive is written under the server's name and checked; restored, it becomes the
    // user's archive database, replaced by the next restore; dropped at the end.
    void archiveEtRestauration()
    {
        TData1 d;
        ConnecterTest(d, BASE);
        d.OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
        const QString dossier = FDossier.path() + QStringLiteral("/archives/");
        const QString fichier = SauvegarderArchive(d, dossier);
        const QString date = d.Valeur(QStringLiteral("SELECT to_char(localtimestamp, 'YYYY-MM-DD')")).toString();
        QVERIFY2(fichier.startsWith(dossier + BASE + QStringLiteral("__") + date + QStringLiteral("__")), qPrintable(fichier));
        QVERIFY(QRegularExpression(QStringLiteral("__\\d\\d-\\d\\d\\.ghbak$")).match(fichier).hasMatch());
        QCOMPARE(QDir(dossier).entryList(QDir::Files), QStringList{QFileInfo(fichier).fileName()});
        QCOMPARE(Etats(d, QStringLiteral("ARCHIVE")), QStringLiteral("REUSSIE"));

        d.Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('SOCIETE', 'Après archive')"));
        const QString archive = RestaurerArchive(d, fichier);
        QCOMPARE(archive, BASE + QStringLiteral("_Restor_admin"));
        QVERIFY(EstBaseArchive(archive));
        QCOMPARE(BaseDeTravail(archive), BASE);
        {
            TData1 a;
            ConnecterTest(a, archive);
            QCOMPARE(a.Valeur(QStringLiteral("SELECT valeur FROM dbo.parametres WHERE cle = 'SOCIETE'")).toString(),
                     QStringLiteral("EURL ORMIZAN"));
            // The archive works as the working database does, change events included.
            a.OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
            a.Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('SOCIETE', 'Dans l''archive')"));
            QVERIFY(a.Valeur(QStringLiteral("SELECT count(*) FROM dbo.EV WHERE tb = 'parametres'")).toInt() == 1);
        }
        // Restoring again replaces the archive database, even while a session uses it.
        TData1 occupee;
        ConnecterTest(occupee, archive);
        QCOMPARE(RestaurerArchive(d, fichier), archive);
        TData1 a2;
        ConnecterTest(a2, archive);
        QCOMPARE(a2.Valeur(QStringLiteral("SELECT valeur FROM dbo.parametres WHERE cle = 'SOCIETE'")).toString(),
                 QStringLiteral("EURL ORMIZAN"));
        a2.Deconnecter();

        // An unreadable file is refused with pg_restore's words, before the archive is touched.
        const QString illisible = FDossier.path() + QStringLiteral("/illisible.ghbak");
        Ecrire(illisible, "pas une sauvegarde");
        QVERIFY(Texte([&] { RestaurerArchive(d, illisible); }).contains(QLatin1String("pg_restore")));
        QCOMPARE(d.Valeur(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = :p0"), {archive}).toInt(), 1);

        // A name the server does not accept as this database's archive (too long) is refused.
        const QString login = d.Login;
        d.Login = QString(60, QLatin1Char('x'));
        try {
            RestaurerArchive(d, fichier);
            QFAIL("restauration acceptée");
        } catch (const std::exception &e) {
            QCOMPARE(CodeErreur(e), 50040);
            QCOMPARE(MessageErreur(e), QStringLiteral("Restauration refusée : seule la base d'archive peut être remplacée."));
        }
        d.Login = login;

        // Only archive databases are dropped.
        SupprimerBaseArchive(d, BASE);
        SupprimerBaseArchive(d, archive);
        QCOMPARE(d.Valeur(QStringLiteral("SELECT string_agg(datname, ',') FROM pg_database WHERE datname LIKE :p0"),
                          {BASE + QLatin1Char('%')}).toString(), BASE);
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
