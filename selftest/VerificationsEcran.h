#pragma once
// Generic checks of a window by the self-test, on its real geometry after layout: text
// overflowing its frame, text covered by a field, cut button captions; texts left in
// French in the Arabic interface; the screenshot with its map of controls.
#include <QString>
#include <QStringList>

class QWidget;
class TJournalAutoTest;

// Lays the window out (pending layout requests and events processed) and checks every
// visible control at any depth; failures go to the journal under `nom`.
void VerifierDisposition(QWidget *fenetre, const QString &nom, TJournalAutoTest &journal);

// Every visible caption, list item, tab caption, grid column caption and first-row value
// still in French: one "NON TRADUIT [context] text" line each (not a failure). Controls
// excluded from translation and labels marked as data are left out; in a grid, only the
// columns of the program's own texts are read (translated labels, texts translated when
// shown, dates with names), and a value counts when the translation left it unchanged.
void VerifierTraduction(QWidget *fenetre, const QString &nom, TJournalAutoTest &journal);

// Width a button needs for its caption: the caption's width in the button's font + 48,
// less 16 for a plain button (no menu) and less 20 without a picture.
int LargeurBoutonNecessaire(const QWidget *bouton);

// Screenshot of the window as PNG at `chemin` and its control map as JSON beside it
// (same name, ".json"). Returns false when the picture could not be written.
bool CapturerFenetre(QWidget *fenetre, const QString &chemin, TJournalAutoTest &journal);

// JSON control map of a window: one object per visible control with a positive size that
// is not wholly outside the window ("n", "c", "t", "x", "y", "w", "h").
QString CarteControles(QWidget *fenetre);

// Processes events for `ms` milliseconds.
void Patienter(int ms);
