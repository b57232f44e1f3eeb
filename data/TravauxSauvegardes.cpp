#include "data/TravauxSauvegardes.h"
#include "base/CheminsSurs.h"
#include "base/Deploiement.h"
#include "base/Erreurs.h"
#include "data/ContenuArchive.h"
#include "data/Installation.h"
#include "data/Proprietaire.h"
#include "data/RequetePg.h"
#include "data/Sauvegardes.h"
#include "zip/U_ZipMdp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <libpq-fe.h>

namespace {

void Suivre(const TTravailServeur &t, const QString &etape, int pourcent = -1)
{
    if (t.Suivi)
        t.Suivi(etape, pourcent);
}

QString MotDePasse(const QString &m) { return m.isEmpty() ? Deploiement::MotDePasseArchives() : m; }

// Drops database `nom` when it exists: every session on it is ended first, then DROP
// DATABASE stops the server's own workers there itself.
void SupprimerBase(PGconn *c, const QString &nom)
{
    ValeurPg(c,
             "SELECT count(pg_terminate_backend(a.pid)) FROM pg_stat_activity a "
             "WHERE a.datname = $1 AND a.pid <> pg_backend_pid()",
             {nom.toUtf8()});
    ValeurPg(c, "DROP DATABASE IF EXISTS " + IdentifiantPg(c, nom));
}

// A value of a libpq connection string, quoted.
QString ValeurConnexion(const QString &v)
{
    QString r = v;
    r.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    r.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

// Packs backup `fichier` into the same name with ".zip" and verifies it: the result names the
// ZIP when it is verified, else the backup itself, with the packing error as a warning; a ZIP
// that fails verification is deleted silently.
TResultatArchivage Empaqueter(const TTravailServeur &t, const QString &fichier, const QString &motDePasse)
{
    TResultatArchivage r{fichier, QString()};
    try {
        const QString zip = CheminDansDossier(QFileInfo(fichier).path(), QFileInfo(fichier).completeBaseName() + QStringLiteral(".zip"));
        Suivre(t, QStringLiteral("Compression de l'archive..."));
        // pg_dump -Fc compresses the backup itself: the ZIP stores it as it is.
        ZipCreer(fichier, zip, MotDePasse(motDePasse), EModeZip::Stocke);
        Suivre(t, QStringLiteral("Vérification de l'archive..."));
        if (ZipVerifier(zip, MotDePasse(motDePasse)))
            r.Fichier = zip;
        else
            QFile::remove(zip);
    } catch (const std::exception &e) {
        r.Avertissement = MessageErreur(e);
    }
    return r;
}

// Runs `ecrire` on backup file `fichier` claimed from the server and records its outcome
// there (a failure is recorded, then thrown again).
template <typename F>
auto Enregistree(PGconn *c, const QString &fichier, F ecrire)
{
    try {
        auto r = ecrire();
        ValeurPg(c, "SELECT dbo.P_Sauvegarde_Terminee($1, true)", {fichier.toUtf8()});
        return r;
    } catch (const std::exception &e) {
        try {
            ValeurPg(c, "SELECT dbo.P_Sauvegarde_Terminee($1, false, $2)", {fichier.toUtf8(), MessageErreur(e).toUtf8()});
        } catch (...) {
            // the backup's own error is the one reported
        }
        throw;
    }
}

// Restores `fichier` into the existing empty database `base` in one transaction as the owner
// role, reporting the share of the table of contents done from pg_restore's verbose lines.
void LancerRestauration(const TTravailServeur &t, const QString &base, const QString &fichier, const QString &liste,
                        int nbEntrees)
{
    QProcess r;
    r.setProcessEnvironment(t.Outils);
    r.start(QStringLiteral("pg_restore"),
            {QStringLiteral("--no-owner"), QStringLiteral("--role=") + Deploiement::RoleProprietaire(),
             QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction"), QStringLiteral("--verbose"),
             QStringLiteral("--use-list"), liste, QStringLiteral("--dbname"), QStringLiteral("dbname=") + ValeurConnexion(base),
             fichier});
    if (!r.waitForStarted(10000))
        throw EOrmizan(EOrmizan::BaseDonnees, QStringLiteral("pg_restore: ") + r.errorString());
    QStringList lignes;
    QByteArray reste;
    int faites = 0;
    while (r.state() != QProcess::NotRunning) {
        r.waitForReadyRead(250);
        reste += r.readAllStandardError();
        qsizetype fin;
        while ((fin = reste.indexOf('\n')) >= 0) {
            lignes << QString::fromLocal8Bit(reste.left(fin)).trimmed();
            reste.remove(0, fin + 1);
            ++faites;
        }
        if (lignes.size() > 400)
            lignes = lignes.mid(lignes.size() - 200);
        Suivre(t, QStringLiteral("Restauration de l'archive..."), qMin(99, faites * 100 / qMax(1, nbEntrees)));
    }
    r.waitForFinished(-1);
    reste += r.readAllStandardError();
    if (!reste.trimmed().isEmpty())
        lignes << QString::fromLocal8Bit(reste).trimmed();
    if (r.exitStatus() != QProcess::NormalExit || r.exitCode() != 0) {
        // pg_restore's own error lines, without its progress lines.
        QStringList erreurs;
        for (const QString &l : lignes)
            if (l.contains(QLatin1String("error"), Qt::CaseInsensitive) || l.contains(QLatin1String("erreur"), Qt::CaseInsensitive)
                || l.contains(QLatin1String("fatal"), Qt::CaseInsensitive))
                erreurs << l;
        QString texte = (erreurs.isEmpty() ? lignes.mid(qMax<qsizetype>(0, lignes.size() - 3)) : erreurs).join(QLatin1Char('\n'));
        if (texte.isEmpty())
            texte = QStringLiteral("pg_restore: ") + r.errorString();
        throw EOrmizan(EOrmizan::BaseDonnees, texte);
    }
}

// The software's login as the working database's rights name it (the role granted the use of
// its schema), the deployment's setting when none is.
QString LoginDesDroits(PGconn *c)
{
    const QString login = ValeurPg(c, "SELECT min(r.rolname) FROM pg_namespace n CROSS JOIN LATERAL aclexplode(n.nspacl) a "
                                      "JOIN pg_roles r ON r.oid = a.grantee WHERE n.nspname = 'dbo' AND a.grantee <> n.nspowner");
    return login.isEmpty() ? Deploiement::UtilisateurSql() : login;
}

// What a genuine archive of this program may hold: the schema of the working database the
// request comes from (the current version, as installed here) and the references the program
// carries for the current and the previous schema versions.
QList<TReferenceArchive> ReferencesAdmises(const TTravailServeur &t, const TNomsArchive &noms)
{
    QTemporaryDir dossier;
    if (!dossier.isValid())
        throw EOrmizan(EOrmizan::FichierCreation, QStringLiteral("Dossier temporaire impossible à créer."));
    const QString schema = dossier.filePath(QStringLiteral("schema.dump"));
    LancerOutilPg(QStringLiteral("pg_dump"), {QStringLiteral("-Fc"), QStringLiteral("--schema-only"), QStringLiteral("-f"), schema},
                  t.Outils);
    QList<TReferenceArchive> r{ReferenceArchive(LireArchivePg(schema), noms)};
    const QMap<int, TReferenceArchive> embarquees = ReferencesEmbarquees();
    for (int v = VERSION_SCHEMA; v >= VERSION_SCHEMA - 1; --v)
        if (embarquees.contains(v))
            r << embarquees.value(v);
    return r;
}

// pg_restore leaves the restored database without planner statistics: gathered before the
// workstation switches to it, or its first screens are planned blind (seconds on ten years).
void AnalyserRestauration(const TTravailServeur &t, const QString &base)
{
    Suivre(t, QStringLiteral("Préparation de l'archive..."));
    const TConnexionPg restauree(ConnexionAutreBase(t.Connexion, base));
    ActualiserStatistiques(restauree);
}

bool EstArchive(const QString &nom)
{
    return nom.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) || nom.endsWith(QLatin1String(".ghbak"), Qt::CaseInsensitive);
}

} // namespace

