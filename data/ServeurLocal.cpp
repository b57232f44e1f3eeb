#include "data/ServeurLocal.h"
#include "base/Deploiement.h"
#include "base/Erreurs.h"
#include "data/RequetePg.h"
#include "data/ReseauServeur.h"
#include "data/ServiceSauvegardes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <libpq-fe.h>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ServeurLocal {
namespace {

const char *const SUPER_UTILISATEUR = "postgres";


QString DossierDonnees() { return Dossier() + QStringLiteral("/donnees"); }
QString FichierPort() { return Dossier() + QStringLiteral("/port"); }

// Unix sockets have a short path limit: a long folder gets its socket under /tmp.
QString DossierSocket()
{
    const QString propre = Dossier() + QStringLiteral("/socket");
    if (propre.toUtf8().size() < 80)
        return propre;
    const QByteArray h = QCryptographicHash::hash(Dossier().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("/tmp/ormizan-sock-") + QString::fromLatin1(h);
}

QString DossierBinaires()
{
    const QString env = qEnvironmentVariable("ORMIZAN_PG_BINDIR");
    if (!env.isEmpty())
        return env;
    for (const QString &d : {QStringLiteral("/usr/lib/postgresql/15/bin"), QStringLiteral("/usr/local/pgsql/bin")})
        if (QFileInfo::exists(d + QStringLiteral("/pg_ctl")))
            return d;
    QProcess p;
    p.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    if (p.waitForFinished(5000) && p.exitCode() == 0)
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    return QStringLiteral("/usr/lib/postgresql/15/bin");
}

struct TResultat {
    int code = -1;
    QString sortie;
};

// Runs a PostgreSQL server tool, as "postgres" when we are root.
TResultat Outil(const QString &outil, const QStringList &args, int delaiMs = 120000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(QDir::tempPath());
    const QString exe = DossierBinaires() + QLatin1Char('/') + outil;
    if (EstRoot())
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QString::fromLatin1(SUPER_UTILISATEUR),
                                                       QStringLiteral("--"), exe} + args);
    else
        p.start(exe, args);
    TResultat r;
    if (!p.waitForStarted(10000)) {
        r.sortie = p.errorString();
        return r;
    }
    p.waitForFinished(delaiMs);
    r.sortie = QString::fromLocal8Bit(p.readAll());
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

void Echec(const QString &quoi, const TResultat &r)
{
    throw EOrmizan(EOrmizan::Autre, QStringLiteral("Serveur local : %1 (code %2)\n%3").arg(quoi).arg(r.code).arg(r.sortie.trimmed()));
}

int PortLibre()
{
#ifdef Q_OS_UNIX
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t l = sizeof a;
    int port = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &l) == 0)
        port = ntohs(a.sin_port);
    if (s >= 0)
        ::close(s);
    if (port)
        return port;
#endif
    throw EOrmizan(EOrmizan::Autre, QStringLiteral("Serveur local : aucun port libre sur 127.0.0.1."));
}

// Something holds loopback port `port`: a socket listening on it, or, unless
// `commeLeServeur` (bound as the server binds), connections closed a moment ago (TIME_WAIT).
bool PortOccupe(int port, bool commeLeServeur = false)
{
#ifdef Q_OS_UNIX
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    const int oui = 1;
    if (s >= 0 && commeLeServeur)
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
    const bool occupe = s < 0 || ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0;
    if (s >= 0)
        ::close(s);
    return occupe;
#else
    Q_UNUSED(port) Q_UNUSED(commeLeServeur)
    return false;
#endif
}

bool Ecrire(const QString &chemin, const QByteArray &texte)
{
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(texte) == texte.size();
}

void Journaliser(const TJournal &j, const QString &t)
{
    if (j)
        j(t);
}

// Runs one statement on the administration connection `c`; throws with `quoi` on failure.
void Commande(PGconn *c, const QByteArray &sql, const QString &quoi, const QList<QByteArray> &params = {})
{
    try {
        ValeurPg(c, sql, params);
    } catch (const EBaseDonnees &e) {
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Serveur local : %1 : %2").arg(quoi, e.MessageServeur()));
    }
}

