#include "ui/Controles.h"
#include "ui/Apparence.h"
#include "ui/Icones.h"
#include "base/U_Langue.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

namespace {

const char *const STYLE_BOUTON =
    "QPushButton{border:1px solid #c8d0dc;border-radius:4px;background:transparent;padding:0 10px;color:#071469}"
    "QPushButton:hover{background:rgba(179,214,240,110);border-color:#1f6fb2}"
    "QPushButton:pressed{background:rgba(179,214,240,200)}"
    "QPushButton:disabled{color:#a0a0a0;border-color:#dde2ea}";

constexpr int HAUTEUR_BOUTON = 32;

} // namespace

int LargeurBouton(const QPushButton *bouton)
{
    const QFontMetrics fm(bouton->font());
    return fm.horizontalAdvance(bouton->text()) + 24 + (bouton->icon().isNull() ? 0 : 16 + 8);
}

QPushButton *Bouton(QWidget *parent, const QString &texte, int largeur, std::function<void()> action,
                    const QString &icone)
{
    auto *b = new QPushButton(Traduire(texte), parent);
    b->setFont(PoliceUI(10));
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setStyleSheet(QString::fromLatin1(STYLE_BOUTON));
    b->setCursor(Qt::PointingHandCursor);
    const QIcon i = Icone(icone);
    if (!i.isNull()) {
        b->setIcon(i);
        b->setIconSize(QSize(16, 16));
    }
    b->setProperty("largeurDesign", largeur);
    b->resize(qMax(largeur, LargeurBouton(b)), HAUTEUR_BOUTON);
    b->setFixedHeight(HAUTEUR_BOUTON);
    if (action)
        QObject::connect(b, &QPushButton::clicked, b, [action = std::move(action)] { action(); });
    return b;
}

void DefinirBoutonDefaut(QPushButton *bouton) { bouton->setProperty("tag", 1); }

QWidget *Panneau(QWidget *parent, TAlignement alignement, const QColor &couleur, int taille)
{
    auto *p = new QWidget(parent);
    PeindreFond(p, couleur);
    if (alignement == TAlignement::Haut || alignement == TAlignement::Bas)
        p->setFixedHeight(taille);
    else if (alignement == TAlignement::Gauche || alignement == TAlignement::Droite)
        p->setFixedWidth(taille);
    Aligner(p, alignement);
    return p;
}

QLabel *Etiquette(QWidget *parent, const QString &texte, const QColor &couleur, bool gras, int taille, int haut,
                  int gauche)
{
    auto *l = new QLabel(Traduire(texte), parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(PoliceUI(taille <= 9 ? taille + 1 : taille, gras));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, couleur);
    l->setPalette(p);
    l->setAutoFillBackground(false);
    l->adjustSize();
    l->move(gauche, haut);
    return l;
}

// ---------------------------------------------------------------- Enter key

namespace {

bool EstEditeur(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QCheckBox *>(w)
           || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

bool LectureSeule(const QWidget *w)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return e->isReadOnly();
    if (const auto *e = qobject_cast<const QAbstractSpinBox *>(w))
        return e->isReadOnly();
    if (const auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return e->isReadOnly();
    if (const auto *e = qobject_cast<const QTextEdit *>(w))
        return e->isReadOnly();
    return false;
}

bool PeutRecevoirFocus(const QWidget *w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// The editor a widget belongs to (the inner line edit of a number or date box
// belongs to that box).
QWidget *Editeur(QWidget *w)
{
    QWidget *r = w;
    for (QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (EstEditeur(p))
            r = p;
    return r;
}

// The nearest form: a screen shown inside a page counts as a form.
QWidget *FormeDe(QWidget *w)
{
    QWidget *p = w;
    while (p->parentWidget() && !p->isWindow() && !p->property("formeOrmizan").toBool())
        p = p->parentWidget();
    return p;
}

// Controls of the window in tab order, inner parts of editors left out.
QList<QWidget *> OrdreTabulation(QWidget *fenetre)
{
    QList<QWidget *> ordre;
    QWidget *w = fenetre->nextInFocusChain();
    while (w && w != fenetre && !ordre.contains(w)) {
        if (fenetre->isAncestorOf(w) && Editeur(w) == w)
            ordre.append(w);
        w = w->nextInFocusChain();
    }
    return ordre;
}

QPushButton *BoutonDefaut(QWidget *controle)
{
    for (QWidget *p = controle->parentWidget(); p; p = p->parentWidget()) {
        for (QPushButton *b : p->findChildren<QPushButton *>())
            if (b->property("tag").toInt() == 1)
                return b;
        if (p->isWindow() || p->property("formeOrmizan").toBool())
            break;
    }
    return nullptr;
}

class TFiltreEntree : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (evenement->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(evenement);
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || (k->modifiers() & ~Qt::KeypadModifier))
            return false;
        auto *w = qobject_cast<QWidget *>(objet);
        if (!w || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w))
            return false;
        if (auto *c = qobject_cast<QComboBox *>(w); c && c->view() && c->view()->isVisible())
            return false;
        ChampSuivant(w);
        return true;
    }
};

} // namespace

