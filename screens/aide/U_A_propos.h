#pragma once
// The About window: the product's logo and name, its version, the publisher's lines
// and a link to the publisher's web site (all from the deployment settings).
#include <QDialog>
#include <QStringList>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

// Publisher's lines shown under the product name: the credit lines [EDITEUR] Ligne1,
// Ligne2, ... in order, then the telephone and e-mail lines when they are set.
QStringList LignesEditeur();
// The publisher's web address ([EDITEUR] SiteWeb) when it is an http(s) address; empty otherwise.
QString SiteEditeur();

class TFicheAPropos : public QDialog {
    Q_OBJECT
public:
    explicit TFicheAPropos(QWidget *AOwner = nullptr);

    // Shows the window modally and frees it; in self-test mode only journals the dialog.
    static void Afficher(QWidget *AParent);

    QLabel *Logo = nullptr, *LNom = nullptr, *LVersion = nullptr, *LEditeur = nullptr, *LSite = nullptr;
    QPushButton *B_Fermer = nullptr;
    // Opens the web address of a click on the link (the desktop's browser by default).
    std::function<void(const QUrl &)> OuvrirAdresse;

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;
};
