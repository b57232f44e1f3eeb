#pragma once
// Base of the list screens: a filter bar (period "Du" / "au", lists, buttons, the
// "Excel" and "PDF" export buttons) wrapping onto new rows, above a body panel.
#include "cadre/U_Base.h"

class QComboBox;
class QDate;
class QDateEdit;
class QPushButton;
class TGrille;

class TF_ListeBase : public TF_Base {
    Q_OBJECT
public:
    explicit TF_ListeBase(QWidget *AOwner = nullptr);

    QWidget *P_Filtres = nullptr;
    QWidget *P_Corps = nullptr;
    QDateEdit *E_Du = nullptr;
    QDateEdit *E_Au = nullptr;
    int FX = 14;
    int FY = 0;
    bool FInitialise = false; // set by the screen at the end of its Initialiser

    // The grid the export buttons export (none: the buttons do nothing).
    virtual TGrille *GrilleExport() { return nullptr; }
    // Translated caption of the screen, with its period.
    virtual QString TitreExport();

    void CreerFiltres(bool avecPeriode, int jours);
    // A date box (150 x 34, centred text) after its translated label; a change is a
    // filter change; `FX` advances by the label width + 184.
    QDateEdit *AjouterDate(const QString &libelle, const QDate &date);
    QComboBox *AjouterListe(const QString &libelle, const QStringList &elements, int largeurMin);
    QPushButton *AjouterBoutonFiltre(const QString &libelle, const QString &icone, int largeur,
                                     std::function<void()> action);
    void AjouterBoutonsExport();
    QString DuSQL() const;
    QString AuSQL() const;
    // RafraichirFige, showing any error; the previous data stay on screen.
    void Recharger();
    // A filter changed: reload once the screen is initialised.
    void FiltreChange();

    // Width of the screen's work area (the filter bar wraps 60 pixels before it).
    virtual int LargeurTravail() const;

protected:
    void RetourLigne(int largeur);
};