QString DossierSauvegardesServeur() { return DossierSauvegardes(QStringLiteral(".")); }

TResultatArchivage ArchiverSurServeur(const TTravailServeur &t, const QString &motDePasse)
{
    Suivre(t, QStringLiteral("Sauvegarde de la base..."));
    QDir().mkpath(t.Dossier);
    const QString nom = ValeurPg(t.Connexion, "SELECT dbo.P_Archive('S', $1)", {t.Dossier.toUtf8()});
    return Enregistree(t.Connexion, nom, [&] {
        // The server names the file: written, renamed and deleted only inside the backup folder.
        const QString fichier = CheminSousDossier(t.Dossier, nom);
        EcrireSauvegardeVerifiee(t.Outils, fichier);
        const TResultatArchivage r = Empaqueter(t, fichier, motDePasse);
        if (r.Fichier != fichier)
            QFile::remove(fichier); // the verified ZIP holds it
        return r;
    });
}

QString SauvegardeDuJour(const TTravailServeur &t)
{
    const QJsonObject o = QJsonDocument::fromJson(
                              ValeurPg(t.Connexion, "SELECT json_build_object('faite', sauvegarde_faite, 'fichier', fichier)::text "
                                                    "FROM dbo.P_Sauvegarde_Auto()")
                                  .toUtf8())
                              .object();
    if (!o.value(QStringLiteral("faite")).toBool())
        return QString();
    const QString nom = o.value(QStringLiteral("fichier")).toString();
    return Enregistree(t.Connexion, nom, [&] {
        Suivre(t, QStringLiteral("Sauvegarde de la base..."));
        // The server names the file; it must stay inside the backup folder.
        const QString fichier = CheminDansDossier(t.Dossier, nom);
        EcrireSauvegardeVerifiee(t.Outils, fichier);
        return fichier;
    });
}