void ChampSuivant(QWidget *controle)
{
    if (!controle)
        return;
    QWidget *depart = Editeur(controle);
    const QList<QWidget *> ordre = OrdreTabulation(FormeDe(depart));
    const int i = int(ordre.indexOf(depart));
    for (int k = i + 1; k < ordre.size(); ++k) {
        QWidget *w = ordre.at(k);
        if (EstEditeur(w) && PeutRecevoirFocus(w) && !LectureSeule(w)) {
            w->setFocus(Qt::TabFocusReason);
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->selectAll();
            else if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
                s->selectAll();
            return;
        }
    }
    if (QPushButton *b = BoutonDefaut(depart)) {
        if (b->isVisible() && b->isEnabled())
            b->click();
        return;
    }
    for (int k = i + 1; k < ordre.size(); ++k)
        if (PeutRecevoirFocus(ordre.at(k))) {
            ordre.at(k)->setFocus(Qt::TabFocusReason);
            return;
        }
}

void ActiverChampSuivant(QWidget *conteneur)
{
    for (QWidget *w : conteneur->findChildren<QWidget *>())
        if (EstEditeur(w) && !qobject_cast<QPlainTextEdit *>(w) && !qobject_cast<QTextEdit *>(w))
            ActiverChampSuivantEditeur(w);
}

void ActiverChampSuivantEditeur(QWidget *editeur)
{
    static TFiltreEntree *filtre = new TFiltreEntree(qApp);
    editeur->removeEventFilter(filtre);
    editeur->installEventFilter(filtre);
}

// ---------------------------------------------------------------- tabs, statuses

void AjusterOnglets(QTabWidget *pages)
{
    if (!pages)
        return;
    QTabBar *barre = pages->tabBar();
    QFont police = barre->property("policeOnglets").isValid() ? barre->property("policeOnglets").value<QFont>()
                                                              : barre->font();
    police.setBold(true);
    const QFontMetrics fm(police);
    int largeur = 0;
    for (int i = 0; i < barre->count(); ++i)
        largeur = qMax(largeur, fm.horizontalAdvance(barre->tabText(i)));
    // Tabs that come and go (the main window's pages) and an empty bar keep the width of
    // their own captions: a width taken from other captions would cut the next ones.
    const bool libres = pages->property("ongletsLibres").toBool() || barre->count() == 0;
    largeur = libres ? 0 : largeur + 44;
    barre->setProperty("largeurOnglet", libres ? QVariant() : QVariant(largeur));
    if (barre->property("themeOrmizan").toBool()) {
        QEvent changement(QEvent::StyleChange); // the theme's style reads the width again
        QApplication::sendEvent(barre, &changement);
    } else if (!libres)
        barre->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; }").arg(largeur));
    else if (barre->styleSheet().startsWith(QLatin1String("QTabBar::tab { width:")))
        barre->setStyleSheet(QString());
    barre->updateGeometry();
    barre->update();
}

QColor CouleurStatut(const QString &statut)
{
    const QString s = statut.trimmed().toUpper();
    if (s == QLatin1String("READY"))
        return QColor(31, 111, 178);
    if (s == QLatin1String("CHEF_VALIDATED"))
        return QColor(0, 138, 160);
    if (s == QLatin1String("SUBMITTED"))
        return QColor(230, 125, 21);
    if (s == QLatin1String("RETURNED"))
        return QColor(192, 42, 42);
    if (s == QLatin1String("VALIDATED_DIRECTION"))
        return QColor(46, 139, 71);
    if (s == QLatin1String("REOPENED"))
        return QColor(106, 79, 178);
    return QColor(112, 112, 112);
}
