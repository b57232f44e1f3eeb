// The grid header's menu: sorting, grouping, column filter, widths, find panel and
// the choice of the columns shown.
#include "ui/Apparence.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"
#include "ui/Messages.h"
#include "base/U_Langue.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lets the user tick the values of a column to keep. Returns false on cancel.
bool ChoisirValeurs(QWidget *parent, const QString &titre, const QStringList &valeurs, QStringList &retenues)
{
    QDialog d(parent);
    d.setWindowTitle(Traduire(QStringLiteral("Filtrer")) + QStringLiteral(" : ") + titre);
    AppliquerAspectForme(&d);
    auto *v = new QVBoxLayout(&d);
    auto *liste = new QListWidget(&d);
    auto *tout = new QListWidgetItem(Traduire(QStringLiteral("(Tous)")), liste);
    tout->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    tout->setCheckState(retenues.isEmpty() ? Qt::Checked : Qt::Unchecked);
    for (const QString &valeur : valeurs) {
        auto *i = new QListWidgetItem(valeur.isEmpty() ? Traduire(QStringLiteral("(vide)")) : valeur, liste);
        i->setData(Qt::UserRole, valeur);
        i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        i->setCheckState(retenues.isEmpty() || retenues.contains(valeur) ? Qt::Checked : Qt::Unchecked);
    }
    QObject::connect(liste, &QListWidget::itemChanged, &d, [liste, tout](QListWidgetItem *i) {
        const QSignalBlocker b(liste);
        if (i == tout)
            for (int k = 1; k < liste->count(); ++k)
                liste->item(k)->setCheckState(tout->checkState());
        else {
            bool tous = true;
            for (int k = 1; k < liste->count(); ++k)
                tous = tous && liste->item(k)->checkState() == Qt::Checked;
            tout->setCheckState(tous ? Qt::Checked : Qt::Unchecked);
        }
    });
    v->addWidget(liste);
    auto *boutons = new QDialogButtonBox(&d);
    boutons->addButton(Traduire(QStringLiteral("Valider")), QDialogButtonBox::AcceptRole);
    boutons->addButton(Traduire(QStringLiteral("Annuler")), QDialogButtonBox::RejectRole);
    QObject::connect(boutons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(boutons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    v->addWidget(boutons);
    d.resize(360, 420);
    if (d.exec() != QDialog::Accepted)
        return false;
    retenues.clear();
    if (tout->checkState() == Qt::Checked)
        return true;
    for (int k = 1; k < liste->count(); ++k)
        if (liste->item(k)->checkState() == Qt::Checked)
            retenues.append(liste->item(k)->data(Qt::UserRole).toString());
    if (retenues.isEmpty()) {
        Attention(QStringLiteral("Cochez au moins une valeur."));
        return false;
    }
    return true;
}

} // namespace

void TVueGrille::MenuEntete(const QPoint &position)
{
    const int colonne = header()->logicalIndexAt(position);
    TModeleGrille *m = FModele;
    QMenu menu(this);
    auto action = [&menu](const QString &texte, auto &&faire) {
        QAction *a = menu.addAction(Traduire(texte));
        QObject::connect(a, &QAction::triggered, &menu, faire);
        return a;
    };
    if (colonne >= 0) {
        action(QStringLiteral("Trier par ordre croissant"), [this, colonne] { sortByColumn(colonne, Qt::AscendingOrder); });
        action(QStringLiteral("Trier par ordre décroissant"),
               [this, colonne] { sortByColumn(colonne, Qt::DescendingOrder); });
        action(QStringLiteral("Annuler le tri"), [this] {
            header()->setSortIndicator(-1, Qt::AscendingOrder);
            FModele->sort(-1);
        })->setEnabled(m->ColonneTri() >= 0);
        menu.addSeparator();
        if (m->ColonnesGroupes().contains(colonne))
            action(QStringLiteral("Ne plus grouper par cette colonne"), [m, colonne] { m->Degrouper(colonne); });
        else
            action(QStringLiteral("Grouper par cette colonne"),
                   [m, colonne] { m->Grouper(colonne, int(m->ColonnesGroupes().size())); });
        menu.addSeparator();
        action(QStringLiteral("Filtrer..."), [this, m, colonne] {
            QStringList retenues = m->Filtres().value(colonne);
            if (ChoisirValeurs(this, m->TitreColonne(colonne), m->ValeursDistinctes(colonne), retenues))
                m->DefinirFiltre(colonne, retenues);
        });
        action(QStringLiteral("Supprimer le filtre de la colonne"), [m, colonne] { m->DefinirFiltre(colonne, {}); })
            ->setEnabled(m->Filtres().contains(colonne));
        menu.addSeparator();
        action(QStringLiteral("Ajuster la largeur"), [this, colonne] { AjusterColonne(colonne, 300); });
    }
    action(QStringLiteral("Ajuster toutes les colonnes"), [this] {
        for (int c = 0; c < FModele->NbColonnes(); ++c)
            AjusterColonne(c, 300);
    });
    action(QStringLiteral("Rechercher (Ctrl+F)"), [this] { FGrille->AfficherRecherche(true); });
    QMenu *colonnes = menu.addMenu(Traduire(QStringLiteral("Colonnes affichées")));
    for (int c = 0; c < m->NbColonnes(); ++c) {
        QAction *a = colonnes->addAction(m->TitreColonne(c));
        a->setCheckable(true);
        a->setChecked(!header()->isSectionHidden(c));
        connect(a, &QAction::toggled, this, [this, c](bool visible) {
            // At least one column stays visible.
            if (!visible && FGrille->ColonnesAffichees().size() <= 1)
                return;
            FModele->DefinirVisible(c, visible);
            AfficherColonnes();
        });
    }
    menu.exec(header()->mapToGlobal(position));
}
