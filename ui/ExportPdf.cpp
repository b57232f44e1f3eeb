// PDF export of a grid: A4 landscape, shrunk to the page width, the title
// "EURL ORMIZAN - " + title and the column header on every page.
#include "base/Erreurs.h"
#include "ui/Apparence.h"
#include "ui/Export.h"
#include "ui/ExportContenu.h"
#include "ui/Grille.h"
#include "ui/ModeleGrille.h"
#include "base/U_Langue.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

constexpr double TAILLE_TEXTE = 13.33; // Segoe UI 10 on screen, in pixels
constexpr double MARGE = 4;            // inner margin of a cell, screen pixels

const QColor FOND_ENTETE(228, 232, 238);
const QColor FOND_GROUPE(226, 232, 244);
const QColor TRAIT(200, 206, 214);
const QColor TEXTE_GROUPE(7, 20, 105);

struct TBloc {
    enum Genre { Donnees, Groupe, Pied } genre;
    int ligne = -1; // index in TContenuExport::Lignes
    double hauteur = 0;
    bool impaire = false;
    bool deuxLignes = false;
};

class TImpression {
public:
    TImpression(const TContenuExport &c, QPdfWriter &w, const QString &titre) : C(c), W(w), FTitre(titre) {}
    void Imprimer();

private:
    double X(int k) const { return FX.at(k); }
    double L(int k) const { return C.Colonnes.at(k).largeur * U; }
    QFont Police(bool gras = false, double facteur = 1) const { return PoliceUIPixels(TAILLE_TEXTE * U * facteur, gras); }
    double HauteurTexte(const QFont &f, const QString &t, double largeur) const;
    double HauteurLigne(const QFont &f) const { return QFontMetricsF(f, &W).height() + 2 * 3 * U; }
    void Mesurer();
    void Entete(QPainter &p, double &y);
    void Bloc(QPainter &p, const TBloc &b, double y);
    void Resumes(QPainter &p, const QModelIndex &groupe, double y, double hauteur, bool gras);

    const TContenuExport &C;
    QPdfWriter &W;
    QString FTitre;
    double U = 1;        // device pixels per screen pixel, shrink included
    QRectF FPage;        // printable area in device pixels
    QVector<double> FX;  // left edge of each column
    double FLargeur = 0; // table width
    double FHauteurEntete = 0;
    QVector<TBloc> FBlocs;
    // Arabic and bilingual: columns from right to left, texts right-aligned.
    bool FDroiteAGauche = LangueCourante() != QLatin1String("FR");
};

double TImpression::HauteurTexte(const QFont &f, const QString &t, double largeur) const
{
    const QFontMetricsF fm(f, &W);
    const QRectF r = fm.boundingRect(QRectF(0, 0, qMax(1.0, largeur), 1e6), Qt::TextWordWrap, t.isEmpty() ? QStringLiteral(" ") : t);
    return r.height() + 2 * 3 * U;
}

