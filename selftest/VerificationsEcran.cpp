#include "selftest/VerificationsEcran.h"
#include "selftest/journal/JournalAutoTest.h"
#include "selftest/journal/ParametresAutoTest.h"
#include "base/U_Langue.h"
#include "ui/ModeleGrille.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QThread>
#include <QToolButton>
#include <QTreeView>

namespace {

// Caption as drawn: mnemonic ampersands removed ("&&" stays one "&").
QString SansEsperluette(const QString &t)
{
    QString r;
    r.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t.at(i) == QLatin1Char('&')) {
            if (i + 1 < t.size() && t.at(i + 1) == QLatin1Char('&'))
                r += QLatin1Char('&'), ++i;
            continue;
        }
        r += t.at(i);
    }
    return r;
}

// Width of the widest line of a text in a font.
int LargeurTexte(const QFontMetrics &fm, const QString &texte)
{
    int l = 0;
    for (const QString &ligne : texte.split(QLatin1Char('\n')))
        l = qMax(l, fm.horizontalAdvance(ligne));
    return l;
}

// The widget and every ancestor up to the window are visible.
bool Montre(const QWidget *w) { return w->isVisible(); }

bool EstEtiquette(const QWidget *w) { return qobject_cast<const QLabel *>(w) != nullptr; }

// Plain text of a label (rich text is read through a document), empty for pictures.
QString TexteEtiquette(const QLabel *l)
{
    const QString t = l->text();
    if (t.isEmpty())
        return t;
    if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(t))) {
        QTextDocument d;
        d.setHtml(t);
        return d.toPlainText();
    }
    return SansEsperluette(t);
}

bool TexteRiche(const QLabel *l)
{
    return l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
}

void VerifierEtiquette(QLabel *l, const QString &nom, TJournalAutoTest &journal)
{
    QWidget *parent = l->parentWidget();
    const QString texte = TexteEtiquette(l);
    if (!parent || !parent->isVisible() || texte.trimmed().isEmpty())
        return;
    if (!l->wordWrap()) {
        const QRect g = l->geometry();
        // The frame: beyond the parent's client area, or narrower than its own plain text.
        bool deborde = g.x() + g.width() > parent->contentsRect().right() + 1 || g.x() < parent->contentsRect().left() - 1;
        // A label that carries its whole text in its tooltip shortens it on purpose.
        if (!deborde && !TexteRiche(l) && l->pixmap().isNull() && l->toolTip() != l->text()) {
            const int utile = l->contentsRect().width() - 2 * l->margin() - qMax(0, l->indent());
            deborde = LargeurTexte(l->fontMetrics(), texte) > utile + 1;
        }
        if (deborde)
            journal.Echec(QStringLiteral("%1 : texte qui déborde du cadre : « %2 »").arg(nom, texte));
    }
    for (QObject *o : parent->children()) {
        auto *voisin = qobject_cast<QWidget *>(o);
        if (!voisin || voisin == l || EstEtiquette(voisin) || !voisin->isVisible() || voisin->isWindow())
            continue;
        const QRect commun = l->geometry().intersected(voisin->geometry());
        if (commun.width() > 2 && commun.height() > 2) {
            journal.Echec(QStringLiteral("%1 : texte recouvert par un champ : « %2 »").arg(nom, texte));
            break;
        }
    }
}

void VerifierBouton(QAbstractButton *b, const QString &nom, TJournalAutoTest &journal)
{
    const QString texte = SansEsperluette(b->text()).trimmed();
    if (texte.isEmpty() || !b->isVisible())
        return;
    // The margins of the rule are wider than those Qt's styles draw: a button as wide as
    // its own size hint shows its whole caption.
    if (b->width() < qMin(LargeurBoutonNecessaire(b), b->sizeHint().width()))
        journal.Echec(QStringLiteral("%1 : texte du bouton coupé : « %2 »").arg(nom, texte));
}

void NonTraduit(const QString &contexte, const QString &texte, TJournalAutoTest &journal)
{
    const QString t = texte.trimmed();
    if (!t.isEmpty() && TexteEnFrancais(t))
        journal.Ecrire(QStringLiteral("NON TRADUIT [") + contexte + QStringLiteral("] ") + t);
}

// Whether a grid column shows texts of the program rather than the user's own data:
// translated codes and labels ("T"), texts the screen translates when shown, dates with
// day or month names. Other text columns hold what users typed (a destination, a
// reference, a comment) and numbers: never reported.
bool ColonneDuProgramme(const TModeleGrille &g, int c)
{
    const TModeleGrille::TColonne &col = g.Colonne(c);
    return col.Definition.Traduire || col.Affichage
           || (!col.MotifDate.isEmpty() && (col.MotifDate.contains(QLatin1String("ddd")) || col.MotifDate.contains(QLatin1String("MMM"))));
}

