// Widget side of the translator: captions of a widget tree translated from their French
// source, the per-control state that lets the language change at any moment, the fitting
// of translated captions into the layout, and the language change of the whole program.
#include "base/U_Langue.h"

#include "core/U_Config.h"
#include "ui/Controles.h"
#include "ui/GrilleColonnes.h"
#include "ui/ModeleGrille.h"
#include "ui/TraductionFormes.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Per-caption state: the French source and the text the translator set last.
struct TEtatTexte {
    QString Orig;
    QString Dernier;
};

// Per-control state.
struct TEtatLangue {
    QHash<QString, TEtatTexte> Textes; // "text", "title", "tip", "tab:3", "item:2", ...
    int Decalage = 0;                  // pixels the neighbours were moved by
    QVector<QPointer<QWidget>> Deplaces; // neighbours moved to the right
    QRect GeometrieOrig;                 // geometry before the translator resized the control
    int LargeurFixeOrig = -1;            // fixed width before the translator widened it
};

// Watches the registered controls and forgets them when they are destroyed.
class TSurveillant : public QObject {
public:
    QHash<QObject *, TEtatLangue> Etats;
    QHash<QObject *, int> Largeurs;
    QSet<QObject *> Exclus;

    void Suivre(QObject *o)
    {
        if (!FSuivis.contains(o)) {
            FSuivis.insert(o);
            connect(o, &QObject::destroyed, this, [this](QObject *mort) {
                Etats.remove(mort);
                Largeurs.remove(mort);
                Exclus.remove(mort);
                FSuivis.remove(mort);
            });
        }
    }

private:
    QSet<QObject *> FSuivis;
};

TSurveillant &S()
{
    static auto *s = new TSurveillant;
    return *s;
}

std::function<void()> &Rappel()
{
    static std::function<void()> r;
    return r;
}

bool EstRuban(QObject *o) { return o->inherits("TRuban"); }

// Translation of one caption from its French source, remembering the state.
QString NouveauTexte(QObject *o, const QString &cle, const QString &courant, QString *source = nullptr)
{
    auto e = S().Etats.find(o);
    QString src;
    if (cle == QLatin1String("text") && o->property("libelleFR").isValid())
        src = o->property("libelleFR").toString(); // French source given by the builder
    else if (e != S().Etats.end() && e->Textes.contains(cle) && e->Textes.value(cle).Dernier == courant)
        src = e->Textes.value(cle).Orig;
    else
        src = SourceFrancaise(courant);
    const QString nouveau = Traduire(src);
    if (source)
        *source = src;
    return nouveau;
}

void Retenir(QObject *o, const QString &cle, const QString &source, const QString &dernier)
{
    auto e = S().Etats.find(o);
    const bool existe = e != S().Etats.end() && e->Textes.contains(cle);
    if (!existe && source == dernier)
        return;
    S().Suivre(o);
    S().Etats[o].Textes[cle] = {source, dernier};
}

// Whether a layout (at any depth) manages the widget.
bool DansDisposition(QLayout *l, QWidget *w)
{
    if (!l)
        return false;
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem *it = l->itemAt(i);
        if (it->widget() == w)
            return true;
        if (it->layout() && DansDisposition(it->layout(), w))
            return true;
    }
    return false;
}

bool Libre(QWidget *w)
{
    QWidget *p = w->parentWidget();
    return p && !w->isWindow() && !DansDisposition(p->layout(), w);
}

// Whether the ancestors with a bounded width can still hold their content.
bool AncetresTiennent(QWidget *w)
{
    for (QWidget *a = w->parentWidget(); a; a = a->parentWidget()) {
        if (QLayout *l = a->layout(); l && a->maximumWidth() < QWIDGETSIZE_MAX) {
            if (l->totalMinimumSize().width() > a->maximumWidth())
                return false;
        }
        if (a->isWindow())
            break;
        if (!DansDisposition(a->parentWidget() ? a->parentWidget()->layout() : nullptr, a))
            break; // a free panel: its size is its own
    }
    return true;
}

