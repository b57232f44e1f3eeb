#pragma once
// Display-time translation of the program's French texts into Arabic ("AR") or into
// French and Arabic side by side ("FA").
//
// The text part (everything down to the widget section) lives in the QtCore-only base
// library; the widget part (form translation, layout adaptation, language change) lives
// in the widgets library.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QObject;
class QWidget;
class TModeleGrille;

// ------------------------------------------------------------------ texts (QtCore)

// Current interface language: "FR" (default), "AR" or "FA".
QString LangueCourante();
// Selects the language ("AR", "FA", anything else = "FR") and empties the cache.
void DefinirLangue(const QString &code);
// Same as DefinirLangue (older name kept by the start-up and self-test code).
void ChoisirLangue(const QString &code);

// The text to show for a French text in the current language.
QString Traduire(const QString &texte);
// Traduire for a text the table knows as a whole (a label, a status, "Oui"); any other
// text, such as what a user typed, comes back unchanged (no phrase replacement inside).
QString TraduireSiConnu(const QString &texte);
// A format with "%s"/"%d" (and "%%") filled with the values, the format being translated
// first; bilingual mode shows "French / Arabic" when the translated format holds Arabic.
QString TraduireFormat(const QString &format, const QVariantList &valeurs);
// The Arabic text in Arabic, the French text otherwise.
QString SelonLangue(const QString &francais, const QString &arabe);
// Arabic: the Arabic text; bilingual: "French / Arabic"; French: the French text.
QString Bilingue(const QString &francais, const QString &arabe);

// True when the text holds a letter of the Arabic block (U+0600 to U+06FF).
bool ContientArabe(const QString &texte);
// The Arabic translation of a French text whatever the current language; empty when the
// table gives none (used for two-line bilingual captions).
QString TraductionArabe(const QString &francais);
// The French source of a text the translator produced (the text itself when unknown).
QString SourceFrancaise(const QString &texte);

// Grid standard texts in the current language (set by DefinirLangue).
QString TexteGroupementGrille();
QString TexteGrilleVide();

// Runs an action with the language forced to French, restoring it afterwards even when
// the action throws.
void EnFrancais(const std::function<void()> &action);
// The same as a scope: French from construction to destruction.
class TEnFrancais {
public:
    TEnFrancais();
    ~TEnFrancais();
    TEnFrancais(const TEnFrancais &) = delete;
    TEnFrancais &operator=(const TEnFrancais &) = delete;

private:
    QString FLangue;
};

// Test and start-up hooks of the table: replaces the built-in table by a text of the
// same format (empty text = back to the built-in resources on next use).
void DefinirTableTraduction(const QString &table);
// Sizes of the bounded structures (cache, reverse dictionary, dictionary).
int TailleCacheTraduction();
int TailleInverseTraduction();
int TailleDictionnaireTraduction();

// ------------------------------------------------------------------ widgets

// The language-change callback (the main window restyles its language buttons).
void DefinirRappelLangue(std::function<void()> rappel);
// The user's change of language: set it, save it, translate every open window.
void ChangerLangue(const QString &code);
// Translates a component and everything it contains, then calls the callback.
void TraduireForme(QObject *composant);
// TraduireForme, then (not in French) re-fits tab widths and grid columns inside.
void TraduireEcran(QWidget *forme);
// Excludes a control from caption translation.
void NePasTraduire(QWidget *controle);
// Whether NePasTraduire excluded the control (a language's own name, a user's data).
bool ExcluDeTraduction(const QWidget *controle);
// Remembers a control's design width (buttons and combo boxes).
void MemoriserLargeur(QWidget *controle, int largeur);
// Makes a grid column show its codes/labels translated (stored values, sorting and
// filters stay on the French value).
void TraduireChamp(TModeleGrille *modele, const QString &champ);
// The visible captions of the tree still shown in French (data excluded).
QStringList TextesNonTraduits(QWidget *racine);
