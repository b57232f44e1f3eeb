#pragma once
// The local default server ".": a PostgreSQL cluster that the program creates and
// starts itself in a per-user data folder, listening on a private unix socket and a
// free loopback port. When run as root the cluster runs as the system user "postgres".
#include <QString>
#include <functional>

typedef struct pg_conn PGconn;

namespace ServeurLocal {

struct TEtat {
    QString dossier;        // root folder of the local server
    bool initialise = false;
    bool actif = false;
    int port = 0;           // last port it was started on (0 = never started)
};

// Root folder: $ORMIZAN_LOCAL_DIR, else /var/lib/ormizan/local for root, else
// $XDG_DATA_HOME/ormizan/local (~/.local/share/ormizan/local).
QString Dossier();
QString DossierSauvegardes();
TEtat Etat();

using TJournal = std::function<void(const QString &)>;

// Creates the cluster when missing, starts it when stopped, makes sure the software's
// login role exists (deployment settings' login and password, no CREATEDB), then starts
// the backup service beside it (data/ServiceSauvegardes.h) unless it runs.
// `rapide` turns fsync off (throwaway test clusters only). Throws EOrmizan on failure.
void Demarrer(const TJournal &journal = {}, bool rapide = false);
// Stops the backup service, then the cluster when it runs; `supprimer` also removes the
// whole folder.
void Arreter(const TJournal &journal = {}, bool supprimer = false);

// Loopback address of the started server ("127.0.0.1") and its port (0 when unknown).
QString Hote();
int Port();

// The program runs as root (the cluster then runs as the system user "postgres").
bool EstRoot();

// Hands a file or folder to the cluster's system user when we are root, with `mode`.
void Attribuer(const QString &chemin, int mode);

// Starts the server when it is not running (used when connecting to ".").
void AssurerDemarre();

// Administration connection of the local server (the cluster's superuser, over its
// private socket) to database `base`, the server started when needed. Only the
// installation, the upgrade and the tests' owner connection use it. The caller
// owns the connection (PQfinish).
PGconn *OuvrirAdministration(const QString &base);
PGconn *ConnexionAdministration(int port, const QString &base);
// Connection of role `role` over the private socket (the backup service acts as the owner).
PGconn *ConnexionSocket(int port, const QString &base, const QString &role);

} // namespace ServeurLocal
