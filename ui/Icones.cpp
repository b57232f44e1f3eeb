#include "ui/Icones.h"

#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVector>

static void InitialiserRessourcesIcones() { Q_INIT_RESOURCE(icones); }

namespace {

// Kept as images (not pixmaps) so that they outlive the application object safely.
struct TListesIcones {
    QVector<QImage> images16, images32;
    QHash<QString, int> index;
};

QImage Dessiner(const QString &chemin, int taille)
{
    QSvgRenderer rendu(chemin);
    QImage p(taille, taille, QImage::Format_ARGB32_Premultiplied);
    p.fill(Qt::transparent);
    if (!rendu.isValid())
        return p;
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    rendu.render(&painter, QRectF(0, 0, taille, taille));
    return p;
}

const TListesIcones &Listes()
{
    static const TListesIcones listes = [] {
        InitialiserRessourcesIcones();
        TListesIcones l;
        const QStringList &noms = NomsIcones();
        for (int i = 0; i < noms.size(); ++i) {
            const QString chemin = QStringLiteral(":/icones/ICO_%1.svg").arg(noms.at(i).toUpper());
            l.images16.append(Dessiner(chemin, 16));
            l.images32.append(Dessiner(chemin, 32));
            l.index.insert(noms.at(i), i);
        }
        return l;
    }();
    return listes;
}

} // namespace

const QStringList &NomsIcones()
{
    static const QStringList noms = {
        "dossier", "ouvrir", "liste", "valider", "controle", "tableau", "planning", "utilisateurs", "reference",
        "rotation", "equipements", "journal", "mdp", "session", "quitter", "four", "excel", "pdf", "actualiser",
        "enregistrer", "ajouter", "modifier", "annuler", "retour", "reouvrir", "transmettre", "commentaire", "stock",
        "camion", "recyclage", "deuxieme_choix", "inventaire", "alerte", "filiere", "calendrier", "rapport",
        "palette", "casse", "miseajour", "apropos", "langue", "archiver", "guide"};
    return noms;
}

int IndexIcone(const QString &nom) { return Listes().index.value(nom.trimmed().toLower(), -1); }

QPixmap ImageIcone(const QString &nom, int taille)
{
    const int i = IndexIcone(nom);
    if (i < 0)
        return QPixmap();
    return QPixmap::fromImage(taille <= 16 ? Listes().images16.at(i) : Listes().images32.at(i));
}

QIcon Icone(const QString &nom)
{
    const int i = IndexIcone(nom);
    if (i < 0)
        return QIcon();
    QIcon icone;
    icone.addPixmap(QPixmap::fromImage(Listes().images16.at(i)));
    icone.addPixmap(QPixmap::fromImage(Listes().images32.at(i)));
    return icone;
}

void ChargerLogo(QLabel *image)
{
    InitialiserRessourcesIcones();
    const QSize taille = image->size().isEmpty() ? QSize(160, 160) : image->size();
    QPixmap logo(QStringLiteral(":/icones/LOGO_QUELTA.png"));
    if (logo.isNull())
        return;
    image->setPixmap(logo.scaled(taille, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    image->setAlignment(Qt::AlignCenter);
}
