#include "ui/Grille.h"
#include "ui/Apparence.h"
#include "ui/GrilleColonnes.h"
#include "ui/GrilleParties.h"
#include "base/U_Langue.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
const QColor COULEUR_GROUPE(226, 232, 244);
const QColor COULEUR_TEXTE_GROUPE(7, 20, 105);
} // namespace

// ================================================================= view

TVueGrille::TVueGrille(TGrille *grille) : QTreeView(grille), FGrille(grille)
{
    FModele = new TModeleGrille(this);
    setFont(PoliceUI(10));
    setHeader(new TEnteteGrille(this));
    setModel(FModele);
    setItemDelegate(new TDelegueGrille(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    setAlternatingRowColors(true);
    QPalette pal = palette();
    pal.setColor(QPalette::AlternateBase, CouleurLigneImpaire());
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setUniformRowHeights(false);
    setRootIsDecorated(false);
    setExpandsOnDoubleClick(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem); // heights of visible rows only
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    header()->setSortIndicatorShown(true);
    setSortingEnabled(true);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);

    FIndicateur = new TIndicateurLigne(this);

    connect(header(), &QHeaderView::customContextMenuRequested, this, &TVueGrille::MenuEntete);
    // Wrapped cells take the height their new width needs.
    connect(header(), &QHeaderView::sectionResized, this, [this] { scheduleDelayedItemsLayout(); });
    connect(header(), &QHeaderView::sectionHandleDoubleClicked, this,
            [this](int colonne) { AjusterColonne(colonne, 300); });
    connect(FModele, &QAbstractItemModel::modelAboutToBeReset, this, &TVueGrille::MemoriserCourante);
    connect(FModele, &QAbstractItemModel::modelReset, this, &TVueGrille::RestaurerCourante);
    connect(FModele, &QAbstractItemModel::layoutChanged, FIndicateur, qOverload<>(&QWidget::update));
    connect(FModele, &TModeleGrille::GroupesChanges, this, &TVueGrille::AfficherColonnes);
    connect(FModele, &QAbstractItemModel::modelReset, this, &TVueGrille::AfficherColonnes);
}

// Grouped columns are shown by their group rows only; columns the user hid stay hidden.
void TVueGrille::AfficherColonnes()
{
    const QVector<int> groupes = FModele->ColonnesGroupes();
    setRootIsDecorated(!groupes.isEmpty());
    for (int c = 0; c < FModele->NbColonnes(); ++c) {
        const bool cachee = groupes.contains(c) || !FModele->Colonne(c).Visible;
        if (header()->isSectionHidden(c) != cachee)
            header()->setSectionHidden(c, cachee);
    }
}

int TVueGrille::LigneCourante() const { return FModele->LigneSource(currentIndex()); }

void TVueGrille::AllerALigne(int ligneSource)
{
    const QModelIndex i = FModele->IndexLigne(ligneSource, qMax(0, currentIndex().column()));
    if (!i.isValid())
        return;
    setCurrentIndex(i);
    scrollTo(i);
}

void TVueGrille::AjusterColonne(int colonne, int lignesMax)
{
    if (colonne >= 0 && colonne < FModele->NbColonnes())
        header()->resizeSection(colonne, LargeurOptimale(FModele, colonne, lignesMax));
}

void TVueGrille::MemoriserCourante()
{
    FDefilementMemorise = verticalScrollBar()->value();
    FLigneMemorisee = LigneCourante();
    FCleMemorisee = QVariant();
    FRestaurer = FLigneMemorisee >= 0;
    if (!FRestaurer)
        return;
    const TJeuDonnees &j = FModele->Jeu();
    const int cle = j.IndexColonne(FChampCle.isEmpty() ? QStringLiteral("id") : FChampCle);
    if (cle >= 0 && FLigneMemorisee < j.NbLignes())
        FCleMemorisee = j.Valeur(FLigneMemorisee, cle);
}

void TVueGrille::RestaurerCourante()
{
    expandAll();
    const TJeuDonnees &j = FModele->Jeu();
    int ligne = -1;
    if (FRestaurer) {
        const int cle = j.IndexColonne(FChampCle.isEmpty() ? QStringLiteral("id") : FChampCle);
        if (cle >= 0 && !FCleMemorisee.isNull()) {
            const QString recherche = FCleMemorisee.toString();
            for (int l = 0; l < j.NbLignes() && ligne < 0; ++l)
                if (!j.Valeur(l, cle).isNull() && j.Valeur(l, cle).toString() == recherche)
                    ligne = l;
        }
        if (ligne < 0 && (cle < 0 || FCleMemorisee.isNull()))
            ligne = qMin(FLigneMemorisee, j.NbLignes() - 1);
    }
    QModelIndex i = ligne >= 0 ? FModele->IndexLigne(ligne) : QModelIndex();
    if (!i.isValid() && !FModele->LignesAffichees().isEmpty())
        i = FModele->IndexLigne(FModele->LignesAffichees().first());
    if (i.isValid()) {
        setCurrentIndex(i);
        if (FRestaurer)
            verticalScrollBar()->setValue(FDefilementMemorise);
        scrollTo(i);
    }
    FRestaurer = false;
    FIndicateur->update();
}

bool TVueGrille::GroupeSurDeuxLignes(const QModelIndex &groupe) const
{
    if (!FModele->EstGroupe(groupe))
        return false;
    int premiere = -1; // left edge of the first column carrying a summary
    for (int v = 0; v < header()->count(); ++v) {
        const int c = header()->logicalIndex(v);
        if (!header()->isSectionHidden(c) && !FModele->Colonne(c).Definition.Resumes.isEmpty()) {
            premiere = header()->sectionPosition(c);
            break;
        }
    }
    if (premiere < 0)
        return false;
    return LargeurLibelleGroupe(groupe) > premiere;
}

int TVueGrille::LargeurLibelleGroupe(const QModelIndex &groupe) const
{
    const QFontMetrics fm(PoliceUI(10, true));
    const int retrait = indentation() * (FModele->NiveauGroupe(groupe) + 1) + 6;
    return retrait + fm.horizontalAdvance(FModele->TexteGroupe(groupe)) + 12;
}

void TVueGrille::drawRow(QPainter *painter, const QStyleOptionViewItem &options, const QModelIndex &index) const
{
    if (!FModele->EstGroupe(index)) {
        QTreeView::drawRow(painter, options, index);
        return;
    }
    const QModelIndex g = index.siblingAtColumn(0);
    painter->save();
    QRect r = options.rect;
    r.setLeft(0);
    r.setRight(viewport()->width());
    const bool courante = selectionModel()->isRowSelected(g.row(), g.parent());
    painter->fillRect(r, courante ? QColor(200, 215, 240) : COULEUR_GROUPE);
    painter->setPen(QColor(200, 206, 214));
    painter->drawLine(r.bottomLeft(), r.bottomRight());

    const int x0 = header()->sectionViewportPosition(header()->logicalIndex(0));
    const int niveau = FModele->NiveauGroupe(g);
    const bool ouvert = isExpanded(g);
    const int ligne = QFontMetrics(PoliceUI(10, true)).height() + 4;
    const bool deuxLignes = GroupeSurDeuxLignes(g);

    // Expand / collapse arrow
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(COULEUR_TEXTE_GROUPE);
    const QPointF centre(x0 + indentation() * niveau + indentation() / 2.0, r.top() + ligne / 2.0 + 2);
    if (ouvert) {
        const QPointF t[3] = {centre + QPointF(-4, -2), centre + QPointF(4, -2), centre + QPointF(0, 3)};
        painter->drawPolygon(t, 3);
    } else {
        const QPointF t[3] = {centre + QPointF(-2, -4), centre + QPointF(3, 0), centre + QPointF(-2, 4)};
        painter->drawPolygon(t, 3);
    }

    painter->setFont(PoliceUI(10, true));
    painter->setPen(COULEUR_TEXTE_GROUPE);
    const int xt = x0 + indentation() * (niveau + 1) + 6;
    painter->drawText(QRect(xt, r.top() + 2, r.right() - xt, ligne), Qt::AlignLeft | Qt::AlignVCenter,
                      FModele->TexteGroupe(g));
    // Group summaries under their columns
    painter->setFont(PoliceUI(10));
    const int haut = r.top() + (deuxLignes ? ligne : 0);
    for (int c = 0; c < FModele->NbColonnes(); ++c) {
        if (header()->isSectionHidden(c) || FModele->Colonne(c).Definition.Resumes.isEmpty())
            continue;
        const QRect cellule(header()->sectionViewportPosition(c) + 4, haut, header()->sectionSize(c) - 8,
                            r.bottom() - haut);
        painter->drawText(cellule, Qt::AlignCenter, FModele->TexteResumes(g, c));
    }
    painter->restore();
}

void TVueGrille::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Find)) {
        FGrille->AfficherRecherche(true);
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TVueGrille::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    if (FIndicateur)
        FIndicateur->update();
}

