#pragma once
// Requests to the backup service of the server machine. A workstation never runs the
// PostgreSQL tools for backups and archives: it leaves a request in the database through
// a procedure (its session and right checked there), then follows the row the service
// updates (step, percentage) on a connection of its own until the service answers.
#include "data/U_Data1.h"

#include <QString>
#include <functional>

// Kinds of requests.
inline const QString DEMANDE_ARCHIVER = QStringLiteral("ARCHIVER");
inline const QString DEMANDE_RESTAURER = QStringLiteral("RESTAURER");
inline const QString DEMANDE_SUPPRIMER_ARCHIVE = QStringLiteral("SUPPRIMER_ARCHIVE");
inline const QString DEMANDE_LISTER = QStringLiteral("LISTER");
inline const QString DEMANDE_SAUVEGARDE_AUTO = QStringLiteral("SAUVEGARDE_AUTO");

// Channel on which the procedures wake the service up, in every database.
inline constexpr char CANAL_DEMANDES[] = "ormizan_demandes";

// A request the service has not taken within this delay (server clock) is given up on
// both sides: the workstation reports it, the service never runs it afterwards.
constexpr int DELAI_PRISE_DEMANDE_S = 10;
// A request the service took but stopped writing to for this long is reported as abandoned
// (the service writes at least every few seconds while it works).
constexpr int DELAI_SILENCE_SERVICE_S = 120;

// Progress of a request: its step and its percentage (-1 while it cannot be measured).
using TSuiviDemande = std::function<void(const QString &etape, int pourcent)>;

// A request left in database `Base`, followed with the connection parameters `Parametres`.
struct TDemandeServeur {
    TParametresConnexion Parametres;
    QString Base;
    int Id = 0;
};

// Leaves a request of kind `type` (with its file name `parametre` for a restore) for the
// session of `d`, on its connection (interface thread). Throws the server's refusal.
TDemandeServeur DemanderAuServeur(TData1 &d, const QString &type, const QString &parametre = QString());

// Follows request `demande` until the service answers and returns the service's result;
// throws EOrmizan with the service's message when it failed, or with the "ne répond pas"
// message when the service did not take it in time. Any thread (a connection of its own).
QString AttendreDemande(const TDemandeServeur &demande, const TSuiviDemande &suivi = {});

// Both steps at once, for short requests made on the interface thread.
QString ExecuterDemande(TData1 &d, const QString &type, const QString &parametre = QString(), const TSuiviDemande &suivi = {});

// Text shown when the service does not answer, with what to check.
QString MessageServiceAbsent();
