#pragma once
// Planning of the production teams: which team works each shift and which one rests,
// day by day over 1 to 366 days from a date, as the server's rotation calendars decide
// it; beside it, the teams with their names and leaders. Read only.
#include "cadre/U_ListeBase.h"
#include "data/JeuDonnees.h"

#include <QStringList>

class QSpinBox;
class TGrille;
class TRequete;
class TVueGrille;

class TF_Planning : public TF_ListeBase {
    Q_OBJECT
public:
    explicit TF_Planning(QWidget *AOwner = nullptr);

    static constexpr int JoursMin = 1;
    static constexpr int JoursMax = 366;
    static constexpr int JoursDefaut = 16;

    QSpinBox *E_Jours = nullptr; // number of days (E_Du is the first day)
    TRequete *Q = nullptr;       // the planning
    TGrille *G = nullptr;
    TVueGrille *V = nullptr;
    TRequete *Q_Equipes = nullptr; // the teams
    TGrille *G_Equipes = nullptr;
    TVueGrille *V_Equipes = nullptr;

    void Construire() override;
    void Initialiser(const QVariant &AParam) override;
    // Reruns both statements and lays out their columns.
    void Rafraichir() override;
    TGrille *GrilleExport() override { return G; }

    // One row per day from :p0 ("yyyy-mm-dd") for :p1 days, each under the calendar in force.
    static QString TextePlanning();
    static QString TexteEquipes();
    static const QStringList &ColonnesPlanning();
    static const QStringList &ColonnesEquipes();

private:
    TJeuDonnees ChargerPlanning();
};