// Free siblings whose vertical span overlaps the control.
QVector<QWidget *> VoisinsDroite(QWidget *w)
{
    QVector<QWidget *> r;
    QWidget *p = w->parentWidget();
    if (!p)
        return r;
    const QRect g = w->geometry();
    for (QObject *o : p->children()) {
        auto *v = qobject_cast<QWidget *>(o);
        if (!v || v == w || v->isWindow() || v->isHidden() || !Libre(v))
            continue;
        const QRect h = v->geometry();
        if (h.bottom() < g.top() || h.top() > g.bottom())
            continue;
        if (h.left() >= g.left() + 1 && h.left() >= g.right() - 1)
            r.append(v);
    }
    return r;
}

bool Chevauche(QWidget *w, const QRect &g)
{
    QWidget *p = w->parentWidget();
    if (!p)
        return false;
    for (QObject *o : p->children()) {
        auto *v = qobject_cast<QWidget *>(o);
        if (!v || v == w || v->isWindow() || v->isHidden())
            continue;
        if (v->geometry().intersects(g))
            return true;
    }
    return false;
}

// Undoes the moves and resizing done by an earlier translation of the control.
void Defaire(QWidget *w)
{
    auto e = S().Etats.find(w);
    if (e == S().Etats.end())
        return;
    if (e->Decalage != 0) {
        for (const QPointer<QWidget> &v : e->Deplaces)
            if (v)
                v->move(v->x() - e->Decalage, v->y());
        e->Decalage = 0;
        e->Deplaces.clear();
    }
    if (e->GeometrieOrig.isValid()) {
        // The size only: the position belongs to the neighbours' moves.
        w->resize(e->GeometrieOrig.size());
        e->GeometrieOrig = QRect();
    }
    if (e->LargeurFixeOrig >= 0) {
        w->setFixedWidth(e->LargeurFixeOrig);
        e->LargeurFixeOrig = -1;
    }
}

QString TexteControle(QWidget *w)
{
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    return {};
}

void PoserTexte(QWidget *w, const QString &t)
{
    if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(t);
    else if (auto *b = qobject_cast<QAbstractButton *>(w))
        b->setText(t);
}

int LargeurVoulue(QWidget *w)
{
    if (auto *b = qobject_cast<QPushButton *>(w); b && b->property("largeurDesign").isValid())
        return qMax(b->sizeHint().width(), LargeurBouton(b));
    return w->sizeHint().width();
}

// Free control: widen within the room on its right, else move the free neighbours on
// its right when the content still fits in the parent; false = keep the French source.
bool AjusterLibre(QWidget *w, int largeurAvant, TEtatLangue &etat)
{
    const int voulue = LargeurVoulue(w);
    const QRect g = w->geometry();
    if (voulue <= g.width())
        return true;
    const bool largeurFixe = w->minimumWidth() == w->maximumWidth();
    if (qobject_cast<QLabel *>(w) && largeurFixe && !w->property("largeurDesign").isValid())
        return false; // a label of fixed width does not grow
    const int croissance = voulue - g.width();
    const QVector<QWidget *> voisins = VoisinsDroite(w);
    int place = INT_MAX;
    for (QWidget *v : voisins)
        place = qMin(place, qMax(0, v->x() - g.right() - 1 - 6));
    QRect nouvelle(g.topLeft(), QSize(voulue, g.height()));
    auto poser = [&](const QRect &r) {
        if (!etat.GeometrieOrig.isValid())
            etat.GeometrieOrig = g;
        if (largeurFixe) {
            if (etat.LargeurFixeOrig < 0)
                etat.LargeurFixeOrig = g.width();
            w->setFixedWidth(r.width());
        }
        w->setGeometry(r);
    };
    QWidget *p = w->parentWidget();
    const bool tenaitAvant = g.right() < p->width();
    const QRect ajout(g.right() + 1, g.top(), croissance, g.height());
    if (croissance <= place && (nouvelle.right() < p->width() || !tenaitAvant) && !Chevauche(w, ajout)) {
        poser(nouvelle);
        return true;
    }
    // Move the neighbours by what is missing, unless it pushes content out.
    const int d = croissance - (place == INT_MAX ? 0 : place);
    int droite = nouvelle.right();
    for (QWidget *v : voisins)
        droite = qMax(droite, v->geometry().right() + d);
    if (droite >= p->width() && tenaitAvant)
        return false;
    for (QWidget *v : voisins)
        v->move(v->x() + d, v->y());
    poser(nouvelle);
    etat.Decalage = d;
    etat.Deplaces.clear();
    for (QWidget *v : voisins)
        etat.Deplaces.append(v);
    Q_UNUSED(largeurAvant);
    return true;
}

