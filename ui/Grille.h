#pragma once
// The data grid: a read-only table view with whole-row selection over a
// TModeleGrille, wrapped in a control that adds the group-by box, the find panel,
// the footer of summaries and the filter bar.
#include "ui/ModeleGrille.h"

#include <QFrame>
#include <QTreeView>

class TGrille;
class TPiedGrille;
class TBoiteGroupes;
class TPanneauRecherche;
class TBarreFiltre;
class TIndicateurLigne;

// The table view of a grid.
class TVueGrille : public QTreeView {
    Q_OBJECT
public:
    explicit TVueGrille(TGrille *grille);

    TModeleGrille *Modele() const { return FModele; }
    TGrille *Grille() const { return FGrille; }

    // Field identifying a row across reloads (default "id" when the data set has it;
    // without a key the current row keeps its position).
    void DefinirChampCle(const QString &champ) { FChampCle = champ; }
    // Source row of the current row, -1 when none (or on a group row).
    int LigneCourante() const;
    void AllerALigne(int ligneSource);

    // Best fit of one column over the given number of first rows.
    void AjusterColonne(int colonne, int lignesMax);

    // Group rows: whether the caption needs a line of its own (summaries drawn below).
    bool GroupeSurDeuxLignes(const QModelIndex &groupe) const;
    int LargeurLibelleGroupe(const QModelIndex &groupe) const;

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &options, const QModelIndex &index) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    void AfficherColonnes();
    void MemoriserCourante();
    void RestaurerCourante();
    void MenuEntete(const QPoint &position);

    TGrille *FGrille;
    TModeleGrille *FModele = nullptr;
    TIndicateurLigne *FIndicateur = nullptr;
    QString FChampCle;
    QVariant FCleMemorisee;
    int FLigneMemorisee = -1;
    int FDefilementMemorise = 0;
    bool FRestaurer = false;

    friend class TIndicateurLigne;
};

// The whole grid control.
class TGrille : public QFrame {
    Q_OBJECT
public:
    explicit TGrille(QWidget *parent = nullptr, TRequete *source = nullptr);

    TVueGrille *Vue() const { return FVue; }
    TModeleGrille *Modele() const { return FVue->Modele(); }

    // Group-by box and footer of summaries (both shown by default); a grid without
    // them shows neither, whatever its columns.
    void DefinirParties(bool boiteGroupes, bool pied);
    bool AvecBoiteGroupes() const { return FAvecBoiteGroupes; }
    bool AvecPied() const { return FAvecPied; }

    void AfficherRecherche(bool visible);
    bool RechercheVisible() const;
    TPanneauRecherche *PanneauRecherche() const { return FRecherche; }
    TPiedGrille *Pied() const { return FPied; }
    TBarreFiltre *BarreFiltre() const { return FFiltre; }
    TBoiteGroupes *BoiteGroupes() const { return FGroupes; }

    // Columns in display order (logical indexes), hidden ones left out.
    QVector<int> ColonnesAffichees() const;

private:
    void MettreAJourParties();

    TVueGrille *FVue = nullptr;
    TBoiteGroupes *FGroupes = nullptr;
    TPanneauRecherche *FRecherche = nullptr;
    TPiedGrille *FPied = nullptr;
    TBarreFiltre *FFiltre = nullptr;
    bool FAvecBoiteGroupes = true;
    bool FAvecPied = true;
};
