#include "app/Ruban.h"
#include "ui/Apparence.h"
#include "ui/Icones.h"
#include "base/U_Langue.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QChar ESPACE_INSECABLE(0x00A0);
constexpr int LONGUEUR_SANS_COUPURE = 18;
constexpr int HAUTEUR_BOUTON = 82;
constexpr int LARGEUR_MIN_BOUTON = 78;

const char *const STYLE_ONGLETS =
    "QTabBar{background:#ffffff;}"
    "QTabBar::tab{background:transparent;color:#503e2c;padding:6px 18px 5px 18px;margin:0 2px;"
    "border:none;border-bottom:3px solid transparent;}"
    "QTabBar::tab:hover{color:#b4472e;}"
    "QTabBar::tab:selected{color:#b4472e;border-bottom:3px solid #b4472e;}";

const char *const STYLE_GROUPES =
    "QWidget#pageRuban{background:#faf8f6;border-top:1px solid #e6dfd8;border-bottom:1px solid #d8cfc6;}"
    "QWidget#groupeRuban{background:transparent;border-right:1px solid #e0d8d0;}"
    "QToolButton{border:1px solid transparent;border-radius:4px;padding:3px 4px;color:#2b2b2b;background:transparent;}"
    "QToolButton:hover{background:#e9f2fb;border-color:#b3d6f0;}"
    "QToolButton:pressed{background:#cfe3f5;border-color:#1f6fb2;}"
    "QLabel#titreGroupe{color:#707070;}";

// Breaks a long caption on the space closest to its middle (two lines at most).
QString Coupure(const QString &libelle)
{
    if (libelle.contains(ESPACE_INSECABLE) || libelle.size() <= LONGUEUR_SANS_COUPURE)
        return libelle;
    int meilleur = -1;
    for (int i = 0; i < libelle.size(); ++i)
        if (libelle.at(i) == QLatin1Char(' ')
            && (meilleur < 0 || qAbs(i - libelle.size() / 2) < qAbs(meilleur - libelle.size() / 2)))
            meilleur = i;
    if (meilleur < 0)
        return libelle;
    QString r = libelle;
    r[meilleur] = QLatin1Char('\n');
    return r;
}

} // namespace

QString LibelleBouton(const QString &libelleTraduit, const QString &langue)
{
    if (langue == QLatin1String("FR") && libelleTraduit.size() <= LONGUEUR_SANS_COUPURE) {
        QString r = libelleTraduit;
        r.replace(QLatin1Char(' '), ESPACE_INSECABLE);
        return r;
    }
    return libelleTraduit;
}

QString LibelleNormal(const QString &libelle)
{
    QString r = libelle;
    r.replace(ESPACE_INSECABLE, QLatin1Char(' '));
    return r;
}

bool BoutonVisible(const QStringList &droits, const TADroit &aDroit)
{
    if (droits.isEmpty())
        return true;
    for (const QString &d : droits)
        if (aDroit && aDroit(d))
            return true;
    return false;
}

TRuban::TRuban(QWidget *parent) : QWidget(parent)
{
    PeindreFond(this, Qt::white);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    FOnglets = new QTabBar(this);
    FOnglets->setFont(PoliceUI(12, true));
    FOnglets->setDrawBase(false);
    FOnglets->setExpanding(false);
    FOnglets->setFocusPolicy(Qt::NoFocus);
    FOnglets->setStyleSheet(QString::fromLatin1(STYLE_ONGLETS));
    FOnglets->setFixedHeight(38);
    // The tab row: the tabs, then the corner the window keeps for its own controls (the
    // row follows the reading order, so the corner is on the left in right to left).
    auto *rangee = new QHBoxLayout;
    rangee->setContentsMargins(0, 0, 0, 0);
    rangee->setSpacing(0);
    rangee->addWidget(FOnglets, 1);
    FCoin = new QSpacerItem(0, 38, QSizePolicy::Fixed, QSizePolicy::Fixed);
    rangee->addItem(FCoin);
    l->addLayout(rangee);

    FGroupes = new QStackedWidget(this);
    FGroupes->setStyleSheet(QString::fromLatin1(STYLE_GROUPES));
    l->addWidget(FGroupes);

    connect(FOnglets, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0 && i < FPages.size())
            FGroupes->setCurrentWidget(FPages.at(i));
    });
    connect(FOnglets, &QTabBar::tabBarClicked, this, [this](int i) { OngletClique(i); });
}