// Whether the new caption fits where the control stands (the caption is already set).
bool Tient(QWidget *w, TEtatLangue &etat)
{
    if (auto *l = qobject_cast<QLabel *>(w); l && l->wordWrap())
        return true;
    const int voulue = LargeurVoulue(w);
    // Already laid out with room for the new caption: nothing moves.
    if (w->isVisible() && voulue <= w->width() && w->sizeHint().height() <= w->height())
        return true;
    if (Libre(w))
        return AjusterLibre(w, w->width(), etat);
    const bool largeurFixe = w->minimumWidth() == w->maximumWidth();
    if (voulue > w->maximumWidth()) {
        if (qobject_cast<QLabel *>(w) || !largeurFixe)
            return false;
        // A button of fixed width grows to its caption when its container can hold it.
        etat.LargeurFixeOrig = w->maximumWidth();
        w->setFixedWidth(qMax(voulue, S().Largeurs.value(w, 0)));
    }
    return AncetresTiennent(w);
}

// One caption (label, button, check box): translate it and fit it, or keep French.
void TraduireLibelle(QWidget *w)
{
    const QString courant = TexteControle(w);
    if (courant.isEmpty() && !S().Etats.contains(w))
        return;
    Defaire(w);
    QString source;
    const QString nouveau = NouveauTexte(w, QStringLiteral("text"), courant, &source);
    if (nouveau == courant && nouveau == source && !S().Etats.contains(w))
        return; // nothing to translate (a caption translated by its builder is still fitted)
    S().Suivre(w);
    TEtatLangue &etat = S().Etats[w];
    QString final = nouveau;
    if (nouveau != source) {
        PoserTexte(w, nouveau);
        if (!Tient(w, etat)) {
            Defaire(w);
            final = source;
            // Bilingual or Arabic label: try the French and the Arabic on two lines.
            const QString arabe = TraductionArabe(source);
            if (qobject_cast<QLabel *>(w) && !arabe.isEmpty() && !source.contains(QLatin1Char('\n'))) {
                const QString deux = source.trimmed() + QLatin1Char('\n') + arabe;
                PoserTexte(w, deux);
                const bool libre = Libre(w);
                bool ok = false;
                if (libre) {
                    const QSize voulu = w->sizeHint();
                    const QRect r(w->pos(), QSize(qMax(w->width(), voulu.width()), voulu.height()));
                    const QVector<QWidget *> voisins = VoisinsDroite(w);
                    int place = INT_MAX;
                    for (QWidget *v : voisins)
                        place = qMin(place, qMax(0, v->x() - w->geometry().right() - 1 - 6));
                    const bool chevauche = [&] {
                        QRect extra = r;
                        extra.setTop(w->geometry().bottom() + 1);
                        return extra.height() > 0 && Chevauche(w, extra);
                    }();
                    const bool fixe = w->minimumWidth() == w->maximumWidth();
                    ok = r.width() - w->width() <= place && !chevauche && r.right() < w->parentWidget()->width()
                         && (!fixe || r.width() <= w->width());
                    if (ok) {
                        etat.GeometrieOrig = w->geometry();
                        w->setGeometry(r);
                    }
                } else {
                    ok = w->sizeHint().width() <= w->maximumWidth() && AncetresTiennent(w);
                }
                if (ok)
                    final = deux;
            }
            PoserTexte(w, final);
        }
    } else {
        PoserTexte(w, nouveau);
    }
    etat.Textes[QStringLiteral("text")] = {source, final};
}

// A plain text slot of a control (title, tool tip, placeholder, item, tab).
template <typename Lire, typename Ecrire>
void TraduireTexte(QObject *o, const QString &cle, Lire lire, Ecrire ecrire)
{
    const QString courant = lire();
    if (courant.isEmpty())
        return;
    QString source;
    const QString nouveau = NouveauTexte(o, cle, courant, &source);
    if (nouveau != courant)
        ecrire(nouveau);
    Retenir(o, cle, source, nouveau);
}