void TVueGrille::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    if (FIndicateur)
        FIndicateur->update();
    if (dx && FGrille->Pied())
        FGrille->Pied()->update();
}

void TVueGrille::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    updateGeometries();
}

// Room for the row indicator at the left of the rows and of the header.
void TVueGrille::updateGeometries()
{
    QTreeView::updateGeometries();
    const int h = header()->isHidden() ? 0 : qMax(header()->minimumHeight(), header()->sizeHint().height());
    setViewportMargins(TIndicateurLigne::Largeur, h, 0, 0);
    const QRect vg = viewport()->geometry();
    header()->setGeometry(vg.left(), vg.top() - h, vg.width(), h);
    if (FIndicateur)
        FIndicateur->setGeometry(vg.left() - TIndicateurLigne::Largeur, vg.top(), TIndicateurLigne::Largeur,
                                 vg.height());
}

// ================================================================= grid control

TGrille::TGrille(QWidget *parent, TRequete *source) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    FVue = new TVueGrille(this);
    FVue->Modele()->DefinirRequete(source);
    FGroupes = new TBoiteGroupes(this);
    FRecherche = new TPanneauRecherche(this);
    FRecherche->hide();
    FPied = new TPiedGrille(this);
    FFiltre = new TBarreFiltre(this);

    auto *d = new QVBoxLayout(this);
    d->setContentsMargins(0, 0, 0, 0);
    d->setSpacing(0);
    d->addWidget(FGroupes);
    d->addWidget(FRecherche);
    d->addWidget(FVue, 1);
    d->addWidget(FPied);
    d->addWidget(FFiltre);

    TModeleGrille *m = FVue->Modele();
    connect(m, &TModeleGrille::GroupesChanges, FGroupes, &TBoiteGroupes::MettreAJour);
    connect(m, &TModeleGrille::FiltreChange, FFiltre, &TBarreFiltre::MettreAJour);
    connect(m, &QAbstractItemModel::modelReset, this, &TGrille::MettreAJourParties);
    connect(FVue->header(), &QHeaderView::sectionResized, FPied, qOverload<>(&QWidget::update));
    connect(FVue->header(), &QHeaderView::sectionMoved, FPied, qOverload<>(&QWidget::update));
    MettreAJourParties();
}

void TGrille::DefinirParties(bool boiteGroupes, bool pied)
{
    FAvecBoiteGroupes = boiteGroupes;
    FAvecPied = pied;
    MettreAJourParties();
}

void TGrille::MettreAJourParties()
{
    FGroupes->setVisible(FAvecBoiteGroupes);
    FPied->setVisible(FAvecPied);
    FPied->updateGeometry();
    FPied->update();
    FGroupes->MettreAJour();
    FFiltre->MettreAJour();
}

void TGrille::AfficherRecherche(bool visible)
{
    FRecherche->setVisible(visible);
    if (visible) {
        FRecherche->Saisie()->setFocus();
        FRecherche->Saisie()->selectAll();
    } else {
        FRecherche->Saisie()->clear();
        FRecherche->Appliquer();
        FVue->setFocus();
    }
}

bool TGrille::RechercheVisible() const { return !FRecherche->isHidden(); }

QVector<int> TGrille::ColonnesAffichees() const
{
    QVector<int> r;
    const QHeaderView *h = FVue->header();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c))
            r.append(c);
    }
    return r;
}
