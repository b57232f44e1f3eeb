#include "data/Archives.h"
#include "base/Deploiement.h"
#include "base/Erreurs.h"
#include "data/Installation.h"
#include "data/Sauvegardes.h"
#include "zip/U_ZipMdp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "data/RequetePg.h"

#include <libpq-fe.h>

namespace {

// Connections of the archive functions wait up to one hour for large backups and restores.
constexpr int DELAI_ARCHIVE_MS = 3600000;

// Drops database `nom` when it exists: this login's sessions on it are ended first, then
// DROP DATABASE stops the server's own workers there itself (WITH (FORCE) would refuse to end
// an autovacuum worker, which a freshly restored archive often has).
void SupprimerBase(PGconn *c, const QString &nom)
{
    ValeurPg(c,
            "SELECT count(pg_terminate_backend(a.pid)) FROM pg_stat_activity a "
            "WHERE a.datname = $1 AND a.pid <> pg_backend_pid() AND a.usename = current_user",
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

void Suivre(const TSuiviArchive &suivi, const QString &etape, int pourcent = -1)
{
    if (suivi)
        suivi(etape, pourcent);
}

QString MotDePasse(const QString &m) { return m.isEmpty() ? Deploiement::MotDePasseArchives() : m; }

// Table of contents of a backup file (pg_restore --list), without comments; throws with
// pg_restore's words when the file is not a readable backup.
QStringList TableDesMatieres(const QString &fichier)
{
    QProcess p;
    p.start(QStringLiteral("pg_restore"), {QStringLiteral("--list"), fichier});
    const bool fini = p.waitForStarted(10000) && p.waitForFinished(DELAI_ARCHIVE_MS);
    if (!fini || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QString texte = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        if (texte.isEmpty())
            texte = QStringLiteral("pg_restore: ") + p.errorString();
        throw EOrmizan(EOrmizan::BaseDonnees, texte);
    }
    QStringList entrees;
    for (const QString &ligne : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString l = ligne.trimmed();
        if (!l.isEmpty() && !l.startsWith(QLatin1Char(';')))
            entrees << l;
    }
    if (entrees.isEmpty())
        throw EOrmizan(EOrmizan::BaseDonnees, QStringLiteral("pg_restore: la sauvegarde %1 est vide.").arg(fichier));
    return entrees;
}

// Restores `fichier` into the existing empty database `base` in one transaction, reporting
// the share of the table of contents done from pg_restore's verbose lines.
void LancerRestauration(const TParametresConnexion &p, const QString &travail, const QString &base, const QString &fichier,
                        const QString &liste, int nbEntrees, const TSuiviArchive &suivi)
{
    QProcess r;
    r.setProcessEnvironment(EnvironnementOutilsPg(p, travail));
    r.start(QStringLiteral("pg_restore"),
            {QStringLiteral("--no-owner"), QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction"),
             QStringLiteral("--verbose"), QStringLiteral("--use-list"), liste, QStringLiteral("--dbname"),
             QStringLiteral("dbname=") + ValeurConnexion(base), fichier});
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
        Suivre(suivi, QStringLiteral("Restauration de l'archive..."), qMin(99, faites * 100 / qMax(1, nbEntrees)));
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

// Packs backup `fichier` into the same name with ".zip" and verifies it: the result names the
// ZIP when it is verified (the backup is then no longer needed), else the backup itself, with
// the packing error as a warning; a ZIP that fails verification is deleted silently.
TResultatArchivage Empaqueter(const QString &fichier, const QString &motDePasse, const TSuiviArchive &suivi)
{
    TResultatArchivage r;
    r.Fichier = fichier;
    // pg_dump runs on this workstation, so the file is within reach unless its folder vanished.
    if (!QFileInfo::exists(fichier))
        return r;
    const QString zip = QFileInfo(fichier).path() + QLatin1Char('/') + QFileInfo(fichier).completeBaseName() + QStringLiteral(".zip");
    try {
        Suivre(suivi, QStringLiteral("Compression de l'archive..."));
        // pg_dump -Fc compresses the backup itself: the ZIP stores it as it is.
        ZipCreer(fichier, zip, MotDePasse(motDePasse), EModeZip::Stocke);
        Suivre(suivi, QStringLiteral("Vérification de l'archive..."));
        if (ZipVerifier(zip, MotDePasse(motDePasse)))
            r.Fichier = zip;
        else
            QFile::remove(zip);
    } catch (const std::exception &e) {
        r.Avertissement = MessageErreur(e);
    }
    return r;
}

// Claims an archive file name from the server in `ADossier` (empty: the backup folder),
// runs `ecrire` on it and reports the outcome to the server (a failure is reported, then
// thrown again).
TResultatArchivage ArchiveReclamee(const TCibleArchive &cible, const QString &ADossier, const TSuiviArchive &suivi,
                                   const std::function<TResultatArchivage(const QString &fichier)> &ecrire)
{
    const QString dossier = ADossier.trimmed().isEmpty() ? DossierSauvegardes(cible.Parametres.Serveur) : ADossier;
    Suivre(suivi, QStringLiteral("Sauvegarde de la base..."));
    const TConnexionPg c(OuvrirConnexionPg(cible.Parametres, cible.Base, DELAI_ARCHIVE_MS));
    const QString fichier = ValeurPg(c, "SELECT dbo.P_Archive('S', $1)", {dossier.toUtf8()});
    TResultatArchivage r;
    try {
        r = ecrire(fichier);
    } catch (const std::exception &e) {
        try {
            ValeurPg(c, "SELECT dbo.P_Sauvegarde_Terminee($1, false, $2)", {fichier.toUtf8(), MessageErreur(e).toUtf8()});
        } catch (...) {
            // the backup's own error is the one reported
        }
        throw;
    }
    ValeurPg(c, "SELECT dbo.P_Sauvegarde_Terminee($1, true)", {fichier.toUtf8()});
    return r;
}

} // namespace

bool EstBaseArchive(const QString &base) { return base.contains(MARQUEUR_ARCHIVE); }

QString BaseDeTravail(const QString &base)
{
    const qsizetype i = base.indexOf(MARQUEUR_ARCHIVE);
    return i < 0 ? base : base.left(i);
}

TCibleArchive CibleArchive(TData1 &d)
{
    if (!d.Connexion())
        throw EBaseDonnees(QStringLiteral("08003"), QStringLiteral("Aucune connexion au serveur."), QString(),
                           EBaseDonnees::ServeurParti);
    return {d.Parametres(), QString::fromUtf8(PQdb(d.Connexion())), d.Login};
}

QString SauvegarderArchive(const TCibleArchive &cible, const QString &ADossier, const TSuiviArchive &suivi)
{
    return ArchiveReclamee(cible, ADossier, suivi, [&](const QString &fichier) {
               EcrireSauvegardeVerifiee(cible.Parametres, cible.Base, fichier);
               return TResultatArchivage{fichier, QString()};
           }).Fichier;
}

QString SauvegarderArchive(TData1 &d, const QString &ADossier) { return SauvegarderArchive(CibleArchive(d), ADossier); }

QString RestaurerArchive(const TCibleArchive &cible, const QString &AFichier, const TSuiviArchive &suivi)
{
    const TParametresConnexion &p = cible.Parametres;
    const QString travail = BaseDeTravail(cible.Base);
    const QString archive = travail + MARQUEUR_ARCHIVE + cible.Login;
    Suivre(suivi, QStringLiteral("Lecture de l'archive..."));
    const TConnexionPg c(OuvrirConnexionPg(p, travail, DELAI_ARCHIVE_MS));

    // The server decides which database may be replaced, before anything is touched.
    ValeurPg(c, "SELECT dbo.P_Archive('R', $1, $2)", {AFichier.toUtf8(), archive.toUtf8()});

    // The older archive database is dropped only once the file's contents were read.
    // Event triggers are left out: only a superuser may create them, and an archive needs none.
    const QStringList entrees = TableDesMatieres(AFichier);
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

    const QByteArray ident = IdentifiantPg(c, archive);
    SupprimerBase(c, archive);
    try {
        ValeurPg(c, "CREATE DATABASE " + ident + " TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'");
    } catch (const EBaseDonnees &e) {
        if (e.EtatSql() != QLatin1String("22023") && e.EtatSql() != QLatin1String("42704"))
            throw;
        ValeurPg(c, "CREATE DATABASE " + ident + " TEMPLATE template0 ENCODING 'UTF8'");
    }
    try {
        LancerRestauration(p, travail, archive, AFichier, liste.fileName(), retenues, suivi);
    } catch (...) {
        try {
            SupprimerBase(c, archive);
        } catch (...) {
            // the restore's own error is the one reported
        }
        throw;
    }
    Suivre(suivi, QStringLiteral("Restauration de l'archive..."), 100);
    return archive;
}

QString RestaurerArchive(TData1 &d, const QString &AFichier) { return RestaurerArchive(CibleArchive(d), AFichier); }

void SupprimerBaseArchive(const TParametresConnexion &p, const QString &ABase)
{
    if (!EstBaseArchive(ABase))
        return;
    try {
        const TConnexionPg c(OuvrirConnexionPg(p, BaseDeTravail(ABase), 0));
        SupprimerBase(c, ABase);
    } catch (...) {
        // a copy that cannot be dropped now (still in use) is only disk space; the next restore replaces it
    }
}

void SupprimerBaseArchive(TData1 &d, const QString &ABase) { SupprimerBaseArchive(d.Parametres(), ABase); }

TResultatArchivage ArchiverBase(const TCibleArchive &cible, const QString &ADossier, const QString &motDePasse,
                                const TSuiviArchive &suivi)
{
    return ArchiveReclamee(cible, ADossier, suivi, [&](const QString &fichier) {
        TResultatArchivage zip;
        if (QFileInfo::exists(fichier)) {
            // A file of that name already: it is replaced only once the new one is checked.
            EcrireSauvegardeVerifiee(cible.Parametres, cible.Base, fichier);
            zip = Empaqueter(fichier, motDePasse, suivi);
        } else {
            // pg_dump writes under the final name (nothing older is there); the full read of
            // the backup runs while it is packed, and nothing is kept unless both succeed.
            SauvegarderBase(cible.Parametres, cible.Base, fichier);
            QProcess lecture;
            lecture.start(QStringLiteral("pg_restore"), {QStringLiteral("--file"), QProcess::nullDevice(), fichier});
            zip = Empaqueter(fichier, motDePasse, suivi);
            try {
                TableDesMatieres(fichier);
                const bool fini = lecture.waitForStarted(10000) && lecture.waitForFinished(DELAI_ARCHIVE_MS);
                if (!fini || lecture.exitStatus() != QProcess::NormalExit || lecture.exitCode() != 0) {
                    const QString texte = QString::fromLocal8Bit(lecture.readAllStandardError()).trimmed();
                    throw EOrmizan(EOrmizan::BaseDonnees,
                                   texte.isEmpty() ? QStringLiteral("pg_restore: ") + lecture.errorString() : texte);
                }
            } catch (...) {
                QFile::remove(fichier);
                if (zip.Fichier != fichier)
                    QFile::remove(zip.Fichier);
                throw;
            }
        }
        if (zip.Fichier != fichier)
            QFile::remove(fichier); // the verified ZIP holds it
        return zip;
    });
}

QString DossierExtraction(const QString &zip) { return QFileInfo(zip).absolutePath() + QStringLiteral("_ouverture"); }

QString RestaurerFichierArchive(const TCibleArchive &c, const QString &AFichier, const QString &motDePasse,
                                const TSuiviArchive &suivi)
{
    if (!AFichier.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return RestaurerArchive(c, AFichier, suivi);
    // One extraction folder per opening: two workstations opening archives of the same folder
    // at once never remove each other's extracted file.
    QTemporaryDir extraction(DossierExtraction(AFichier) + QStringLiteral("_XXXXXX"));
    if (!extraction.isValid())
        throw EOrmizan(EOrmizan::FichierCreation,
                       QStringLiteral("Dossier d'extraction impossible à créer : %1").arg(extraction.path()));
    extraction.setAutoRemove(true); // the extracted file and the folder go in every outcome
    Suivre(suivi, QStringLiteral("Extraction de l'archive..."));
    const QString sauvegarde = ZipExtraire(AFichier, extraction.path(), MotDePasse(motDePasse));
    return RestaurerArchive(c, sauvegarde, suivi);
}
