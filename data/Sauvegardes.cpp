#include "data/Sauvegardes.h"
#include "base/Erreurs.h"
#include "data/ConfianceServeur.h"
#include "data/Installation.h"
#include "data/JeuDonnees.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <filesystem>
#include <libpq-fe.h>
#include <system_error>

namespace {

// Runs a PostgreSQL client tool to its end; throws EOrmizan with the tool's own text.
QByteArray LancerOutil(const QString &outil, const QStringList &arguments,
                       const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(outil, arguments);
    const bool fini = p.waitForStarted(10000) && p.waitForFinished(3600000);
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

bool Renommer(const QString &de, const QString &vers)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(de.toStdU16String()), std::filesystem::path(vers.toStdU16String()), ec);
    return !ec;
}

} // namespace

QProcessEnvironment EnvironnementOutilsPg(const TParametresConnexion &p, const QString &base)
{
    PGconn *c = OuvrirConnexionPg(p, base, 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), QString::fromUtf8(PQhost(c)));
    env.insert(QStringLiteral("PGPORT"), QString::fromUtf8(PQport(c)));
    env.insert(QStringLiteral("PGUSER"), QString::fromUtf8(PQuser(c)));
    env.insert(QStringLiteral("PGDATABASE"), base);
    PQfinish(c);
    // The tools trust the server exactly as the connection above did.
    for (const auto &[nom, valeur] : EnvironnementTls(p.Serveur))
        env.insert(nom, valeur);
    env.remove(QStringLiteral("PGPASSWORD"));
    if (!p.AuthWindows)
        env.insert(QStringLiteral("PGPASSWORD"), p.MotDePasse); // never on a command line
    env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("QUELTA_ORMIZAN sauvegarde"));
    return env;
}

QStringList VerifierSauvegarde(const QString &fichier)
{
    const QString liste = QString::fromUtf8(LancerOutil(QStringLiteral("pg_restore"), {QStringLiteral("--list"), fichier}));
    // The table of contents alone does not prove the data blocks readable: read them all.
    LancerOutil(QStringLiteral("pg_restore"), {QStringLiteral("--file"), QProcess::nullDevice(), fichier});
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

void EcrireSauvegardeVerifiee(const TParametresConnexion &p, const QString &base, const QString &fichier)
{
    const QString temporaire = fichier + QLatin1Char('.')
                               + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".partiel");
    SauvegarderBase(p, base, temporaire); // removes its partial file itself on failure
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

QString SauvegardeAutomatique(TData1 &d)
{
    if (d.ArchiveOuverte)
        return QString();
    if (!d.Valeur(QStringLiteral("SELECT to_regproc('dbo.p_sauvegarde_auto') IS NOT NULL")).toBool())
        return QString();
    const PJeuDonnees r = d.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Sauvegarde_Auto()"));
    if (r->NbLignes() == 0 || !r->Valeur(0, QStringLiteral("sauvegarde_faite")).toBool())
        return QString();

    const QString nom = r->Valeur(0, QStringLiteral("fichier")).toString();
    const TParametresConnexion p = d.Parametres();
    QString fichier;
    try {
        // The server names the file; it must stay inside the backup folder.
        if (nom.isEmpty() || nom.contains(QLatin1Char('/')) || nom.contains(QLatin1Char('\\')) || nom == QLatin1String("..")
            || nom == QLatin1String("."))
            throw EOrmizan(EOrmizan::Interne, QStringLiteral("Nom de sauvegarde refusé : %1").arg(nom));
        fichier = QDir(DossierSauvegardes(p.Serveur)).filePath(nom);
        EcrireSauvegardeVerifiee(p, QString::fromUtf8(PQdb(d.Connexion())), fichier);
    } catch (const std::exception &e) {
        d.Executer(QStringLiteral("SELECT dbo.P_Sauvegarde_Terminee(:p0, false, :p1)"), {nom, MessageErreur(e)});
        throw;
    }
    d.Executer(QStringLiteral("SELECT dbo.P_Sauvegarde_Terminee(:p0, true)"), {nom});
    return fichier;
}

void BrancherSauvegardeAuto(TData1 &d)
{
    d.SauvegardeAuto = [](TData1 &x) { SauvegardeAutomatique(x); };
}
