#pragma once
// List of the production files of a period with the figures of each shift, filtered by
// shift and status; opens the chosen file in the production file screen. The main
// window opens it as the plain list ("TOUS"), as the shift chief's files still to act
// on ("CHEF") and as the files waiting for management ("DIRECTION").
#include "cadre/U_ListeBase.h"
#include "data/JeuDonnees.h"

#include <QStringList>

class QComboBox;
class QPushButton;
class TGrille;
class TRequete;
class TVueGrille;

class TF_Liste_Dossiers : public TF_ListeBase {
    Q_OBJECT
public:
    explicit TF_Liste_Dossiers(QWidget *AOwner = nullptr);

    QComboBox *C_Poste = nullptr;  // shift filter
    QComboBox *C_Statut = nullptr; // status filter
    TRequete *Q = nullptr;         // the files shown
    TGrille *G = nullptr;
    TVueGrille *V = nullptr;
    QPushButton *B_Ouvrir = nullptr;

    void Construire() override;
    // Starting filters from the parameter, then the first load.
    void Initialiser(const QVariant &AParam) override;
    // Reloads with the current filters; the selected file stays selected while listed.
    void Rafraichir() override;
    TGrille *GrilleExport() override { return G; }

    // Opens the selected file (nothing on a group row or an empty grid).
    void OuvrirSelection();
    // Id of the file of the current row, 0 when none.
    int DossierCourant() const;

    // Values sent for the items of the two lists, in their order.
    static const QStringList &ValeursPostes();
    static const QStringList &ValeursStatuts();
    QString PosteChoisi() const;
    QString StatutChoisi() const;

    // The statement for a shift value and a status value (parameters: period start and
    // end as "yyyy-mm-dd", shift value, status value).
    static QString TexteRequete(const QString &poste, const QString &statut);
    // Column definitions of the grid, in order.
    static const QStringList &Colonnes();

private:
    TJeuDonnees Charger();
    void OuvrirLigne(int ligneSource);
};
