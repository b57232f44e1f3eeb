#include "connection/U_Serveur_Deconnecte_Etat.h"

#include "data/ConfianceServeur.h"
#include "data/RequetePg.h"
#include "base/U_Langue.h"

void TAttenteReconnexion::Demarrer(quint64 maintenant)
{
    if (FStarted)
        return;
    FStarted = true;
    FDeadline = maintenant + quint64(FTimeoutSecs) * 1000;
}

bool TAttenteReconnexion::LancerEssai()
{
    if (FProbing || FState != rsTrying)
        return false;
    FProbing = true;
    ++FAttempt;
    return true;
}

void TAttenteReconnexion::ResultatEssai(bool joignable, quint64 maintenant)
{
    FProbing = false;
    if (FFerme || FState != rsTrying || FFinishAt != 0)
        return;
    if (joignable)
        Finir(rsBack, true, DELAI_RETOUR_MS, maintenant);
    else
        FNextProbeAt = maintenant + PAUSE_ESSAIS_MS;
}

TAttenteReconnexion::TAction TAttenteReconnexion::Tick(quint64 maintenant)
{
    if (FFerme || !FStarted)
        return TAction::Rien;
    if (FFinishAt == 0) {
        if (maintenant >= FDeadline) {
            Finir(rsGivingUp, false, DELAI_ABANDON_MS, maintenant);
        } else if (!FProbing && maintenant >= FNextProbeAt) {
            return TAction::LancerEssai;
        }
    }
    if (FFinishAt != 0 && maintenant >= FFinishAt) {
        FFerme = true;
        return TAction::Fermer;
    }
    return TAction::Rien;
}

void TAttenteReconnexion::Abandonner()
{
    FFerme = true;
    FSucces = false;
}

void TAttenteReconnexion::Finir(TReconnectState etat, bool succes, quint64 delai, quint64 maintenant)
{
    FState = etat;
    FSucces = succes;
    FFinishAt = maintenant + delai;
}

QString TAttenteReconnexion::TexteCompte(quint64 maintenant) const
{
    switch (FState) {
    case rsBack: return Traduire(QStringLiteral("Serveur reconnecté"));
    case rsGivingUp: return Traduire(QStringLiteral("Fermeture du programme..."));
    case rsTrying: break;
    }
    int s = FTimeoutSecs;
    if (FStarted)
        s = maintenant >= FDeadline ? 0 : int((FDeadline - maintenant + 999) / 1000);
    if (FAttempt <= 1)
        return Traduire(QStringLiteral("Reconnexion en cours...  %1 s")).arg(s);
    return Traduire(QStringLiteral("Tentative %1  \u00B7  %2 s")).arg(FAttempt).arg(s);
}

double TAttenteReconnexion::Fraction(quint64 maintenant) const
{
    if (!FStarted || FState == rsBack)
        return 1.0;
    if (maintenant >= FDeadline)
        return 0.0;
    return double(FDeadline - maintenant) / (double(FTimeoutSecs) * 1000.0);
}

bool EssaiConnexion(const TParametresConnexion &p)
{
    try {
        const TConnexionPg c(OuvrirConnexionPg(p, p.Base, 0, 3));
        return true;
    } catch (const ERefusServeur &) {
        throw;
    } catch (...) {
        return false;
    }
}