void TImpression::Mesurer()
{
    const double echelle = W.resolution() / 96.0;
    FPage = W.pageLayout().paintRectPixels(W.resolution());
    double largeurEcran = 0;
    for (const TColonneExport &c : C.Colonnes)
        largeurEcran += c.largeur;
    const double reduction = largeurEcran * echelle > FPage.width() ? FPage.width() / (largeurEcran * echelle) : 1.0;
    U = echelle * reduction;
    FX.clear();
    double x = 0;
    for (int k = 0; k < C.Colonnes.size(); ++k) {
        FX.append(x);
        x += L(k);
    }
    FLargeur = x;

    FHauteurEntete = HauteurLigne(Police());
    for (int k = 0; k < C.Colonnes.size(); ++k)
        FHauteurEntete = qMax(FHauteurEntete, HauteurTexte(Police(), C.Titre(k), L(k) - 2 * MARGE * U));

    const QFont normale = Police(), grasse = Police(true);
    const double ligne = HauteurLigne(normale);
    const double premiereResume = [&] {
        for (int k = 0; k < C.Colonnes.size(); ++k)
            if (!C.Modele->Colonne(C.Colonnes.at(k).colonne).Definition.Resumes.isEmpty())
                return X(k);
        return -1.0;
    }();
    bool impaire = false;
    for (int i = 0; i < C.Lignes.size(); ++i) {
        const TLigneExport &l = C.Lignes.at(i);
        TBloc b;
        b.ligne = i;
        if (l.groupe) {
            b.genre = TBloc::Groupe;
            const double libelle =
                (l.niveau * 16 + MARGE) * U + QFontMetricsF(grasse, &W).horizontalAdvance(C.TexteGroupe(l)) + 12 * U;
            b.deuxLignes = premiereResume >= 0 && libelle > premiereResume;
            b.hauteur = ligne * (qMax(1, C.LignesResume) + (b.deuxLignes ? 1 : 0));
        } else {
            b.genre = TBloc::Donnees;
            b.hauteur = qMax(ligne, 22 * U);
            for (int k = 0; k < C.Colonnes.size(); ++k)
                b.hauteur = qMax(b.hauteur, HauteurTexte(C.Colonnes.at(k).gras ? grasse : normale, C.Texte(l, k),
                                                         L(k) - 2 * MARGE * U));
        }
        b.impaire = impaire;
        impaire = !impaire;
        FBlocs.append(b);
    }
    if (C.Pied) {
        TBloc b;
        b.genre = TBloc::Pied;
        b.hauteur = ligne * C.LignesResume;
        FBlocs.append(b);
    }
    if (FDroiteAGauche)
        for (int k = 0; k < FX.size(); ++k)
            FX[k] = FLargeur - FX.at(k) - L(k);
}

void TImpression::Entete(QPainter &p, double &y)
{
    p.setFont(Police(true, 1.3));
    p.setPen(TEXTE_GROUPE);
    const double hTitre = HauteurLigne(Police(true, 1.3));
    p.drawText(QRectF(0, y, FPage.width(), hTitre), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("EURL ORMIZAN - ") + FTitre);
    y += hTitre + 6 * U;
    p.setFont(Police());
    for (int k = 0; k < C.Colonnes.size(); ++k) {
        const QRectF r(X(k), y, L(k), FHauteurEntete);
        p.fillRect(r, FOND_ENTETE);
        p.setPen(TRAIT);
        p.drawRect(r);
        p.setPen(Qt::black);
        p.drawText(r.adjusted(MARGE * U, 0, -MARGE * U, 0), Qt::AlignCenter | Qt::TextWordWrap, C.Titre(k));
    }
    y += FHauteurEntete;
}

void TImpression::Resumes(QPainter &p, const QModelIndex &groupe, double y, double hauteur, bool gras)
{
    p.setFont(Police(gras));
    p.setPen(TEXTE_GROUPE);
    const double ligne = HauteurLigne(Police(gras));
    for (int k = 0; k < C.Colonnes.size(); ++k)
        for (int rang = 0; rang < C.LignesResume; ++rang) {
            TResume genre = TResume::Somme;
            const QVariant v = C.Resume(groupe, k, rang, &genre);
            if (!v.isValid())
                continue;
            const QString code = C.Modele->Colonne(C.Colonnes.at(k).colonne).Definition.Format;
            p.drawText(QRectF(X(k) + MARGE * U, y + rang * ligne, L(k) - 2 * MARGE * U, qMin(ligne, hauteur)),
                       Qt::AlignCenter, TexteResume(v, genre, code));
        }
}

