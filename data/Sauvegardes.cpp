#include "data/Sauvegardes.h"
#include "base/Erreurs.h"
#include "data/RequetePg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <filesystem>
#include <libpq-fe.h>
#include <system_error>

namespace {

// Backups and restores of large databases may take long.
constexpr int DELAI_OUTIL_MS = 3600000;

bool Renommer(const QString &de, const QString &vers)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(de.toStdU16String()), std::filesystem::path(vers.toStdU16String()), ec);
    return !ec;
}

QProcessEnvironment Environnement(const TCoordonneesPg &cx, const QString &base)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), QString::fromUtf8(cx.hote));
    env.insert(QStringLiteral("PGPORT"), QString::fromUtf8(cx.port));
    env.insert(QStringLiteral("PGUSER"), QString::fromUtf8(cx.utilisateur));
    env.insert(QStringLiteral("PGDATABASE"), base);
    for (const auto &[nom, valeur] : cx.tls)
        env.insert(QString::fromLatin1(nom), QFile::decodeName(valeur));
    env.remove(QStringLiteral("PGPASSWORD"));
    env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("QUELTA_ORMIZAN sauvegarde"));
    return env;
}

} // namespace

QProcessEnvironment EnvironnementOutilsPg(const TParametresConnexion &p, const QString &base)
{
    const TConnexionPg c(OuvrirConnexionPg(p, base, 0));
    QProcessEnvironment env = Environnement(CoordonneesPg(c), base);
    if (!p.AuthWindows)
        env.insert(QStringLiteral("PGPASSWORD"), p.MotDePasse); // never on a command line
    return env;
}

QProcessEnvironment EnvironnementOutilsPg(PGconn *c) { return Environnement(CoordonneesPg(c), QString::fromUtf8(PQdb(c))); }

QByteArray LancerOutilPg(const QString &outil, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(outil, arguments);
    const bool fini = p.waitForStarted(10000) && p.waitForFinished(DELAI_OUTIL_MS);
    const QByteArray sortie = p.readAllStandardOutput();
    if (!fini || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QString texte = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        if (texte.isEmpty())
            texte = p.errorString();
        if (!texte.startsWith(outil + QLatin1Char(':')))
            texte.prepend(outil + QStringLiteral(": "));
        throw EOrmizan(EOrmizan::BaseDonnees, texte);
    }
    return sortie;
}

void EcrireSauvegarde(const QProcessEnvironment &env, const QString &fichier)
{
    QDir().mkpath(QFileInfo(fichier).absolutePath());
    try {
        LancerOutilPg(QStringLiteral("pg_dump"), {QStringLiteral("-Fc"), QStringLiteral("-f"), fichier}, env);
    } catch (...) {
        QFile::remove(fichier);
        throw;
    }
}

QStringList TableDesMatieres(const QString &fichier)
{
    const QString liste = QString::fromUtf8(LancerOutilPg(QStringLiteral("pg_restore"), {QStringLiteral("--list"), fichier}));
    QStringList entrees;
    for (const QString &ligne : liste.split(QLatin1Char('\n'))) {
        const QString l = ligne.trimmed();
        if (!l.isEmpty() && !l.startsWith(QLatin1Char(';')))
            entrees << l;
    }
    if (entrees.isEmpty())
        throw EOrmizan(EOrmizan::BaseDonnees, QStringLiteral("pg_restore: la sauvegarde %1 est vide.").arg(fichier));
    return entrees;
}

QStringList VerifierSauvegarde(const QString &fichier)
{
    const QStringList entrees = TableDesMatieres(fichier);
    // The table of contents alone does not prove the data blocks readable: read them all.
    LancerOutilPg(QStringLiteral("pg_restore"), {QStringLiteral("--file"), QProcess::nullDevice(), fichier});
    return entrees;
}

void EcrireSauvegardeVerifiee(const QProcessEnvironment &env, const QString &fichier)
{
    const QString temporaire = fichier + QLatin1Char('.')
                               + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".partiel");
    EcrireSauvegarde(env, temporaire); // removes its partial file itself on failure
    try {
        VerifierSauvegarde(temporaire);
    } catch (...) {
        QFile::remove(temporaire);
        throw;
    }
    if (!Renommer(temporaire, fichier)) {
        QFile::remove(temporaire);
        throw EOrmizan(EOrmizan::FichierCreation, QStringLiteral("Impossible d'écrire la sauvegarde %1.").arg(fichier));
    }
}

void BrancherSauvegardeAuto(TData1 &d)
{
    d.SauvegardeAuto = [](TData1 &x) {
        if (!x.Valeur(QStringLiteral("SELECT to_regproc('dbo.p_demande_sauvegarde_auto') IS NOT NULL")).toBool())
            return;
        x.Valeur(QStringLiteral("SELECT dbo.P_Demande_Sauvegarde_Auto()"));
    };
}
