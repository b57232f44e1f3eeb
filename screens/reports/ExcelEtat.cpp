#include "screens/reports/ExcelEtat.h"
#include "base/Erreurs.h"
#include "screens/reports/RenduEtat.h"
#include "ui/Export.h"
#include "core/Formats.h"
#include "base/U_Langue.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <map>
#include <xlsxwriter.h>

namespace {

class TFeuilleEtat {
public:
    TFeuilleEtat(const TRenduEtat &r, lxw_workbook *classeur, lxw_worksheet *feuille)
        : R(r), M(r.Modele()), C(classeur), F(feuille)
    {
        // Columns: the left edges of the data band's cells (or the headings').
        for (TGenreBande g : {TGenreBande::Donnees, TGenreBande::EntetePage})
            if (const TBandeEtat *b = M.Bande(g); b && !b->Cellules.isEmpty() && FBords.isEmpty()) {
                for (const TCelluleEtat &c : b->Cellules)
                    FBords.append(c.X);
                std::sort(FBords.begin(), FBords.end());
                FBords.erase(std::unique(FBords.begin(), FBords.end(),
                                         [](double a, double b) { return std::fabs(a - b) < 1; }),
                             FBords.end());
                for (int k = 0; k < FBords.size(); ++k) {
                    const double fin = k + 1 < FBords.size() ? FBords.at(k + 1) : [&] {
                        double d = 0;
                        for (const TCelluleEtat &c : b->Cellules)
                            d = std::max(d, c.X + c.Largeur);
                        return d;
                    }();
                    worksheet_set_column_pixels(F, lxw_col_t(k), lxw_col_t(k), std::lround(fin - FBords.at(k)), nullptr);
                }
            }
        if (FBords.isEmpty())
            FBords.append(0);
    }

    int Colonne(double x) const
    {
        int k = 0;
        while (k + 1 < FBords.size() && FBords.at(k + 1) <= x + 1)
            ++k;
        return k;
    }

    // Writes one instance of a band from row `ligne`; returns the next free row.
    int Bande(int bande, int ligne, const TContexteEtat &contexte)
    {
        const TBandeEtat &b = M.Bandes.at(bande);
        // Rows of the band: cells grouped by their top (worked out once per band).
        auto rangs = FRangs.find(bande);
        if (rangs == FRangs.end()) {
            std::map<long, QVector<int>> parY;
            for (int k = 0; k < b.Cellules.size(); ++k)
                parY[std::lround(b.Cellules.at(k).Y)].append(k);
            QVector<QVector<int>> liste;
            for (const auto &[y, cellules] : parY)
                liste.append(cellules);
            rangs = FRangs.insert(bande, liste);
        }
        for (const QVector<int> &cellules : *rangs) {
            double hauteur = 0;
            for (int k : cellules) {
                Cellule(bande, k, ligne, contexte);
                hauteur = std::max(hauteur, b.Cellules.at(k).Hauteur);
            }
            worksheet_set_row_pixels(F, lxw_row_t(ligne), std::lround(std::max(hauteur, 15.0)), nullptr);
            ++ligne;
        }
        return ligne;
    }

private:
    void Cellule(int bande, int k, int ligne, const TContexteEtat &contexte)
    {
        const TCelluleEtat &c = M.Bandes.at(bande).Cellules.at(k);
        const int premiere = Colonne(c.X), derniere = std::max(premiere, Colonne(c.X + c.Largeur - 2));
        bool seule = false;
        const QVariant v = R.Lie().ValeurSeule(bande, k, contexte, &seule);
        const TGenreValeur genre = seule ? GenreDeType(v.metaType()) : TGenreValeur::Texte;
        // A cell that is one number or date is written as that value, with its format.
        const bool nombre = seule && genre == TGenreValeur::Nombre;
        const bool date = seule && (genre == TGenreValeur::Date || genre == TGenreValeur::DateHeure || genre == TGenreValeur::Heure);
        const QString texte = nombre || date ? QString() : R.Lie().Texte(bande, k, contexte);
        const bool rtl = texte.isRightToLeft();
        // One format per cell, kind of value and reading order.
        const quint64 cle = (quint64(quintptr(&c)) << 4) | (quint64(genre) << 1) | quint64(rtl);
        lxw_format *&f = FParCellule[cle];
        if (!f) {
            QString masque;
            if (nombre)
                masque = MasqueFormatEtat(c.Format).isEmpty() ? QStringLiteral("General") : MasqueExcel(MasqueFormatEtat(c.Format));
            else if (date)
                masque = MotifExcel(MotifDate(genre, c.Format == QLatin1String("DT") || c.Format == QLatin1String("H") ? c.Format : QString()));
            f = Format(c, masque, rtl);
        }
        const lxw_row_t l = lxw_row_t(ligne);
        if (derniere > premiere && !nombre && !date) {
            worksheet_merge_range(F, l, lxw_col_t(premiere), l, lxw_col_t(derniere), texte.toUtf8().constData(), f);
            return;
        }
        const lxw_col_t col = lxw_col_t(premiere);
        if ((nombre || date) && !v.isNull() && v.isValid())
            worksheet_write_number(F, l, col, nombre ? v.toDouble() : SerieExcel(v), f);
        else if (!texte.isEmpty())
            worksheet_write_string(F, l, col, texte.toUtf8().constData(), f);
        else
            worksheet_write_blank(F, l, col, f);
    }

