#include "screens/reports/ConcepteurEtat.h"
#include "base/Erreurs.h"
#include "screens/reports/CanevasEtat.h"
#include "core/etats/ExpressionsEtat.h"
#include "core/etats/ModeleStandard.h"
#include "screens/reports/RenduEtat.h"
#include "screens/reports/U_Etats.h"
#include "ui/Apparence.h"
#include "ui/Icones.h"
#include "ui/Messages.h"
#include "ui/TraductionFormes.h"
#include "core/Formats.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// One undoable step: the whole template before and after (templates are small).
class TCommandeModele : public QUndoCommand {
public:
    TCommandeModele(const QString &libelle, TModeleEtat avant, TModeleEtat apres,
                    std::function<void(const TModeleEtat &)> appliquer)
        : QUndoCommand(libelle), FAvant(std::move(avant)), FApres(std::move(apres)), FAppliquer(std::move(appliquer))
    {
    }
    void undo() override { FAppliquer(FAvant); }
    void redo() override
    {
        if (FPremier) // already applied when pushed
            FPremier = false;
        else
            FAppliquer(FApres);
    }

private:
    TModeleEtat FAvant, FApres;
    std::function<void(const TModeleEtat &)> FAppliquer;
    bool FPremier = true;
};

void CouleurBouton(QPushButton *b, quint32 rgb)
{
    const QColor c{QRgb(rgb)};
    b->setText(c.name().toUpper());
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                         .arg(c.name(), c.lightness() < 128 ? QStringLiteral("white") : QStringLiteral("black")));
}

QDoubleSpinBox *Nombre(double min, double max, int decimales = 0)
{
    auto *e = new QDoubleSpinBox;
    e->setRange(min, max);
    e->setDecimals(decimales);
    e->setKeyboardTracking(false);
    return e;
}

// Margins in the order of the panel and of the text form: left, top, right, bottom.
double &Marge(TPageEtat &p, int i)
{
    double *marges[] = {&p.MargeGauche, &p.MargeHaut, &p.MargeDroite, &p.MargeBas};
    return *marges[i];
}

QString Mm(double v) { return QString::number(v, 'f', 0); }

} // namespace

TFicheConcepteurEtat::TFicheConcepteurEtat(TEtat &etat, QWidget *parent)
    : QDialog(parent), FEtat(etat), FModele(etat.R), FEnregistre(etat.R)
{
    setWindowTitle(QStringLiteral("Concepteur de rapport - ") + etat.FLibelle);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    AppliquerAspectForme(this);
    resize(1400, 820);
    Construire();
    AppliquerTraductionForme(this);
    MontrerProprietes();
}

TFicheConcepteurEtat::~TFicheConcepteurEtat() = default;

