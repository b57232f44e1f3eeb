#pragma once
// Model of the brick works used to invent a plausible history: what the moulding lines,
// dryers, kilns and unstacking lines of one shift record, and the stocks that the
// server will compute from those records. Pure arithmetic on reproducible draws: no
// database here (the generator sends the figures through the server's procedures).
#include "demo/Hasard.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QTime>
#include <QVector>

// Calculation reference of a product, as the server holds it.
struct TReferenceUsine {
    int produitId = 0;
    QString code;
    int piecesParCoupe = 1;
    int piecesParClaie = 1;
    int piecesParButee = 1;
    int piecesParPalette = 1;
    int briquesParWagon = 1;
    int pilesParWagon = 1;
    double poidsBriqueKg = 1.0;

    // Full pallets that one truck of 24 tonnes carries.
    int PalettesParCamion() const;
};

// One moulding segment as the shift chief types it (segment 1 = product at the start of
// the shift; 2 after a die change), with the dryer figures of its product.
struct TSegmentMoulage {
    int ordre = 1;
    QTime heureChangement;      // null for segment 1
    int produitId = 0;
    int nbPiles = 0;
    int compteurMouleuseSec = 0;
    int nbClaiesChargees = 0;
    int compteurCoupeur = 0;
    int compteurButee = 0;
    QString observation;        // empty: none
    int claiesDechargees = 0;   // typed at the dryer exit for this product
    bool anomalieMouleuse = false;
    bool anomalieSechoir = false;
    int briquesApresTri = 0;    // pieces that go on to the kiln
};

// Moulding of one line during one shift.
struct TMoulageLigne {
    QVector<TSegmentMoulage> segments;
    // A die change typed by mistake (then cancelled with a reason, the start-of-shift
    // segment being corrected afterwards): the product typed and the counter it took.
    bool saisieErronee = false;
    int produitErrone = 0;
    int compteurErrone = 0;
    bool AvecAvertissement() const;
};

// One kiln exit (a group of cars of one product).
struct TSortieFour {
    int produitId = 0;
    int nbWagons = 0;
};

// Unstacking of one line and product.
struct TDepilageProduit {
    int produitId = 0;
    int nbPalettes = 0;
    int nbPalettesRecycler = 0;
};

// The three stocks of a product as the server computes them, day by day.
struct TStockProduit {
    // Closing values of the last stock day (counted where counted).
    int conforme = 0;
    int deuxiemeChoix = 0;
    int recyclage = 0;
    // Flows of the stock day in progress.
    int transferes = 0;
    int aRecycler = 0;
    int charges = 0;
    int sorties2c = 0;
    int recycles = 0;

    int ConformeDisponible() const { return conforme + transferes - charges; }
    int DeuxiemeChoixDisponible() const { return deuxiemeChoix - sorties2c; }
    int RecyclageDisponible() const { return recyclage + aRecycler - recycles; }
};

// The 06:00 entry of a stock day for one product, and the theoretical stocks it gives.
struct TComptageStock {
    int produitId = 0;
    int declasses = 0;
    int casses = 0;
    int theoConforme = 0, theo2c = 0, theoRecyclage = 0;
    // Physical counts; -1 = not counted (sent as NULL).
    int invConforme = -1, inv2c = -1, invRecyclage = -1;
    int ecartsVoulus = 0;       // categories whose count differs from the theoretical stock
    QString observation;
};

class TUsine {
public:
    // Products and their references in force, lines 1 and 2 starting on products
    // `produitLigne1` and `produitLigne2`.
    TUsine(const QVector<TReferenceUsine> &references, int produitLigne1, int produitLigne2);

    const TReferenceUsine &Reference(int produitId) const;
    void ChangerReference(const TReferenceUsine &r); // a new version in force from now on
    QVector<int> Produits() const;
    int ProduitLigne(int ligne) const { return FProduitLigne[ligne - 1]; }

    // Moulding and dryer figures of line `ligne` for a shift starting at `debut`
    // (the kiln queue of the line receives what leaves the dryer).
    TMoulageLigne Mouler(THasard &h, int ligne, QTime debut);
    // Cars leaving kiln `four` during the shift, grouped into exits (empty: kiln stopped).
    QVector<TSortieFour> Cuire(THasard &h, int four);
    // Pallets made by unstacking line `ligne` from the exits of the kiln with the same number.
    QVector<TDepilageProduit> Depiler(THasard &h, const QVector<TSortieFour> &sorties);

    // Stocks
    TStockProduit &Stock(int produitId) { return FStocks[produitId]; }
    // The 06:00 entry closing the stock day of every product; the first day carries the
    // opening inventory of the yard.
    QVector<TComptageStock> Compter(THasard &h, bool ouverture);

private:
    QHash<int, TReferenceUsine> FReferences;
    QVector<int> FOrdreProduits;
    int FProduitLigne[2];
    struct TFournee { int produitId; double wagons; };
    QVector<TFournee> FFileFour[2];
    QHash<int, TStockProduit> FStocks;
};

// Moulding counter of a shift: 8 hours in seconds, never exceeded by a line's segments.
constexpr int DureePosteSec = 28800;
