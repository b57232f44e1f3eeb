#pragma once
// The report builder: a data set printed with the template stored on the server for
// its report code (modeles_impression), or with the standard template built from the
// column definitions when none is stored. Print preview, designer (holders of
// MODELES_IMPRESSION), silent export to PDF or Excel, and the two template questions
// of the reports screen.
#include "data/JeuDonnees.h"
#include "core/etats/ModeleEtat.h"
#include "core/etats/ModeleStandard.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>

class TData1;
class TRenduEtat;

class TEtat {
public:
    // `ADataSet` is the caller's, never closed nor kept beyond the TEtat; `AData` the
    // connection (the program's data module by default).
    TEtat(const TJeuDonnees &ADataSet, const QString &ACode, const QString &ALibelle, TData1 *AData = nullptr);
    ~TEtat();

    // Loads the stored template (or builds the standard one from the definitions) and
    // sets the title and subtitle. A stored template that cannot be read, or that
    // names what the data set does not have, is refused with a message naming the
    // report and the problem.
    void Preparer(const QString &ATitre, const QString &ASousTitre, const QStringList &AColonnes);
    // The designer's save: the template's text form through P_Modele_Enregistrer
    // (the server checks MODELES_IMPRESSION again and journals the change).
    void EnregistrerModele();

    // Both passes bound to the data set, dated by the clock.
    std::unique_ptr<TRenduEtat> Rendu() const;
    void ExporterPdf(const QString &AFichier) const;
    void ExporterExcel(const QString &AFichier) const;

    QString FCode;
    QString FLibelle;
    TModeleEtat R;              // the report's template
    const TJeuDonnees &DS;      // the data set "Rapport"
    QHash<QString, QString> Variables; // "Titre", "SousTitre"
    bool ModeleStocke = false;  // R came from the server
    QString Probleme;           // why the stored template was refused (empty when it was not)
    QVector<TColonne> Colonnes; // the standard template's columns (those of the data set)
    std::function<QDateTime()> Horloge; // printing date (server clock by default)

private:
    TData1 &Base() const;
    TData1 *FData;
};

// Title, name of the report and message of a refused template: shared with the designer.
QString MessageModeleIllisible(const QString &ALibelle, const QString &AProbleme);

// The print preview of a rendering (print, page set-up), modal. `AOuvert` is called once
// the dialog shows (tests and the review program close it from there).
class QPrintPreviewDialog;
class QWidget;
void MontrerApercu(TRenduEtat &ARendu, const QString &ALibelle, QWidget *AParent,
                   const std::function<void(QPrintPreviewDialog &)> &AOuvert = {});

// The five operations of the reports screen. The first three create a TEtat, prepare
// it and free it at the end; in self-test mode the preview and the designer only prepare.
void AfficherEtat(const TJeuDonnees &ADataSet, const QString &ACode, const QString &ALibelle,
                  const QStringList &AColonnes, const QString &ATitre, const QString &ASousTitre);
// Requires MODELES_IMPRESSION ("Accès refusé : ..." otherwise, and no designer).
void ConcevoirEtat(const TJeuDonnees &ADataSet, const QString &ACode, const QString &ALibelle,
                   const QStringList &AColonnes, const QString &ATitre, const QString &ASousTitre);
// Writes the file without any dialog and without opening it: PDF when APDF, else Excel.
void ExporterEtat(const TJeuDonnees &ADataSet, const QString &ACode, const QString &ALibelle,
                  const QStringList &AColonnes, const QString &ATitre, const QString &ASousTitre,
                  const QString &AFichier, bool APDF);
// Puts the standard template back (NULL content on the server).
void ModeleOrigine(const QString &ACode, const QString &ALibelle);
// Whether a template is stored for the code (a row whose content is not NULL).
bool ModeleModifie(const QString &ACode);