void TraduireCombo(QComboBox *c)
{
    if (c->isEditable() || c->count() == 0)
        return;
    const int choisi = c->currentIndex();
    for (int i = 0; i < c->count(); ++i)
        TraduireTexte(
            c, QStringLiteral("item:%1").arg(i), [&] { return c->itemText(i); },
            [&](const QString &t) { c->setItemText(i, t); });
    c->setCurrentIndex(choisi);
    // Width: the remembered design width or the widest item + 46, when there is room.
    if (c->minimumWidth() == c->maximumWidth()) {
        if (!S().Largeurs.contains(c)) {
            S().Suivre(c);
            S().Largeurs.insert(c, c->maximumWidth());
        }
        const int design = S().Largeurs.value(c);
        QFont f = c->font();
        const QFontMetrics fm(f);
        int large = 0;
        for (int i = 0; i < c->count(); ++i)
            large = qMax(large, fm.horizontalAdvance(c->itemText(i)));
        const int voulue = LangueCourante() == QLatin1String("FR") ? design : qMax(design, large + 46);
        const int avant = c->maximumWidth();
        if (voulue != avant) {
            c->setFixedWidth(voulue);
            if (!AncetresTiennent(c) || (Libre(c) && Chevauche(c, c->geometry())))
                c->setFixedWidth(qMax(design, avant));
        }
    }
}

// Items of a list made by the program (labels read in French from the server, such as
// the rights of a profile): translated from their French source like a combo's items.
void TraduireListe(QListWidget *l)
{
    for (int i = 0; i < l->count(); ++i) {
        QListWidgetItem *it = l->item(i);
        TraduireTexte(
            l, QStringLiteral("item:%1").arg(i), [&] { return it->text(); }, [&](const QString &t) { it->setText(t); });
    }
}

void TraduireEntetes(QAbstractItemView *vue)
{
    if (auto *t = qobject_cast<QTableWidget *>(vue)) {
        for (int i = 0; i < t->columnCount(); ++i)
            if (QTableWidgetItem *it = t->horizontalHeaderItem(i))
                TraduireTexte(
                    t, QStringLiteral("entete:%1").arg(i), [&] { return it->text(); },
                    [&](const QString &s) { it->setText(s); });
        return;
    }
    if (auto *t = qobject_cast<QTreeWidget *>(vue)) {
        QTreeWidgetItem *h = t->headerItem();
        for (int i = 0; h && i < h->columnCount(); ++i)
            TraduireTexte(
                t, QStringLiteral("entete:%1").arg(i), [&] { return h->text(i); },
                [&](const QString &s) { h->setText(i, s); });
        return;
    }
    if (auto *m = qobject_cast<QStandardItemModel *>(vue->model())) {
        for (int i = 0; i < m->columnCount(); ++i)
            if (QStandardItem *it = m->horizontalHeaderItem(i))
                TraduireTexte(
                    vue, QStringLiteral("entete:%1").arg(i), [&] { return it->text(); },
                    [&](const QString &s) { it->setText(s); });
        return;
    }
    // Grids whose model translates its own titles: refresh the header.
    if (auto *m = vue->model(); m && m->columnCount() > 0)
        Q_EMIT m->headerDataChanged(Qt::Horizontal, 0, m->columnCount() - 1);
}

void TraduireActions(QWidget *w)
{
    for (QAction *a : w->actions()) {
        TraduireTexte(
            a, QStringLiteral("text"), [&] { return a->text(); }, [&](const QString &t) { a->setText(t); });
        TraduireTexte(
            a, QStringLiteral("tip"), [&] { return a->toolTip() == a->text() ? QString() : a->toolTip(); },
            [&](const QString &t) { a->setToolTip(t); });
        if (QMenu *m = a->menu())
            TraduireTexte(
                m, QStringLiteral("title"), [&] { return m->title(); }, [&](const QString &t) { m->setTitle(t); });
    }
}