void TFicheConcepteurEtat::Construire()
{
    FPile = new QUndoStack(this);
    auto *racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->setSpacing(0);

    auto *barre = new QToolBar(this);
    barre->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    barre->setIconSize(QSize(16, 16));
    auto action = [&](const QString &texte, const QString &icone, const QKeySequence &touche, auto fonction) {
        QAction *a = barre->addAction(Icone(icone), texte);
        a->setShortcut(touche);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, fonction);
        return a;
    };
    action(QStringLiteral("Ajouter une cellule"), QStringLiteral("ajouter"), QKeySequence(Qt::CTRL | Qt::Key_N),
           &TFicheConcepteurEtat::AjouterCellule);
    A_Supprimer = action(QStringLiteral("Supprimer la cellule"), QStringLiteral("annuler"), QKeySequence(Qt::Key_Delete),
                         &TFicheConcepteurEtat::SupprimerCellule);
    barre->addSeparator();
    M_Bandes = new QMenu(this);
    for (TGenreBande genre : {TGenreBande::Titre, TGenreBande::EntetePage, TGenreBande::Donnees, TGenreBande::Resume,
                              TGenreBande::PiedPage})
        M_Bandes->addAction(LibelleBande(genre), this, [this, genre] { AjouterBande(genre); })->setData(int(genre));
    connect(M_Bandes, &QMenu::aboutToShow, this, [this] {
        for (QAction *a : M_Bandes->actions()) // a template has one band of each kind at most
            a->setEnabled(!FModele.Bande(TGenreBande(a->data().toInt())));
    });
    QAction *ajoutBande = barre->addAction(Icone(QStringLiteral("ajouter")), QStringLiteral("Ajouter une bande"));
    ajoutBande->setMenu(M_Bandes);
    if (auto *bouton = qobject_cast<QToolButton *>(barre->widgetForAction(ajoutBande)))
        bouton->setPopupMode(QToolButton::InstantPopup);
    A_SupprimerBande = action(QStringLiteral("Supprimer la bande"), QStringLiteral("annuler"), QKeySequence(),
                              &TFicheConcepteurEtat::SupprimerBande);
    action(QStringLiteral("Mise en page"), QStringLiteral("modifier"), QKeySequence(), &TFicheConcepteurEtat::MiseEnPage);
    barre->addSeparator();
    A_Annuler = action(QStringLiteral("Annuler"), QStringLiteral("retour"), QKeySequence::Undo, &TFicheConcepteurEtat::Annuler);
    A_Retablir = action(QStringLiteral("Rétablir"), QStringLiteral("reouvrir"), QKeySequence::Redo, &TFicheConcepteurEtat::Retablir);
    barre->addSeparator();
    action(QStringLiteral("Aperçu"), QStringLiteral("rapport"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { Apercu(); });
    action(QStringLiteral("Modèle d'origine"), QStringLiteral("actualiser"), QKeySequence(), &TFicheConcepteurEtat::ModeleOrigine);
    barre->addSeparator();
    A_Enregistrer = action(QStringLiteral("Enregistrer sur le serveur"), QStringLiteral("enregistrer"), QKeySequence::Save,
                           [this] { Enregistrer(); });
    action(QStringLiteral("Fermer"), QStringLiteral("quitter"), QKeySequence(), [this] { reject(); });
    racine->addWidget(barre);

    auto *milieu = new QHBoxLayout;
    milieu->setContentsMargins(0, 0, 0, 0);
    racine->addLayout(milieu, 1);
    auto *defilement = new QScrollArea(this);
    FCanevas = new TCanevasEtat(&FModele);
    defilement->setWidget(FCanevas);
    defilement->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    milieu->addWidget(defilement, 1);

    // Property panel
    auto *panneau = new QWidget(this);
    panneau->setFixedWidth(340);
    auto *colonne = new QVBoxLayout(panneau);
    L_Selection = new QLabel(panneau);
    L_Selection->setWordWrap(true);
    QFont gras = L_Selection->font();
    gras.setBold(true);
    L_Selection->setFont(gras);
    colonne->addWidget(L_Selection);
    FPages = new QStackedWidget(panneau);
    colonne->addWidget(FPages);
    colonne->addStretch(1);
    milieu->addWidget(panneau);

    FPages->addWidget(ConstruirePage());

    auto *bande = new QWidget;
    auto *fb = new QFormLayout(bande);
    E_HauteurBande = Nombre(0, HAUTEUR_BANDE_MAX);
    fb->addRow(QStringLiteral("Hauteur"), E_HauteurBande);
    connect(E_HauteurBande, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (FMaj || FCanevas->BandeChoisie() < 0)
            return;
        const int b = FCanevas->BandeChoisie();
        Changer(QStringLiteral("Hauteur de bande"), [b, v](TModeleEtat &m) { m.Bandes[b].Hauteur = v; });
    });
    FPages->addWidget(bande);

    auto *cellule = new QWidget;
    auto *fc = new QFormLayout(cellule);
    E_Texte = new QLineEdit;
    fc->addRow(QStringLiteral("Texte"), E_Texte);
    connect(E_Texte, &QLineEdit::editingFinished, this, [this] {
        const QString t = E_Texte->text();
        ProprieteCellule([t](TCelluleEtat &c) { c.Texte = t; });
    });
    C_Inserer = new QComboBox;
    fc->addRow(QStringLiteral("Insérer"), C_Inserer);
    connect(C_Inserer, &QComboBox::activated, this, [this](int i) {
        if (i <= 0)
            return;
        const QString ajout = C_Inserer->itemData(i).toString();
        C_Inserer->setCurrentIndex(0);
        E_Texte->setText(E_Texte->text() + ajout);
        Q_EMIT E_Texte->editingFinished();
    });
    C_Police = new QFontComboBox;
    fc->addRow(QStringLiteral("Police"), C_Police);
    connect(C_Police, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        ProprieteCellule([f](TCelluleEtat &c) { c.Police = f.family(); });
    });
    E_Taille = Nombre(1, 200, 1);
    fc->addRow(QStringLiteral("Taille (pt)"), E_Taille);
    connect(E_Taille, &QDoubleSpinBox::valueChanged, this, [this](double v) { ProprieteCellule([v](TCelluleEtat &c) { c.Taille = v; }); });
    auto *style = new QHBoxLayout;
    K_Gras = new QCheckBox(QStringLiteral("Gras"));
    K_Italique = new QCheckBox(QStringLiteral("Italique"));
    style->addWidget(K_Gras);
    style->addWidget(K_Italique);
    fc->addRow(QStringLiteral("Style"), style);
    connect(K_Gras, &QCheckBox::toggled, this, [this](bool v) { ProprieteCellule([v](TCelluleEtat &c) { c.Gras = v; }); });
    connect(K_Italique, &QCheckBox::toggled, this, [this](bool v) { ProprieteCellule([v](TCelluleEtat &c) { c.Italique = v; }); });
    B_Couleur = new QPushButton;
    fc->addRow(QStringLiteral("Couleur"), B_Couleur);
    connect(B_Couleur, &QPushButton::clicked, this,
            [this] { ChoisirCouleur(B_Couleur, [](TCelluleEtat &c, quint32 v) { c.Couleur = v; }); });
    C_Alignement = new QComboBox;
    C_Alignement->addItems({QStringLiteral("Gauche"), QStringLiteral("Centre"), QStringLiteral("Droite")});
    fc->addRow(QStringLiteral("Alignement"), C_Alignement);
    connect(C_Alignement, &QComboBox::currentIndexChanged, this,
            [this](int i) { ProprieteCellule([i](TCelluleEtat &c) { c.AlignementH = TAlignementH(i); }); });
    C_AlignementV = new QComboBox;
    C_AlignementV->addItems({QStringLiteral("Haut"), QStringLiteral("Centre"), QStringLiteral("Bas")});
    fc->addRow(QStringLiteral("Vertical"), C_AlignementV);
    connect(C_AlignementV, &QComboBox::currentIndexChanged, this,
            [this](int i) { ProprieteCellule([i](TCelluleEtat &c) { c.AlignementV = TAlignementV(i); }); });
    C_Format = new QComboBox;
    C_Format->addItem(QStringLiteral("Texte (aucun)"), QString());
    for (int n = 0; n <= 4; ++n)
        C_Format->addItem(QStringLiteral("Nombre, %1 décimale(s)").arg(n), QStringLiteral("N%1").arg(n));
    C_Format->addItem(QStringLiteral("Pourcentage"), QStringLiteral("P"));
    C_Format->addItem(QStringLiteral("Date"), QStringLiteral("D"));
    C_Format->addItem(QStringLiteral("Date et heure"), QStringLiteral("DT"));
    C_Format->addItem(QStringLiteral("Heure"), QStringLiteral("H"));
    fc->addRow(QStringLiteral("Format"), C_Format);
    connect(C_Format, &QComboBox::currentIndexChanged, this, [this](int i) {
        const QString f = C_Format->itemData(i).toString();
        ProprieteCellule([f](TCelluleEtat &c) { c.Format = f; });
    });
    auto *cadre = new QGridLayout;
    const QString cotes = QStringLiteral("GDHB");
    const QStringList noms = {QStringLiteral("Gauche"), QStringLiteral("Droite"), QStringLiteral("Haut"), QStringLiteral("Bas")};
    for (int i = 0; i < 4; ++i) {
        K_Cadre[i] = new QCheckBox(noms.at(i));
        cadre->addWidget(K_Cadre[i], i / 2, i % 2);
        connect(K_Cadre[i], &QCheckBox::toggled, this, [this, cotes](bool) {
            QString t;
            for (int k = 0; k < 4; ++k)
                if (K_Cadre[k]->isChecked())
                    t += cotes.at(k);
            ProprieteCellule([t](TCelluleEtat &c) { c.Cadre = t; });
        });
    }
    fc->addRow(QStringLiteral("Cadre"), cadre);
    B_CouleurCadre = new QPushButton;
    fc->addRow(QStringLiteral("Couleur du cadre"), B_CouleurCadre);
    connect(B_CouleurCadre, &QPushButton::clicked, this,
            [this] { ChoisirCouleur(B_CouleurCadre, [](TCelluleEtat &c, quint32 v) { c.CouleurCadre = v; }); });
    auto *fond = new QHBoxLayout;
    K_Fond = new QCheckBox(QStringLiteral("Remplir"));
    B_Fond = new QPushButton;
    fond->addWidget(K_Fond);
    fond->addWidget(B_Fond, 1);
    fc->addRow(QStringLiteral("Fond"), fond);
    connect(K_Fond, &QCheckBox::toggled, this, [this](bool v) { ProprieteCellule([v](TCelluleEtat &c) { c.AvecFond = v; }); });
    connect(B_Fond, &QPushButton::clicked, this, [this] {
        ChoisirCouleur(B_Fond, [](TCelluleEtat &c, quint32 v) {
            c.Fond = v;
            c.AvecFond = true;
        });
    });
    E_X = Nombre(-POSITION_MAX, POSITION_MAX);
    E_Y = Nombre(-POSITION_MAX, POSITION_MAX);
    E_Largeur = Nombre(4, TAILLE_MAX);
    E_Hauteur = Nombre(4, TAILLE_MAX);
    fc->addRow(QStringLiteral("Gauche"), E_X);
    fc->addRow(QStringLiteral("Haut"), E_Y);
    fc->addRow(QStringLiteral("Largeur"), E_Largeur);
    fc->addRow(QStringLiteral("Hauteur"), E_Hauteur);
    connect(E_X, &QDoubleSpinBox::valueChanged, this, [this](double v) { ProprieteCellule([v](TCelluleEtat &c) { c.X = v; }); });
    connect(E_Y, &QDoubleSpinBox::valueChanged, this, [this](double v) { ProprieteCellule([v](TCelluleEtat &c) { c.Y = v; }); });
    connect(E_Largeur, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { ProprieteCellule([v](TCelluleEtat &c) { c.Largeur = v; }); });
    connect(E_Hauteur, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { ProprieteCellule([v](TCelluleEtat &c) { c.Hauteur = v; }); });
    auto *aide = new QLabel(QStringLiteral("Positions et tailles en pixels à 96 points par pouce."));
    aide->setWordWrap(true);
    aide->setStyleSheet(QStringLiteral("color: #707070;"));
    fc->addRow(aide);
    FPages->addWidget(cellule);

    // What can be inserted into a text: the data set's fields, totals of its numbers, variables.
    C_Inserer->addItem(QStringLiteral("(choisir…)"));
    for (const QString &v : {QStringLiteral("[Titre]"), QStringLiteral("[SousTitre]"), QStringLiteral("[Date]"),
                             QStringLiteral("[Time]"), QStringLiteral("[Page#]"), QStringLiteral("[TotalPages#]")})
        C_Inserer->addItem(v, v);
    const TBandeEtat *donnees = FModele.Bande(TGenreBande::Donnees);
    const QString nomDonnees = donnees ? donnees->Nom : QStringLiteral("Donnees");
    for (int c = 0; c < FEtat.DS.NbColonnes(); ++c) {
        const QString champ = QStringLiteral("[Rapport.\"%1\"]").arg(FEtat.DS.NomColonne(c));
        C_Inserer->addItem(champ, champ);
    }
    for (int c = 0; c < FEtat.DS.NbColonnes(); ++c)
        if (GenreDeType(FEtat.DS.TypeColonne(c)) == TGenreValeur::Nombre) {
            const QString somme = QStringLiteral("[SUM(<Rapport.\"%1\">,%2)]").arg(FEtat.DS.NomColonne(c), nomDonnees);
            C_Inserer->addItem(somme, somme);
        }

    L_Etat = new QLabel(this);
    L_Etat->setContentsMargins(8, 4, 8, 4);
    racine->addWidget(L_Etat);

    connect(FCanevas, &TCanevasEtat::SelectionChangee, this, &TFicheConcepteurEtat::MontrerProprietes);
    connect(FCanevas, &TCanevasEtat::AvantChangement, this, [this] { FAvant = FModele; });
    connect(FCanevas, &TCanevasEtat::Change, this, [this] {
        FPile->push(new TCommandeModele(QStringLiteral("Déplacement"), FAvant, FModele, [this](const TModeleEtat &m) {
            FModele = m;
            FCanevas->Actualiser();
            MontrerProprietes();
        }));
    });
    connect(FPile, &QUndoStack::canUndoChanged, A_Annuler, &QAction::setEnabled);
    connect(FPile, &QUndoStack::canRedoChanged, A_Retablir, &QAction::setEnabled);
    A_Annuler->setEnabled(false);
    A_Retablir->setEnabled(false);
    FCanevas->setFocus();
}

