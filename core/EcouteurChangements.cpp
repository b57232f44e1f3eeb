#include "core/EcouteurChangements.h"
#include "core/Requete.h"

namespace {
IEcouteurChangements *ecouteur = nullptr;
}

void IEcouteurChangements::RafraichirRequete(TRequete *requete)
{
    if (requete)
        requete->RafraichirSiLibre();
}

void DefinirEcouteurChangements(IEcouteurChangements *e) { ecouteur = e; }

IEcouteurChangements *EcouteurChangements() { return ecouteur; }
