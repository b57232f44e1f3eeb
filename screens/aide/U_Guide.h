#pragma once
// The program's illustrated guide: the chapter list on the left, and on the right the
// chapter's title, its screenshots with a previous / next bar, and the French and
// Arabic texts side by side.
#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QStringList>

class QListWidget;
class QTextEdit;
class QPushButton;
class QSplitter;

// Picture label: keeps the whole picture and shows it scaled proportionally to the
// label's size; a click emits Clique.
class TImageAjustee : public QLabel {
    Q_OBJECT
public:
    explicit TImageAjustee(QWidget *parent = nullptr);
    void DefinirImage(const QPixmap &AImage);
    const QPixmap &Image() const { return FImage; }
Q_SIGNALS:
    void Clique();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void Ajuster();
    QPixmap FImage;
};

class TFicheGuide : public QDialog {
    Q_OBJECT
public:
    // Builds the window on the chapter whose key equals `ACle` without regard to case
    // (the first chapter when none does).
    explicit TFicheGuide(const QString &ACle, QWidget *AOwner = nullptr);

    // Opens the guide modally on a chapter and frees it when closed. In self-test mode
    // nothing waits: the window is built, shown, journalled and freed.
    static void Ouvrir(const QString &ACle, QWidget *AParent);

    QListWidget *Liste = nullptr;
    QTextEdit *Fr = nullptr, *Ar = nullptr;
    QLabel *LTitre = nullptr, *LNum = nullptr;
    QWidget *Textes = nullptr;
    QWidget *Barre = nullptr;
    TImageAjustee *Photo = nullptr;
    QStringList FImages;
    int FNum = 0;

    QPushButton *B_Precedente = nullptr, *B_Suivante = nullptr, *B_Fermer = nullptr;
    QSplitter *Separateur = nullptr;

    // Shows a chapter by its index in the table.
    void AfficherChapitre(int AIndex);
    // Shows the chapter's picture i, wrapping around at both ends.
    void AfficherImage(int I);
    int ChapitreCourant() const { return FChapitre; }
    // The enlarged view of the picture shown (caller owns it; closes on click or Escape).
    QDialog *CreerAgrandissement();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void Construire();
    void DemiHauteurTextes();
    void Agrandir();
    int FChapitre = 0;
    bool FMontree = false;
};