QWidget *TFicheConcepteurEtat::ConstruirePage()
{
    auto *page = new QWidget;
    auto *fp = new QFormLayout(page);
    fp->setContentsMargins(0, 0, 0, 0);
    auto *aide = new QLabel(QStringLiteral("Cliquez une cellule ou le titre d'une bande pour la modifier.\n\n"
                                           "Flèches : déplacer ; Maj + flèches : redimensionner ; Ctrl : pas de 10 ;\n"
                                           "Tab : cellule suivante ; Suppr : supprimer."));
    aide->setWordWrap(true);
    fp->addRow(aide);
    auto *titre = new QLabel(QStringLiteral("Mise en page"));
    QFont gras = titre->font();
    gras.setBold(true);
    titre->setFont(gras);
    titre->setContentsMargins(0, 12, 0, 0);
    fp->addRow(titre);

    C_Papier = new QComboBox;
    for (int i = 0; i < Papiers().size(); ++i)
        C_Papier->addItem(Papiers().at(i).Libelle(), i);
    fp->addRow(QStringLiteral("Papier"), C_Papier);
    connect(C_Papier, &QComboBox::currentIndexChanged, this, [this](int i) {
        const int papier = C_Papier->itemData(i).toInt();
        if (papier >= 0) // not the template's own size, shown as it is
            ChangerPage([papier](TPageEtat &p) { ChangerPapier(p, Papiers().at(papier)); });
    });
    C_Orientation = new QComboBox;
    C_Orientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Paysage")});
    fp->addRow(QStringLiteral("Orientation"), C_Orientation);
    connect(C_Orientation, &QComboBox::currentIndexChanged, this,
            [this](int i) { ChangerPage([i](TPageEtat &p) { ChangerOrientation(p, i == 1); }); });
    const QStringList marges = {QStringLiteral("Marge gauche (mm)"), QStringLiteral("Marge haute (mm)"),
                                QStringLiteral("Marge droite (mm)"), QStringLiteral("Marge basse (mm)")};
    for (int i = 0; i < 4; ++i) {
        E_Marges[i] = Nombre(0, MARGE_MAX, 1);
        fp->addRow(marges.at(i), E_Marges[i]);
        connect(E_Marges[i], &QDoubleSpinBox::valueChanged, this,
                [this, i](double v) { ChangerPage([i, v](TPageEtat &p) { Marge(p, i) = v; }); });
    }
    L_ZoneUtile = new QLabel;
    fp->addRow(QStringLiteral("Zone imprimable"), L_ZoneUtile);
    return page;
}

