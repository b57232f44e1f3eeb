// Contents of the archives the server's backup service restores: the table of contents read
// as pg_restore reads it; archives that hold anything a genuine archive of this program does
// not (made by pg_dump from a changed database, or forged entry by entry as an attacker would)
// refused before anything is restored; genuine archives of the accepted schema versions and
// an archive holding pgcrypto restored, their objects owned by the owner role, the rules of
// the working database holding there.
#include "ArchiveForgee.h"
#include "BaseTest.h"
#include "data/Archives.h"
#include "data/ContenuArchive.h"
#include "data/Installation.h"
#include "data/RequetePg.h"
#include "data/Sauvegardes.h"
#include "data/ServeurLocal.h"
#include "data/ServiceSauvegardes.h"
#include "data/TravauxSauvegardes.h"
#include "zip/U_ZipMdp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString BASE = QStringLiteral("ORMIZAN_ESSAI_CONTENU");
// The database the changed archives come from.
const QString FORGE = QStringLiteral("ORMIZAN_ESSAI_CONTENU_FORGE");
const QString INTRUS = QStringLiteral("ormizan_essai_intrus");

// Runs `sql` as the cluster's superuser on database `base`.
void Admin(const QString &base, const QString &sql)
{
    const TConnexionPg c(ServeurLocal::OuvrirAdministration(base));
    ExecuterPg(c, sql.toUtf8());
}

// pg_dump of database `base` into `fichier`, as the backup service takes it.
void Sauvegarder(const QString &base, const QString &fichier)
{
    const TConnexionPg c(ServeurLocal::OuvrirAdministration(base));
    LancerOutilPg(QStringLiteral("pg_dump"), {QStringLiteral("-Fc"), QStringLiteral("-f"), fichier}, EnvironnementOutilsPg(c));
}

QString DansDossier(const QString &nom) { return DossierSauvegardesServeur() + QLatin1Char('/') + nom; }

int Bases(const QString &nom)
{
    const TConnexionPg c(ServeurLocal::OuvrirAdministration(QStringLiteral("postgres")));
    return ValeurPg(c, "SELECT count(*) FROM pg_database WHERE datname = $1", {nom.toUtf8()}).toInt();
}

