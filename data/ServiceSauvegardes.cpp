#include "data/ServiceSauvegardes.h"
#include "base/Deploiement.h"
#include "base/Erreurs.h"
#include "data/DemandesServeur.h"
#include "data/RequetePg.h"
#include "data/Sauvegardes.h"
#include "data/ServeurLocal.h"
#include "data/TravauxSauvegardes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include <libpq-fe.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ServiceSauvegardes {
namespace {

// System user of the cluster when the server is managed by root.
const char *const UTILISATEUR_GRAPPE = "postgres";
// Rhythm of the service: new databases looked for (well within the workstations' delay, so
// that a database just created is served at its first request), databases without the
// program's schema looked at again, waiting requests looked for even without a
// notification, running requests marked alive.
constexpr qint64 RESCAN_MS = 2000;
constexpr qint64 SANS_SCHEMA_MS = 30000;
constexpr qint64 FILET_MS = 5000;
constexpr qint64 BATTEMENT_MS = 2000;

std::atomic<bool> g_arret{false};

// Creates `chemin` when missing and hands it to the cluster's system user (root only), so
// that the service, running as that user, may write it in the root-owned server folder.
void Preparer(const QString &chemin, int mode)
{
    QFile f(chemin);
    if (!f.exists() && f.open(QIODevice::WriteOnly))
        f.close();
#ifdef Q_OS_UNIX
    const QByteArray c = QFile::encodeName(chemin);
    ::chmod(c.constData(), mode);
    if (ServeurLocal::EstRoot())
        if (const passwd *pw = ::getpwnam(UTILISATEUR_GRAPPE))
            if (::chown(c.constData(), pw->pw_uid, pw->pw_gid) != 0)
                throw EOrmizan(EOrmizan::Autre, QStringLiteral("Service des sauvegardes : impossible d'attribuer %1 à %2.")
                                                    .arg(chemin, QString::fromLatin1(UTILISATEUR_GRAPPE)));
#else
    Q_UNUSED(mode)
#endif
}

qint64 PidEnregistre()
{
    QFile f(FichierPid());
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed().toLongLong() : 0;
}

// One request taken by the service.
struct TDemande {
    int Id = 0;
    QString Type;
    QString Parametre;
    QString BaseArchive;
};

// Requests running, per database, shared by the loop (which marks them alive) and the workers.
struct TEnCours {
    std::mutex verrou;
    QMap<QString, QSet<int>> demandes;
    int nombre = 0;
};

class TService {
public:
    explicit TService(const TJournal &journal) : FJournal(journal), FEnCours(std::make_shared<TEnCours>()) {}
    ~TService()
    {
        for (PGconn *c : std::as_const(FBases))
            PQfinish(c);
        if (FMaitre)
            PQfinish(FMaitre);
    }

    void Boucle();
    // Requests still running when the service stops are marked as failed.
    int Terminer();

private:
    void Ecrire(const QString &t) { FJournal(t); }
    void Rechercher();
    void Prendre(const QString &base, PGconn *c);
    void Battement();
    void Lancer(const QString &base, const TDemande &d);