void TFicheConcepteurEtat::MontrerPage()
{
    const bool maj = FMaj;
    FMaj = true;
    const TPageEtat &p = FModele.Page;
    // A size that is none of the papers offered (written by hand) is shown as it is.
    const int papier = IndicePapier(p);
    const int autre = C_Papier->findData(-1);
    if (papier < 0) {
        const QString libelle = QStringLiteral("Autre (%1 × %2 mm)").arg(Mm(qMin(p.LargeurMm, p.HauteurMm)), Mm(qMax(p.LargeurMm, p.HauteurMm)));
        if (autre < 0)
            C_Papier->addItem(libelle, -1);
        else
            C_Papier->setItemText(autre, libelle);
        C_Papier->setCurrentIndex(C_Papier->findData(-1));
    } else {
        if (autre >= 0)
            C_Papier->removeItem(autre);
        C_Papier->setCurrentIndex(C_Papier->findData(papier));
    }
    C_Orientation->setCurrentIndex(p.Paysage ? 1 : 0);
    for (int i = 0; i < 4; ++i)
        E_Marges[i]->setValue(Marge(FModele.Page, i));
    L_ZoneUtile->setText(QStringLiteral("%1 × %2 mm")
                             .arg(Mm(p.LargeurMm - p.MargeGauche - p.MargeDroite), Mm(p.HauteurMm - p.MargeHaut - p.MargeBas)));
    FMaj = maj;
}

