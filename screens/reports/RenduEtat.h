#pragma once
// Drawing of a report: the template bound to its data set, laid out in two passes
// (pagination first, so that the page count is known, then drawing) on any paged
// device: the print preview's printer, a real printer or a PDF file.
#include "core/etats/ExpressionsEtat.h"
#include "core/etats/MiseEnPageEtat.h"
#include "core/etats/ModeleEtat.h"

#include <QFont>
#include <QPageLayout>
#include <QRectF>

class QPagedPaintDevice;
class QPainter;
class QPaintDevice;

// Paper and margins of a template page.
QPageLayout MiseEnPagePapier(const TPageEtat &page);

// Font of a cell for a device on which one unit is `echelle` device pixels.
QFont PoliceCellule(const TCelluleEtat &c, double echelle, const QPaintDevice *appareil);
// Draws a cell's fill, text and frame in `r` (device pixels). Right-to-left texts
// (Arabic) are laid out right to left.
void DessinerCellule(QPainter &p, const TCelluleEtat &c, const QRectF &r, const QString &texte, const QFont &police,
                     double echelle);

class TRenduEtat {
public:
    // Binds the template to the data set (throws EOrmizan naming a faulty cell).
    TRenduEtat(const TModeleEtat &modele, const TJeuDonnees &jeu, const QHash<QString, QString> &variables,
               const QDateTime &maintenant);
    TRenduEtat(const TRenduEtat &) = delete;
    TRenduEtat &operator=(const TRenduEtat &) = delete;

    // First pass: pages for a printable height in units.
    void Paginer(double hauteurUtile);
    const QVector<TPageImprimee> &Pages() const { return FPages; }
    // Second pass: draws page `n` (0-based) with its top-left corner at the painter's origin.
    void DessinerPage(QPainter &p, int n, double echelle) const;
    // Both passes on a paged device (printer or PDF writer) whose layout is already set.
    void Imprimer(QPagedPaintDevice &appareil);
    // Writes a PDF file (fonts embedded, text selectable); throws EOrmizan on failure.
    void EcrirePdf(const QString &fichier, const QString &titre);

    const TModeleEtat &Modele() const { return FModele; }
    const TEtatLie &Lie() const { return FLie; }
    TContexteEtat Contexte(int ligne = -1, int page = 1) const;

private:
    TModeleEtat FModele;
    const TJeuDonnees &FJeu;
    TEtatLie FLie;
    QHash<QString, QString> FVariables;
    QDateTime FMaintenant;
    QVector<TPageImprimee> FPages;
};
