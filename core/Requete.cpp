#include "core/Requete.h"

TRequete::TRequete(QObject *parent, TChargeur chargeur) : QObject(parent), FChargeur(std::move(chargeur)) {}

void TRequete::Ouvrir()
{
    if (!FChargeur)
        return;
    TJeuDonnees nouveau = FChargeur(); // may throw: the shown data stay
    Charger(std::move(nouveau));
}

void TRequete::Rafraichir()
{
    if (FOuverte)
        Ouvrir();
}

void TRequete::Charger(TJeuDonnees jeu)
{
    Q_EMIT AvantChargement();
    FJeu = std::move(jeu);
    FJeu.Premier();
    FOuverte = true;
    Q_EMIT Chargee();
}

void TRequete::Fermer()
{
    Q_EMIT AvantChargement();
    FJeu = TJeuDonnees();
    FOuverte = false;
    Q_EMIT Chargee();
}

void TRequete::AjouterDetail(TRequete *detail)
{
    if (detail && !FDetails.contains(detail))
        FDetails.append(detail);
}

bool TRequete::EstEnCoursEdition() const
{
    if (FEnEdition)
        return true;
    for (const QPointer<TRequete> &d : FDetails)
        if (d && d->EstOuverte() && d->EstEnCoursEdition())
            return true;
    return false;
}

bool TRequete::RafraichirSiLibre()
{
    if (!FOuverte || EstEnCoursEdition())
        return false;
    Ouvrir();
    return true;
}
