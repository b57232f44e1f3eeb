#include "screens/reports/RenduEtat.h"
#include "base/Erreurs.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextOption>

QPageLayout MiseEnPagePapier(const TPageEtat &page)
{
    const QSizeF portrait = page.Paysage ? QSizeF(page.HauteurMm, page.LargeurMm) : QSizeF(page.LargeurMm, page.HauteurMm);
    const QPageSize taille(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(taille, page.Paysage ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(page.MargeGauche, page.MargeHaut, page.MargeDroite, page.MargeBas),
                       QPageLayout::Millimeter);
}

QFont PoliceCellule(const TCelluleEtat &c, double echelle, const QPaintDevice *appareil)
{
    QFont f(c.Police);
    // c.Taille points = c.Taille * 96 / 72 units = that many times `echelle` device pixels.
    f.setPointSizeF(qMax(0.5, c.Taille * 96.0 * echelle / qMax(1, appareil->logicalDpiY())));
    f.setBold(c.Gras);
    f.setItalic(c.Italique);
    f.setHintingPreference(QFont::PreferNoHinting); // same line breaks on screen and paper
    return f;
}

void DessinerCellule(QPainter &p, const TCelluleEtat &c, const QRectF &r, const QString &texte, const QFont &police,
                     double echelle)
{
    if (c.AvecFond)
        p.fillRect(r, QColor(QRgb(c.Fond)));
    if (!texte.isEmpty()) {
        QTextOption o;
        Qt::Alignment a = c.AlignementH == TAlignementH::Gauche  ? Qt::AlignLeft
                          : c.AlignementH == TAlignementH::Droite ? Qt::AlignRight
                                                                  : Qt::AlignHCenter;
        a |= c.AlignementV == TAlignementV::Haut ? Qt::AlignTop : c.AlignementV == TAlignementV::Bas ? Qt::AlignBottom : Qt::AlignVCenter;
        o.setAlignment(a);
        o.setWrapMode(QTextOption::WordWrap);
        // Arabic reads right to left: its start (the "left" of the alignment) is on the right.
        o.setTextDirection(texte.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        p.setFont(police);
        p.setPen(QColor(QRgb(c.Couleur)));
        p.drawText(r.adjusted(2 * echelle, echelle, -2 * echelle, -echelle), texte, o);
    }
    if (!c.Cadre.isEmpty()) {
        QPen stylo{QColor(QRgb(c.CouleurCadre))};
        stylo.setWidthF(0.75 * echelle);
        p.setPen(stylo);
        if (c.Cadre.contains(QLatin1Char('G')))
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (c.Cadre.contains(QLatin1Char('D')))
            p.drawLine(r.topRight(), r.bottomRight());
        if (c.Cadre.contains(QLatin1Char('H')))
            p.drawLine(r.topLeft(), r.topRight());
        if (c.Cadre.contains(QLatin1Char('B')))
            p.drawLine(r.bottomLeft(), r.bottomRight());
    }
}

TRenduEtat::TRenduEtat(const TModeleEtat &modele, const TJeuDonnees &jeu, const QHash<QString, QString> &variables,
                       const QDateTime &maintenant)
    : FModele(modele), FJeu(jeu), FLie(FModele, jeu, [&] {
          QStringList noms;
          for (auto it = variables.begin(); it != variables.end(); ++it)
              noms << it.key();
          noms.sort();
          return noms;
      }()),
      FMaintenant(maintenant)
{
    for (auto it = variables.begin(); it != variables.end(); ++it)
        FVariables.insert(it.key().toLower(), it.value());
}

TContexteEtat TRenduEtat::Contexte(int ligne, int page) const
{
    TContexteEtat c;
    c.Jeu = &FJeu;
    c.Variables = FVariables;
    c.Maintenant = FMaintenant;
    c.Ligne = ligne;
    c.Page = page;
    c.TotalPages = int(FPages.size());
    return c;
}

void TRenduEtat::Paginer(double hauteurUtile) { FPages = PaginerEtat(FModele, FJeu.NbLignes(), hauteurUtile); }

void TRenduEtat::DessinerPage(QPainter &p, int n, double echelle) const
{
    TContexteEtat contexte = Contexte(-1, n + 1);
    QHash<const TCelluleEtat *, QFont> polices;
    for (const TPlacementBande &pl : FPages.at(n).Bandes) {
        const TBandeEtat &b = FModele.Bandes.at(pl.Bande);
        contexte.Ligne = pl.Ligne;
        for (int k = 0; k < b.Cellules.size(); ++k) {
            const TCelluleEtat &c = b.Cellules.at(k);
            auto f = polices.find(&c);
            if (f == polices.end())
                f = polices.insert(&c, PoliceCellule(c, echelle, p.device()));
            const QRectF r(c.X * echelle, (pl.Y + c.Y) * echelle, c.Largeur * echelle, c.Hauteur * echelle);
            DessinerCellule(p, c, r, FLie.Texte(pl.Bande, k, contexte), *f, echelle);
        }
    }
}

void TRenduEtat::Imprimer(QPagedPaintDevice &appareil)
{
    const int dpi = appareil.logicalDpiY();
    const double echelle = dpi / 96.0;
    const QRectF zone = appareil.pageLayout().paintRectPixels(dpi);
    Paginer(zone.height() / echelle);
    QPainter p;
    if (!p.begin(&appareil))
        throw EOrmizan(EOrmizan::FichierCreation, QStringLiteral("Impression impossible : le périphérique refuse de démarrer."));
    p.setRenderHint(QPainter::Antialiasing);
    for (int n = 0; n < FPages.size(); ++n) {
        if (n > 0)
            appareil.newPage();
        DessinerPage(p, n, echelle);
    }
    p.end();
}

void TRenduEtat::EcrirePdf(const QString &fichier, const QString &titre)
{
    QSaveFile sortie(fichier);
    if (!sortie.open(QIODevice::WriteOnly))
        throw EOrmizan(EOrmizan::FichierCreation, sortie.errorString());
    {
        QPdfWriter w(&sortie);
        w.setResolution(300);
        w.setTitle(titre);
        w.setCreator(QStringLiteral("QUELTA ORMIZAN"));
        w.setPageLayout(MiseEnPagePapier(FModele.Page));
        Imprimer(w);
    }
    if (!sortie.commit())
        throw EOrmizan(EOrmizan::FichierCreation, sortie.errorString());
}