// Statement text built by the server from identifiers and literals passed as parameters.
QByteArray Ordre(PGconn *c, const char *format, const QList<QByteArray> &params)
{
    return ValeurPg(c, format, params).toUtf8();
}

// Creates the two roles of the local server when missing: the software's login
// (password sent as a SCRAM verifier; it creates no database, an older one loses that
// right) and the owner role of the databases
// (it reads the connections' start times to bind sessions, creates the throwaway copies of
// databases the tests use, and is the role of the backup service over the private socket).
void AssurerRoles(int port)
{
    PGconn *c = ConnexionAdministration(port, QStringLiteral("postgres"));
    auto fermer = qScopeGuard([c] { PQfinish(c); });
    const QByteArray login = Deploiement::UtilisateurSql().toUtf8();
    const QByteArray mdp = Deploiement::MotDePasseSql().toUtf8();
    const QByteArray proprietaire = Deploiement::RoleProprietaire().toUtf8();
    if (Ordre(c, "SELECT count(*) FROM pg_roles WHERE rolname = $1", {login}) == "0") {
        char *verif = PQencryptPasswordConn(c, mdp.constData(), login.constData(), "scram-sha-256");
        if (!verif)
            throw EOrmizan(EOrmizan::Autre, QStringLiteral("Serveur local : chiffrement du mot de passe impossible."));
        const QByteArray verifTexte(verif);
        PQfreemem(verif);
        Commande(c, Ordre(c, "SELECT format('CREATE ROLE %I LOGIN PASSWORD %L', $1::text, $2::text)",
                          {login, verifTexte}),
                 QStringLiteral("création du compte SQL impossible"));
    }
    Commande(c, Ordre(c, "SELECT format('ALTER ROLE %I NOCREATEDB', $1::text)", {login}),
             QStringLiteral("droits du compte SQL impossibles à régler"));
    if (Ordre(c, "SELECT count(*) FROM pg_roles WHERE rolname = $1", {proprietaire}) == "0")
        Commande(c, Ordre(c, "SELECT format('CREATE ROLE %I NOLOGIN CREATEDB', $1::text)", {proprietaire}),
                 QStringLiteral("création du rôle propriétaire impossible"));
    Commande(c, Ordre(c, "SELECT format('GRANT pg_read_all_stats TO %I', $1::text)", {proprietaire}),
             QStringLiteral("droits du rôle propriétaire impossibles à donner"));
    // The backup service of this machine acts as the owner over the private socket (the one
    // path where a role without password gets in), so that the owner's tools can end its
    // sessions before dropping a database, and the owner ends any session on an archive
    // database it drops.
    Commande(c, Ordre(c, "SELECT format('ALTER ROLE %I LOGIN', $1::text)", {proprietaire}),
             QStringLiteral("droits du rôle propriétaire impossibles à donner"));
    Commande(c, Ordre(c, "SELECT format('GRANT pg_signal_backend TO %I', $1::text)", {proprietaire}),
             QStringLiteral("droits du rôle propriétaire impossibles à donner"));
}

} // namespace

