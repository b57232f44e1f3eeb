#pragma once
// The report designer: the template of one report of this program on a page canvas,
// a property panel for the selected cell or band, undo/redo, preview, and saving
// back to the server through the save handler. No new report, no file to open.
#include "core/etats/ModeleEtat.h"

#include <QDialog>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPrintPreviewDialog;
class QPushButton;
class QStackedWidget;
class QUndoStack;
class TCanevasEtat;
class TEtat;

class TFicheConcepteurEtat : public QDialog {
    Q_OBJECT
public:
    // Edits a copy of the report's template; the report gives the data set, the
    // variables and the standard template's columns.
    explicit TFicheConcepteurEtat(TEtat &etat, QWidget *parent = nullptr);
    ~TFicheConcepteurEtat() override;

    using TEnregistrement = std::function<void(const TModeleEtat &)>;
    void DefinirEnregistrement(TEnregistrement f) { FEnregistrer = std::move(f); }

    // What the buttons do (tests call them too).
    void AjouterCellule();
    void SupprimerCellule();
    // Adds the band of that kind (or selects it when the template has one already).
    void AjouterBande(TGenreBande genre);
    // Removes the selected band with its cells; the data band is refused with a message.
    void SupprimerBande();
    // Shows the page setup (paper, orientation, margins) in the property panel.
    void MiseEnPage();
    void Annuler();
    void Retablir();
    bool Enregistrer(); // false when refused (faulty template, server refusal)
    void ModeleOrigine();
    // `ouvert` is called once the preview shows (tests close it from there).
    void Apercu(const std::function<void(QPrintPreviewDialog &)> &ouvert = {});

    const TModeleEtat &Modele() const { return FModele; }
    TCanevasEtat *Canevas() const { return FCanevas; }
    bool Modifie() const;
    // Applies `f` to the template as one undoable step.
    void Changer(const QString &libelle, const std::function<void(TModeleEtat &)> &f);

    // Property panel (exposed for tests)
    QLineEdit *E_Texte = nullptr;
    QComboBox *C_Inserer = nullptr;
    QFontComboBox *C_Police = nullptr;
    QDoubleSpinBox *E_Taille = nullptr, *E_X = nullptr, *E_Y = nullptr, *E_Largeur = nullptr, *E_Hauteur = nullptr;
    QDoubleSpinBox *E_HauteurBande = nullptr;
    QComboBox *C_Papier = nullptr, *C_Orientation = nullptr;
    QDoubleSpinBox *E_Marges[4] = {}; // gauche, haut, droite, bas (mm)
    QMenu *M_Bandes = nullptr;        // "Ajouter une bande": one entry per kind
    QCheckBox *K_Gras = nullptr, *K_Italique = nullptr, *K_Fond = nullptr;
    QCheckBox *K_Cadre[4] = {}; // G, D, H, B
    QComboBox *C_Alignement = nullptr, *C_AlignementV = nullptr, *C_Format = nullptr;
    QPushButton *B_Couleur = nullptr, *B_CouleurCadre = nullptr, *B_Fond = nullptr;
    QAction *A_Annuler = nullptr, *A_Retablir = nullptr, *A_Supprimer = nullptr, *A_Enregistrer = nullptr;
    QAction *A_SupprimerBande = nullptr;

    void reject() override; // closing asks before losing changes
    // The cell text or number being typed, taken into the template (before saving,
    // closing, previewing or resetting).
    void ValiderSaisieEnCours();

private:
    void Construire();
    QWidget *ConstruirePage();
    void MontrerProprietes();
    void MontrerPage();
    // Applies a page change unless the page could no longer print (message, nothing changed).
    void ChangerPage(const std::function<void(TPageEtat &)> &f);
    void ProprieteCellule(const std::function<void(TCelluleEtat &)> &f);
    void ChoisirCouleur(QPushButton *b, const std::function<void(TCelluleEtat &, quint32)> &f);
    void Journal(const QString &texte);

    TEtat &FEtat;
    TModeleEtat FModele;
    TModeleEtat FAvant;        // template before the change in progress (canvas gestures)
    TModeleEtat FEnregistre;   // last saved (or loaded) template
    TEnregistrement FEnregistrer;
    TCanevasEtat *FCanevas = nullptr;
    QUndoStack *FPile = nullptr;
    QStackedWidget *FPages = nullptr;
    QLabel *L_Etat = nullptr;
    QLabel *L_Selection = nullptr;
    QLabel *L_ZoneUtile = nullptr;
    bool FMaj = false; // the panel is being filled: its signals change nothing
};
