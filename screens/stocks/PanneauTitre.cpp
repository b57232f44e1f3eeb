#include "screens/stocks/PanneauTitre.h"
#include "ui/Apparence.h"
#include "base/U_Langue.h"

#include <QLabel>
#include <QVBoxLayout>

QWidget *PanneauTitre(const QString &titre, QVBoxLayout **corps)
{
    auto *p = new QWidget;
    PeindreFond(p, Qt::white);
    auto *l = new QVBoxLayout(p);
    l->setContentsMargins(14, 10, 14, 12);
    l->setSpacing(8);
    const QColor titreCouleur(0x07, 0x14, 0x69);
    l->addWidget(Libelle(titre, 11, true, &titreCouleur));
    if (corps)
        *corps = l;
    return p;
}

QLabel *Libelle(const QString &texte, double points, bool gras, const QColor *couleur)
{
    auto *l = new QLabel(Traduire(texte));
    l->setTextFormat(Qt::PlainText);
    l->setFont(PoliceUI(points, gras));
    if (couleur) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, *couleur);
        l->setPalette(p);
    }
    return l;
}
