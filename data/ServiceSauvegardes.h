#pragma once
// The backup service of the server machine ("ormizan-admin service"): it runs beside the
// local server as the cluster's system user, reaches every database of the cluster that
// holds the program's schema through the server's private socket as the cluster's superuser,
// and does the work the workstations ask through the requests' table (archives, restores,
// list of the archives, drop of archive databases, daily backup). It is started after the
// cluster by the local server's start and stopped before the cluster stops.
#include <QString>
#include <functional>

namespace ServiceSauvegardes {

using TJournal = std::function<void(const QString &)>;

// Files of the service in the local server's folder: its process id (locked while it runs)
// and its log.
QString FichierPid();
QString FichierJournal();

// The service runs (its pid file is locked).
bool Actif();

// Runs the service until SIGTERM or SIGINT; returns the exit code (0 also when another one
// already runs, which is said in the journal).
int Executer(const TJournal &journal);

// Starts the service detached, as the cluster's system user when called by root, unless it
// runs already; its output goes to its log. Missing executable: said, nothing started.
void Lancer(const TJournal &journal = {});
// Stops a running service (SIGTERM, then SIGKILL after 10 seconds).
void Arreter(const TJournal &journal = {});

} // namespace ServiceSauvegardes