void TFicheConcepteurEtat::ChangerPage(const std::function<void(TPageEtat &)> &f)
{
    if (FMaj)
        return;
    TPageEtat page = FModele.Page;
    f(page);
    if (const QString probleme = ProblemePage(page); !probleme.isEmpty()) {
        MontrerPage(); // the panel shows the page as it stays
        Attention(QStringLiteral("Mise en page refusée : %1.\r\nRéduisez les marges ou choisissez un papier plus grand.")
                      .arg(probleme));
        return;
    }
    Changer(QStringLiteral("Mise en page"), [&page](TModeleEtat &m) { m.Page = page; });
    MontrerPage();
}

void TFicheConcepteurEtat::Changer(const QString &libelle, const std::function<void(TModeleEtat &)> &f)
{
    const TModeleEtat avant = FModele;
    f(FModele);
    if (FModele == avant)
        return;
    FCanevas->Actualiser();
    FPile->push(new TCommandeModele(libelle, avant, FModele, [this](const TModeleEtat &m) {
        FModele = m;
        FCanevas->Actualiser();
        MontrerProprietes();
    }));
}

void TFicheConcepteurEtat::ProprieteCellule(const std::function<void(TCelluleEtat &)> &f)
{
    const int b = FCanevas->BandeChoisie(), k = FCanevas->CelluleChoisie();
    if (FMaj || b < 0 || k < 0)
        return;
    Changer(QStringLiteral("Propriété"), [&](TModeleEtat &m) { f(m.Bandes[b].Cellules[k]); });
}