bool EstRoot()
{
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

// Hands a folder to the cluster's system user when we are root.
void Attribuer(const QString &chemin, int mode)
{
#ifdef Q_OS_UNIX
    ::chmod(QFile::encodeName(chemin).constData(), mode);
    if (EstRoot())
        if (const passwd *pw = ::getpwnam(SUPER_UTILISATEUR))
            if (::chown(QFile::encodeName(chemin).constData(), pw->pw_uid, pw->pw_gid) != 0)
                throw EOrmizan(EOrmizan::Autre, QStringLiteral("Serveur local : impossible d'attribuer %1 à postgres.").arg(chemin));
#else
    Q_UNUSED(chemin) Q_UNUSED(mode)
#endif
}

PGconn *ConnexionAdministration(int port, const QString &base) { return ConnexionSocket(port, base, QString::fromLatin1(SUPER_UTILISATEUR)); }

PGconn *ConnexionSocket(int port, const QString &base, const QString &role)
{
    const QByteArray hote = DossierSocket().toUtf8();
    const QByteArray portTexte = QByteArray::number(port);
    const QByteArray nomBase = base.toUtf8();
    const QByteArray utilisateur = role.toUtf8();
    // The private socket: no TLS on it (the tools started from this connection likewise).
    const char *cles[] = {"host", "port", "user", "dbname", "connect_timeout", "client_encoding", "sslmode", "gssencmode", nullptr};
    const char *valeurs[] = {hote.constData(), portTexte.constData(), utilisateur.constData(), nomBase.constData(), "10", "UTF8",
                             "disable", "disable", nullptr};
    PGconn *c = PQconnectdbParams(cles, valeurs, 0);
    if (PQstatus(c) != CONNECTION_OK) {
        const QString texte = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        PQfinish(c);
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Serveur local : connexion d'administration impossible : %1").arg(texte));
    }
    return c;
}

PGconn *OuvrirAdministration(const QString &base)
{
    AssurerDemarre();
    return ConnexionAdministration(Port(), base);
}

QString Dossier()
{
    const QString env = qEnvironmentVariable("ORMIZAN_LOCAL_DIR");
    if (!env.isEmpty())
        return QDir::cleanPath(QDir(env).absolutePath());
    if (EstRoot())
        return QStringLiteral("/var/lib/ormizan/local");
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/ormizan/local");
}

QString DossierSauvegardes() { return Dossier() + QStringLiteral("/sauvegardes"); }

TEtat Etat()
{
    TEtat e;
    e.dossier = Dossier();
    e.initialise = QFileInfo::exists(DossierDonnees() + QStringLiteral("/PG_VERSION"));
    e.port = Port();
    if (e.initialise)
        e.actif = Outil(QStringLiteral("pg_ctl"), {QStringLiteral("status"), QStringLiteral("-D"), DossierDonnees()}, 15000).code == 0;
    return e;
}

QString Hote() { return QStringLiteral("127.0.0.1"); }
int Port()
{
    QFile f(FichierPort());
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed().toInt() : 0;
}

void Demarrer(const TJournal &journal, bool rapide)
{
    const QString racine = Dossier();
    if (!QDir().mkpath(racine) || !QDir().mkpath(DossierSauvegardes()) || !QDir().mkpath(DossierSocket()))
        throw EOrmizan(EOrmizan::FichierCreation, QStringLiteral("Serveur local : impossible de créer le dossier %1").arg(racine));
    Attribuer(racine, 0755);
    Attribuer(DossierSauvegardes(), 0700);
    Attribuer(DossierSocket(), 0700);

    TEtat e = Etat();
    if (!e.initialise) {
        Journaliser(journal, QStringLiteral("Création du serveur local dans %1").arg(racine));
        QDir().mkpath(DossierDonnees());
        Attribuer(DossierDonnees(), 0700);
        const TResultat r = Outil(QStringLiteral("initdb"),
                                  {QStringLiteral("-D"), DossierDonnees(), QStringLiteral("-U"), QString::fromLatin1(SUPER_UTILISATEUR),
                                   QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                                   QStringLiteral("--auth-local=trust"), QStringLiteral("--auth-host=scram-sha-256")});
        if (r.code != 0)
            Echec(QStringLiteral("initdb a échoué"), r);
        QFile conf(DossierDonnees() + QStringLiteral("/postgresql.conf"));
        if (!conf.open(QIODevice::Append) || conf.write("\ninclude_if_exists = 'ormizan.conf'\n") <= 0)
            throw EOrmizan(EOrmizan::FichierCreation, QStringLiteral("Serveur local : postgresql.conf inaccessible."));
    }
    if (!e.actif) {
        const ReseauServeur::TReseau reseau = ReseauServeur::Lire();
        int port = e.port;
        if (reseau.actif) {
            // The plant's workstations know the server by its address and port: both stay.
            port = reseau.port;
            if (PortOccupe(port, true))
                throw EOrmizan(EOrmizan::Autre, QStringLiteral("Serveur local : le port %1 est déjà utilisé sur cette machine ; "
                                                               "choisissez-en un autre (ormizan-admin reseau activer --port N).")
                                                    .arg(port));
        } else if (port <= 0 || PortOccupe(port, true)) {
            port = PortLibre();
        }
        QByteArray reglages = "port = " + QByteArray::number(port) + "\n" + ReseauServeur::Reglages(reseau, ReseauServeur::TlsPresent())
                              + "unix_socket_directories = '" + DossierSocket().toUtf8().replace('\'', "''") + "'\n"
                              // The data sit on the workstation's own disk, a solid-state one nowadays: a
                              // page read at random costs about what a sequential one does, so that a
                              // file's few rows are read through their index even in a young database.
                              "random_page_cost = 1.1\n";
        if (rapide)
            reglages += "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n";
        if (!Ecrire(DossierDonnees() + QStringLiteral("/ormizan.conf"), reglages) || !Ecrire(FichierPort(), QByteArray::number(port)))
            throw EOrmizan(EOrmizan::FichierCreation, QStringLiteral("Serveur local : réglages impossibles à écrire."));
        Attribuer(DossierDonnees() + QStringLiteral("/ormizan.conf"), 0600);
        if (!Ecrire(DossierDonnees() + QStringLiteral("/pg_hba.conf"), ReseauServeur::TexteHba(reseau)))
            throw EOrmizan(EOrmizan::FichierCreation, QStringLiteral("Serveur local : pg_hba.conf impossible à écrire."));
        Attribuer(DossierDonnees() + QStringLiteral("/pg_hba.conf"), 0600);
        Journaliser(journal, reseau.actif && reseau.adresse != Hote() ? QStringLiteral("Démarrage du serveur de l'usine sur %1:%2 et 127.0.0.1:%2").arg(reseau.adresse).arg(port)
                                          : QStringLiteral("Démarrage du serveur local sur 127.0.0.1:%1").arg(port));
        const TResultat r = Outil(QStringLiteral("pg_ctl"),
                                  {QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                                   QStringLiteral("-D"), DossierDonnees(), QStringLiteral("-l"), racine + QStringLiteral("/serveur.log")});
        if (r.code != 0) {
            QFile log(racine + QStringLiteral("/serveur.log"));
            TResultat detail = r;
            if (log.open(QIODevice::ReadOnly))
                detail.sortie += QLatin1Char('\n') + QString::fromLocal8Bit(log.readAll().right(2000));
            Echec(QStringLiteral("le démarrage a échoué"), detail);
        }
        e.port = port;
    }
    AssurerRoles(e.port);
    ServiceSauvegardes::Lancer(journal);
}

void Arreter(const TJournal &journal, bool supprimer)
{
    ServiceSauvegardes::Arreter(journal);
    const TEtat e = Etat();
    if (e.actif) {
        Journaliser(journal, QStringLiteral("Arrêt du serveur local"));
        const TResultat r = Outil(QStringLiteral("pg_ctl"), {QStringLiteral("stop"), QStringLiteral("-w"), QStringLiteral("-m"),
                                                              QStringLiteral("fast"), QStringLiteral("-D"), DossierDonnees()});
        if (r.code != 0)
            Echec(QStringLiteral("l'arrêt a échoué"), r);
    }
    if (supprimer) {
        QDir(DossierSocket()).removeRecursively();
        QDir(e.dossier).removeRecursively();
    }
}

void AssurerDemarre()
{
    // Something listening on the recorded loopback port means the server runs: no need
    // to ask pg_ctl (a process per connection) on this path.
    const int port = Port();
    if (port > 0 && PortOccupe(port))
        return;
    if (!Etat().actif)
        Demarrer();
}

} // namespace ServeurLocal
