#pragma once
// Small constructors shared by every screen built in code: buttons, panels, labels,
// the Enter key moving through entry fields, tab widths and status colours.
#include "ui/Disposition.h"

#include <QColor>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

// Flat transparent button 32 pixels high that does not take the focus, with the
// 16-pixel icon of that name; as wide as `largeur` or as its translated caption
// needs, whichever is larger. The requested width is kept in the property
// "largeurDesign" for the layout adaptation of translated screens.
QPushButton *Bouton(QWidget *parent, const QString &texte, int largeur, std::function<void()> action = {},
                    const QString &icone = QString());
// Width a button needs for its caption (and its icon).
int LargeurBouton(const QPushButton *bouton);
// Marks the button pressed by Enter after the last field of its container (tag 1).
void DefinirBoutonDefaut(QPushButton *bouton);

// Panel without border, opaque, in the colour; `taille` is its height when aligned to
// the top or the bottom and its width when aligned left or right.
QWidget *Panneau(QWidget *parent, TAlignement alignement, const QColor &couleur, int taille);

// Transparent label in Segoe UI at (gauche, haut); a size of 9 or less gains a point.
QLabel *Etiquette(QWidget *parent, const QString &texte, const QColor &couleur, bool gras, int taille, int haut,
                  int gauche);

// Enter key in entry screens: next editable field in tab order, else the container's
// default button, else the next control.
void ChampSuivant(QWidget *controle);
// Makes Enter call ChampSuivant in every editor inside the container (present now).
void ActiverChampSuivant(QWidget *conteneur);
// The same for one editor only.
void ActiverChampSuivantEditeur(QWidget *editeur);

// Every tab gets the width of the widest caption in bold + 44 pixels.
void AjusterOnglets(QTabWidget *pages);

// Colour of a production-file status code.
QColor CouleurStatut(const QString &statut);
