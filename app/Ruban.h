#pragma once
// The main window's ribbon, its only menu: tabs of groups of large buttons, each
// button carrying the rights that show it. While screens are open the ribbon is
// collapsed to its tab headers; clicking a header then unfolds the groups over the
// window until a button is pressed or the user clicks elsewhere.
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>

class QSpacerItem;
class QStackedWidget;
class QTabBar;
class QToolButton;

// One ribbon button with its tab, its group and the rights that show it (none: every user).
struct TBoutonDroits {
    QToolButton *Bouton = nullptr;
    int Onglet = -1;
    QWidget *Groupe = nullptr;
    QStringList Droits;
};

using TADroit = std::function<bool(const QString &droit)>;

// Caption shown on a button for an already translated caption: in French, a caption of
// at most 18 characters has its spaces replaced by no-break spaces so that it never wraps.
QString LibelleBouton(const QString &libelleTraduit, const QString &langue);
// Caption with its no-break spaces turned back into spaces.
QString LibelleNormal(const QString &libelle);
// Visibility rule of a button: no right listed, or at least one of them held.
bool BoutonVisible(const QStringList &droits, const TADroit &aDroit);

class TRuban : public QWidget {
    Q_OBJECT
public:
    explicit TRuban(QWidget *parent = nullptr);

    // Building: a new tab (becomes the current tab), a group on it, a large button.
    int AjouterOnglet(const QString &libelle);
    QWidget *AjouterGroupe(const QString &libelle);
    QToolButton *AjouterBouton(QWidget *groupe, const QString &libelle, const QStringList &droits,
                               std::function<void()> action, const QString &icone);

    const QVector<TBoutonDroits> &Boutons() const { return FBoutons; }
    const TBoutonDroits *Enregistrement(const QToolButton *b) const;

    // Shows only the tabs, groups and buttons the rights allow, then activates the
    // first visible tab.
    void AppliquerDroits(const TADroit &aDroit);
    // Shows or hides one button that is already allowed (archive commands).
    void MontrerBouton(QToolButton *b, bool visible);
    bool BoutonMontre(const QToolButton *b) const;

    // Caption of a button as users read it (no-break spaces turned back into spaces).
    static QString Libelle(const QToolButton *b);
    // The button whose caption (or French source) equals ACaption exactly; null when none.
    QToolButton *BoutonRuban(const QString &ACaption) const;

    int NombreOnglets() const;
    QString LibelleOnglet(int index) const;
    bool OngletVisible(int index) const;
    int OngletCourant() const;
    void ActiverOnglet(int index);

    bool Replie() const { return FReplie; }
    void Replier(bool replie);
    bool GroupesDeplies() const { return FVolant; }

    // Captions again through the current language (after a change of language).
    Q_INVOKABLE void Retraduire();

    // Room kept free at the end of the tab row (right, or left in right-to-left reading)
    // for a control the window lays over it; tabs that do not fit scroll.
    void ReserverCoin(int largeur);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void OngletClique(int index);
    void Volant(bool ouvert);
    void AppliquerLibelle(QToolButton *b);

    QTabBar *FOnglets;
    QSpacerItem *FCoin = nullptr;
    QStackedWidget *FGroupes;
    QVector<QWidget *> FPages;     // one page of groups per tab
    QVector<QString> FLibellesOnglets; // French captions of the tabs
    QVector<TBoutonDroits> FBoutons;
    QWidget *FGroupeCourant = nullptr;
    bool FReplie = false;
    bool FVolant = false;
};