void TImpression::Bloc(QPainter &p, const TBloc &b, double y)
{
    const QRectF ligneEntiere(0, y, FLargeur, b.hauteur);
    if (b.genre == TBloc::Pied) {
        p.fillRect(ligneEntiere, FOND_ENTETE);
        p.setPen(TRAIT);
        p.drawLine(ligneEntiere.topLeft(), ligneEntiere.topRight());
        Resumes(p, QModelIndex(), y, b.hauteur, true);
        return;
    }
    const TLigneExport &l = C.Lignes.at(b.ligne);
    if (b.genre == TBloc::Groupe) {
        p.fillRect(ligneEntiere, FOND_GROUPE);
        p.setPen(TRAIT);
        p.drawLine(ligneEntiere.bottomLeft(), ligneEntiere.bottomRight());
        const double ligne = HauteurLigne(Police(true));
        p.setFont(Police(true));
        p.setPen(TEXTE_GROUPE);
        const double retrait = (l.niveau * 16 + MARGE) * U;
        p.drawText(FDroiteAGauche ? QRectF(0, y, FLargeur - retrait, ligne) : QRectF(retrait, y, FLargeur, ligne),
                   Qt::AlignLeft | Qt::AlignVCenter, C.TexteGroupe(l));
        Resumes(p, l.index, y + (b.deuxLignes ? ligne : 0), b.hauteur, false);
        return;
    }
    if (b.impaire)
        p.fillRect(ligneEntiere, CouleurLigneImpaire());
    for (int k = 0; k < C.Colonnes.size(); ++k) {
        const QRectF r(X(k), y, L(k), b.hauteur);
        p.setPen(TRAIT);
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(Qt::black);
        p.setFont(Police(C.Colonnes.at(k).gras));
        const Qt::Alignment a = (C.Colonnes.at(k).texte ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
        p.drawText(r.adjusted(MARGE * U, 0, -MARGE * U, 0), int(a | Qt::TextWordWrap), C.Texte(l, k));
    }
    p.setPen(TRAIT);
    p.drawLine(ligneEntiere.bottomLeft(), ligneEntiere.bottomRight());
    p.drawLine(ligneEntiere.topLeft(), ligneEntiere.bottomLeft());
}

void TImpression::Imprimer()
{
    Mesurer();
    const double basPage = FPage.height() - HauteurLigne(Police(false, 0.85));
    // Pagination: header on every page, at least one row per page.
    QVector<QVector<int>> pages(1);
    const double hTitre = HauteurLigne(Police(true, 1.3)) + 6 * U;
    double y = hTitre + FHauteurEntete;
    for (int i = 0; i < FBlocs.size(); ++i) {
        if (y + FBlocs.at(i).hauteur > basPage && !pages.last().isEmpty()) {
            pages.append(QVector<int>());
            y = hTitre + FHauteurEntete;
        }
        pages.last().append(i);
        y += FBlocs.at(i).hauteur;
    }

    QPainter p;
    if (!p.begin(&W))
        throw EOrmizan(EOrmizan::FichierCreation, QStringLiteral("Impression PDF impossible."));
    // Leading alignment follows the reading order (AlignLeft is drawn on the right).
    p.setLayoutDirection(FDroiteAGauche ? Qt::RightToLeft : Qt::LeftToRight);
    for (int n = 0; n < pages.size(); ++n) {
        if (n > 0)
            W.newPage();
        double yy = 0;
        Entete(p, yy);
        for (int i : pages.at(n)) {
            Bloc(p, FBlocs.at(i), yy);
            yy += FBlocs.at(i).hauteur;
        }
        p.setFont(Police(false, 0.85));
        p.setPen(Qt::darkGray);
        p.drawText(QRectF(0, basPage, FPage.width(), FPage.height() - basPage), Qt::AlignRight | Qt::AlignBottom,
                   Traduire(QStringLiteral("Page")) + QStringLiteral(" %1 / %2").arg(n + 1).arg(pages.size()));
    }
    p.end();
}

} // namespace

void EcrireExportPdf(TGrille *grille, const QString &titre, const QString &fichier)
{
    const TContenuExport contenu(grille);
    QSaveFile sortie(fichier);
    if (!sortie.open(QIODevice::WriteOnly))
        throw EOrmizan(EOrmizan::FichierCreation, sortie.errorString());
    {
        QPdfWriter w(&sortie);
        w.setResolution(300);
        w.setTitle(QStringLiteral("EURL ORMIZAN - ") + titre);
        w.setCreator(QStringLiteral("QUELTA ORMIZAN"));
        w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                    QPageLayout::Millimeter));
        TImpression(contenu, w, titre).Imprimer();
    }
    if (!sortie.commit())
        throw EOrmizan(EOrmizan::FichierCreation, sortie.errorString());
}