TListeArchives ListerArchivesDossier(const QString &dossier)
{
    TListeArchives l;
    l.Dossier = dossier;
    const QDir d(dossier);
    l.Existe = !dossier.isEmpty() && d.exists();
    if (!l.Existe)
        return l;
    for (const QFileInfo &f : d.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Time))
        if (EstArchive(f.fileName()))
            l.Archives << TArchiveServeur{f.fileName(), f.size(), f.lastModified()};
    return l;
}

QString CheminArchiveAdmis(const QString &dossier, const QString &nom)
{
    const auto refus = [&] {
        return EOrmizan(EOrmizan::Autre,
                        QStringLiteral("Archive refusée : « %1 » n'est pas une archive du dossier des sauvegardes du serveur.").arg(nom));
    };
    if (nom.isEmpty() || nom.contains(QLatin1Char('/')) || nom.contains(QLatin1Char('\\')) || nom == QLatin1String(".")
        || nom == QLatin1String("..") || nom.contains(QChar(0)) || !EstArchive(nom))
        throw refus();
    const QString chemin = QDir(dossier).filePath(nom);
    const QFileInfo f(chemin);
    const QString reel = f.canonicalFilePath();
    const QString dossierReel = QFileInfo(dossier).canonicalFilePath();
    if (!f.exists() || reel.isEmpty() || dossierReel.isEmpty() || QFileInfo(reel).absolutePath() != dossierReel
        || !QFileInfo(reel).isFile())
        throw refus();
    return reel;
}

QString RestaurerSurServeur(const TTravailServeur &t, const QString &nom, const QString &baseArchive, const QString &motDePasse)
{
    Suivre(t, QStringLiteral("Lecture de l'archive..."));
    const QString chemin = CheminArchiveAdmis(t.Dossier, nom);
    // The server decides which database may be replaced, before anything is touched.
    ValeurPg(t.Connexion, "SELECT dbo.P_Archive('R', $1, $2)", {chemin.toUtf8(), baseArchive.toUtf8()});

    // The backup is read from a folder of the service's own inside the backup folder (private,
    // removed in every outcome): a ZIP extracted there, a .ghbak copied there, so that the
    // file checked below is the file restored, whatever happens in the shared folder meanwhile.
    QTemporaryDir extraction(QDir(t.Dossier).filePath(QStringLiteral(".ouverture_XXXXXX")));
    if (!extraction.isValid())
        throw EOrmizan(EOrmizan::FichierCreation,
                       QStringLiteral("Dossier d'extraction impossible à créer : %1").arg(extraction.path()));
    QString sauvegarde;
    if (nom.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
        Suivre(t, QStringLiteral("Extraction de l'archive..."));
        sauvegarde = ZipExtraire(chemin, extraction.path(), MotDePasse(motDePasse));
    } else {
        Suivre(t, QStringLiteral("Lecture de l'archive..."));
        sauvegarde = extraction.filePath(QStringLiteral("archive.ghbak"));
        QFile source(chemin);
        if (!source.copy(sauvegarde))
            throw EOrmizan(EOrmizan::Autre, QStringLiteral("Archive impossible à lire : %1 (%2).")
                                                .arg(QDir::toNativeSeparators(chemin), source.errorString()));
    }

    // The older archive database is dropped only once the file's contents were read.
    // Event triggers are left out: an archive needs none.
    const QStringList entrees = TableDesMatieres(sauvegarde);
    // Nothing is restored from an archive that holds more, less or other than what this
    // program writes: its contents are compared with a genuine archive's first.
    Suivre(t, QStringLiteral("Contrôle du contenu de l'archive..."));
    const TNomsArchive noms{Deploiement::RoleProprietaire(), LoginDesDroits(t.Connexion)};
    VerifierContenuArchive(LireArchivePg(sauvegarde), ReferencesAdmises(t, noms), noms);
    QTemporaryFile liste;
    if (!liste.open())
        throw EOrmizan(EOrmizan::FichierCreation, QStringLiteral("Fichier temporaire impossible à créer."));
    int retenues = 0;
    for (const QString &e : entrees)
        if (!e.contains(QLatin1String(" EVENT TRIGGER "))) {
            liste.write(e.toUtf8() + '\n');
            ++retenues;
        }
    liste.flush();

    PGconn *c = t.Connexion;
    SupprimerBase(c, baseArchive);
    CreerBaseProprietaire(c, baseArchive);
    try {
        LancerRestauration(t, baseArchive, sauvegarde, liste.fileName(), retenues);
    } catch (...) {
        try {
            SupprimerBase(c, baseArchive);
        } catch (...) {
            // the restore's own error is the one reported
        }
        throw;
    }
    Suivre(t, QStringLiteral("Restauration de l'archive..."), 100);
    AnalyserRestauration(t, baseArchive);
    return baseArchive;
}

void SupprimerBaseServeur(PGconn *c, const QString &base)
{
    const QString travail = QString::fromUtf8(PQdb(c));
    if (!EstBaseArchive(base) || BaseDeTravail(base) != travail)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Suppression refusée : « %1 » n'est pas une base d'archive de « %2 ».")
                                            .arg(base, travail));
    SupprimerBase(c, base);
}