void TFicheConcepteurEtat::ChoisirCouleur(QPushButton *bouton, const std::function<void(TCelluleEtat &, quint32)> &f)
{
    const QColor c = QColorDialog::getColor(QColor(bouton->text()), this, QStringLiteral("Couleur"));
    if (!c.isValid())
        return;
    const quint32 rgb = c.rgb() & 0xFFFFFF;
    ProprieteCellule([&](TCelluleEtat &cel) { f(cel, rgb); });
    MontrerProprietes();
}

void TFicheConcepteurEtat::MontrerProprietes()
{
    FMaj = true;
    const int b = FCanevas->BandeChoisie(), k = FCanevas->CelluleChoisie();
    A_Supprimer->setEnabled(b >= 0 && k >= 0);
    A_SupprimerBande->setEnabled(b >= 0);
    MontrerPage();
    if (b < 0) {
        L_Selection->setText(QStringLiteral("Page du rapport"));
        FPages->setCurrentIndex(0);
    } else if (k < 0) {
        const TBandeEtat &bande = FModele.Bandes.at(b);
        L_Selection->setText(QStringLiteral("Bande « %1 » (%2)").arg(bande.Nom, LibelleBande(bande.Genre)));
        E_HauteurBande->setValue(bande.Hauteur);
        FPages->setCurrentIndex(1);
    } else {
        const TCelluleEtat &c = FModele.Bandes.at(b).Cellules.at(k);
        L_Selection->setText(QStringLiteral("Cellule « %1 » - bande « %2 »").arg(c.Nom, FModele.Bandes.at(b).Nom));
        E_Texte->setText(c.Texte);
        C_Police->setCurrentFont(QFont(c.Police));
        E_Taille->setValue(c.Taille);
        K_Gras->setChecked(c.Gras);
        K_Italique->setChecked(c.Italique);
        CouleurBouton(B_Couleur, c.Couleur);
        C_Alignement->setCurrentIndex(int(c.AlignementH));
        C_AlignementV->setCurrentIndex(int(c.AlignementV));
        C_Format->setCurrentIndex(qMax(0, C_Format->findData(c.Format)));
        for (int i = 0; i < 4; ++i)
            K_Cadre[i]->setChecked(c.Cadre.contains(QStringLiteral("GDHB").at(i)));
        CouleurBouton(B_CouleurCadre, c.CouleurCadre);
        K_Fond->setChecked(c.AvecFond);
        CouleurBouton(B_Fond, c.Fond);
        E_X->setValue(c.X);
        E_Y->setValue(c.Y);
        E_Largeur->setValue(c.Largeur);
        E_Hauteur->setValue(c.Hauteur);
        FPages->setCurrentIndex(2);
    }
    FMaj = false;
}