void TraductionVue(QAbstractItemView *v, const QString &nom, TJournalAutoTest &journal)
{
    QAbstractItemModel *m = v->model();
    if (!m)
        return;
    auto *arbre = qobject_cast<QTreeView *>(v);
    QHeaderView *entete = arbre ? arbre->header() : nullptr;
    auto *grille = qobject_cast<TModeleGrille *>(m);
    for (int c = 0; c < m->columnCount(); ++c) {
        if (entete && entete->isSectionHidden(c))
            continue;
        const QString titre = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        NonTraduit(nom + QStringLiteral("/colonne"), titre, journal);
        if (m->rowCount() == 0)
            continue;
        const QModelIndex i = m->index(0, c);
        if (m->hasChildren(i))
            continue;
        const QString valeur = m->data(i, Qt::DisplayRole).toString();
        if (!grille) {
            // Lists and tables the program fills itself: every value is its own text.
            NonTraduit(nom + QStringLiteral("/valeur ") + titre, valeur, journal);
            continue;
        }
        if (c >= grille->NbColonnes() || !ColonneDuProgramme(*grille, c))
            continue;
        // A value the translation left as it is in French; a text partly translated
        // around the data it quotes (the journal's "Destination : ...") is translated.
        const int ligne = grille->LigneSource(i);
        if (ligne < 0)
            continue;
        QString francais;
        {
            const TEnFrancais enFrancais;
            francais = grille->Texte(ligne, c);
        }
        if (valeur == francais)
            NonTraduit(nom + QStringLiteral("/valeur ") + titre, valeur, journal);
    }
}

} // namespace

int LargeurBoutonNecessaire(const QWidget *bouton)
{
    const auto *b = qobject_cast<const QAbstractButton *>(bouton);
    if (!b)
        return 0;
    int l = LargeurTexte(b->fontMetrics(), SansEsperluette(b->text())) + 48;
    const auto *p = qobject_cast<const QPushButton *>(b);
    const auto *t = qobject_cast<const QToolButton *>(b);
    const bool deroulant = (p && p->menu()) || (t && (t->menu() || t->popupMode() == QToolButton::MenuButtonPopup));
    if (!deroulant)
        l -= 16;
    if (b->icon().isNull())
        l -= 20;
    return l;
}

void VerifierDisposition(QWidget *fenetre, const QString &nom, TJournalAutoTest &journal)
{
    if (!fenetre)
        return;
    // Real geometry: pending layouts and resizes are applied first.
    QCoreApplication::processEvents();
    if (QLayout *l = fenetre->layout())
        l->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    for (QWidget *w : fenetre->findChildren<QWidget *>()) {
        if (!Montre(w) || w->isWindow())
            continue;
        if (auto *l = qobject_cast<QLabel *>(w))
            VerifierEtiquette(l, nom, journal);
        else if (qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w))
            VerifierBouton(static_cast<QAbstractButton *>(w), nom, journal);
    }
}

void VerifierTraduction(QWidget *fenetre, const QString &nom, TJournalAutoTest &journal)
{
    if (!fenetre)
        return;
    for (QWidget *w : fenetre->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->isWindow() || ExcluDeTraduction(w))
            continue;
        if (auto *l = qobject_cast<QLabel *>(w)) {
            // (a label marked as data shows the user's own text)
            if (!l->property("donnee").toBool())
                NonTraduit(nom, TexteEtiquette(l), journal);
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            NonTraduit(nom, SansEsperluette(b->text()), journal);
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < c->count(); ++i)
                NonTraduit(nom, c->itemText(i), journal);
        } else if (auto *t = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    NonTraduit(nom + QStringLiteral("/onglet"), SansEsperluette(t->tabText(i)), journal);
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            NonTraduit(nom, g->title(), journal);
        } else if (auto *v = qobject_cast<QAbstractItemView *>(w)) {
            if (!qobject_cast<QHeaderView *>(v))
                TraductionVue(v, nom, journal);
        }
    }
}

QString CarteControles(QWidget *fenetre)
{
    QStringList objets;
    const QRect cadre(QPoint(0, 0), fenetre->size());
    for (QWidget *w : fenetre->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->isWindow() || w->width() <= 0 || w->height() <= 0)
            continue;
        const QPoint p = w->mapTo(fenetre, QPoint(0, 0));
        const QRect r(p, w->size());
        if (!r.intersects(cadre))
            continue;
        QString texte;
        if (auto *l = qobject_cast<QLabel *>(w))
            texte = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            texte = b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            texte = g->title();
        else if (auto *c = qobject_cast<QComboBox *>(w))
            texte = c->currentText();
        objets << QStringLiteral("{\"n\":%1,\"c\":%2,\"t\":%3,\"x\":%4,\"y\":%5,\"w\":%6,\"h\":%7}")
                      .arg(ChaineJson(w->objectName()), ChaineJson(QString::fromLatin1(w->metaObject()->className())),
                           ChaineJson(texte))
                      .arg(r.x())
                      .arg(r.y())
                      .arg(r.width())
                      .arg(r.height());
    }
    return QStringLiteral("[\n") + objets.join(QStringLiteral(",\n")) + QStringLiteral("\n]\n");
}

bool CapturerFenetre(QWidget *fenetre, const QString &chemin, TJournalAutoTest &journal)
{
    QCoreApplication::processEvents();
    fenetre->repaint();
    QCoreApplication::processEvents();
    Patienter(150);
    const bool ok = fenetre->grab().save(chemin, "PNG");
    QString carte;
    try {
        carte = CarteControles(fenetre);
    } catch (const std::exception &e) {
        journal.Ecrire(QStringLiteral("       Positions des controles non ecrites : ") + QString::fromUtf8(e.what()));
        carte = QStringLiteral("[]\n");
    }
    QString json = chemin;
    json.replace(json.size() - 4, 4, QStringLiteral(".json"));
    QFile f(json);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(carte.toUtf8());
    else
        journal.Ecrire(QStringLiteral("       Positions des controles non ecrites : ") + f.errorString());
    return ok;
}

void Patienter(int ms)
{
    QElapsedTimer chrono;
    chrono.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (chrono.elapsed() < ms)
            QThread::msleep(5);
    } while (chrono.elapsed() < ms);
}