// One control of the tree.
void TraduireControle(QWidget *w)
{
    if (S().Exclus.contains(w))
        return;
    if (w->isWindow())
        TraduireTexte(
            w, QStringLiteral("title"), [&] { return w->windowTitle(); },
            [&](const QString &t) { w->setWindowTitle(t); });
    TraduireTexte(
        w, QStringLiteral("tip"), [&] { return w->toolTip(); }, [&](const QString &t) { w->setToolTip(t); });
    if (w->property("libelleFR").isValid()) {
        for (QWidget *a = w->parentWidget(); a; a = a->parentWidget())
            if (EstRuban(a))
                return; // the ribbon translates its own captions
    }
    if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w))
        TraduireLibelle(w);
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        TraduireTexte(
            g, QStringLiteral("title"), [&] { return g->title(); }, [&](const QString &t) { g->setTitle(t); });
    else if (auto *c = qobject_cast<QComboBox *>(w))
        TraduireCombo(c);
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        TraduireTexte(
            e, QStringLiteral("aide"), [&] { return e->placeholderText(); },
            [&](const QString &t) { e->setPlaceholderText(t); });
    else if (auto *b = qobject_cast<QTabBar *>(w)) {
        for (int i = 0; i < b->count(); ++i) {
            TraduireTexte(
                b, QStringLiteral("tab:%1").arg(i), [&] { return b->tabText(i); },
                [&](const QString &t) { b->setTabText(i, t); });
            TraduireTexte(
                b, QStringLiteral("tabtip:%1").arg(i), [&] { return b->tabToolTip(i); },
                [&](const QString &t) { b->setTabToolTip(i, t); });
        }
    } else if (auto *l = qobject_cast<QListWidget *>(w))
        TraduireListe(l);
    else if (auto *v = qobject_cast<QAbstractItemView *>(w); v && !qobject_cast<QHeaderView *>(w))
        TraduireEntetes(v);
    else if (auto *m = qobject_cast<QMenu *>(w))
        TraduireTexte(
            m, QStringLiteral("title"), [&] { return m->title(); }, [&](const QString &t) { m->setTitle(t); });
    TraduireActions(w);
}

// Depth first: the control, then its children; each once.
void Parcourir(QObject *o, QSet<QObject *> &vus)
{
    if (!o || vus.contains(o))
        return;
    vus.insert(o);
    if (EstRuban(o)) {
        QMetaObject::invokeMethod(o, "Retraduire", Qt::DirectConnection);
        if (auto *w = qobject_cast<QWidget *>(o))
            TraduireTexte(
                w, QStringLiteral("tip"), [&] { return w->toolTip(); }, [&](const QString &t) { w->setToolTip(t); });
        return;
    }
    if (auto *w = qobject_cast<QWidget *>(o)) {
        // Forms take the application's reading order, also after a change of language.
        // (The main window keeps its own order: its ribbon and page tabs are drawn for it.)
        if (w->property("formeOrmizan").toBool() && !w->isWindow()
            && w->layoutDirection() != QApplication::layoutDirection())
            w->setLayoutDirection(QApplication::layoutDirection());
        TraduireControle(w);
    } else if (auto *a = qobject_cast<QAction *>(o))
        TraduireTexte(
            a, QStringLiteral("text"), [&] { return a->text(); }, [&](const QString &t) { a->setText(t); });
    const QObjectList enfants = o->children();
    for (QObject *e : enfants)
        Parcourir(e, vus);
}

// A window that would need more than the screen: give back the French captions that
// grew the most until it fits.
// Minimum width of the window holding a control (0 without layout).
int LargeurMinFenetre(QWidget *racine)
{
    QWidget *f = racine->window();
    return f && f->layout() ? f->layout()->totalMinimumSize().width() : 0;
}

void ContenirFenetre(QWidget *racine, int largeurAvant)
{
    QWidget *f = racine->window();
    if (!f || !f->layout())
        return;
    const QScreen *ecran = f->screen() ? f->screen() : QGuiApplication::primaryScreen();
    if (!ecran)
        return;
    // A window already wider than the screen in French may stay as wide, not wider.
    const int limite = qMax(qMin(ecran->availableGeometry().width(), f->maximumWidth()), largeurAvant);
    f->layout()->invalidate();
    if (f->layout()->totalMinimumSize().width() <= limite)
        return;
    QVector<QPair<int, QWidget *>> candidats;
    for (QWidget *w : racine->findChildren<QWidget *>()) {
        auto e = S().Etats.constFind(w);
        if (e == S().Etats.constEnd() || Libre(w))
            continue;
        const TEtatTexte t = e->Textes.value(QStringLiteral("text"));
        if (t.Dernier.isEmpty() || t.Dernier == t.Orig)
            continue;
        const int croissance = w->sizeHint().width();
        candidats.append({croissance, w});
    }
    std::sort(candidats.begin(), candidats.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[croissance, w] : candidats) {
        Q_UNUSED(croissance);
        TEtatTexte &t = S().Etats[w].Textes[QStringLiteral("text")];
        Defaire(w);
        PoserTexte(w, t.Orig);
        t.Dernier = t.Orig;
        f->layout()->invalidate();
        if (f->layout()->totalMinimumSize().width() <= limite)
            break;
    }
}