    TJournal FJournal;
    int FPort = 0;
    PGconn *FMaitre = nullptr;      // connection to the "postgres" database, for the list of databases
    QElapsedTimer FHorloge;
    QHash<QString, qint64> FSansSchema; // databases without the program's schema, and when they were looked at
    bool FPremiereRecherche = true;     // the first look at the databases since the service started
    QMap<QString, PGconn *> FBases; // databases served: a connection each, listening on the requests' channel
    std::shared_ptr<TEnCours> FEnCours;
};

// The databases of the cluster that hold the requests' table (archive databases left out).
void TService::Rechercher()
{
    if (!FHorloge.isValid())
        FHorloge.start();
    QStringList noms;
    try {
        if (FMaitre && PQstatus(FMaitre) != CONNECTION_OK) {
            PQfinish(FMaitre);
            FMaitre = nullptr;
        }
        if (!FMaitre) {
            FPort = ServeurLocal::Port();
            FMaitre = ServeurLocal::ConnexionSocket(FPort, QStringLiteral("postgres"), Deploiement::RoleProprietaire());
        }
        const QString liste = ValeurPg(FMaitre, "SELECT string_agg(datname, E'\\n' ORDER BY datname) FROM pg_database "
                                          "WHERE datallowconn AND NOT datistemplate AND strpos(datname, '_Restor_') = 0");
        noms = liste.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    } catch (const std::exception &e) {
        if (FMaitre) {
            PQfinish(FMaitre);
            FMaitre = nullptr;
        }
        Ecrire(QStringLiteral("Serveur injoignable : %1").arg(MessageErreur(e)));
        return;
    }
    for (const QString &nom : FSansSchema.keys())
        if (!noms.contains(nom))
            FSansSchema.remove(nom);
    for (const QString &nom : FBases.keys())
        if (!noms.contains(nom) || PQstatus(FBases.value(nom)) != CONNECTION_OK) {
            PQfinish(FBases.take(nom));
            Ecrire(QStringLiteral("Base « %1 » quittée").arg(nom));
        }
    for (const QString &nom : std::as_const(noms)) {
        if (FBases.contains(nom) || (FSansSchema.contains(nom) && FHorloge.elapsed() - FSansSchema.value(nom) < SANS_SCHEMA_MS))
            continue;
        PGconn *c = nullptr;
        try {
            c = ServeurLocal::ConnexionSocket(FPort, nom, Deploiement::RoleProprietaire());
            if (ValeurPg(c, "SELECT to_regclass('dbo.demandes_serveur') IS NOT NULL AND to_regclass('dbo.sauvegardes') IS NOT NULL")
                != QLatin1String("t")) {
                PQfinish(c);
                FSansSchema.insert(nom, FHorloge.elapsed());
                continue;
            }
            FSansSchema.remove(nom);
            // Work left running by a service that stopped will never end.
            ValeurPg(c, "WITH f AS (UPDATE dbo.demandes_serveur SET etat = 'ECHEC', fin = dbo.F_Maintenant(), message = $1 "
                        "WHERE etat = 'EN_COURS' RETURNING 1) SELECT count(*) FROM f",
                     {QStringLiteral("Travail interrompu : le service des sauvegardes du serveur s'est arrêté.").toUtf8()});
            // The server keeps its backup folder: archives are written there and nowhere else. The
            // service's start records it anew (the setting may have changed); a database that
            // appears later keeps the folder it was given.
            if (ValeurPg(c, "SELECT to_regprocedure('dbo.p_dossier_sauvegardes(varchar,boolean)') IS NOT NULL") == QLatin1String("t"))
                ValeurPg(c, "SELECT dbo.P_Dossier_Sauvegardes($1, $2)",
                         {DossierSauvegardesServeur().toUtf8(), FPremiereRecherche ? "true" : "false"});
            ExecuterPg(c, QByteArray("LISTEN ") + CANAL_DEMANDES);
            FBases.insert(nom, c);
            Ecrire(QStringLiteral("Base « %1 » servie").arg(nom));
        } catch (const std::exception &e) {
            if (c)
                PQfinish(c);
            Ecrire(QStringLiteral("Base « %1 » ignorée : %2").arg(nom, MessageErreur(e)));
        }
    }
    FPremiereRecherche = false;
}

// Takes the waiting requests of database `base`: those older than the workstations' delay
// are given up (their workstation reported it already), the others are run.
void TService::Prendre(const QString &base, PGconn *c)
{
    try {
        ValeurPg(c,
                 "WITH f AS (UPDATE dbo.demandes_serveur SET etat = 'ECHEC', fin = dbo.F_Maintenant(), message = $1 "
                 "WHERE id IN (SELECT id FROM dbo.demandes_serveur WHERE etat = 'EN_ATTENTE' "
                 "AND demandee_le < dbo.F_Maintenant() - make_interval(secs => $2::int) FOR UPDATE SKIP LOCKED) RETURNING 1) "
                 "SELECT count(*) FROM f",
                 {QStringLiteral("Demande abandonnée : le service des sauvegardes ne l'a pas prise à temps.").toUtf8(),
                  QByteArray::number(DELAI_PRISE_DEMANDE_S)});
        for (;;) {
            const QString texte = ValeurPg(
                c, "UPDATE dbo.demandes_serveur SET etat = 'EN_COURS', debut = dbo.F_Maintenant(), vu_le = dbo.F_Maintenant(), "
                   "pourcentage = -1 WHERE id = (SELECT id FROM dbo.demandes_serveur WHERE etat = 'EN_ATTENTE' ORDER BY id "
                   "LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING json_build_object('id', id, 'type', type, "
                   "'parametre', parametre, 'base_archive', base_archive)::text");
            if (texte.isEmpty())
                return;
            const QJsonObject o = QJsonDocument::fromJson(texte.toUtf8()).object();
            Lancer(base, {o.value(QStringLiteral("id")).toInt(), o.value(QStringLiteral("type")).toString(),
                          o.value(QStringLiteral("parametre")).toString(), o.value(QStringLiteral("base_archive")).toString()});
        }
    } catch (const std::exception &e) {
        Ecrire(QStringLiteral("Base « %1 » : demandes illisibles : %2").arg(base, MessageErreur(e)));
    }
}

void TService::Battement()
{
    QMap<QString, QSet<int>> enCours;
    {
        std::lock_guard<std::mutex> l(FEnCours->verrou);
        enCours = FEnCours->demandes;
    }
    for (auto i = enCours.cbegin(); i != enCours.cend(); ++i) {
        PGconn *c = FBases.value(i.key());
        if (!c || i.value().isEmpty())
            continue;
        QStringList ids;
        for (int id : i.value())
            ids << QString::number(id);
        try {
            ExecuterPg(c, "UPDATE dbo.demandes_serveur SET vu_le = dbo.F_Maintenant() WHERE etat = 'EN_COURS' AND id = ANY($1::int[])",
                       {(QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}')).toUtf8()});
        } catch (...) {
            // the connection is looked at again at the next search
        }
    }
}

// Result of request `d`, worked on connection `c` of its own to the request's database.
QString Traiter(const QString &dossier, const TDemande &d, PGconn *c)
{
    TTravailServeur t;
    t.Connexion = c;
    t.Outils = EnvironnementOutilsPg(c);
    t.Dossier = dossier;
    QString derniere;
    int dernierPourcent = -2;
    t.Suivi = [&](const QString &etape, int pourcent) {
        if (etape == derniere && pourcent == dernierPourcent)
            return;
        derniere = etape;
        dernierPourcent = pourcent;
        ExecuterPg(c, "UPDATE dbo.demandes_serveur SET etape = $2, pourcentage = $3, vu_le = dbo.F_Maintenant() WHERE id = $1",
                   {QByteArray::number(d.Id), etape.toUtf8(), QByteArray::number(qBound(-1, pourcent, 100))});
    };
    if (d.Type == DEMANDE_ARCHIVER)
        return TexteResultatArchivage(ArchiverSurServeur(t));
    if (d.Type == DEMANDE_SAUVEGARDE_AUTO)
        return SauvegardeDuJour(t);
    if (d.Type == DEMANDE_LISTER)
        return TexteListeArchives(ListerArchivesDossier(dossier));
    if (d.Type == DEMANDE_RESTAURER)
        return RestaurerSurServeur(t, d.Parametre, d.BaseArchive);
    if (d.Type == DEMANDE_SUPPRIMER_ARCHIVE) {
        SupprimerBaseServeur(c, d.BaseArchive);
        return d.BaseArchive;
    }
    throw EOrmizan(EOrmizan::Autre, QStringLiteral("Demande inconnue : « %1 ».").arg(d.Type));
}

void TService::Lancer(const QString &base, const TDemande &d)
{
    {
        std::lock_guard<std::mutex> l(FEnCours->verrou);
        FEnCours->demandes[base].insert(d.Id);
        ++FEnCours->nombre;
    }
    Ecrire(QStringLiteral("Base « %1 » : demande %2 %3 %4").arg(base).arg(d.Id).arg(d.Type, d.Parametre));
    std::thread([base, d, port = FPort, dossier = DossierSauvegardesServeur(), enCours = FEnCours, journal = FJournal] {
        QString resultat, erreur;
        PGconn *c = nullptr;
        try {
            c = ServeurLocal::ConnexionSocket(port, base, Deploiement::RoleProprietaire());
            resultat = Traiter(dossier, d, c);
        } catch (const std::exception &e) {
            erreur = MessageErreur(e);
        } catch (...) {
            erreur = QStringLiteral("Erreur inconnue.");
        }
        try {
            if (!c)
                c = ServeurLocal::ConnexionSocket(port, base, Deploiement::RoleProprietaire());
            ExecuterPg(c,
                       "UPDATE dbo.demandes_serveur SET etat = $2::varchar, resultat = $3, message = left($4, 2000), "
                       "pourcentage = CASE WHEN $2::varchar = 'REUSSIE' THEN 100 ELSE pourcentage END, fin = dbo.F_Maintenant(), "
                       "vu_le = dbo.F_Maintenant() WHERE id = $1",
                       {QByteArray::number(d.Id), erreur.isEmpty() ? QByteArray("REUSSIE") : QByteArray("ECHEC"), resultat.toUtf8(),
                        erreur.toUtf8()});
        } catch (const std::exception &e) {
            journal(QStringLiteral("Base « %1 » : réponse à la demande %2 impossible : %3").arg(base).arg(d.Id).arg(MessageErreur(e)));
        }
        if (c)
            PQfinish(c);
        journal(erreur.isEmpty() ? QStringLiteral("Base « %1 » : demande %2 réussie").arg(base).arg(d.Id)
                                 : QStringLiteral("Base « %1 » : demande %2 en échec : %3").arg(base).arg(d.Id).arg(erreur));
        std::lock_guard<std::mutex> l(enCours->verrou);
        enCours->demandes[base].remove(d.Id);
        --enCours->nombre;
    }).detach();
}

void TService::Boucle()
{
    QElapsedTimer depuisRecherche, depuisFilet, depuisBattement;
    Rechercher();
    depuisRecherche.start();
    depuisFilet.start();
    depuisBattement.start();
    for (const QString &base : FBases.keys())
        Prendre(base, FBases.value(base));
    while (!g_arret) {
#ifdef Q_OS_UNIX
        QVector<pollfd> attente;
        for (PGconn *c : std::as_const(FBases))
            attente.append(pollfd{PQsocket(c), POLLIN, 0});
        if (attente.isEmpty())
            QThread::msleep(1000);
        else
            ::poll(attente.data(), nfds_t(attente.size()), 1000);
#else
        QThread::msleep(1000);
#endif
        if (g_arret)
            break;
        const bool filet = depuisFilet.elapsed() >= FILET_MS;
        if (filet)
            depuisFilet.restart();
        bool perdue = false;
        for (const QString &base : FBases.keys()) {
            PGconn *c = FBases.value(base);
            bool reveil = filet;
            if (!PQconsumeInput(c)) {
                perdue = true; // a lost connection is replaced by the search at once
                continue;
            }
            while (PGnotify *n = PQnotifies(c)) {
                reveil = true;
                PQfreemem(n);
            }
            if (reveil)
                Prendre(base, c);
        }
        if (depuisBattement.elapsed() >= BATTEMENT_MS) {
            Battement();
            depuisBattement.restart();
        }
        if (perdue || depuisRecherche.elapsed() >= RESCAN_MS) {
            Rechercher();
            depuisRecherche.restart();
        }
    }
}

int TService::Terminer()
{
    QMap<QString, QSet<int>> enCours;
    int nombre;
    {
        std::lock_guard<std::mutex> l(FEnCours->verrou);
        enCours = FEnCours->demandes;
        nombre = FEnCours->nombre;
    }
    for (auto i = enCours.cbegin(); i != enCours.cend(); ++i)
        for (int id : i.value())
            if (PGconn *c = FBases.value(i.key()))
                try {
                    ExecuterPg(c, "UPDATE dbo.demandes_serveur SET etat = 'ECHEC', fin = dbo.F_Maintenant(), message = $2 "
                                  "WHERE id = $1 AND etat = 'EN_COURS'",
                               {QByteArray::number(id),
                                QStringLiteral("Travail interrompu : le service des sauvegardes du serveur a été arrêté.").toUtf8()});
                } catch (...) {
                    // the next service marks it at its start
                }
    return nombre;
}

#ifdef Q_OS_UNIX
extern "C" void Signal(int) { g_arret = true; }
#endif

} // namespace

QString FichierPid() { return ServeurLocal::Dossier() + QStringLiteral("/service-sauvegardes.pid"); }
QString FichierJournal() { return ServeurLocal::Dossier() + QStringLiteral("/service-sauvegardes.log"); }

bool Actif()
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(FichierPid()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool libre = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    return !libre;
#else
    return false;
#endif
}

int Executer(const TJournal &journal)
{
    std::mutex verrou;
    const TJournal ecrire = [&](const QString &t) {
        std::lock_guard<std::mutex> l(verrou);
        journal(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + t);
    };
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(FichierPid()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        ecrire(QStringLiteral("Service des sauvegardes : fichier %1 impossible à ouvrir.").arg(FichierPid()));
        return 1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ecrire(QStringLiteral("Service des sauvegardes déjà démarré (processus %1).").arg(PidEnregistre()));
        ::close(fd);
        return 0;
    }
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) != 0 || ::write(fd, pid.constData(), size_t(pid.size())) != pid.size())
        ecrire(QStringLiteral("Service des sauvegardes : numéro de processus impossible à écrire."));
    struct sigaction a {};
    a.sa_handler = Signal;
    ::sigaction(SIGTERM, &a, nullptr);
    ::sigaction(SIGINT, &a, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
#endif
    ecrire(QStringLiteral("Service des sauvegardes démarré (dossier des sauvegardes : %1)").arg(DossierSauvegardesServeur()));
    int restants = 0;
    {
        TService s(ecrire);
        s.Boucle();
        restants = s.Terminer();
    }
    ecrire(QStringLiteral("Service des sauvegardes arrêté"));
    if (restants > 0) {
        // Workers still running end with the process.
        std::fflush(nullptr);
        ::_exit(0);
    }
    return 0;
}

void Lancer(const TJournal &journal)
{
    const auto dire = [&](const QString &t) {
        if (journal)
            journal(t);
    };
    if (Actif())
        return;
    QString exe;
    if (QCoreApplication::instance())
        exe = QCoreApplication::applicationDirPath() + QStringLiteral("/ormizan-admin");
    if (exe.isEmpty() || !QFileInfo(exe).isExecutable())
        exe = QStandardPaths::findExecutable(QStringLiteral("ormizan-admin"));
    if (exe.isEmpty()) {
        dire(QStringLiteral("Service des sauvegardes non démarré : ormizan-admin introuvable."));
        return;
    }
    Preparer(FichierPid(), 0644);
    Preparer(FichierJournal(), 0640);
    QProcess p;
    if (ServeurLocal::EstRoot()) {
        p.setProgram(QStringLiteral("runuser"));
        p.setArguments({QStringLiteral("-u"), QString::fromLatin1(UTILISATEUR_GRAPPE), QStringLiteral("--"), exe, QStringLiteral("service")});
    } else {
        p.setProgram(exe);
        p.setArguments({QStringLiteral("service")});
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORMIZAN_LOCAL_DIR"), ServeurLocal::Dossier()); // the same server whatever the user
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QStringLiteral("/"));
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(FichierJournal(), QIODevice::Append);
    p.setStandardErrorFile(FichierJournal(), QIODevice::Append);
    if (!p.startDetached()) {
        dire(QStringLiteral("Service des sauvegardes non démarré : %1").arg(p.errorString()));
        return;
    }
    QElapsedTimer t;
    t.start();
    while (!Actif() && t.elapsed() < 10000)
        QThread::msleep(50);
    dire(Actif() ? QStringLiteral("Service des sauvegardes démarré (journal : %1)").arg(FichierJournal())
                 : QStringLiteral("Le service des sauvegardes n'a pas démarré : voir %1").arg(FichierJournal()));
}

void Arreter(const TJournal &journal)
{
#ifdef Q_OS_UNIX
    if (!Actif())
        return;
    const qint64 pid = PidEnregistre();
    if (pid <= 1)
        return;
    if (journal)
        journal(QStringLiteral("Arrêt du service des sauvegardes"));
    ::kill(pid_t(pid), SIGTERM);
    QElapsedTimer t;
    t.start();
    while (Actif() && t.elapsed() < 10000)
        QThread::msleep(50);
    if (Actif()) {
        ::kill(pid_t(pid), SIGKILL);
        while (Actif() && t.elapsed() < 15000)
            QThread::msleep(50);
    }
#else
    Q_UNUSED(journal)
#endif
}

} // namespace ServiceSauvegardes
