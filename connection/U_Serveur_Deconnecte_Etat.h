#pragma once
// The timing of the connection-loss window, apart from any widget: deadline, trials
// that never overlap, the half-second pause after a failed trial, the closing delays,
// the countdown text and the remaining-time fraction. The caller gives the clock
// (milliseconds of a monotonic tick) at every step, so every rule is tested exactly.
#include "data/U_Data1.h"

#include <QString>

enum TReconnectState { rsTrying, rsBack, rsGivingUp };

class TAttenteReconnexion {
public:
    enum class TAction { Rien, LancerEssai, Fermer };

    explicit TAttenteReconnexion(int timeoutSecs = 30) : FTimeoutSecs(timeoutSecs) {}

    // First activation: sets the deadline; the caller then starts the first trial.
    void Demarrer(quint64 maintenant);
    bool Demarre() const { return FStarted; }
    // A trial starts (never two at once): false when one is already running.
    bool LancerEssai();
    // Result of a trial; ignored once the window is leaving `rsTrying`.
    void ResultatEssai(bool joignable, quint64 maintenant);
    // One clock tick: what the window must do now.
    TAction Tick(quint64 maintenant);
    // Escape: give up at once.
    void Abandonner();

    TReconnectState Etat() const { return FState; }
    bool Succes() const { return FSucces; }    // the result to close with (true = OK)
    int Essais() const { return FAttempt; }
    bool EssaiEnCours() const { return FProbing; }
    int TimeoutSecs() const { return FTimeoutSecs; }

    QString TexteCompte(quint64 maintenant) const;
    // Remaining time as a fraction of the time allowed (1 before the start and once back).
    double Fraction(quint64 maintenant) const;

    static constexpr quint64 DELAI_RETOUR_MS = 450;
    static constexpr quint64 DELAI_ABANDON_MS = 900;
    static constexpr quint64 PAUSE_ESSAIS_MS = 500;

private:
    void Finir(TReconnectState etat, bool succes, quint64 delai, quint64 maintenant);

    int FTimeoutSecs = 30;
    quint64 FDeadline = 0;
    quint64 FNextProbeAt = 0;
    quint64 FFinishAt = 0;
    bool FSucces = false;
    int FAttempt = 0;
    TReconnectState FState = rsTrying;
    bool FProbing = false;
    bool FStarted = false;
    bool FFerme = false;
};

// One trial: a throw-away connection with the given parameters, answered within three
// seconds; true when the server accepted it. Never touches the program's connection. A
// server that answers but is not trusted throws ERefusServeur (no waiting for it).
bool EssaiConnexion(const TParametresConnexion &p);
