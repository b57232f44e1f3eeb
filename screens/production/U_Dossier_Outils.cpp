#include "screens/production/U_Dossier_Outils.h"
#include "base/Erreurs.h"
#include "ui/Apparence.h"
#include "ui/Messages.h"
#include "ui/EditeursChamps.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"
#include "ui/GrilleParties.h"
#include "base/U_Langue.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Dossier {

bool Protege(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const std::exception &e) {
        Erreur(MessageErreur(e));
        return false;
    }
}

QString Remplir(QString modele, const QStringList &valeurs)
{
    qsizetype depuis = 0;
    for (const QString &v : valeurs) {
        const qsizetype i = modele.indexOf(QLatin1String("%s"), depuis);
        if (i < 0)
            break;
        modele.replace(i, 2, v);
        depuis = i + v.size();
    }
    return modele;
}

QWidget *PageDefilante(QVBoxLayout *&contenu)
{
    auto *defilement = new QScrollArea;
    defilement->setWidgetResizable(true);
    defilement->setFrameShape(QFrame::NoFrame);
    auto *interieur = new QWidget;
    PeindreFond(interieur, CouleurFond());
    contenu = new QVBoxLayout(interieur);
    contenu->setContentsMargins(12, 12, 12, 12);
    contenu->setSpacing(12);
    defilement->setWidget(interieur);
    return defilement;
}

QWidget *PanneauSection(const QString &titre, QVBoxLayout *&corps)
{
    auto *p = new QFrame;
    p->setObjectName(QStringLiteral("panneauSection"));
    p->setStyleSheet(QStringLiteral("QFrame#panneauSection{background:white;border:1px solid #dde2ea;border-radius:6px}"));
    corps = new QVBoxLayout(p);
    corps->setContentsMargins(16, 12, 16, 14);
    corps->setSpacing(8);
    corps->addWidget(Texte(titre, true, QColor(80, 62, 44), 12));
    return p;
}

QLabel *Texte(const QString &texte, bool gras, const QColor &couleur, int taille)
{
    auto *l = new QLabel(Traduire(texte));
    l->setTextFormat(Qt::PlainText);
    l->setFont(PoliceUI(taille, gras));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, couleur);
    l->setPalette(pal);
    return l;
}

QLabel *Note(const QString &texte)
{
    QLabel *l = Texte(texte, false, Gris(), 10);
    l->setWordWrap(true);
    return l;
}

TEditeurNombre *Entier(const QString &libelle, int max)
{
    auto *e = new TEditeurNombre(false, 0, max);
    e->Libelle = libelle;
    e->setFont(PoliceUI(10));
    e->setFixedWidth(130);
    e->setMinimumHeight(28);
    return e;
}

void GrilleSimple(TVueGrille *vue)
{
    TGrille *g = vue->Grille();
    auto cacher = [g] {
        g->Pied()->setVisible(false);
        g->BoiteGroupes()->setVisible(false);
    };
    cacher();
    // The grid shows its parts again after each reload: hide them once more afterwards.
    QObject::connect(vue->Modele(), &QAbstractItemModel::modelReset, g, cacher);
}

TVueGrille *GrillePanneau(QVBoxLayout *corps, TRequete *requete, int hauteur)
{
    auto *hote = new QWidget;
    hote->setMinimumHeight(hauteur);
    TVueGrille *v = CreerGrille(hote, requete);
    GrilleSimple(v);
    corps->addWidget(hote, 1);
    return v;
}

void LargeurColonne(TVueGrille *vue, const QString &champ, int largeur)
{
    const int c = vue->Modele()->ColonneDuChamp(champ);
    if (c >= 0)
        vue->header()->resizeSection(c, largeur);
}

// ---------------------------------------------------------------- Enter key

TClavierSection::TClavierSection(const QList<QWidget *> &champs, QPushButton *enregistrer, QObject *parent)
    : QObject(parent), FEnregistrer(enregistrer)
{
    for (QWidget *c : champs) {
        FChamps.append(c);
        c->installEventFilter(this);
    }
}

bool TClavierSection::eventFilter(QObject *objet, QEvent *evenement)
{
    if (evenement->type() != QEvent::KeyPress)
        return false;
    const auto *k = static_cast<QKeyEvent *>(evenement);
    if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || (k->modifiers() & ~Qt::KeypadModifier))
        return false;
    auto *w = qobject_cast<QWidget *>(objet);
    if (auto *c = qobject_cast<QComboBox *>(w); c && c->view() && c->view()->isVisible())
        return false;
    Suivant(w);
    return true;
}

void TClavierSection::Suivant(QWidget *depuis)
{
    int i = -1;
    for (int k = 0; k < FChamps.size(); ++k)
        if (FChamps.at(k) == depuis)
            i = k;
    for (int k = i + 1; k < FChamps.size(); ++k) {
        QWidget *w = FChamps.at(k);
        if (!w || !w->isVisibleTo(w->window()) || !w->isEnabled())
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(w); e && e->isReadOnly())
            continue;
        w->setFocus(Qt::TabFocusReason);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->selectAll();
        return;
    }
    if (FEnregistrer && FEnregistrer->isVisibleTo(FEnregistrer->window()) && FEnregistrer->isEnabled())
        FEnregistrer->click();
}

} // namespace Dossier