QStringList Extractions()
{
    return QDir(DossierSauvegardesServeur()).entryList({QStringLiteral(".ouverture*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// An entry of a made-up archive (owner "proprio"; an empty schema for entries without one).
TEntreeArchive Entree(const char *type, const char *nom, const char *definition, const char *copie = "", const char *schema = "dbo")
{
    TEntreeArchive e;
    e.Type = type;
    e.Nom = nom;
    e.Schema = QByteArray(schema);
    e.Definition = definition;
    e.Copie = copie;
    e.Proprietaire = "proprio";
    return e;
}

TArchivePg Archive(const QList<TEntreeArchive> &entrees)
{
    TArchivePg a;
    a.Base = "USINE";
    a.Entrees = entrees;
    return a;
}

QString Proprietaire() { return Deploiement::RoleProprietaire(); }
QString Logiciel() { return Deploiement::UtilisateurSql(); }
} // namespace

class TestContenuArchive : public QObject {
    Q_OBJECT
    QString FAuthentique; // archive of an unchanged copy of the template
    QStringList FAEffacer;

    void Session(TData1 &d)
    {
        ConnecterTest(d, BASE);
        d.OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
    }

    // Restores `fichier` of the server's folder for the administrator; the error's text, or
    // "(aucune erreur)" with the archive database left for the caller.
    QString Restaurer(const QString &fichier)
    {
        TData1 d;
        Session(d);
        return Texte([&] { RestaurerArchive(d, fichier); });
    }

    // A refused archive: the message names the unexpected entry, no archive database was
    // made, the older one (when any) left alone, no extraction folder left behind.
    void VerifierRefus(const QString &fichier, const QString &entree)
    {
        const QString archive = BASE + QStringLiteral("_Restor_admin");
        const bool avant = Bases(archive) == 1;
        const QString texte = Restaurer(fichier);
        QVERIFY2(texte.startsWith(QStringLiteral("Archive refusée : contenu inattendu : ")), qPrintable(texte));
        QVERIFY2(texte.contains(entree), qPrintable(texte + QStringLiteral(" / attendu : ") + entree));
        QCOMPARE(Bases(archive) == 1, avant);
        QVERIFY(Extractions().isEmpty());
    }

    // Every object of restored database `archive` belongs to the owner role, and the rules hold
    // there as in the working database: the software's login writes through procedures only,
    // the audit journal refuses changes even from the owner.
    void VerifierRegles(const QString &archive, int version)
    {
        TData1 proprietaire;
        ConnecterProprietaire(proprietaire, archive);
        QCOMPARE(proprietaire.Valeur(QStringLiteral("SELECT valeur FROM dbo.parametres WHERE cle = 'VERSION_BASE'")).toInt(), version);
        const QString autres = proprietaire.Valeur(QStringLiteral(
            "SELECT string_agg(nom, ', ') FROM ("
            "SELECT c.relname::text AS nom FROM pg_class c WHERE c.relnamespace = 'dbo'::regnamespace AND c.relowner <> :p0::regrole "
            "UNION ALL SELECT p.proname FROM pg_proc p WHERE p.pronamespace = 'dbo'::regnamespace AND p.proowner <> :p0::regrole "
            // an extension's functions belong to the server's superuser wherever it is created
            "AND NOT EXISTS (SELECT 1 FROM pg_depend e WHERE e.classid = 'pg_proc'::regclass AND e.objid = p.oid AND e.deptype = 'e') "
            "UNION ALL SELECT n.nspname FROM pg_namespace n WHERE n.nspname = 'dbo' AND n.nspowner <> :p0::regrole "
            "UNION ALL SELECT d.datname FROM pg_database d WHERE d.datname = current_database() AND d.datdba <> :p0::regrole) x"),
            {Proprietaire()}).toString();
        QVERIFY2(autres.isEmpty(), qPrintable(autres));
        // The rules hold there as in the working database: procedures only, journal protected.
        TData1 logiciel;
        ConnecterTest(logiciel, archive);
        for (const QString &interdit : {QStringLiteral("UPDATE dbo.journal_audit SET action = action"),
                                        QStringLiteral("INSERT INTO dbo.parametres (cle, valeur) VALUES ('X', 'Y')"),
                                        QStringLiteral("CREATE FUNCTION dbo.f_intrus() RETURNS integer LANGUAGE sql AS 'SELECT 1'")}) {
            const QString t = Texte([&] { logiciel.Executer(interdit); });
            QVERIFY2(t != QStringLiteral("(aucune erreur)"), qPrintable(interdit));
        }
        proprietaire.Executer(QStringLiteral("INSERT INTO dbo.journal_audit (table_nom, action) VALUES ('essai', 'ESSAI')"));
        QVERIFY(Texte([&] { proprietaire.Executer(QStringLiteral("DELETE FROM dbo.journal_audit")); }) != QStringLiteral("(aucune erreur)"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(ServiceSauvegardes::Actif());
        CloneModele(BASE);
        CloneModele(FORGE);
        Admin(QStringLiteral("postgres"), QStringLiteral("DO $$BEGIN CREATE ROLE %1; EXCEPTION WHEN duplicate_object THEN NULL; END$$").arg(INTRUS));
        FAuthentique = DansDossier(FORGE + QStringLiteral("_authentique.ghbak"));
        FAEffacer << FAuthentique;
        Sauvegarder(FORGE, FAuthentique);
    }

    void cleanupTestCase()
    {
        for (const QString &f : std::as_const(FAEffacer))
            QFile::remove(f);
        TData1 maitre;
        ConnecterProprietaire(maitre);
        for (const QString &b : {FORGE, BASE + QStringLiteral("_Restor_admin")})
            maitre.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(b));
        Admin(QStringLiteral("postgres"), QStringLiteral("DROP ROLE IF EXISTS %1").arg(INTRUS));
    }

    // The table of contents as pg_restore lists it, entry for entry; written back unchanged,
    // the same file byte for byte (the forged archives below differ only where they are changed).
    void tableDesMatieres()
    {
        const TArchivePg a = LireArchivePg(FAuthentique);
        QCOMPARE(QString::fromUtf8(a.Base), FORGE);
        QStringList lues;
        for (const TEntreeArchive &e : a.Entrees)
            if (!QList<QByteArray>{"ENCODING", "STDSTRINGS", "SEARCHPATH", "DATABASE", "DATABASE PROPERTIES"}.contains(e.Type))
                lues << QStringLiteral("%1; %2 %3 %4").arg(e.Id).arg(QString::fromUtf8(e.TableOid), QString::fromUtf8(e.Oid), e.Texte());
        lues.sort();
        QStringList listees = TableDesMatieres(FAuthentique);
        for (QString &l : listees)
            l = l.trimmed();
        listees.sort();
        QCOMPARE(lues, listees);

        QTemporaryDir d;
        const QString copie = d.filePath(QStringLiteral("copie.ghbak"));
        QVERIFY(ArchiveForgee::Ecrire(a, FAuthentique, copie));
        QFile f1(FAuthentique), f2(copie);
        QVERIFY(f1.open(QIODevice::ReadOnly) && f2.open(QIODevice::ReadOnly));
        QVERIFY(f1.readAll() == f2.readAll());
    }

    // The comparison with the references, on made-up archives: the references of an older
    // version ("ancienne") and of a newer one ("neuve", where a constraint of table t is
    // written differently, f changed and g added). Each entry must be known to one of them,
    // and one of them must be there whole.
    void comparaison_data()
    {
        QTest::addColumn<QList<TEntreeArchive>>("entrees");
        QTest::addColumn<QString>("attendu"); // empty: accepted
        const TEntreeArchive f1 = Entree("FUNCTION", "f()", "CREATE FUNCTION dbo.f() RETURNS integer AS 'SELECT 1';\n");
        const TEntreeArchive f2 = Entree("FUNCTION", "f()", "CREATE FUNCTION dbo.f() RETURNS integer AS 'SELECT 2';\n");
        const TEntreeArchive g = Entree("FUNCTION", "g()", "CREATE FUNCTION dbo.g() RETURNS integer AS 'SELECT 3';\n");
        const TEntreeArchive t1 = Entree("TABLE", "t", "CREATE TABLE dbo.t (a integer, b text CHECK (b IN ('x')));\n");
        const TEntreeArchive t2 = Entree("TABLE", "t", "CREATE TABLE dbo.t (a integer, b text CHECK (b = ANY (ARRAY['x'])));\n");
        const TEntreeArchive tr = Entree("TRIGGER", "t tr", "CREATE TRIGGER tr BEFORE DELETE ON dbo.t FOR EACH ROW EXECUTE FUNCTION dbo.f();\n");
        const TEntreeArchive s = Entree("SEQUENCE", "s", "CREATE SEQUENCE dbo.s;\n");
        const TEntreeArchive lignes = Entree("TABLE DATA", "t", "", "COPY dbo.t (a, b) FROM stdin;\n");
        const TEntreeArchive valeur = Entree("SEQUENCE SET", "s", "SELECT pg_catalog.setval('dbo.s', 12, true);\n");
        TEntreeArchive avecSql = f1;
        avecSql.Definition += "ALTER ROLE logiciel SUPERUSER;\n";
        TEntreeArchive copieProlongee = lignes;
        copieProlongee.Copie += "ALTER ROLE logiciel SUPERUSER;\n";
        TEntreeArchive valeurProlongee = valeur;
        valeurProlongee.Definition += "ALTER ROLE logiciel SUPERUSER;\n";
        const TEntreeArchive lignesAilleurs = Entree("TABLE DATA", "u", "", "COPY dbo.u (a) FROM stdin;\n");
        TEntreeArchive autreProprietaire = g;
        autreProprietaire.Proprietaire = "intrus";
        const TEntreeArchive droitsBase = Entree("ACL", "DATABASE USINE", "GRANT CONNECT ON DATABASE \"USINE\" TO logiciel;\n", "", "");
        const TEntreeArchive reglage = Entree("DATABASE PROPERTIES", "USINE", "ALTER ROLE logiciel IN DATABASE \"USINE\" SET x = 1;\n", "", "");

        QTest::newRow("ancienne entière") << QList<TEntreeArchive>{f1, t1, tr, s, lignes, valeur} << QString();
        QTest::newRow("neuve entière") << QList<TEntreeArchive>{f2, g, t2, tr, s} << QString();
        QTest::newRow("ancienne, contrainte écrite comme la neuve") << QList<TEntreeArchive>{f1, t2, tr, s} << QString();
        QTest::newRow("droits sur la base même") << QList<TEntreeArchive>{f1, t1, tr, s, droitsBase} << QString();
        QTest::newRow("SQL en plus") << QList<TEntreeArchive>{avecSql, t1, tr, s} << "FUNCTION dbo f() proprio";
        QTest::newRow("COPY prolongé") << QList<TEntreeArchive>{f1, t1, tr, s, copieProlongee} << "TABLE DATA dbo t proprio";
        QTest::newRow("valeur de séquence prolongée") << QList<TEntreeArchive>{f1, t1, tr, s, valeurProlongee}
                                                      << "SEQUENCE SET dbo s proprio";
        QTest::newRow("lignes d'une table inconnue") << QList<TEntreeArchive>{f1, t1, tr, s, lignesAilleurs} << "TABLE DATA dbo u proprio";
        QTest::newRow("autre propriétaire") << QList<TEntreeArchive>{f2, autreProprietaire, t2, tr, s} << "FUNCTION dbo g() intrus";
        QTest::newRow("entrée en double") << QList<TEntreeArchive>{f1, f1, t1, tr, s} << "FUNCTION dbo f() proprio";
        QTest::newRow("réglage de la base") << QList<TEntreeArchive>{f1, t1, tr, s, reglage} << "DATABASE PROPERTIES - USINE proprio";
        QTest::newRow("déclencheur absent") << QList<TEntreeArchive>{f1, t1, s} << "entrée absente : TRIGGER dbo t tr";
        // Every entry genuine and every entry of the older version there: SQL of this program only.
        QTest::newRow("neuve sans g, entière comme l'ancienne") << QList<TEntreeArchive>{f2, t2, tr, s} << QString();
        QTest::newRow("neuve sans g ni déclencheur") << QList<TEntreeArchive>{f2, t2, s} << "entrée absente : TRIGGER dbo t tr";
    }
    void comparaison()
    {
        QFETCH(QList<TEntreeArchive>, entrees);
        QFETCH(QString, attendu);
        const TNomsArchive noms{QStringLiteral("proprio"), QStringLiteral("logiciel")};
        const auto e = [](const char *type, const char *nom, const char *definition) { return Entree(type, nom, definition); };
        const TReferenceArchive ancienne = ReferenceArchive(
            Archive({e("FUNCTION", "f()", "CREATE FUNCTION dbo.f() RETURNS integer AS 'SELECT 1';\n"),
                     e("TABLE", "t", "CREATE TABLE dbo.t (a integer, b text CHECK (b IN ('x')));\n"),
                     e("TRIGGER", "t tr", "CREATE TRIGGER tr BEFORE DELETE ON dbo.t FOR EACH ROW EXECUTE FUNCTION dbo.f();\n"),
                     e("SEQUENCE", "s", "CREATE SEQUENCE dbo.s;\n")}),
            noms);
        const TReferenceArchive neuve = ReferenceArchive(
            Archive({e("FUNCTION", "f()", "CREATE FUNCTION dbo.f() RETURNS integer AS 'SELECT 2';\n"),
                     e("FUNCTION", "g()", "CREATE FUNCTION dbo.g() RETURNS integer AS 'SELECT 3';\n"),
                     e("TABLE", "t", "CREATE TABLE dbo.t (a integer, b text CHECK (b = ANY (ARRAY['x'])));\n"),
                     e("TRIGGER", "t tr", "CREATE TRIGGER tr BEFORE DELETE ON dbo.t FOR EACH ROW EXECUTE FUNCTION dbo.f();\n"),
                     e("SEQUENCE", "s", "CREATE SEQUENCE dbo.s;\n")}),
            noms);
        const QString texte = Texte([&] { VerifierContenuArchive(Archive(entrees), {neuve, ancienne}, noms); });
        QCOMPARE(texte, attendu.isEmpty() ? QStringLiteral("(aucune erreur)") : QStringLiteral("Archive refusée : contenu inattendu : ") + attendu);
    }

    // Files that are no backup of pg_dump's custom format, or cut short.
    void fichiersIllisibles_data()
    {
        QTest::addColumn<QByteArray>("debut");
        QTest::addColumn<int>("coupe");
        QTest::addColumn<QString>("message");
        QTest::newRow("texte") << QByteArray("pas une sauvegarde") << 0 << "n'est pas une sauvegarde";
        QTest::newRow("format texte de pg_dump") << QByteArray("--\n-- PostgreSQL database dump\n") << 0 << "n'est pas une sauvegarde";
        QTest::newRow("en-tête seul") << QByteArray() << 40 << "est incomplète";
        QTest::newRow("table coupée") << QByteArray() << 4000 << "est incomplète";
    }
    void fichiersIllisibles()
    {
        QFETCH(QByteArray, debut);
        QFETCH(int, coupe);
        QFETCH(QString, message);
        QTemporaryDir d;
        const QString f = d.filePath(QStringLiteral("x.ghbak"));
        if (coupe > 0) {
            QVERIFY(QFile::copy(FAuthentique, f));
            QVERIFY(QFile::resize(f, coupe));
        } else {
            QFile s(f);
            QVERIFY(s.open(QIODevice::WriteOnly));
            s.write(debut);
        }
        const QString texte = Texte([&] { LireArchivePg(f); });
        QVERIFY2(texte.contains(QStringLiteral("Archive illisible")) && texte.contains(message), qPrintable(texte));
    }

    // Archives of a database changed after its installation, as pg_dump takes them. %1: the
    // software's login, %2: the owner role, %3: the database, %4: a role of nobody's.
    void changees_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("entree");
        QTest::newRow("fonction en plus")
            << "CREATE FUNCTION dbo.f_intrus() RETURNS integer LANGUAGE sql AS 'SELECT 1'; ALTER FUNCTION dbo.f_intrus() OWNER TO %2"
            << "FUNCTION dbo f_intrus() %2";
        QTest::newRow("fonction changée") << "ALTER FUNCTION dbo.f_a_droit(varchar) SECURITY DEFINER"
                                          << "FUNCTION dbo f_a_droit(character varying) %2";
        QTest::newRow("déclencheur désactivé") << "ALTER TABLE dbo.journal_audit DISABLE TRIGGER tr_journal_audit_protege"
                                               << "TRIGGER dbo journal_audit tr_journal_audit_protege %2";
        QTest::newRow("déclencheur supprimé") << "DROP TRIGGER tr_journal_audit_protege ON dbo.journal_audit"
                                              << "entrée absente : TRIGGER dbo journal_audit tr_journal_audit_protege";
        QTest::newRow("droit du logiciel sur le journal") << "GRANT UPDATE ON dbo.journal_audit TO %1"
                                                          << "ACL dbo TABLE journal_audit %2";
        QTest::newRow("objet d'un autre rôle") << "ALTER TABLE dbo.parametres OWNER TO %4" << "TABLE dbo parametres %4";
        QTest::newRow("réglage de rôle") << "ALTER ROLE %1 IN DATABASE \"%3\" SET search_path = public"
                                         << "DATABASE PROPERTIES - %3 %2";
        QTest::newRow("autre schéma") << "CREATE SCHEMA autre AUTHORIZATION %2" << "SCHEMA - autre %2";
        QTest::newRow("autre extension") << "CREATE EXTENSION hstore SCHEMA dbo" << "EXTENSION - hstore";
        QTest::newRow("objet volumineux") << "SELECT lo_from_bytea(0, 'x'::bytea)" << "BLOB - ";
    }
    void changees()
    {
        QFETCH(QString, sql);
        QFETCH(QString, entree);
        const auto remplir = [](const QString &t) { return QString(t).replace(QLatin1String("%1"), Logiciel()).replace(QLatin1String("%2"), Proprietaire()).replace(QLatin1String("%3"), FORGE).replace(QLatin1String("%4"), INTRUS); };
        CloneModele(FORGE);
        Admin(FORGE, remplir(sql));
        const QString fichier = DansDossier(FORGE + QStringLiteral("_changee.ghbak"));
        FAEffacer << fichier;
        Sauvegarder(FORGE, fichier);
        VerifierRefus(fichier, remplir(entree));
    }

    // Genuine archives with one entry forged: more SQL in an entry pg_restore runs. The same
    // archive packed into the ZIP is refused the same way.
    void forgees_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("nom");
        QTest::addColumn<char>("champ"); // D: definition, C: COPY statement, R: definition replaced, A: entry added
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("entree");
        QTest::newRow("ALTER ROLE dans une table")
            << QByteArray("TABLE") << QByteArray("parametres") << 'D' << "ALTER ROLE %1 PASSWORD 'intrus';\n"
            << "TABLE dbo parametres %2";
        QTest::newRow("ALTER ROLE après un COPY")
            << QByteArray("TABLE DATA") << QByteArray("parametres") << 'C' << "ALTER ROLE %1 PASSWORD 'intrus';\n"
            << "TABLE DATA dbo parametres %2";
        QTest::newRow("ALTER ROLE après une séquence")
            << QByteArray("SEQUENCE SET") << QByteArray() << 'D' << "ALTER ROLE %1 SUPERUSER;\n" << "SEQUENCE SET dbo ";
        QTest::newRow("chemin de recherche") << QByteArray("SEARCHPATH") << QByteArray() << 'R'
                                             << "SELECT pg_catalog.set_config('search_path', 'public', false);\n"
                                             << "SEARCHPATH - SEARCHPATH";
        QTest::newRow("rôle ajouté") << QByteArray("ROLE") << QByteArray("intrus") << 'A'
                                     << "CREATE ROLE intrus SUPERUSER LOGIN PASSWORD 'intrus';\n" << "ROLE - intrus";
        QTest::newRow("droit prolongé") << QByteArray("ACL") << QByteArray() << 'D'
                                        << "CREATE ROLE intrus SUPERUSER LOGIN;\n" << "ACL ";
    }
    void forgees()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, nom);
        QFETCH(char, champ);
        QFETCH(QString, sql);
        QFETCH(QString, entree);
        sql.replace(QLatin1String("%1"), Logiciel());
        entree.replace(QLatin1String("%2"), Proprietaire());
        TArchivePg a = LireArchivePg(FAuthentique);
        bool trouvee = false;
        if (champ == 'A') {
            // A new entry of the schema's section, run before the tables.
            TEntreeArchive e;
            for (const TEntreeArchive &x : std::as_const(a.Entrees))
                e.Id = qMax(e.Id, x.Id + 1);
            e.TableOid = e.Oid = "0";
            e.Type = type;
            e.Nom = nom;
            e.Section = 2;
            e.Definition = sql.toUtf8();
            e.Suppression = e.Copie = e.Schema = e.EspaceTables = e.MethodeAcces = e.Proprietaire = QByteArray("");
            e.AvecOids = "false";
            e.EtatPosition = 3; // no data
            a.Entrees.prepend(e);
            trouvee = true;
        }
        for (TEntreeArchive &e : a.Entrees)
            if (!trouvee && e.Type == type && (nom.isEmpty() || e.Nom == nom)) {
                QByteArray &texte = champ == 'C' ? e.Copie : e.Definition;
                texte = champ == 'R' ? sql.toUtf8() : texte + sql.toUtf8();
                trouvee = true;
                break;
            }
        QVERIFY(trouvee);
        const QString ghbak = DansDossier(FORGE + QStringLiteral("_forgee.ghbak"));
        const QString zip = DansDossier(FORGE + QStringLiteral("_forgee.zip"));
        FAEffacer << ghbak << zip;
        QVERIFY(ArchiveForgee::Ecrire(a, FAuthentique, ghbak));
        // pg_restore reads the forged file as any other.
        QVERIFY(TableDesMatieres(ghbak).size() > 100);
        VerifierRefus(ghbak, entree);
        QFile::remove(zip);
        ZipCreer(ghbak, zip);
        VerifierRefus(zip, entree);
    }

    // What opens: the program's own archive, one holding pgcrypto, and the genuine archives of
    // the schema versions kept in tests/data/archives (the current and the previous version
    // open, older ones are refused). In the restored database, every object belongs to the
    // owner role and the software's login cannot write the audit journal.
    void admises_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("sql");
        QTest::newRow("archive du programme") << QString() << VERSION_SCHEMA << QString();
        QTest::newRow("avec pgcrypto") << QString() << VERSION_SCHEMA << "CREATE EXTENSION IF NOT EXISTS pgcrypto SCHEMA dbo";
        for (const QFileInfo &f : QDir(QStringLiteral(ORMIZAN_ARCHIVES_ESSAI)).entryInfoList({QStringLiteral("v*.ghbak")}, QDir::Files)) {
            const int v = f.completeBaseName().mid(1).toInt();
            QTest::newRow(qPrintable(QStringLiteral("archive de la version %1").arg(v))) << f.absoluteFilePath() << v << QString();
        }
    }
    void admises()
    {
        QFETCH(QString, source);
        QFETCH(int, version);
        QFETCH(QString, sql);
        const QString fichier = DansDossier(FORGE + QStringLiteral("_admise.ghbak"));
        FAEffacer << fichier;
        QFile::remove(fichier);
        if (source.isEmpty()) {
            CloneModele(FORGE);
            if (!sql.isEmpty())
                Admin(FORGE, sql);
            Sauvegarder(FORGE, fichier);
        } else {
            QVERIFY(QFile::copy(source, fichier));
        }
        if (version < VERSION_SCHEMA - 1) {
            VerifierRefus(fichier, QString());
            return;
        }
        QCOMPARE(Restaurer(fichier), QStringLiteral("(aucune erreur)"));
        const QString archive = BASE + QStringLiteral("_Restor_admin");
        VerifierRegles(archive, version);
        TData1 d;
        Session(d);
        SupprimerBaseArchive(d);
        QCOMPARE(Bases(archive), 0);
    }
};

QTEST_GUILESS_MAIN(TestContenuArchive)
#include "test_contenu_archive.moc"
