#pragma once
// Management's dashboard: eleven figure tiles and eight tabs of detail (one grid per
// production area, the breakage evolution as a chart or a table) over a period and
// optional shift, team and product filters. Every figure comes from the server's
// views; the screen only adds up the rows it reads.
#include "cadre/U_ListeBase.h"
#include "data/JeuDonnees.h"
#include "core/tableau/ChiffresTableauBord.h"

#include <QVector>

class QComboBox;
class QTabWidget;
class QChartView;
class QChart;
class QCategoryAxis;
class QLineSeries;
class QSplitter;
class QValueAxis;
class TFlux;
class TRequete;
class TTuile;
class TVueGrille;

class TF_Tableau_Bord : public TF_ListeBase {
    Q_OBJECT
public:
    explicit TF_Tableau_Bord(QWidget *AOwner = nullptr);

    void Construire() override;
    void Initialiser(const QVariant &AParam) override;
    void Rafraichir() override;
    Q_INVOKABLE void AllerOnglet(int I);
    // Grid of the active tab (the evolution table on the last tab): the one exported.
    TGrille *TestGrille();
    TGrille *GrilleExport() override { return TestGrille(); }
    QString TitreExport() override;

    // The filter as the fields show it now.
    TFiltreTableauBord Filtre() const;

    QComboBox *C_Poste = nullptr;
    QComboBox *C_Equipe = nullptr;
    QComboBox *C_Produit = nullptr;
    QComboBox *C_Periode = nullptr;
    TFlux *Flux = nullptr;
    QVector<TTuile *> K; // the eleven tiles, in order
    QTabWidget *Pages = nullptr;

    // One detail tab: its query, its grid and how its statement is built.
    struct TDetail {
        TRequete *Requete = nullptr;
        TVueGrille *Vue = nullptr;
        QString Source;  // "SELECT * FROM dbo.V_... WHERE " (with any fixed condition)
        QString Condition;
        QString Ordre;
        QStringList Colonnes;
        bool AJour = false; // read since the last change of the filters
    };
    QVector<TDetail> O;
    bool FEvolutionAJour = false;
    // Tab `i` (a detail, or the evolution after them) read since the filters changed.
    bool OngletAJour(int i) const;
    void ChargerOnglet(int i);

    TRequete *Q_Evol = nullptr;
    TVueGrille *V_EvolGrille = nullptr;
    QChartView *V_Chart = nullptr;
    QTabWidget *VuesEvolution = nullptr;

    // Reads the tiles' queries and shows them; nothing changes on screen when one fails.
    void ChargerTuiles();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QSplitter *FSeparation = nullptr;
    QCategoryAxis *FAxeX = nullptr; // ticks on the periods they name (GraduationsTemps)
    QValueAxis *FAxeY = nullptr;
    QVector<QLineSeries *> FSeries;
    TJeuDonnees FEvolution; // the evolution as read (periods as dates), drawn by the chart
    void CreerTuiles();
    void CreerOnglets();
    void CreerEvolution();
    void MontrerEvolution();
    // Fills the evolution's table from the query when it does not show it yet.
    void RemplirTableauEvolution();
    bool FTableauAJour = false;
    qreal FLargeurTrait = 2; // the theme's line width, used for short periods
    QStringList CodesProduits() const;
};

void EnregistrerTableauBord();