void AppliquerSens()
{
    if (!qApp)
        return;
    const Qt::LayoutDirection sens = LangueCourante() == QLatin1String("FR") ? Qt::LeftToRight : Qt::RightToLeft;
    if (QApplication::layoutDirection() != sens)
        QApplication::setLayoutDirection(sens);
}

} // namespace

// ------------------------------------------------------------------ public API

void DefinirRappelLangue(std::function<void()> rappel) { Rappel() = std::move(rappel); }

void TraduireForme(QObject *composant)
{
    if (!composant)
        return;
    AppliquerSens();
    auto *w = qobject_cast<QWidget *>(composant);
    const int avant = w ? LargeurMinFenetre(w) : 0;
    QSet<QObject *> vus;
    Parcourir(composant, vus);
    if (w)
        ContenirFenetre(w, avant);
    if (Rappel())
        Rappel()();
}

void TraduireEcran(QWidget *forme)
{
    if (!forme)
        return;
    TraduireForme(forme);
    if (LangueCourante() == QLatin1String("FR"))
        return;
    for (QTabWidget *p : forme->findChildren<QTabWidget *>())
        AjusterOnglets(p);
    AjusterGrilles(forme);
}

void NePasTraduire(QWidget *controle)
{
    if (!controle)
        return;
    S().Suivre(controle);
    S().Exclus.insert(controle);
}

bool ExcluDeTraduction(const QWidget *controle)
{
    return controle && S().Exclus.contains(const_cast<QWidget *>(controle));
}

void MemoriserLargeur(QWidget *controle, int largeur)
{
    if (!controle)
        return;
    S().Suivre(controle);
    S().Largeurs.insert(controle, largeur);
}

void TraduireChamp(TModeleGrille *modele, const QString &champ)
{
    if (!modele)
        return;
    const int c = modele->ColonneDuChamp(champ);
    if (c < 0)
        return;
    TSpecColonne s = modele->Colonne(c).Definition;
    if (s.Traduire)
        return;
    s.Traduire = true;
    modele->MettreAJourFormats({s});
}

void ChangerLangue(const QString &code)
{
    DefinirLangue(code);
    try {
        Config().Langue = LangueCourante();
        Config().Enregistrer();
    } catch (...) {
        // the choice stays for this session
    }
    AppliquerSens();
    const QWidgetList fenetres = QApplication::topLevelWidgets();
    for (QWidget *f : fenetres) {
        if (!f->isWindow() || qobject_cast<QMenu *>(f))
            continue;
        const bool actif = f->updatesEnabled();
        f->setUpdatesEnabled(false);
        const int avant = LargeurMinFenetre(f);
        QSet<QObject *> vus;
        Parcourir(f, vus);
        ContenirFenetre(f, avant);
        for (QTabWidget *p : f->findChildren<QTabWidget *>())
            AjusterOnglets(p);
        AjusterGrilles(f);
        // Lay the window out again now, so that no part is drawn at its old size.
        for (QLayout *l : f->findChildren<QLayout *>())
            l->activate();
        f->setUpdatesEnabled(actif);
        if (f->isVisible())
            f->repaint();
    }
    if (Rappel())
        Rappel()();
}

void InstallerTraductionFormes()
{
    DefinirTraductionFormes([](QWidget *forme) { TraduireEcran(forme); });
}

// ------------------------------------------------------------------ texts left in French