int TRuban::AjouterOnglet(const QString &libelle)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pageRuban"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto *l = new QHBoxLayout(page);
    l->setContentsMargins(6, 4, 6, 2);
    l->setSpacing(0);
    l->addStretch(1);
    FGroupes->addWidget(page);
    FPages.append(page);
    FLibellesOnglets.append(libelle);
    const int i = FOnglets->addTab(::Traduire(libelle));
    FOnglets->setCurrentIndex(i);
    return i;
}

QWidget *TRuban::AjouterGroupe(const QString &libelle)
{
    QWidget *page = FPages.at(FOnglets->currentIndex());
    auto *groupe = new QWidget(page);
    groupe->setObjectName(QStringLiteral("groupeRuban"));
    groupe->setAttribute(Qt::WA_StyledBackground);
    groupe->setProperty("onglet", FOnglets->currentIndex());
    auto *v = new QVBoxLayout(groupe);
    v->setContentsMargins(6, 2, 8, 2);
    v->setSpacing(2);
    auto *boutons = new QHBoxLayout;
    boutons->setSpacing(4);
    v->addLayout(boutons);
    auto *titre = new QLabel(::Traduire(libelle), groupe);
    titre->setObjectName(QStringLiteral("titreGroupe"));
    titre->setProperty("libelleFR", libelle);
    titre->setFont(PoliceUI(10));
    titre->setAlignment(Qt::AlignCenter);
    titre->setVisible(!libelle.isEmpty());
    v->addWidget(titre);
    auto *lp = static_cast<QHBoxLayout *>(page->layout());
    lp->insertWidget(lp->count() - 1, groupe);
    FGroupeCourant = groupe;
    return groupe;
}

void TRuban::AppliquerLibelle(QToolButton *b)
{
    const QString francais = b->property("libelleFR").toString();
    const QString langue = LangueCourante();
    const QString libelle = LibelleBouton(::Traduire(francais), langue);
    b->setProperty("libelle", libelle);
    int largeur = LARGEUR_MIN_BOUTON;
    const QString arabe = langue == QLatin1String("FA") ? TraductionArabe(francais) : QString();
    if (!arabe.isEmpty()) {
        // Bilingual: the French and the Arabic on two lines.
        b->setText(LibelleNormal(francais) + QLatin1Char('\n') + arabe);
        const QFontMetrics fm(PoliceUI(10));
        largeur = qMax(largeur, qMax(fm.horizontalAdvance(LibelleNormal(francais)), fm.horizontalAdvance(arabe)) + 28);
    } else {
        b->setText(Coupure(libelle));
    }
    if (langue != QLatin1String("FR")) {
        // At least an equal share of the group caption's width.
        QWidget *groupe = b->parentWidget();
        const QLabel *titre = groupe ? groupe->findChild<QLabel *>(QStringLiteral("titreGroupe")) : nullptr;
        int visibles = 0;
        if (groupe)
            for (QToolButton *autre : groupe->findChildren<QToolButton *>())
                visibles += autre->isHidden() ? 0 : 1;
        if (titre && visibles > 0)
            largeur = qMax(largeur, (QFontMetrics(titre->font()).horizontalAdvance(titre->text()) + 34) / visibles);
    }
    b->setMinimumWidth(largeur);
}

QToolButton *TRuban::AjouterBouton(QWidget *groupe, const QString &libelle, const QStringList &droits,
                                   std::function<void()> action, const QString &icone)
{
    if (!groupe)
        groupe = FGroupeCourant;
    auto *b = new QToolButton(groupe);
    b->setProperty("libelleFR", libelle);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIcon(Icone(icone));
    b->setIconSize(QSize(32, 32));
    b->setFont(PoliceUI(11));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(HAUTEUR_BOUTON);
    AppliquerLibelle(b);
    auto *v = static_cast<QVBoxLayout *>(groupe->layout());
    static_cast<QHBoxLayout *>(v->itemAt(0)->layout())->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, action = std::move(action)] {
        // The unfolded groups close before the command runs (it may open a screen).
        if (FVolant)
            Volant(false);
        if (action)
            action();
    });
    FBoutons.append({b, groupe->property("onglet").toInt(), groupe, droits});
    return b;
}

const TBoutonDroits *TRuban::Enregistrement(const QToolButton *b) const
{
    for (const TBoutonDroits &r : FBoutons)
        if (r.Bouton == b)
            return &r;
    return nullptr;
}

