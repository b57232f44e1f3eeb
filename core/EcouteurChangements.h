#pragma once
// What the screens need from the change listener: the number of the current delivery
// pass and the refresh of one query. The listener registers itself when it is created
// and unregisters when it is freed; without one, screens ignore notifications.
class TRequete;

class IEcouteurChangements {
public:
    virtual ~IEcouteurChangements() = default;
    // Number of the current delivery pass (one pass delivers the tables that changed together).
    virtual int Passe() const = 0;
    // Refreshes a query for a screen: only when it is open and nobody is editing it.
    virtual void RafraichirRequete(TRequete *requete);
};

void DefinirEcouteurChangements(IEcouteurChangements *ecouteur);
IEcouteurChangements *EcouteurChangements();
