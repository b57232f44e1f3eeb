#pragma once
// The production and stock report by day, week, month, quarter, year or whole period:
// one call of P_Rapport_Production shown in two grids (production; stocks and
// shipments), printed or exported through the report builder with the template of
// its report code, whose design holders of MODELES_IMPRESSION may change.
#include "cadre/U_ListeBase.h"

class QComboBox;
class QTabWidget;
class TRequete;
class TVueGrille;

// What the report's filter bar sends and shows.
struct TFiltreRapport {
    QString Regroupement; // J, S, M, T, A, P
    QString Equipe;       // "" or the letter
    QString Poste;        // "", M, A, N
    int Ligne = 0, Sechoir = 0, Four = 0, Depilage = 0;
    QString Produit;      // "" or the code
};

// Equipment list index (0 "Tous", 1 "Ligne L1" ... 8 "Dépilage D2") to the four
// equipment numbers sent: line, dryer, kiln, unstacking line.
void NumerosEquipement(int index, int &ligne, int &sechoir, int &four, int &depilage);
// First day of "Du" after a change of grouping (index in the report list); invalid
// for "Toute la période" (kept).
QDate DebutRegroupement(int index, const QDate &aujourdhui);

class TF_Rapports : public TF_ListeBase {
    Q_OBJECT
public:
    explicit TF_Rapports(QWidget *AOwner = nullptr);

    void Construire() override;
    void Initialiser(const QVariant &AParam) override;
    void Rafraichir() override;
    Q_INVOKABLE void AllerOnglet(int I);
    Q_INVOKABLE void TestPeriode(const QDate &ADu, const QDate &AAu, int ARegroupement);
    // Grid of the active tab (stocks for tab 1, production otherwise): the one exported.
    TGrille *Grille();
    TGrille *GrilleExport() override { return Grille(); }
    QString TitreExport() override;
    // Prints the current report with its template to a file without any dialog.
    void ExporterModele(const QString &AFichier, bool APDF);

    TFiltreRapport Filtre() const;
    // Report code (template key), label, title, subtitle and filter text of the
    // current choice.
    QString CodeRapport() const;
    QString Libelle() const;
    QString TitreRapport() const;
    QString SousTitre() const;
    QString TexteFiltres() const;
    QStringList ColonnesActives() const;

    void Apercu();
    void Concevoir();
    void RemettreOrigine();

    QComboBox *C_Regroupement = nullptr;
    QComboBox *C_Equipe = nullptr;
    QComboBox *C_Poste = nullptr;
    QComboBox *C_Equipement = nullptr;
    QComboBox *C_Produit = nullptr;
    QTabWidget *Pages = nullptr;
    TRequete *Q = nullptr;
    TVueGrille *V_Prod = nullptr;
    TVueGrille *V_Stock = nullptr;
    QPushButton *B_Apercu = nullptr;
    QPushButton *B_Modele = nullptr;

private:
    void RegroupementChange();
    QString LibelleRegroupement() const;
    bool FChangementRegroupement = false;
};

void EnregistrerRapports();