void TRuban::AppliquerDroits(const TADroit &aDroit)
{
    for (int i = 0; i < FOnglets->count(); ++i)
        FOnglets->setTabVisible(i, false);
    for (const TBoutonDroits &r : FBoutons)
        r.Groupe->setVisible(false);
    for (const TBoutonDroits &r : FBoutons) {
        const bool visible = BoutonVisible(r.Droits, aDroit);
        r.Bouton->setVisible(visible);
        if (visible) {
            FOnglets->setTabVisible(r.Onglet, true);
            r.Groupe->setVisible(true);
        }
    }
    for (int i = 0; i < FOnglets->count(); ++i)
        if (FOnglets->isTabVisible(i)) {
            ActiverOnglet(i);
            break;
        }
}

void TRuban::MontrerBouton(QToolButton *b, bool visible)
{
    if (b)
        b->setVisible(visible);
}

bool TRuban::BoutonMontre(const QToolButton *b) const
{
    const TBoutonDroits *r = Enregistrement(b);
    return r && !b->isHidden() && !r->Groupe->isHidden() && FOnglets->isTabVisible(r->Onglet);
}

QString TRuban::Libelle(const QToolButton *b) { return LibelleNormal(b->property("libelle").toString()); }

QToolButton *TRuban::BoutonRuban(const QString &ACaption) const
{
    for (const TBoutonDroits &r : FBoutons)
        if (Libelle(r.Bouton) == ACaption || r.Bouton->property("libelleFR").toString() == ACaption)
            return r.Bouton; // the shown caption, or its French source in any language
    return nullptr;
}

int TRuban::NombreOnglets() const { return FOnglets->count(); }
QString TRuban::LibelleOnglet(int index) const { return FOnglets->tabText(index); }
bool TRuban::OngletVisible(int index) const { return FOnglets->isTabVisible(index); }
int TRuban::OngletCourant() const { return FOnglets->currentIndex(); }

void TRuban::ActiverOnglet(int index)
{
    FOnglets->setCurrentIndex(index);
    if (index >= 0 && index < FPages.size())
        FGroupes->setCurrentWidget(FPages.at(index));
}

void TRuban::Replier(bool replie)
{
    if (replie == FReplie)
        return;
    if (FVolant)
        Volant(false);
    FReplie = replie;
    FGroupes->setVisible(!replie);
}

void TRuban::OngletClique(int index)
{
    if (!FReplie || index < 0)
        return;
    // Collapsed: a click on a header unfolds its groups; a second click on the same
    // header folds them again.
    if (FVolant && index == FOnglets->currentIndex())
        Volant(false);
    else if (!FVolant)
        Volant(true);
}

void TRuban::Volant(bool ouvert)
{
    QWidget *fenetre = window();
    if (ouvert && fenetre != this) {
        FVolant = true;
        FGroupes->setParent(fenetre);
        const QPoint haut = mapTo(fenetre, QPoint(0, FOnglets->height()));
        FGroupes->setGeometry(haut.x(), haut.y(), width(), FGroupes->sizeHint().height());
        auto *ombre = new QGraphicsDropShadowEffect(FGroupes);
        ombre->setBlurRadius(18);
        ombre->setOffset(0, 4);
        ombre->setColor(QColor(0, 0, 0, 90));
        FGroupes->setGraphicsEffect(ombre);
        FGroupes->show();
        FGroupes->raise();
        qApp->installEventFilter(this);
        return;
    }
    if (!FVolant)
        return;
    FVolant = false;
    qApp->removeEventFilter(this);
    FGroupes->hide();
    FGroupes->setGraphicsEffect(nullptr);
    FGroupes->setParent(this);
    static_cast<QVBoxLayout *>(layout())->addWidget(FGroupes);
    FGroupes->setVisible(!FReplie);
}

bool TRuban::eventFilter(QObject *objet, QEvent *evenement)
{
    if (FVolant && evenement->type() == QEvent::MouseButtonPress) {
        auto *w = qobject_cast<QWidget *>(objet);
        const bool dedans = w && (w == FGroupes || FGroupes->isAncestorOf(w) || w == FOnglets);
        if (!dedans)
            Volant(false);
    }
    return QWidget::eventFilter(objet, evenement);
}

void TRuban::ReserverCoin(int largeur)
{
    if (FCoin->sizeHint().width() == largeur)
        return;
    FCoin->changeSize(largeur, 38, QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (layout())
        layout()->invalidate();
}

void TRuban::Retraduire()
{
    for (int i = 0; i < FOnglets->count(); ++i)
        FOnglets->setTabText(i, ::Traduire(FLibellesOnglets.at(i)));
    for (QLabel *t : findChildren<QLabel *>(QStringLiteral("titreGroupe")))
        t->setText(::Traduire(t->property("libelleFR").toString()));
    for (const TBoutonDroits &r : FBoutons)
        AppliquerLibelle(r.Bouton);
}