namespace {

bool ContientLettreFrancaise(const QString &t)
{
    for (const QChar c : t)
        if (c.isLetter() && c.unicode() < 0x0250)
            return true;
    return false;
}

// A text that is data rather than a caption: numbers, short codes, product codes.
bool EstDonnee(const QString &texte)
{
    const QString t = texte.trimmed();
    static const QRegularExpression code(QStringLiteral("^[A-Z0-9_ .-]+$"));
    static const QRegularExpression produit(QStringLiteral("^[A-Z]{1,4}[0-9][A-Z0-9 /.-]*$"));
    static const QRegularExpression nombre(QStringLiteral("^[-+0-9 \\x{00A0}.,:/%hH]+$"));
    if (nombre.match(t).hasMatch())
        return true;
    if (t.size() < 4 && code.match(t).hasMatch())
        return true;
    if (produit.match(t).hasMatch())
        return true;
    // A line of codes with their values ("L1 : 12     L2 : -", "B08 : 0     B12 : 0").
    static const QRegularExpression separateurs(QStringLiteral("[\\s:;,/=()-]+"));
    static const QRegularExpression codeCourt(QStringLiteral("^[A-Z]{1,3}[0-9]{0,3}$"));
    const QStringList mots = t.split(separateurs, Qt::SkipEmptyParts);
    if (mots.isEmpty())
        return true;
    for (const QString &m : mots)
        if (!nombre.match(m).hasMatch() && !codeCourt.match(m).hasMatch() && !produit.match(m).hasMatch())
            return false;
    return true;
}

void Noter(QStringList &liste, const QString &texte)
{
    QString t = texte;
    t.replace(QChar(0x00A0), QLatin1Char(' '));
    t.remove(QLatin1Char('&'));
    t = t.trimmed();
    if (t.isEmpty() || ContientArabe(t) || !ContientLettreFrancaise(t) || EstDonnee(t))
        return;
    if (!liste.contains(t))
        liste.append(t);
}

bool Visible(QWidget *w, QWidget *racine)
{
    // The root itself may be a window not shown yet (its content is what counts).
    for (QWidget *a = w; a && a != racine; a = a->parentWidget())
        if (a->isHidden())
            return false;
    return true;
}

} // namespace

QStringList TextesNonTraduits(QWidget *racine)
{
    QStringList r;
    if (!racine)
        return r;
    QList<QWidget *> tous = racine->findChildren<QWidget *>();
    tous.prepend(racine);
    for (QWidget *w : tous) {
        if (!Visible(w, racine) || S().Exclus.contains(w))
            continue;
        if (w->isWindow())
            Noter(r, w->windowTitle());
        if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->property("donnee").toBool())
                continue;
            Noter(r, l->text());
        } else if (auto *b = qobject_cast<QAbstractButton *>(w))
            Noter(r, b->text());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            Noter(r, g->title());
        else if (auto *c = qobject_cast<QComboBox *>(w)) {
            if (!c->isEditable() && !c->property("donnee").toBool())
                for (int i = 0; i < c->count(); ++i)
                    Noter(r, c->itemText(i));
        } else if (auto *e = qobject_cast<QLineEdit *>(w))
            Noter(r, e->placeholderText());
        else if (auto *t = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    Noter(r, t->tabText(i));
        } else if (auto *v = qobject_cast<QAbstractItemView *>(w); v && !qobject_cast<QHeaderView *>(w)) {
            QAbstractItemModel *m = v->model();
            if (!m)
                continue;
            auto *h = qobject_cast<QTableView *>(v) ? qobject_cast<QTableView *>(v)->horizontalHeader()
                      : qobject_cast<QTreeView *>(v)   ? qobject_cast<QTreeView *>(v)->header()
                                                       : nullptr;
            for (int c = 0; c < m->columnCount(); ++c) {
                if (h && (h->isHidden() || h->isSectionHidden(c)))
                    continue;
                Noter(r, m->headerData(c, Qt::Horizontal).toString());
            }
            // Cells of columns whose values are translated codes/labels.
            if (auto *g = qobject_cast<TModeleGrille *>(m)) {
                for (int c = 0; c < g->NbColonnes(); ++c) {
                    if (!g->Colonne(c).Definition.Traduire || (h && h->isSectionHidden(c)))
                        continue;
                    const QVector<int> lignes = g->LignesAffichees();
                    for (int i = 0; i < qMin(int(lignes.size()), 200); ++i)
                        Noter(r, g->Texte(lignes.at(i), c));
                }
            }
        }
    }
    return r;
}
