#pragma once
// A screen's query: how to (re)open a data set and the last fully fetched result.
// Grids show the data of a query and keep their current row when it reloads; the
// change listener refreshes it when a table it follows changes on the server.
#include "data/JeuDonnees.h"

#include <QObject>
#include <QPointer>
#include <QVector>
#include <functional>

class TRequete : public QObject {
    Q_OBJECT
public:
    using TChargeur = std::function<TJeuDonnees()>;

    explicit TRequete(QObject *parent = nullptr, TChargeur chargeur = {});

    void DefinirChargeur(TChargeur chargeur) { FChargeur = std::move(chargeur); }
    // Runs the loader. On error the previous data stay and the error propagates.
    void Ouvrir();
    // Reopens an open query (nothing when closed).
    void Rafraichir();
    // Shows a new data set (a reload when data were already shown).
    void Charger(TJeuDonnees jeu);
    void Fermer();
    bool EstOuverte() const { return FOuverte; }
    const TJeuDonnees &Jeu() const { return FJeu; }

    // Editing state: a query being edited (or with a detail being edited) is never
    // refreshed by a change notification, so that the user's typing is kept.
    void DefinirEnEdition(bool enEdition) { FEnEdition = enEdition; }
    bool EnEdition() const { return FEnEdition; }
    void AjouterDetail(TRequete *detail);
    bool EstEnCoursEdition() const;
    // The change listener's refresh: only when open and not being edited.
    // Returns whether the query was reloaded.
    bool RafraichirSiLibre();

Q_SIGNALS:
    void AvantChargement(); // the shown data are about to be replaced
    void Chargee();         // new data are in place

private:
    TChargeur FChargeur;
    TJeuDonnees FJeu;
    bool FOuverte = false;
    bool FEnEdition = false;
    QVector<QPointer<TRequete>> FDetails;
};
