#include "data/Archives.h"
#include "data/Erreurs.h"
#include "data/Installation.h"
#include "data/Sauvegardes.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <libpq-fe.h>

namespace {

// Connections of the archive functions wait up to one hour for large backups and restores.
constexpr int DELAI_ARCHIVE_MS = 3600000;

// Runs one statement with text parameters and returns the first value of its first row.
QString Requete(PGconn *c, const QByteArray &sql, const QList<QByteArray> &params = {})
{
    QVector<const char *> v;
    for (const QByteArray &p : params)
        v << p.constData();
    PGresult *r = PQexecParams(c, sql.constData(), int(v.size()), nullptr, v.constData(), nullptr, nullptr, 0);
    auto liberer = qScopeGuard([r] { PQclear(r); });
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw ErreurPg(c, r);
    return st == PGRES_TUPLES_OK && PQntuples(r) && !PQgetisnull(r, 0, 0) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
}

QByteArray Identifiant(PGconn *c, const QString &nom)
{
    const QByteArray n = nom.toUtf8();
    char *id = PQescapeIdentifier(c, n.constData(), size_t(n.size()));
    const QByteArray r(id);
    PQfreemem(id);
    return r;
}

// A value of a libpq connection string, quoted.
QString ValeurConnexion(const QString &v)
{
    QString r = v;
    r.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    r.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

QString BaseConnectee(TData1 &d) { return QString::fromUtf8(PQdb(d.Connexion())); }

} // namespace

bool EstBaseArchive(const QString &base) { return base.contains(MARQUEUR_ARCHIVE); }

QString BaseDeTravail(const QString &base)
{
    const qsizetype i = base.indexOf(MARQUEUR_ARCHIVE);
    return i < 0 ? base : base.left(i);
}

QString SauvegarderArchive(TData1 &d, const QString &ADossier)
{
    const TParametresConnexion p = d.Parametres();
    const QString base = BaseConnectee(d);
    const QString dossier = ADossier.trimmed().isEmpty() ? DossierSauvegardes(p.Serveur) : ADossier;
    PGconn *c = OuvrirConnexionPg(p, base, DELAI_ARCHIVE_MS);
    auto fermer = qScopeGuard([c] { PQfinish(c); });

    const QString fichier = Requete(c, "SELECT dbo.P_Archive('S', $1)", {dossier.toUtf8()});
    try {
        EcrireSauvegardeVerifiee(p, base, fichier);
    } catch (const std::exception &e) {
        try {
            Requete(c, "SELECT dbo.P_Sauvegarde_Terminee($1, false, $2)", {fichier.toUtf8(), MessageErreur(e).toUtf8()});
        } catch (...) {
        }
        throw;
    }
    Requete(c, "SELECT dbo.P_Sauvegarde_Terminee($1, true)", {fichier.toUtf8()});
    return fichier;
}

QString RestaurerArchive(TData1 &d, const QString &AFichier)
{
    const TParametresConnexion p = d.Parametres();
    const QString travail = BaseDeTravail(BaseConnectee(d));
    const QString archive = travail + MARQUEUR_ARCHIVE + d.Login;
    PGconn *c = OuvrirConnexionPg(p, travail, DELAI_ARCHIVE_MS);
    auto fermer = qScopeGuard([c] { PQfinish(c); });

    // The server decides which database may be replaced, before anything is touched.
    Requete(c, "SELECT dbo.P_Archive('R', $1, $2)", {AFichier.toUtf8(), archive.toUtf8()});

    // The file is read whole before the older archive database is dropped. Event triggers
    // are left out: only a superuser may create them, and an archive needs none.
    const QStringList entrees = VerifierSauvegarde(AFichier);
    QTemporaryFile liste;
    if (!liste.open())
        throw EOrmizan(EOrmizan::FichierCreation, QStringLiteral("Fichier temporaire impossible à créer."));
    for (const QString &e : entrees)
        if (!e.contains(QLatin1String(" EVENT TRIGGER ")))
            liste.write(e.toUtf8() + '\n');
    liste.flush();

    const QByteArray ident = Identifiant(c, archive);
    Requete(c, "DROP DATABASE IF EXISTS " + ident + " WITH (FORCE)");
    try {
        Requete(c, "CREATE DATABASE " + ident + " TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'");
    } catch (const EBaseDonnees &e) {
        if (e.EtatSql() != QLatin1String("22023") && e.EtatSql() != QLatin1String("42704"))
            throw;
        Requete(c, "CREATE DATABASE " + ident + " TEMPLATE template0 ENCODING 'UTF8'");
    }
    QProcess restauration;
    restauration.setProcessEnvironment(EnvironnementOutilsPg(p, travail));
    restauration.start(QStringLiteral("pg_restore"),
                       {QStringLiteral("--no-owner"), QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction"),
                        QStringLiteral("--use-list"), liste.fileName(),
                        QStringLiteral("--dbname"), QStringLiteral("dbname=") + ValeurConnexion(archive), AFichier});
    const bool fini = restauration.waitForStarted(10000) && restauration.waitForFinished(DELAI_ARCHIVE_MS);
    if (!fini || restauration.exitStatus() != QProcess::NormalExit || restauration.exitCode() != 0) {
        QString texte = QString::fromLocal8Bit(restauration.readAllStandardError()).trimmed();
        if (texte.isEmpty())
            texte = QStringLiteral("pg_restore: ") + restauration.errorString();
        try {
            Requete(c, "DROP DATABASE IF EXISTS " + ident + " WITH (FORCE)");
        } catch (...) {
        }
        throw EOrmizan(EOrmizan::BaseDonnees, texte);
    }
    return archive;
}

void SupprimerBaseArchive(TData1 &d, const QString &ABase)
{
    if (!EstBaseArchive(ABase))
        return;
    try {
        PGconn *c = OuvrirConnexionPg(d.Parametres(), BaseDeTravail(ABase), 0);
        auto fermer = qScopeGuard([c] { PQfinish(c); });
        Requete(c, "DROP DATABASE IF EXISTS " + Identifiant(c, ABase) + " WITH (FORCE)");
    } catch (...) {
    }
}
