// Archives and backups through the server's backup service, as the run's server runs it
// (started with the server): real sessions of the software's login ask, the service writes
// the protected ZIP into the server's folder, lists it, restores it into the user's archive
// database, drops that database; two logins opening archives at once get two databases;
// the daily backup is taken once whatever the number of sessions; the requests the server
// or the service refuse; the paths the server names kept inside the backup folder; and the
// message a workstation gives when nobody takes its request.
#include "BaseTest.h"
#include "data/Archives.h"
#include "base/Erreurs.h"
#include "data/RequetePg.h"
#include "data/Sauvegardes.h"
#include "data/ServeurLocal.h"
#include "data/ServiceSauvegardes.h"
#include "data/TravauxSauvegardes.h"
#include "zip/U_ZipMdp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

// Extraction folders left in the server's folder.
QStringList Extractions()
{
    return QDir(DossierSauvegardesServeur()).entryList({QStringLiteral(".ouverture*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

class TestArchives : public QObject {
    Q_OBJECT
    QString FZip; // archive of the database in its first state
    QStringList FAEffacer;

    void Session(TData1 &d, const QString &login = QStringLiteral("admin"), const QString &mdp = QStringLiteral("admin"))
    {
        ConnecterTest(d, BASE);
        d.OuvrirSession(login, mdp);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(ServiceSauvegardes::Actif(), "le service des sauvegardes démarre avec le serveur de l'essai");
        CloneModele(BASE);
        TData1 d;
        Session(d);
        // A second administrator, for two archives opened at once, and a shift chief.
        d.Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'admin2', 'Admin Deux', 1, true, 'admin2')"));
        d.Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'chef9', 'Chef Neuf', 3, true, 'chef9')"));
    }

    void cleanupTestCase()
    {
        for (const QString &f : std::as_const(FAEffacer))
            QFile::remove(f);
        TData1 maitre;
        ConnecterProprietaire(maitre);
        maitre.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1_CHEMINS\" WITH (FORCE)").arg(BASE));
    }

    // Archive, change the working database, open the archive: the old state is there; the
    // session moves there and back; closing drops the archive database.
    void allerRetour()
    {
        TData1 d;
        Session(d);
        QStringList etapes;
        const TResultatArchivage r = ArchiverBase(d, [&](const QString &e, int) { if (!etapes.contains(e)) etapes << e; });
        FAEffacer << r.Fichier;
        QVERIFY(r.Avertissement.isEmpty());
        QVERIFY2(r.Fichier.startsWith(DossierSauvegardesServeur() + QLatin1Char('/') + BASE + QStringLiteral("__"))
                     && r.Fichier.endsWith(QLatin1String(".zip")),
                 qPrintable(r.Fichier));
        QVERIFY(ZipVerifier(r.Fichier));
        QVERIFY(!ZipVerifier(r.Fichier, QStringLiteral("mauvais-mot-de-passe")));
        QVERIFY(QDir(DossierSauvegardesServeur()).entryList({BASE + QStringLiteral("__*.ghbak*")}, QDir::Files).isEmpty());
        // Steps are seen as the workstation's reads meet them (a small database goes fast).
        for (const QString &e : std::as_const(etapes))
            QVERIFY2(QStringList({QStringLiteral("Sauvegarde de la base..."), QStringLiteral("Compression de l'archive..."),
                                  QStringLiteral("Vérification de l'archive...")}).contains(e), qPrintable(e));
        FZip = r.Fichier;
        // The service lists it.
        const TListeArchives l = ListerArchives(d);
        QCOMPARE(l.Dossier, DossierSauvegardesServeur());
        bool vue = false;
        for (const TArchiveServeur &a : l.Archives)
            vue = vue || (a.Nom == QFileInfo(FZip).fileName() && a.Taille == QFileInfo(FZip).size());
        QVERIFY(vue);

        d.Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('SOCIETE', 'Après archive')"));
        QList<int> pourcents;
        const QString archive = RestaurerArchive(d, FZip, [&](const QString &, int p) { pourcents << p; });
        QCOMPARE(archive, BASE + QStringLiteral("_Restor_admin"));
        QVERIFY(Extractions().isEmpty());
        for (int p : std::as_const(pourcents))
            QVERIFY(p >= -1 && p <= 100);

        QSignalSpy basculee(&d, &TData1::BaseBasculee);
        d.BasculerBase(archive);
        QCOMPARE(basculee.count(), 1);
        QVERIFY(d.ArchiveOuverte);
        QCOMPARE(Societe(d), QStringLiteral("EURL ORMIZAN"));
        QVERIFY(d.ADroit(QStringLiteral("ADMIN_PARAMETRES")));

        d.BasculerBase(BaseDeTravail(archive));
        QVERIFY(!d.ArchiveOuverte);
        QCOMPARE(Societe(d), QStringLiteral("Après archive"));
        SupprimerBaseArchive(d);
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
        QCOMPARE(Societe(d), QStringLiteral("Après archive"));
    }

    // Two administrators opening the same archive at the same moment get one database each.
    void deuxConnexions()
    {
        QVERIFY(!FZip.isEmpty());
        TData1 a, b;
        Session(a);
        Session(b, QStringLiteral("admin2"), QStringLiteral("admin2"));
        const TDemandeServeur da = DemanderAuServeur(a, DEMANDE_RESTAURER, QFileInfo(FZip).fileName());
        const TDemandeServeur db = DemanderAuServeur(b, DEMANDE_RESTAURER, QFileInfo(FZip).fileName());
        QString ra, rb, ea, eb;
        std::thread ta([&] { try { ra = AttendreDemande(da); } catch (const std::exception &e) { ea = MessageErreur(e); } });
        std::thread tb([&] { try { rb = AttendreDemande(db); } catch (const std::exception &e) { eb = MessageErreur(e); } });
        ta.join();
        tb.join();
        QVERIFY2(ea.isEmpty() && eb.isEmpty(), qPrintable(ea + eb));
        QCOMPARE(ra, BASE + QStringLiteral("_Restor_admin"));
        QCOMPARE(rb, BASE + QStringLiteral("_Restor_admin2"));
        QCOMPARE(Bases(a, ra) + Bases(a, rb), 2);
        a.BasculerBase(ra);
        b.BasculerBase(rb);
        a.Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('SOCIETE', 'Archive de admin')"));
        QCOMPARE(Societe(b), QStringLiteral("EURL ORMIZAN"));
        a.BasculerBase(BASE);
        b.BasculerBase(BASE);
        SupprimerBaseArchive(a);
        SupprimerBaseArchive(b);
        QCOMPARE(Bases(a, ra) + Bases(a, rb), 0);
    }

    // ZIPs of the server's folder that hold no readable backup, or that cannot be read at all:
    // refused with the reader's words, no extraction folder left, an older archive database
    // left alone.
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
        const QString ancienne = RestaurerArchive(d, FZip);
        QTemporaryDir source;
        const QString brut = source.filePath(QStringLiteral("illisible.ghbak"));
        const QString fichier = DossierSauvegardesServeur() + QLatin1Char('/') + BASE + QStringLiteral("_illisible.zip");
        FAEffacer << fichier;
        {
            QFile f(brut);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contenu);
        }
        QFile::remove(fichier);
        if (zip) {
            ZipCreer(brut, fichier);
        } else {
            QVERIFY(QFile::copy(FZip, fichier));
            QVERIFY(QFile::resize(fichier, QFileInfo(fichier).size() / 2));
        }
        const QString texte = Texte([&] { RestaurerArchive(d, fichier); });
        QVERIFY2(texte.contains(message), qPrintable(texte));
        QVERIFY(Extractions().isEmpty());
        QCOMPARE(Bases(d, ancienne), 1);
        SupprimerBaseArchive(d);
        QCOMPARE(Bases(d, ancienne), 0);
    }

    // Requests refused by the server (no session, right missing) or by the service (a name
    // that is not a bare archive name of its folder, a link leaving the folder).
    void refus_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("parametre");
        QTest::addColumn<QString>("message");
        QTest::newRow("sans session") << "" << "ARCHIVER" << "" << "Session non authentifiée";
        QTest::newRow("chef de poste : archive") << "chef9" << "ARCHIVER" << "" << "Accès refusé : le droit";
        QTest::newRow("chef de poste : liste") << "chef9" << "LISTER" << "" << "Accès refusé : le droit";
        QTest::newRow("remontée") << "admin" << "RESTAURER" << "../x.zip" << "Archive refusée : « ../x.zip »";
        QTest::newRow("chemin absolu") << "admin" << "RESTAURER" << "/etc/passwd" << "Archive refusée : « /etc/passwd »";
        QTest::newRow("lien sortant du dossier") << "admin" << "RESTAURER" << "%1_lien.zip" << "Archive refusée : « %1_lien.zip »";
        QTest::newRow("demande inconnue") << "admin" << "EFFACER" << "" << "Demande inconnue";
    }
    void refus()
    {
        QFETCH(QString, login);
        QFETCH(QString, type);
        QFETCH(QString, parametre);
        QFETCH(QString, message);
        parametre = parametre.arg(BASE);
        message = message.arg(BASE);
        QTemporaryDir ailleurs;
        const QString lien = DossierSauvegardesServeur() + QLatin1Char('/') + BASE + QStringLiteral("_lien.zip");
        QFile::remove(lien);
        QVERIFY(QFile::copy(FZip, ailleurs.filePath(QStringLiteral("x.zip"))));
        QVERIFY(QFile::link(ailleurs.filePath(QStringLiteral("x.zip")), lien));
        TData1 d;
        ConnecterTest(d, BASE);
        if (!login.isEmpty())
            d.OuvrirSession(login, login == QLatin1String("admin") ? QStringLiteral("admin") : login);
        const QString texte = Texte([&] { ExecuterDemande(d, type, parametre); });
        QFile::remove(lien);
        QVERIFY2(texte.contains(message), qPrintable(texte));
        QCOMPARE(Bases(d, BASE + QStringLiteral("_Restor_admin")), 0);
    }

    // Paths the server's procedures name for a backup (P_Archive, P_Sauvegarde_Auto, here made
    // to answer what a changed server could): the service writes, renames and deletes only
    // inside the backup folder, links followed; a refusal is recorded, nothing outside changes.
    // %1: the backup folder, %2: a folder outside it.
    void cheminsDuServeur_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("attendu"); // the file kept, or empty when refused
        QTest::newRow("archive dans le dossier") << "P_Archive" << "%1/essai.ghbak" << "%1/essai.zip";
        QTest::newRow("archive : remontée") << "P_Archive" << "%1/../essai.ghbak" << QString();
        QTest::newRow("archive : dossier nommé par remontée") << "P_Archive" << "%2/../sauvegardes/essai.ghbak" << QString();
        QTest::newRow("archive : chemin absolu ailleurs") << "P_Archive" << "%2/essai.ghbak" << QString();
        QTest::newRow("archive : lien vers l'extérieur") << "P_Archive" << "%1/lien.ghbak" << QString();
        QTest::newRow("archive : lien à la place du zip") << "P_Archive" << "%1/lien.ghbak.ghbak" << "%1/lien.ghbak.ghbak";
        QTest::newRow("sauvegarde du jour dans le dossier") << "P_Sauvegarde_Auto" << "jour.bak" << "%1/jour.bak";
        QTest::newRow("sauvegarde du jour : remontée") << "P_Sauvegarde_Auto" << "../jour.bak" << QString();
        QTest::newRow("sauvegarde du jour : chemin absolu") << "P_Sauvegarde_Auto" << "%2/jour.bak" << QString();
        QTest::newRow("sauvegarde du jour : lien vers l'extérieur") << "P_Sauvegarde_Auto" << "lien.ghbak" << QString();
    }
    void cheminsDuServeur()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, nom);
        QFETCH(QString, attendu);
        const QString base = BASE + QStringLiteral("_CHEMINS");
        CloneModele(base);
        QTemporaryDir racine;
        const QString dossier = racine.filePath(QStringLiteral("sauvegardes"));
        const QString dehors = racine.filePath(QStringLiteral("dehors"));
        QVERIFY(QDir().mkpath(dossier) && QDir().mkpath(dehors));
        const auto remplir = [&](QString t) { return t.replace(QLatin1String("%1"), dossier).replace(QLatin1String("%2"), dehors); };
        nom = remplir(nom);
        attendu = remplir(attendu);
        // Files outside that links of the folder point to: they must stay as they are.
        for (const QString &f : {QStringLiteral("cible.ghbak"), QStringLiteral("cible.zip")}) {
            QFile c(dehors + QLatin1Char('/') + f);
            QVERIFY(c.open(QIODevice::WriteOnly));
            c.write("intact");
        }
        QVERIFY(QFile::link(dehors + QStringLiteral("/cible.ghbak"), dossier + QStringLiteral("/lien.ghbak")));
        QVERIFY(QFile::link(dehors + QStringLiteral("/cible.zip"), dossier + QStringLiteral("/lien.ghbak.zip")));
        {
            const TConnexionPg admin(ServeurLocal::OuvrirAdministration(base));
            const QByteArray litteral = "'" + nom.toUtf8().replace("'", "''") + "'";
            if (procedure == QLatin1String("P_Archive"))
                ExecuterPg(admin, "CREATE OR REPLACE FUNCTION dbo.P_Archive(action char(1), chemin varchar DEFAULT NULL, "
                                  "base varchar DEFAULT NULL) RETURNS varchar LANGUAGE sql AS $$ "
                                  "INSERT INTO dbo.sauvegardes (type, fichier, pid, debut_processus) VALUES ('ARCHIVE', " + litteral
                                  + ", pg_backend_pid(), dbo.F_Debut_Processus()) RETURNING fichier $$");
            else
                ExecuterPg(admin, "CREATE OR REPLACE FUNCTION dbo.P_Sauvegarde_Auto() RETURNS TABLE (sauvegarde_faite boolean, "
                                  "derniere_sauvegarde timestamp, fichier varchar) LANGUAGE sql AS $$ "
                                  "INSERT INTO dbo.sauvegardes (type, fichier, pid, debut_processus) VALUES ('AUTO', " + litteral
                                  + ", pg_backend_pid(), dbo.F_Debut_Processus()) "
                                  "RETURNING true, localtimestamp::timestamp, fichier $$");
        }
        const TConnexionPg c(ServeurLocal::ConnexionSocket(ServeurLocal::Port(), base, Deploiement::RoleProprietaire()));
        TTravailServeur t;
        t.Connexion = c;
        t.Outils = EnvironnementOutilsPg(c);
        t.Dossier = dossier;
        QString garde, avertissement;
        const QString texte = Texte([&] {
            if (procedure == QLatin1String("P_Archive")) {
                const TResultatArchivage r = ArchiverSurServeur(t);
                garde = r.Fichier;
                avertissement = r.Avertissement;
            } else {
                garde = SauvegardeDuJour(t);
            }
        });
        const QString etat = ValeurPg(c, "SELECT etat || coalesce(' ' || message, '') FROM dbo.sauvegardes ORDER BY id DESC LIMIT 1");
        if (attendu.isEmpty()) {
            QVERIFY2(texte.startsWith(QStringLiteral("Chemin refusé : ")), qPrintable(texte));
            QVERIFY2(etat.startsWith(QStringLiteral("ECHEC Chemin refusé")), qPrintable(etat));
            QCOMPARE(QDir(dossier).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot),
                     QStringList({QStringLiteral("lien.ghbak"), QStringLiteral("lien.ghbak.zip")}));
        } else {
            QCOMPARE(texte, QStringLiteral("(aucune erreur)"));
            QCOMPARE(garde, attendu);
            QVERIFY(QFileInfo(garde).isFile() && QFileInfo(garde).size() > 1000);
            QVERIFY2(etat == QLatin1String("REUSSIE"), qPrintable(etat));
            // A ZIP that would have been written through a link is given up: the backup stays.
            QCOMPARE(avertissement.isEmpty(), !garde.endsWith(QLatin1String(".ghbak")));
        }
        QCOMPARE(QDir(dehors).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList({QStringLiteral("cible.ghbak"), QStringLiteral("cible.zip")}));
        QCOMPARE(QDir(racine.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
        for (const QString &f : {QStringLiteral("cible.ghbak"), QStringLiteral("cible.zip")}) {
            QFile l(dehors + QLatin1Char('/') + f);
            QVERIFY(l.open(QIODevice::ReadOnly));
            QCOMPARE(l.readAll(), QByteArray("intact"));
        }
    }

    // The daily backup: however many sessions open, one request, one backup in 20 hours.
    void sauvegardeDuJour()
    {
        TData1 proprietaire;
        ConnecterProprietaire(proprietaire, BASE);
        proprietaire.Executer(QStringLiteral("UPDATE dbo.sauvegardes SET fin = fin - interval '21 hours', debut = debut - interval '21 hours'"));
        std::vector<std::unique_ptr<TData1>> sessions;
        for (int i = 0; i < 4; ++i) {
            sessions.push_back(std::make_unique<TData1>());
            ConnecterTest(*sessions.back(), BASE);
            BrancherSauvegardeAuto(*sessions.back());
            sessions.back()->OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
        }
        const QString etat = QStringLiteral(
            "SELECT string_agg(etat, ',' ORDER BY id) FROM dbo.demandes_serveur WHERE type = 'SAUVEGARDE_AUTO'");
        QTRY_COMPARE_WITH_TIMEOUT(proprietaire.Valeur(etat).toString(), QStringLiteral("REUSSIE"), 60000);
        const QString fichier = proprietaire.Valeur(QStringLiteral("SELECT resultat FROM dbo.demandes_serveur WHERE type = 'SAUVEGARDE_AUTO'")).toString();
        FAEffacer << fichier;
        QVERIFY2(fichier.startsWith(DossierSauvegardesServeur() + QLatin1Char('/') + BASE + QStringLiteral("_auto_")), qPrintable(fichier));
        QVERIFY(QFileInfo(fichier).isFile());
        QCOMPARE(proprietaire.Valeur(QStringLiteral("SELECT count(*) FROM dbo.sauvegardes WHERE type = 'AUTO' AND fin > localtimestamp - interval '1 hour'")).toInt(), 1);
        // Later sessions of the day ask nothing more.
        TData1 apres;
        ConnecterTest(apres, BASE);
        BrancherSauvegardeAuto(apres);
        apres.OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
        QCOMPARE(proprietaire.Valeur(etat).toString(), QStringLiteral("REUSSIE"));
    }

    // An opened archive has its planner statistics before the workstation reads it: the
    // estimate of the journal's lines of one table is that table's count, not the planner's
    // blind guess (half a percent of the lines).
    void statistiquesApresOuverture()
    {
        TData1 proprietaire;
        ConnecterProprietaire(proprietaire, BASE);
        proprietaire.Executer(QStringLiteral(
            "INSERT INTO dbo.journal_audit (utilisateur_id, poste_travail, table_nom, enregistrement_id, action) "
            "SELECT 1, 'POSTE', 'essai_statistiques', g::text, 'INSERT' FROM generate_series(1, 4000) g"));
        TData1 d;
        Session(d);
        const TResultatArchivage r = ArchiverBase(d);
        FAEffacer << r.Fichier;
        const QString archive = RestaurerArchive(d, r.Fichier);
        d.BasculerBase(archive);
        const QJsonArray plan = QJsonDocument::fromJson(
                                    d.Valeur(QStringLiteral("EXPLAIN (FORMAT JSON) SELECT * FROM dbo.journal_audit "
                                                            "WHERE table_nom = 'essai_statistiques'"))
                                        .toString()
                                        .toUtf8())
                                    .array();
        const double estimees = plan.at(0).toObject().value(QStringLiteral("Plan")).toObject().value(QStringLiteral("Plan Rows")).toDouble();
        QVERIFY2(estimees >= 3000 && estimees <= 5000, qPrintable(QString::number(estimees)));
        d.BasculerBase(BASE);
        SupprimerBaseArchive(d);
    }

    // A request nobody takes fails on the workstation with the "ne répond pas" message once its
    // delay is over. Here the request is left in an archive database, which the service never
    // serves.
    void serviceMuet()
    {
        QVERIFY(!FZip.isEmpty());
        TData1 d;
        Session(d);
        const QString archive = RestaurerArchive(d, FZip);
        d.BasculerBase(archive);
        const TDemandeServeur demande = DemanderAuServeur(d, DEMANDE_LISTER);
        QElapsedTimer t;
        t.start();
        const QString texte = Texte([&] { AttendreDemande(demande); });
        const qint64 duree = t.elapsed();
        QCOMPARE(texte, MessageServiceAbsent());
        QVERIFY(texte.startsWith(QStringLiteral("Le service des sauvegardes du serveur ne répond pas")));
        QVERIFY2(duree >= (DELAI_PRISE_DEMANDE_S - 1) * 1000 && duree < (DELAI_PRISE_DEMANDE_S + 4) * 1000,
                 qPrintable(QString::number(duree)));
        d.BasculerBase(BASE);
        SupprimerBaseArchive(d);
        QCOMPARE(Bases(d, archive), 0);
    }
};

QTEST_GUILESS_MAIN(TestArchives)
#include "test_archives.moc"
