// ormizan-admin: administration of QUELTA ORMIZAN servers and databases from a terminal.
#include "app/Deploiement.h"
#include "app/U_Config.h"
#include "data/Erreurs.h"
#include "data/Installation.h"
#include "data/ServeurLocal.h"
#include "data/U_Data1.h"

#include <libpq-fe.h>

#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

QTextStream &Sortie()
{
    static QTextStream s(stdout);
    return s;
}

void Ligne(const QString &t)
{
    Sortie() << t << Qt::endl;
}

const char *const AIDE =
    "Utilisation : ormizan-admin <commande> [options]\n"
    "\n"
    "Serveur local \".\" (grappe PostgreSQL gérée par le logiciel) :\n"
    "  local start [--rapide]     crée au besoin puis démarre le serveur local\n"
    "                             (--rapide : sans fsync, pour les essais uniquement)\n"
    "  local stop [--supprimer]   arrête le serveur local (--supprimer : efface aussi ses données)\n"
    "  local status               indique l'état, le dossier et le port du serveur local\n"
    "\n"
    "Le dossier du serveur local est $ORMIZAN_LOCAL_DIR, sinon /var/lib/ormizan/local pour root,\n"
    "sinon ~/.local/share/ormizan/local.\n"
    "\n"
    "Bases de données :\n"
    "  install [--si-absente]     crée et installe une nouvelle base (--si-absente : ne fait rien,\n"
    "                             sans erreur, quand la base est déjà installée)\n"
    "  upgrade                    sauvegarde puis met la base à jour (version 6)\n"
    "  version                    affiche la version du schéma de la base\n"
    "  psql [arguments psql]      ouvre psql sur la base avec le compte SQL du logiciel\n"
    "\n"
    "Options communes :\n"
    "  --server HOTE[:PORT]       serveur PostgreSQL (défaut : le serveur local \".\")\n"
    "  --base NOM                 base de données (défaut : celle de la configuration, ORMIZAN)\n"
    "  --user LOGIN               compte SQL (défaut : celui de la configuration)\n"
    "\n"
    "Les mots de passe ne passent jamais sur la ligne de commande : le mot de passe SQL est lu\n"
    "dans ORMIZAN_SQL_PASSWORD (sinon la configuration du poste), le mot de passe initial du\n"
    "compte admin d'une nouvelle base dans ORMIZAN_ADMIN_PASSWORD (sinon le réglage de\n"
    "déploiement).\n"
    "\n"
    "Code de sortie : 0 en cas de succès, 1 en cas d'échec, 2 pour une commande mal formée.\n";

struct TCible {
    TParametresConnexion p;
    QStringList reste; // arguments that are not options of ours
};

// Reads --server/--base/--user; the rest is returned as is.
TCible Cible(const QStringList &args)
{
    TConfig config;
    config.ChargerDepuis(QCoreApplication::applicationDirPath() + QStringLiteral("/ormizan.ini"));
    TCible c;
    c.p = {config.Serveur, config.Base, false, config.UtilisateurSQL, config.MotDePasseSQL};
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if ((a == QLatin1String("--server") || a == QLatin1String("--base") || a == QLatin1String("--user")) && i + 1 < args.size()) {
            const QString v = args.at(++i);
            if (a == QLatin1String("--server"))
                c.p.Serveur = v;
            else if (a == QLatin1String("--base"))
                c.p.Base = v;
            else
                c.p.Utilisateur = v;
        } else {
            c.reste << a;
        }
    }
    const QString env = qEnvironmentVariable("ORMIZAN_SQL_PASSWORD");
    if (!env.isEmpty())
        c.p.MotDePasse = env;
    return c;
}

void Progression(int fait, int total)
{
    // One line every tenth of the script, and the last one.
    if (total > 0 && (fait == total || (fait * 10 / total) != ((fait - 1) * 10 / total)))
        Ligne(QStringLiteral("  %1 / %2 lots exécutés").arg(fait).arg(total));
}

int Installer(const TCible &c)
{
    try {
        Ligne(QStringLiteral("Installation de la base « %1 » sur le serveur « %2 »...").arg(c.p.Base, c.p.Serveur));
        InstallerBase(c.p.Serveur, c.p.Base, false, c.p.Utilisateur, c.p.MotDePasse,
                      qEnvironmentVariable("ORMIZAN_ADMIN_PASSWORD"), Progression);
    } catch (const EOrmizan &e) {
        if (c.reste.contains(QLatin1String("--si-absente")) && e.Message().endsWith(QStringLiteral("est déjà installée."))) {
            Ligne(QStringLiteral("La base « %1 » est déjà installée.").arg(c.p.Base));
            return 0;
        }
        throw;
    }
    Ligne(QStringLiteral("Base installée avec succès. Première connexion : compte « admin » avec le mot de passe "
                         "initial de l'installation (à changer à la première connexion)."));
    return 0;
}

