#pragma once
// The stocks screen "Stocks et expédition": the 06:00 count of every active product,
// truck loadings, second-choice exits and effective recycling with their lists and
// cancellation, and the current stocks with the history of stock days and the alerts.
// Every stored figure comes from the server; the screen only recomputes, for display,
// the theoretical stocks and gaps of the day being typed.
#include "cadre/U_Base.h"

#include <QDateTime>
#include <QPointer>
#include <QVector>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TEditeurDateHeure;
class TEditeurNombre;
class TRequete;
class TVueGrille;

// The 06:00 entry of one product.
struct TJour {
    int ProduitId = 0;
    QString Code;
    TEditeurNombre *Declasses = nullptr, *Casses = nullptr, *InvConf = nullptr, *Inv2c = nullptr, *InvRec = nullptr;
    QLineEdit *Obs = nullptr;
    // From the server: previous closing stocks and breakage total, the day's flows.
    int PrecConf = 0, Prec2c = 0, PrecRec = 0, PrecCasses = 0;
    int Transferes = 0, ARecycler = 0, Charges = 0, Sorties2c = 0, Recycles = 0;
    QLabel *R_Prec = nullptr, *R_Transferes = nullptr, *R_Charges = nullptr, *R_Sorties2c = nullptr,
           *R_ARecycler = nullptr, *R_Recycles = nullptr;
    QLabel *R_TheoConf = nullptr, *R_Theo2c = nullptr, *R_TheoRec = nullptr, *R_Cumul = nullptr;
    QLabel *R_EcartConf = nullptr, *R_Ecart2c = nullptr, *R_EcartRec = nullptr;
    QLabel *L_Etat = nullptr;
    bool Modifie = false; // unsaved changes: reloads keep what was typed
};

// One movement tab (loadings, second-choice exits, recycling).
struct TMvt {
    QString Code; // "EXP", "2C", "REC"
    TEditeurDateHeure *E_Date = nullptr;
    QComboBox *C_Produit = nullptr;
    TEditeurNombre *E_Nb = nullptr;
    QLineEdit *E_Texte = nullptr; // truck or destination; absent for recycling
    QLineEdit *E_Ref = nullptr;   // reference; absent for loadings
    QLineEdit *E_Comm = nullptr;
    QPushButton *B_Save = nullptr, *B_Annuler = nullptr;
    QDateEdit *E_Du = nullptr, *E_Au = nullptr;
    TRequete *Q = nullptr;
    TVueGrille *G = nullptr;
    QString Guid; // operation identifier of the movement being entered
};

// Figures of the current stock of one product.
struct TStockProduit {
    int ProduitId = 0;
    QLabel *Conforme = nullptr, *DeuxiemeChoix = nullptr, *Recyclage = nullptr, *Casses = nullptr;
};

// Sets a "filling own controls" flag for the time of a scope and restores it after.
struct TGardeChargement {
    bool &F;
    bool Avant;
    explicit TGardeChargement(bool &f) : F(f), Avant(f) { F = true; }
    ~TGardeChargement() { F = Avant; }
};

class TF_Stocks : public TF_Base {
    Q_OBJECT
public:
    using TF_Base::TF_Base;

    // One page whatever the parameter.
    static QString Cle(const QMetaObject &classe, const QVariant &) { return QString::fromLatin1(classe.className()); }

    void Construire() override;
    void Rafraichir() override;

    // Activates the tab whose code (kept in its hint) is ACode; an unknown code changes nothing.
    Q_INVOKABLE void AllerA(const QString &ACode);
    // Stock day and range of the three movement lists (self-test).
    void TestPeriode(const QDate &AJournee, const QDate &ADu, const QDate &AAu);

    // Clock that decides the default stock day, the default movement time and the
    // default list range (the server-corrected clock unless a test plugs its own).
    std::function<QDateTime()> Horloge;

    // Controls, named as the screen's description names them.
    QTabWidget *Pages = nullptr;
    QDateEdit *E_Journee = nullptr;
    QLabel *L_Inventaire = nullptr;
    QVector<TJour> Jour;
    QPushButton *B_SaveJour = nullptr;
    bool FChargement = false;
    TMvt Mvt[3];
    QVector<TStockProduit> K_Stock;
    TRequete *Q_Hist = nullptr, *Q_Alertes = nullptr;
    TVueGrille *G_Hist = nullptr, *G_Alertes = nullptr;

    // Actions of the buttons (also used by tests).
    // True when every product's day reached the server.
    bool EnregistrerJournee();
    void AjouterMouvement(int AIndex);
    void AnnulerMouvement(int AIndex);
    // The stock day (empty date when none is chosen yet).
    QDate Journee() const;
    // Products whose 06:00 entry is unsaved, and the day's save.
    QStringList SectionsNonEnregistrees() const override;
    bool EnregistrerSections() override { return EnregistrerJournee(); }

private:
    QDateTime Maintenant() const;
    QWidget *NouvelOnglet(const QString &ACode, const QString &ACaption);

    // 06:00 entry
    void ConstruireJournee();
    QWidget *PanneauProduit(QWidget *parent, TJour &j);
    void JourneeChangee();
    void ChargerJournee();
    void ChargerProduit(TJour &j);
    void AfficherProduit(TJour &j);
    void SaisieChangee(TJour &j);

    // Movements
    void ConstruireMouvement(int AIndex, const QString &ACaption, const QString &ATitre, const QString &ATexte,
                             const QString &AReference, const QString &ABouton, const QString &AIcone);
    void ChargerListe(TMvt &m);
    void PreparerMouvement(TMvt &m);

    // Current stock, history, alerts
    void ConstruireEtat();
    void ChargerStockCourant();
    void ChargerHistorique();
    void ChargerHistoriqueMontre();

    void AppliquerDroits();
    void ChargementDepuisNotification();

    bool FPeriodeDefinie = false;
    QDate FJourneeChargee; // the stock day whose entry the products show
    bool FHistoriqueAJour = false; // the history and alerts grids show the server's state
};
