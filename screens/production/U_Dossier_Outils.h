#pragma once
// Pieces shared by the tabs of the production file screen: colours of the state lines,
// white section panels, integer fields, the Enter key inside one section, and a button
// kept disabled for the time of a server call.
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <functional>

class QGridLayout;
class QLabel;
class QVBoxLayout;
class QWidget;
class TEditeurNombre;
class TRequete;
class TVueGrille;

namespace Dossier {

inline QColor Vert() { return QColor(46, 139, 71); }
inline QColor Orange() { return QColor(230, 125, 21); }
inline QColor Gris() { return QColor(112, 112, 112); }
inline QColor Rouge() { return QColor(192, 42, 42); }
inline QColor Bleu() { return QColor(31, 111, 178); }

// Runs an action; a refusal or an error is shown as an error message with its readable
// text. Returns false when the action failed.
bool Protege(const std::function<void()> &action);

// The text with each "%s" replaced by the next value, in order.
QString Remplir(QString modele, const QStringList &valeurs);

// A scrolling tab page; its content is returned in `contenu` (a vertical layout).
QWidget *PageDefilante(QVBoxLayout *&contenu);
// A white panel with a bold title; its body (below the title) is returned.
QWidget *PanneauSection(const QString &titre, QVBoxLayout *&corps);
// A grey note.
QLabel *Note(const QString &texte);
// A plain label in the screen's font.
QLabel *Texte(const QString &texte, bool gras = false, const QColor &couleur = QColor(40, 40, 40), int taille = 10);
// An integer field without spin buttons that may stay empty, from 0 to `max`; `libelle`
// names it when a number out of that range is refused.
TEditeurNombre *Entier(const QString &libelle, int max = 999999999);
// A grid without group-by box nor footer, columns of fixed widths after the definitions.
void GrilleSimple(TVueGrille *vue);
// A grid without group-by box nor footer, of that minimum height, in a section panel's body.
TVueGrille *GrillePanneau(QVBoxLayout *corps, TRequete *requete, int hauteur);
// Fixed width of a column found by its field.
void LargeurColonne(TVueGrille *vue, const QString &champ, int largeur);

// Enter in the fields of one section: next enabled, editable field of the list; in the
// last one, the section's save button when it is shown and enabled.
class TClavierSection : public QObject {
public:
    TClavierSection(const QList<QWidget *> &champs, QPushButton *enregistrer, QObject *parent);
    bool eventFilter(QObject *objet, QEvent *evenement) override;
    void Suivant(QWidget *depuis);

private:
    QList<QPointer<QWidget>> FChamps;
    QPointer<QPushButton> FEnregistrer;
};

// Disables a button for the time of a call and enables it again whatever the outcome.
class TBoutonOccupe {
public:
    explicit TBoutonOccupe(QPushButton *b) : FBouton(b)
    {
        if (FBouton)
            FBouton->setEnabled(false);
    }
    ~TBoutonOccupe()
    {
        if (FBouton)
            FBouton->setEnabled(true);
    }

private:
    QPointer<QPushButton> FBouton;
};

// Sets a flag for the time of a block and puts back its previous value.
class TDrapeau {
public:
    explicit TDrapeau(bool &d) : FDrapeau(d), FAvant(d) { FDrapeau = true; }
    ~TDrapeau() { FDrapeau = FAvant; }

private:
    bool &FDrapeau;
    bool FAvant;
};

} // namespace Dossier
