#pragma once
// The production file screen: one tab per section of a shift's file (moulding lines,
// dryers, unstacking, kiln exits), the control-and-validation tab and the history tab.
// Every figure shown comes from the server: a save calls the section's procedure and
// shows the row it returns. Sections being typed are marked and never overwritten by
// a refresh coming from another workstation.
#include "cadre/U_Base.h"
#include "core/LigneCapturee.h"

#include <QDate>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TEditeurHeure;
class TEditeurNombre;
class TRequete;
class TVueGrille;
class TJeuDonnees;

// Controls of one moulding line.
struct TFab {
    QComboBox *Segment = nullptr;  // segments of the line, in segment order
    QVector<int> Ordres;           // segment numbers in the selector's order
    QVector<int> Ids;              // their record ids
    int Ordre = 1;                 // segment shown; 0 = a new segment being typed
    TEditeurHeure *Heure = nullptr;
    QLabel *L_Heure = nullptr;
    QLabel *L_Chrono = nullptr;
    QPushButton *B_Filiere = nullptr;
    QPushButton *B_AnnulerSeg = nullptr;
    QComboBox *Produit = nullptr;
    TEditeurNombre *Piles = nullptr;
    TEditeurNombre *Mouleuse = nullptr;
    TEditeurNombre *Claies = nullptr;
    TEditeurNombre *Coupeur = nullptr;
    TEditeurNombre *Butee = nullptr;
    QLineEdit *Obs = nullptr;
    QLabel *L_Heures = nullptr;
    QLabel *R_QTheo = nullptr, *R_QCharge = nullptr, *R_Casse = nullptr, *R_Heures = nullptr, *R_Ref = nullptr,
           *R_Anomalie = nullptr;
    QLabel *L_Etat = nullptr;
    QPushButton *B_Save = nullptr;
    bool Modifie = false;          // changes typed and not saved
};

// Controls of one dryer (one row per active product).
struct TSec {
    QVector<TEditeurNombre *> Claies;
    QVector<QLabel *> R_Chargees, R_QSortie, R_QTri, R_Casse, R_Anomalie;
    QVector<QVariant> Dechargees;   // racks unloaded the server holds, per product (Null: none)
    QVector<QString> Observations;  // the observation of each product's record
    QVector<int> Recents;           // products with a record, most recently changed first
    QLineEdit *Obs = nullptr;
    QLabel *L_Etat = nullptr;
    QPushButton *B_Save = nullptr;
    bool Modifie = false;
};

// Controls of one unstacking line (one row per active product).
struct TDep {
    QVector<TEditeurNombre *> Palettes, Recycler;
    QVector<QLabel *> R_Briques;
    QLabel *R_Total = nullptr;
    QLabel *L_Etat = nullptr;
    QPushButton *B_Save = nullptr;
    bool Modifie = false;
};

class TF_Dossier : public TF_Base {
    Q_OBJECT
public:
    explicit TF_Dossier(QWidget *AOwner = nullptr);

    void Construire() override;
    void Rafraichir() override;
    // Reloads what changed in this file when its journal high-water mark moved.
    void RefreshFor(const QString &ATable) override;
    // Activates the tab of that code (FAB1, FAB2, SEC1, SEC2, DEP, FOURS, CONTROLE, HISTO).
    Q_INVOKABLE void AllerA(const QString &ACode);
    int NbCommentaires();
    // Sections with unsaved changes, and their saves (page closed, another user, quitting).
    QStringList SectionsNonEnregistrees() const override;
    bool EnregistrerSections() override;
    // "Produit affiché": shows segment `i` of line `n`, asking first about a segment being typed.
    void ChoisirSegment(int n, int i);
    // Fills, saves, validates and transmits the fixed data set; returns its summary line.
    QString TestSaisie();

    // Section actions (the buttons' handlers).
    // The section saves: true when everything typed reached the server.
    bool EnregistrerFabrication(int n);
    void ChangementFiliere(int n);
    void AnnulerSegment(int n);
    bool EnregistrerSechage(int n);
    bool EnregistrerDepilage(int n);
    void AjouterSortie();
    void ModifierSortie();
    void AnnulerSortie();
    // Validation circuit.
    void ValiderChef();
    void Transmettre();
    void ValiderDirection();
    void RetournerCorrection();
    void Reouvrir();
    void AjouterObservation();

    // Whether a section has changes not saved (a new segment being typed counts).
    bool FabNonEnregistree(int n) const;
    bool SecNonEnregistre(int n) const { return Sec[n - 1].Modifie; }
    bool DepNonEnregistre(int n) const { return Dep[n - 1].Modifie; }
    // Codes of the tabs, in order.
    static QStringList CodesOnglets();