int MettreAJour(const TCible &c)
{
    TData1 d;
    d.Connecter(c.p.Serveur, c.p.Base, false, c.p.Utilisateur, c.p.MotDePasse);
    const int v = VersionBase(d);
    if (v >= VERSION_SCHEMA) {
        Ligne(QStringLiteral("La base « %1 » est déjà en version %2.").arg(c.p.Base).arg(v));
        return 0;
    }
    Ligne(QStringLiteral("Mise à jour de la base « %1 » (version %2 → %3)...").arg(c.p.Base).arg(v).arg(VERSION_SCHEMA));
    const QString fichier = MettreAJourBase(d, Progression);
    Ligne(QStringLiteral("Base mise à jour.\nSauvegarde préalable : %1").arg(fichier));
    return 0;
}

int Version(const TCible &c)
{
    TData1 d;
    d.Connecter(c.p.Serveur, c.p.Base, false, c.p.Utilisateur, c.p.MotDePasse);
    Ligne(QString::number(VersionBase(d)));
    return 0;
}

// Replaces this process by psql connected like the data module would be.
int Psql(const TCible &c)
{
    PGconn *cx = OuvrirConnexionPg(c.p, c.p.Base, 0);
    const QByteArray hote = PQhost(cx), port = PQport(cx), user = PQuser(cx);
    PQfinish(cx);
    qputenv("PGHOST", hote);
    qputenv("PGPORT", port);
    qputenv("PGUSER", user);
    qputenv("PGDATABASE", c.p.Base.toUtf8());
    qputenv("PGPASSWORD", c.p.MotDePasse.toUtf8());
    QList<QByteArray> args{"psql"};
    for (const QString &a : c.reste)
        args << a.toUtf8();
    QVector<char *> argv;
    for (QByteArray &a : args)
        argv << a.data();
    argv << nullptr;
    execvp("psql", argv.data());
    fprintf(stderr, "psql introuvable.\n");
    return 1;
}

int Local(const QStringList &args)
{
    const QString action = args.value(0);
    auto journal = [](const QString &t) { Ligne(t); };
    if (action == QLatin1String("start")) {
        ServeurLocal::Demarrer(journal, args.contains(QLatin1String("--rapide")));
        const auto e = ServeurLocal::Etat();
        Ligne(QStringLiteral("Serveur local démarré : 127.0.0.1:%1 (%2)").arg(e.port).arg(e.dossier));
        return 0;
    }
    if (action == QLatin1String("stop")) {
        ServeurLocal::Arreter(journal, args.contains(QLatin1String("--supprimer")));
        Ligne(QStringLiteral("Serveur local arrêté."));
        return 0;
    }
    if (action == QLatin1String("status")) {
        const auto e = ServeurLocal::Etat();
        Ligne(QStringLiteral("Dossier : %1").arg(e.dossier));
        Ligne(QStringLiteral("État : %1").arg(!e.initialise ? QStringLiteral("non créé")
                                               : e.actif   ? QStringLiteral("démarré")
                                                           : QStringLiteral("arrêté")));
        if (e.port)
            Ligne(QStringLiteral("Port : %1").arg(e.port));
        return e.actif ? 0 : 3;
    }
    fputs(AIDE, stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString commande = args.value(0);
    if (commande.isEmpty() || commande == QLatin1String("--help") || commande == QLatin1String("-h")
        || commande == QLatin1String("aide")) {
        fputs(AIDE, commande.isEmpty() ? stderr : stdout);
        return commande.isEmpty() ? 2 : 0;
    }
    try {
        if (commande == QLatin1String("local"))
            return Local(args.mid(1));
        if (commande == QLatin1String("install"))
            return Installer(Cible(args.mid(1)));
        if (commande == QLatin1String("upgrade"))
            return MettreAJour(Cible(args.mid(1)));
        if (commande == QLatin1String("version"))
            return Version(Cible(args.mid(1)));
        if (commande == QLatin1String("psql"))
            return Psql(Cible(args.mid(1)));
        fprintf(stderr, "Commande inconnue : %s\n\n%s", qPrintable(commande), AIDE);
        return 2;
    } catch (const std::exception &e) {
        fprintf(stderr, "%s\n", MessageErreur(e).toLocal8Bit().constData());
        return 1;
    }
}
