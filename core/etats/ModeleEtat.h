#pragma once
// Report templates: a page and its bands holding text cells, and the template's text
// form stored on the server (modeles_impression.contenu). QtCore only.
//
// Units: positions and sizes of bands and cells are "units" of 1/96 inch (pixels at
// 96 dots per inch); page size and margins are millimetres; font sizes are points.
//
// Text form (UTF-8 JSON, one object):
//
//   {
//     "format": "ORMIZAN-ETAT",        required, exactly this text
//     "version": 1,                    required, 1
//     "deuxPasses": true,              two passes (total page count known), default true
//     "page": {
//       "largeur": 297, "hauteur": 210,            paper size in mm (portrait sizes
//       "orientation": "paysage" | "portrait",     are swapped by the orientation),
//       "marges": [gauche, haut, droite, bas]      in mm; limits in PageEtat.h
//     },
//     "bandes": [ bande, ... ]          at most one band of each kind, printed in the
//   }                                   order of the kinds below, whatever their order here
//
//   bande = {
//     "genre": "titre" | "entete_page" | "donnees" | "resume" | "pied_page",
//         titre: once, at the top of the first page; entete_page: at the top of every
//         page (under the title on the first); donnees: once per row of the data set;
//         resume: once after the last row; pied_page: at the bottom of every page
//     "nom": "Donnees",                 name used by aggregates: SUM(<...>,Donnees)
//     "hauteur": 18,                    units
//     "jeu": "Rapport",                 data band only: the data set, always "Rapport"
//     "cellules": [ cellule, ... ]
//   }
//
//   cellule = {
//     "nom": "Cellule3",                unique in the template (named in error messages)
//     "x": 0, "y": 0, "largeur": 100, "hauteur": 18,     units, relative to the band
//     "texte": "Page [Page#] / [TotalPages#]",           text with bracketed expressions
//     "police": "Arial", "taille": 7, "gras": false, "italique": false,
//     "couleur": "#000000",
//     "alignement": "gauche" | "centre" | "droite",
//     "alignementVertical": "haut" | "centre" | "bas",
//     "cadre": "GDHB",                  frame sides: any of G(auche) D(roite) H(aut) B(as)
//     "couleurCadre": "#C0C0C0",
//     "fond": "#F3F0EA" | null,         fill, null = none
//     "format": "" | "N0" .. "N9" | "P" | "D" | "DT" | "H"
//   }
//
// Every key of a cell but "nom", "x", "y", "largeur", "hauteur" and "texte" may be left
// out (defaults above: Arial 10 pt, black, left, centred vertically, no frame, no fill,
// no format). Unknown keys, kinds or values are refused: a template is never read by
// half. Expressions in cell texts are described in ExpressionsEtat.h.
#include "core/etats/PageEtat.h"

#include <QString>
#include <QVector>

enum class TGenreBande { Titre, EntetePage, Donnees, Resume, PiedPage };
enum class TAlignementH { Gauche, Centre, Droite };
enum class TAlignementV { Haut, Centre, Bas };

struct TCelluleEtat {
    QString Nom;
    double X = 0, Y = 0, Largeur = 100, Hauteur = 18;
    QString Texte;
    QString Police = QStringLiteral("Arial");
    double Taille = 10;
    bool Gras = false;
    bool Italique = false;
    quint32 Couleur = 0x000000;
    TAlignementH AlignementH = TAlignementH::Gauche;
    TAlignementV AlignementV = TAlignementV::Centre;
    QString Cadre; // subset of "GDHB" in that order
    quint32 CouleurCadre = 0xC0C0C0;
    bool AvecFond = false;
    quint32 Fond = 0xFFFFFF;
    QString Format;

    bool operator==(const TCelluleEtat &) const = default;
};

struct TBandeEtat {
    TGenreBande Genre = TGenreBande::Donnees;
    QString Nom;
    double Hauteur = 18;
    QString Jeu; // data band: "Rapport"
    QVector<TCelluleEtat> Cellules;

    bool operator==(const TBandeEtat &) const = default;
};

struct TModeleEtat {
    TPageEtat Page;
    bool DeuxPasses = true;
    QVector<TBandeEtat> Bandes; // in the order of TGenreBande

    // Band of a kind, nullptr when the template has none.
    TBandeEtat *Bande(TGenreBande genre);
    const TBandeEtat *Bande(TGenreBande genre) const;
    // Page width and height inside the margins, in units.
    double LargeurUtile() const { return Page.LargeurUtile(); }
    double HauteurUtile() const { return Page.HauteurUtile(); }
    // Index of the band of that kind, added empty in its place when the template has none.
    int AjouterBande(TGenreBande genre);
    // A cell name not used yet ("Cellule" + number).
    QString NomLibre() const;

    bool operator==(const TModeleEtat &) const = default;
};

// Limits the text form accepts (units): a cell's position, its size, a band's height.
// The designer keeps every template it makes within them.
constexpr double POSITION_MAX = 5000;   // x and y from -POSITION_MAX to POSITION_MAX
constexpr double TAILLE_MAX = 5000;     // width and height of a cell, from 1
constexpr double HAUTEUR_BANDE_MAX = 5000; // from 0
// Brings every position, size and band height of the template within those limits.
void BornerModeleEtat(TModeleEtat &modele);

// A band of that kind as the standard template makes it (name, height, data set),
// without cells.
TBandeEtat NouvelleBande(TGenreBande genre);
// A kind the designer never removes: the data band prints the report's rows.
bool BandeObligatoire(TGenreBande genre);

// Keyword of a band kind in the text form, and its French caption for the designer.
QString MotBande(TGenreBande genre);
QString LibelleBande(TGenreBande genre);

// Text form of a template (see above).
QString EcrireModeleEtat(const TModeleEtat &modele);
// Reads a text form. A malformed or truncated text, an unknown key, kind or value
// throws EOrmizan (Autre) whose message names the problem (and the band or cell).
TModeleEtat LireModeleEtat(const QString &texte);