    // One format per look, created on first use.
    lxw_format *Format(const TCelluleEtat &c, const QString &masque, bool droiteAGauche)
    {
        const QString cle = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12")
                                .arg(c.Police).arg(c.Taille).arg(c.Gras).arg(c.Italique).arg(c.Couleur)
                                .arg(int(c.AlignementH)).arg(int(c.AlignementV)).arg(c.Cadre).arg(c.CouleurCadre)
                                .arg(c.AvecFond ? qint64(c.Fond) : -1).arg(masque).arg(droiteAGauche);
        if (lxw_format *f = FFormats.value(cle))
            return f;
        lxw_format *f = workbook_add_format(C);
        FChaines.append(c.Police.toUtf8());
        format_set_font_name(f, FChaines.last().constData());
        format_set_font_size(f, c.Taille);
        if (c.Gras)
            format_set_bold(f);
        if (c.Italique)
            format_set_italic(f);
        format_set_font_color(f, lxw_color_t(c.Couleur & 0xFFFFFF));
        format_set_align(f, c.AlignementH == TAlignementH::Gauche   ? LXW_ALIGN_LEFT
                            : c.AlignementH == TAlignementH::Droite ? LXW_ALIGN_RIGHT
                                                                    : LXW_ALIGN_CENTER);
        format_set_align(f, c.AlignementV == TAlignementV::Haut  ? LXW_ALIGN_VERTICAL_TOP
                            : c.AlignementV == TAlignementV::Bas ? LXW_ALIGN_VERTICAL_BOTTOM
                                                                 : LXW_ALIGN_VERTICAL_CENTER);
        format_set_text_wrap(f);
        if (droiteAGauche)
            format_set_reading_order(f, 2);
        const lxw_color_t cadre = lxw_color_t(c.CouleurCadre & 0xFFFFFF);
        using TCote = void (*)(lxw_format *, uint8_t);
        using TCouleurCote = void (*)(lxw_format *, lxw_color_t);
        const struct {
            char cote;
            TCote trait;
            TCouleurCote couleur;
        } cotes[] = {{'G', format_set_left, format_set_left_color},
                     {'D', format_set_right, format_set_right_color},
                     {'H', format_set_top, format_set_top_color},
                     {'B', format_set_bottom, format_set_bottom_color}};
        for (const auto &k : cotes)
            if (c.Cadre.contains(QLatin1Char(k.cote))) {
                k.trait(f, LXW_BORDER_THIN);
                k.couleur(f, cadre);
            }
        if (c.AvecFond) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxw_color_t(c.Fond & 0xFFFFFF));
        }
        if (!masque.isEmpty()) {
            FChaines.append(masque.toUtf8());
            format_set_num_format(f, FChaines.last().constData());
        }
        FFormats.insert(cle, f);
        return f;
    }

    const TRenduEtat &R;
    const TModeleEtat &M;
    lxw_workbook *C;
    lxw_worksheet *F;
    QVector<double> FBords;
    QHash<QString, lxw_format *> FFormats;
    QHash<quint64, lxw_format *> FParCellule;
    QHash<int, QVector<QVector<int>>> FRangs;
    QList<QByteArray> FChaines;
};