    // State
    int FId = 0;
    QString FStatut;
    bool FModifiable = false;
    QDate FDate;
    bool FChargement = false;
    QString FGuidSortie;
    qint64 FTampon = 0;
    bool FGrillesAJour = false; // control, comments and history grids show the file's state

    // Header
    QLabel *L_MAJ = nullptr;
    QWidget *P_Entete = nullptr;
    QLabel *L_Titre = nullptr;
    QLabel *L_SousTitre = nullptr;
    QLabel *L_Statut = nullptr;
    QLabel *L_Correction = nullptr;
    QWidget *P_Statut = nullptr;
    QTabWidget *Pages = nullptr;

    std::array<TFab, 2> Fab;
    std::array<TSec, 2> Sec;
    std::array<TDep, 2> Dep;

    // Kiln exits
    QComboBox *C_Four = nullptr;
    QComboBox *C_ProduitFour = nullptr;
    TEditeurNombre *E_Wagons = nullptr;
    QPushButton *B_AjouterSortie = nullptr;
    QPushButton *B_ModifierSortie = nullptr;
    QPushButton *B_AnnulerSortie = nullptr;
    TRequete *Q_Sorties = nullptr;
    TVueGrille *V_Sorties = nullptr;
    QLabel *R_Four[3][3] = {}; // kiln 1, kiln 2, total x cars, bricks, tonnes
    QLabel *L_SortiesAnnulees = nullptr;

    // Control and validation, history
    TRequete *Q_Controle = nullptr, *Q_Commentaires = nullptr, *Q_Histo = nullptr, *Q_Audit = nullptr;
    TVueGrille *V_Controle = nullptr, *V_Commentaires = nullptr, *V_Histo = nullptr, *V_Audit = nullptr;
    QPushButton *B_ValiderChef = nullptr, *B_Transmettre = nullptr, *B_ValiderDir = nullptr, *B_Retourner = nullptr,
                *B_Reouvrir = nullptr, *B_Observation = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Building (one file per tab)
    void ConstruireEntete();
    QWidget *ConstruireFabrication(int n);
    QWidget *ConstruireSechage(int n);
    QWidget *ConstruireDepilage();
    QWidget *ConstruireFours();
    QWidget *ConstruireControle();
    QWidget *ConstruireHistorique();
    void BrancherClavier(const QList<QWidget *> &champs, QPushButton *enregistrer);
    void SuivreModifications(QWidget *editeur, std::function<void()> marquer);

    // Loading
    void ChargerEntete();
    // Status and lock only; the whole header when the status moved.
    void ChargerEtatEntete();
    void ChargerLigne(int n);
    void ChargerSegment(int n);
    void ChargerSechoir(int n);
    void AfficherSechage(int n, int k, const TJeuDonnees &r, int i);
    void EtatSechage(int n, const TJeuDonnees &r, int i);
    void AfficherObservationSechoir(int n);
    int IndexProduit(int produitId) const;
    void ChargerDepilage(int n);
    void ChargerFours();
    void ChargerTotauxFours();
    void ChargerControle();
    void ChargerCommentaires();
    void ChargerHistorique();
    // Header, control list, comments, history and buttons after an action.
    void ChargerPartiesEntete();
    void ChargerGrilles();
    void ChargerGrillesMontrees();
    qint64 LireTampon() const;
    void AppliquerDroits();
    void AppliquerBoutonsCircuit();

    // State lines
    void Etat(QLabel *l, const QString &texte, const QColor &couleur);
    void EtatEnregistre(QLabel *l, const QVariant &saisiLe, const QVariant &saisiPar, const QVariant &modifieLe,
                        const QVariant &modifiePar);
    void MarquerFab(int n);
    void MarquerSec(int n);
    void MarquerDep(int n);
    void ViderFab(int n);
    void AfficherHeuresCompteur(int n);
    bool ChoisirProduit(QComboBox *liste, int produitId);

    void RechargerLigne(int n);
    // After a committed action: the header parts again; returns the reload's problem
    // (empty when none), told apart from the action, which went through.
    QString RechargerApresAction();
    TLigneCapturee SortieChoisie();
    void EcrireSortie(const TLigneCapturee &sortie, const std::function<void()> &ecrire);
    void Transmission(bool informer);
};

// Display of numbers with the user's locale separators: integers "#,##0", tonnage and
// rates "#,##0.000", hours "0.00"; an empty value reads "-".
QString TexteEntier(const QVariant &v);
QString TexteDecimal3(const QVariant &v);
QString TexteHeures(const QVariant &secondes);
