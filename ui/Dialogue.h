#pragma once
// The generic input dialog built from a list of field descriptions.
#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <QVector>

enum TGenreChamp { gcTexte, gcMotDePasse, gcEntier, gcDecimal, gcDate, gcHeure, gcListe, gcCase, gcMemo };

struct TChamp {
    QString Libelle;           // label (translated by Champ)
    TGenreChamp Genre = gcTexte;
    QVariant Valeur;           // initial value; the value read back (Null when empty)
    QStringList Liste;         // item labels of a list
    QVariantList Valeurs;      // value of each item (may be empty: the index is the value)
    bool Obligatoire = false;
    bool LectureSeule = false; // shown but not editable, never required
    double Min = 0;
    double Max = 999999999;
    int Longueur = 0;          // text, password and memo: at most this many characters (0: no limit)
};

// A field with its translated label, Min 0 and Max 999999999.
TChamp Champ(const QString &libelle, TGenreChamp genre, const QVariant &valeur = QVariant(), bool obligatoire = false);
// The same text or memo field, stopping at `longueur` characters (its column's length).
TChamp Limite(TChamp champ, int longueur);
// A required list field with translated item labels.
TChamp ChampListe(const QString &libelle, const QStringList &libelles, const QVariantList &valeurs = {},
                  const QVariant &valeur = QVariant());

// Shows the dialog; on true every field's Valeur holds what was entered.
// In self-test mode: journal "DIALOGUE " + title, true, values unchanged.
bool Dialogue(const QString &titre, QVector<TChamp> &champs, const QString &explication = QString(),
              int largeur = 420);

// The dialog form: the fields and their editors, index for index.
class TDialogueForm : public QDialog {
    Q_OBJECT
public:
    TDialogueForm(const QString &titre, const QVector<TChamp> &champs, const QString &explication, int largeur,
                  QWidget *parent = nullptr);

    QVector<TChamp> Champs;
    QVector<QWidget *> Editeurs;

    // Value currently entered in field i, by the read-back rules.
    QVariant LireValeur(int i) const;
    // "Valider": checks the required fields, reads the values back and closes.
    void Valider();
    int LargeurLibelles() const { return FLargeurLibelles; }

private:
    void CreerEditeur(int i, int gauche, int haut, int largeur);
    int FLargeurLibelles = 190;
};