int IndiceBande(const TModeleEtat &m, TGenreBande g)
{
    for (int i = 0; i < m.Bandes.size(); ++i)
        if (m.Bandes.at(i).Genre == g)
            return i;
    return -1;
}

} // namespace

void EcrireExcelEtat(const TRenduEtat &rendu, const QString &titre, const QString &fichier)
{
    const TModeleEtat &m = rendu.Modele();
    QTemporaryDir temporaire;
    if (!temporaire.isValid())
        throw EOrmizan(EOrmizan::FichierCreation, temporaire.errorString());
    const QString brouillon = temporaire.filePath(QStringLiteral("etat.xlsx"));
    const QByteArray dossier = temporaire.path().toUtf8();
    lxw_workbook_options o = {};
    o.tmpdir = const_cast<char *>(dossier.constData());
    o.constant_memory = LXW_FALSE;
    lxw_workbook *classeur = workbook_new_opt(brouillon.toUtf8().constData(), &o);
    if (!classeur)
        throw EOrmizan(EOrmizan::FichierCreation, QStringLiteral("Création du classeur impossible."));
    try {
        lxw_worksheet *f = workbook_add_worksheet(classeur, NomFeuilleExcel(titre).toUtf8().constData());
        // The template's page: its paper (the printer's own for a size no spreadsheet
        // names), orientation and margins (inches).
        const int papier = IndicePapier(m.Page);
        worksheet_set_paper(f, uint8_t(papier >= 0 ? Papiers().at(papier).CodeTableur : 0));
        if (m.Page.Paysage)
            worksheet_set_landscape(f);
        else
            worksheet_set_portrait(f);
        worksheet_set_margins(f, m.Page.MargeGauche / 25.4, m.Page.MargeDroite / 25.4, m.Page.MargeHaut / 25.4,
                              m.Page.MargeBas / 25.4);
        worksheet_fit_to_pages(f, 1, 0);
        if (LangueCourante() == QLatin1String("AR"))
            worksheet_right_to_left(f);
        if (IndiceBande(m, TGenreBande::PiedPage) >= 0) // the page footer band: the sheet's footer
            worksheet_set_footer(f, "&RPage &P / &N");

        TFeuilleEtat feuille(rendu, classeur, f);
        TContexteEtat contexte = rendu.Contexte();
        int ligne = 0;
        for (TGenreBande g : {TGenreBande::Titre, TGenreBande::EntetePage})
            if (const int b = IndiceBande(m, g); b >= 0)
                ligne = feuille.Bande(b, ligne, contexte);
        if (const int b = IndiceBande(m, TGenreBande::EntetePage); b >= 0 && ligne > 0)
            worksheet_repeat_rows(f, lxw_row_t(ligne - 1), lxw_row_t(ligne - 1));
        if (const int b = IndiceBande(m, TGenreBande::Donnees); b >= 0)
            for (int l = 0; l < contexte.Jeu->NbLignes(); ++l) {
                contexte.Ligne = l;
                ligne = feuille.Bande(b, ligne, contexte);
            }
        contexte.Ligne = -1;
        if (const int b = IndiceBande(m, TGenreBande::Resume); b >= 0)
            ligne = feuille.Bande(b, ligne, contexte);
    } catch (...) {
        workbook_close(classeur);
        throw;
    }
    if (const lxw_error e = workbook_close(classeur); e != LXW_NO_ERROR)
        throw EOrmizan(EOrmizan::FichierCreation, QString::fromUtf8(lxw_strerror(e)));

    RemplacerParBrouillon(brouillon, fichier);
}