void TFicheConcepteurEtat::AjouterCellule()
{
    int b = FCanevas->BandeChoisie();
    if (b < 0 && FModele.Bande(TGenreBande::Titre))
        b = 0;
    if (b < 0) {
        Journal(QStringLiteral("Choisissez d'abord la bande qui recevra la cellule."));
        return;
    }
    const QString nom = FModele.NomLibre();
    Changer(QStringLiteral("Ajout"), [&](TModeleEtat &m) {
        TCelluleEtat c;
        c.Nom = nom;
        c.Texte = QStringLiteral("Texte");
        c.Taille = 8;
        c.Largeur = 120;
        c.Hauteur = qMin(18.0, qMax(4.0, m.Bandes.at(b).Hauteur));
        m.Bandes[b].Cellules.append(c);
    });
    FCanevas->Choisir(b, int(FModele.Bandes.at(b).Cellules.size()) - 1);
    E_Texte->setFocus();
    E_Texte->selectAll();
}

void TFicheConcepteurEtat::SupprimerCellule()
{
    const int b = FCanevas->BandeChoisie(), k = FCanevas->CelluleChoisie();
    if (b < 0 || k < 0)
        return;
    Changer(QStringLiteral("Suppression"), [&](TModeleEtat &m) { m.Bandes[b].Cellules.removeAt(k); });
    FCanevas->Choisir(b, -1);
}

void TFicheConcepteurEtat::AjouterBande(TGenreBande genre)
{
    ValiderSaisieEnCours();
    if (FModele.Bande(genre)) {
        for (int b = 0; b < FModele.Bandes.size(); ++b)
            if (FModele.Bandes.at(b).Genre == genre)
                FCanevas->Choisir(b, -1);
        Journal(QStringLiteral("Le modèle a déjà une bande « %1 ».").arg(LibelleBande(genre)));
        return;
    }
    int b = -1;
    Changer(QStringLiteral("Ajout de bande"), [&](TModeleEtat &m) { b = m.AjouterBande(genre); });
    FCanevas->Choisir(b, -1);
    Journal(QStringLiteral("Bande « %1 » ajoutée : ajoutez-y des cellules.").arg(LibelleBande(genre)));
}

