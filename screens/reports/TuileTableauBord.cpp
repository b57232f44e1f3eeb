#include "screens/reports/TuileTableauBord.h"
#include "ui/Apparence.h"
#include "ui/Icones.h"
#include "base/U_Langue.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int ESPACE = 8;

QLabel *Texte(QWidget *parent, double points, bool gras)
{
    auto *l = new QLabel(parent);
    l->setFont(PoliceUI(points, gras));
    l->setWordWrap(true);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}
} // namespace

TTuile::TTuile(QWidget *parent, const QString &icone, const QColor &couleur, bool large, const QString &titre)
    : QWidget(parent), FCouleur(couleur)
{
    setFixedSize(large ? LARGE : ETROITE, HAUTEUR);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 8, 12, 6);
    v->setSpacing(0);
    Titre = Texte(this, 10, false);
    Titre->setText(Traduire(titre));
    Titre->setContentsMargins(0, 0, 34, 0); // room for the icon
    Valeur = Texte(this, 20, true);
    Valeur->setText(QStringLiteral("-"));
    v->addWidget(Titre);
    v->addWidget(Valeur);
    for (QLabel *&l : Lignes) {
        l = Texte(this, 9, false);
        v->addWidget(l);
    }
    v->addStretch(1);
    Image = new QLabel(this);
    Image->setAttribute(Qt::WA_TranslucentBackground);
    Image->setPixmap(ImageIcone(icone, 32).scaled(30, 30, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Image->setGeometry(width() - 30 - 8, 8, 30, 30);
}

void TTuile::DefinirCouleur(const QColor &couleur)
{
    FCouleur = couleur;
    update();
}

void TTuile::DefinirValeur(const QString &valeur) { Valeur->setText(valeur); }

void TTuile::DefinirLigne(int numero, const QString &texte)
{
    if (numero >= 1 && numero <= 3)
        Lignes[numero - 1]->setText(texte);
}

void TTuile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(FCouleur);
    p.drawRoundedRect(rect(), 6, 6);
}

TFlux::TFlux(QWidget *parent) : QWidget(parent) {}

void TFlux::Ajouter(QWidget *w)
{
    w->setParent(this);
    FEnfants.append(w);
    Disposer();
}

int TFlux::HauteurPour(int largeur) const
{
    int x = ESPACE, y = ESPACE, ligne = 0;
    for (const QWidget *w : FEnfants) {
        if (x > ESPACE && x + w->width() > largeur) {
            x = ESPACE;
            y += ligne + ESPACE;
            ligne = 0;
        }
        x += w->width() + ESPACE;
        ligne = qMax(ligne, w->height());
    }
    return y + ligne + ESPACE;
}

void TFlux::resizeEvent(QResizeEvent *) { Disposer(); }

void TFlux::Disposer()
{
    const bool droiteAGauche = layoutDirection() == Qt::RightToLeft;
    int x = ESPACE, y = ESPACE, ligne = 0;
    for (QWidget *w : FEnfants) {
        if (x > ESPACE && x + w->width() > width()) {
            x = ESPACE;
            y += ligne + ESPACE;
            ligne = 0;
        }
        w->move(droiteAGauche ? width() - x - w->width() : x, y);
        x += w->width() + ESPACE;
        ligne = qMax(ligne, w->height());
    }
    const int h = HauteurPour(width());
    if (height() != h)
        setFixedHeight(h);
}