void TFicheConcepteurEtat::SupprimerBande()
{
    ValiderSaisieEnCours();
    const int b = FCanevas->BandeChoisie();
    if (b < 0) {
        Journal(QStringLiteral("Choisissez d'abord la bande à supprimer."));
        return;
    }
    const TBandeEtat bande = FModele.Bandes.at(b);
    if (BandeObligatoire(bande.Genre)) {
        Attention(QStringLiteral("La bande « %1 » ne peut pas être supprimée : elle imprime les lignes du rapport.")
                      .arg(LibelleBande(bande.Genre)));
        return;
    }
    Changer(QStringLiteral("Suppression de bande"), [b](TModeleEtat &m) { m.Bandes.removeAt(b); });
    FCanevas->Choisir(-1, -1);
    Journal(QStringLiteral("Bande « %1 » supprimée avec ses cellules (%2) ; « Annuler » la rétablit.")
                .arg(LibelleBande(bande.Genre))
                .arg(bande.Cellules.size()));
}

void TFicheConcepteurEtat::MiseEnPage()
{
    ValiderSaisieEnCours();
    FCanevas->Choisir(-1, -1);
    C_Papier->setFocus();
}

void TFicheConcepteurEtat::Annuler() { FPile->undo(); }
void TFicheConcepteurEtat::Retablir() { FPile->redo(); }

bool TFicheConcepteurEtat::Modifie() const { return !(FModele == FEnregistre); }

void TFicheConcepteurEtat::Journal(const QString &texte) { L_Etat->setText(texte); }

void TFicheConcepteurEtat::ValiderSaisieEnCours()
{
    // Spin boxes take their typed text only on Enter or focus loss; the text cell field
    // only on editingFinished: a toolbar action or a shortcut comes before either.
    for (QDoubleSpinBox *e : {E_HauteurBande, E_Taille, E_X, E_Y, E_Largeur, E_Hauteur, E_Marges[0], E_Marges[1],
                              E_Marges[2], E_Marges[3]})
        e->interpretText(); // emits only when the text typed differs from the value
    const int b = FCanevas->BandeChoisie(), k = FCanevas->CelluleChoisie();
    if (b >= 0 && k >= 0 && E_Texte->text() != FModele.Bandes.at(b).Cellules.at(k).Texte) {
        const QString t = E_Texte->text();
        ProprieteCellule([t](TCelluleEtat &c) { c.Texte = t; });
    }
}

bool TFicheConcepteurEtat::Enregistrer()
{
    ValiderSaisieEnCours();
    try {
        // A template that would not print is not stored.
        const TEtatLie verification(FModele, FEtat.DS, FEtat.Variables.keys());
        if (!FEnregistrer)
            throw EOrmizan(EOrmizan::Interne, QStringLiteral("Enregistrement impossible : le concepteur est fermé."));
        FEnregistrer(FModele);
    } catch (const std::exception &e) {
        Erreur(MessageErreur(e));
        return false;
    }
    FEnregistre = FModele;
    Journal(QStringLiteral("Modèle enregistré sur le serveur."));
    return true;
}

void TFicheConcepteurEtat::ModeleOrigine()
{
    ValiderSaisieEnCours(); // the change typed stays one undo step before the reset
    Changer(QStringLiteral("Modèle d'origine"), [this](TModeleEtat &m) { m = ModeleStandard(FEtat.Colonnes); });
    FCanevas->Choisir(-1, -1);
    Journal(QStringLiteral("Modèle d'origine chargé : enregistrez-le pour le garder."));
}

void TFicheConcepteurEtat::Apercu(const std::function<void(QPrintPreviewDialog &)> &ouvert)
{
    ValiderSaisieEnCours();
    try {
        TRenduEtat rendu(FModele, FEtat.DS, FEtat.Variables, FEtat.Horloge());
        MontrerApercu(rendu, FEtat.FLibelle, this, ouvert);
    } catch (const std::exception &e) {
        Erreur(MessageErreur(e));
    }
}

void TFicheConcepteurEtat::reject()
{
    ValiderSaisieEnCours();
    if (Modifie() && !Confirmer(QStringLiteral("Le modèle a été modifié et n'est pas enregistré.\r\nFermer sans enregistrer ?")))
        return;
    QDialog::reject();
}
