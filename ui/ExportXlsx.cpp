// Excel export of a grid with libxlsxwriter: native numbers and dates carrying the
// columns' formats, groups expanded as outline levels, group and footer summaries.
#include "base/Erreurs.h"
#include "ui/Export.h"
#include "ui/ExportContenu.h"
#include "base/U_Langue.h"
#include "ui/ModeleGrille.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

QString MasqueExcel(const QString &masque)
{
    if (masque == QLatin1String("0.###"))
        return QStringLiteral("General");
    QString m = masque;
    if (m.endsWith(QLatin1String(" %")))
        m = m.chopped(2) + QStringLiteral("\" %\"");
    return m;
}

QString MotifExcel(const QString &motifQt)
{
    if (motifQt == QLatin1String("dd/MM/yyyy HH:mm"))
        return QStringLiteral("dd/mm/yyyy hh:mm");
    if (motifQt == QLatin1String("HH:mm"))
        return QStringLiteral("hh:mm");
    return QStringLiteral("dd/mm/yyyy");
}

// A screen's own date pattern (Qt notation, French names) in Excel's notation: month
// and hour letters in lower case, French locale when names are shown.
QString MotifPropreExcel(const QString &motifQt)
{
    QString m = motifQt;
    m.replace(QLatin1Char('M'), QLatin1Char('m')).replace(QLatin1Char('H'), QLatin1Char('h'));
    if (motifQt.contains(QLatin1String("ddd")) || motifQt.contains(QLatin1String("MMM")))
        m.prepend(QStringLiteral("[$-40C]"));
    return m;
}

// Excel serial date (days since 30/12/1899, time as a fraction of a day).
double SerieExcel(const QVariant &v)
{
    static const QDate origine(1899, 12, 30);
    switch (v.typeId()) {
    case QMetaType::QDate: return double(origine.daysTo(v.toDate()));
    case QMetaType::QTime: return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    default: {
        const QDateTime d = v.toDateTime();
        return double(origine.daysTo(d.date())) + d.time().msecsSinceStartOfDay() / 86400000.0;
    }
    }
}

QString NomFeuilleExcel(const QString &titre)
{
    QString n = titre;
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        n.remove(c);
    n = n.trimmed().left(31).trimmed();
    if (n.startsWith(QLatin1Char('\'')))
        n.remove(0, 1);
    if (n.endsWith(QLatin1Char('\'')))
        n.chop(1);
    return n.isEmpty() ? QStringLiteral("Feuille1") : n;
}

namespace {

class TClasseur {
public:
    TClasseur(const QString &chemin, const QString &dossierTemporaire)
    {
        FDossier = dossierTemporaire.toUtf8();
        lxw_workbook_options o = {};
        o.tmpdir = FDossier.data();
        FClasseur = workbook_new_opt(chemin.toUtf8().constData(), &o);
        if (!FClasseur)
            throw EOrmizan(EOrmizan::FichierCreation, QStringLiteral("Création du classeur impossible."));
    }
    ~TClasseur()
    {
        if (FClasseur)
            workbook_close(FClasseur); // only after an error: the file is discarded
    }
    void Fermer()
    {
        const lxw_error e = workbook_close(FClasseur);
        FClasseur = nullptr;
        if (e != LXW_NO_ERROR)
            throw EOrmizan(EOrmizan::FichierCreation, QString::fromUtf8(lxw_strerror(e)));
    }
    lxw_workbook *Classeur() const { return FClasseur; }

    // One format per combination, created on first use.
    lxw_format *Format(const QString &masque, bool centre, bool gras, const QColor &fond, bool entete = false)
    {
        const QString cle = QStringLiteral("%1|%2|%3|%4|%5").arg(masque).arg(centre).arg(gras).arg(fond.name()).arg(entete);
        if (lxw_format *f = FFormats.value(cle))
            return f;
        lxw_format *f = workbook_add_format(FClasseur);
        format_set_font_name(f, "Segoe UI");
        format_set_font_size(f, 10);
        if (!masque.isEmpty()) {
            FChaines.append(masque.toUtf8());
            format_set_num_format(f, FChaines.last().constData());
        }
        format_set_align(f, centre ? LXW_ALIGN_CENTER : LXW_ALIGN_LEFT);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (gras)
            format_set_bold(f);
        if (fond.isValid()) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxw_color_t(fond.rgb() & 0xFFFFFF));
        }
        if (entete) {
            format_set_text_wrap(f);
            format_set_border(f, LXW_BORDER_THIN);
            format_set_border_color(f, 0xC8CED6);
        }
        FFormats.insert(cle, f);
        return f;
    }

private:
    lxw_workbook *FClasseur = nullptr;
    QByteArray FDossier;
    QHash<QString, lxw_format *> FFormats;
    QList<QByteArray> FChaines;
};

void Ecrire(lxw_worksheet *f, int ligne, int colonne, const QString &texte, lxw_format *format)
{
    worksheet_write_string(f, lxw_row_t(ligne), lxw_col_t(colonne), texte.toUtf8().constData(), format);
}

} // namespace

void EcrireExportXlsx(TGrille *grille, const QString &titre, const QString &fichier)
{
    const TContenuExport c(grille);
    const TModeleGrille *m = c.Modele;
    QTemporaryDir temporaire;
    if (!temporaire.isValid())
        throw EOrmizan(EOrmizan::FichierCreation, temporaire.errorString());
    const QString brouillon = temporaire.filePath(QStringLiteral("export.xlsx"));
    {
        TClasseur classeur(brouillon, temporaire.path());
        lxw_worksheet *f = workbook_add_worksheet(classeur.Classeur(), NomFeuilleExcel(titre).toUtf8().constData());
        if (LangueCourante() == QLatin1String("AR"))
            worksheet_right_to_left(f); // Arabic: the sheet reads from the right
        worksheet_set_landscape(f);
        worksheet_set_paper(f, 9); // A4
        worksheet_fit_to_pages(f, 1, 0);
        worksheet_repeat_rows(f, 0, 0);
        worksheet_freeze_panes(f, 1, 0);
        worksheet_outline_settings(f, LXW_TRUE, LXW_FALSE, LXW_TRUE, LXW_FALSE);

        const QColor fondEntete(228, 232, 238), fondGroupe(226, 232, 244), aucun;
        const int nb = int(c.Colonnes.size());
        for (int k = 0; k < nb; ++k) {
            worksheet_set_column_pixels(f, lxw_col_t(k), lxw_col_t(k), c.Colonnes.at(k).largeur, nullptr);
            Ecrire(f, 0, k, c.Titre(k), classeur.Format(QString(), true, true, fondEntete, true));
        }

        // Format of each column's cells and summaries
        QVector<lxw_format *> cellules(nb);
        QVector<bool> dates(nb), nombres(nb);
        for (int k = 0; k < nb; ++k) {
            const TModeleGrille::TColonne &col = m->Colonne(c.Colonnes.at(k).colonne);
            const bool centre = !c.Colonnes.at(k).texte;
            nombres[k] = col.Genre == TGenreValeur::Nombre && !col.Definition.Traduire;
            dates[k] = col.Genre == TGenreValeur::Date || col.Genre == TGenreValeur::DateHeure
                       || col.Genre == TGenreValeur::Heure;
            QString masque;
            if (nombres[k])
                masque = col.Identifiant && MasqueNombre(col.Definition.Format) == QLatin1String("0.###")
                             ? QStringLiteral("General")
                             : MasqueExcel(MasqueNombre(col.Definition.Format));
            else if (dates[k] && !col.MotifDate.isEmpty() && col.Genre == TGenreValeur::Date)
                masque = MotifPropreExcel(col.MotifDate);
            else if (dates[k])
                masque = MotifExcel(MotifDate(col.Genre, col.Definition.Format));
            cellules[k] = classeur.Format(masque, centre, c.Colonnes.at(k).gras, aucun);
        }
        auto ecrireResumes = [&](int ligne, const QModelIndex &groupe, int rang, bool gras, const QColor &fond,
                                 bool sautePremiere) {
            for (int k = sautePremiere ? 1 : 0; k < nb; ++k) {
                TResume genre = TResume::Somme;
                const QVariant v = c.Resume(groupe, k, rang, &genre);
                if (!v.isValid())
                    continue;
                const QString code = m->Colonne(c.Colonnes.at(k).colonne).Definition.Format;
                lxw_format *fmt = classeur.Format(MasqueExcel(MasqueResume(genre, code)), true, gras, fond);
                if (v.isNull())
                    worksheet_write_blank(f, lxw_row_t(ligne), lxw_col_t(k), fmt);
                else
                    worksheet_write_number(f, lxw_row_t(ligne), lxw_col_t(k), v.toDouble(), fmt);
            }
        };

        int ligne = 1;
        for (const TLigneExport &l : c.Lignes) {
            lxw_row_col_options niveau = {};
            if (l.groupe) {
                // Caption in the first column; summaries on the same row unless the
                // first column carries one.
                niveau.level = uint8_t(qMin(7, l.niveau));
                lxw_format *fmtGroupe = classeur.Format(QString(), false, true, fondGroupe);
                for (int k = 0; k < nb; ++k)
                    worksheet_write_blank(f, lxw_row_t(ligne), lxw_col_t(k), fmtGroupe);
                Ecrire(f, ligne, 0, QString(l.niveau * 4, QLatin1Char(' ')) + c.TexteGroupe(l), fmtGroupe);
                worksheet_set_row_opt(f, lxw_row_t(ligne), LXW_DEF_ROW_HEIGHT, nullptr, &niveau);
                const bool memeLigne = !c.PremiereAvecResume();
                int rang = 0;
                if (memeLigne && c.LignesResume > 0)
                    ecrireResumes(ligne, l.index, rang++, false, fondGroupe, true);
                ++ligne;
                for (; rang < c.LignesResume; ++rang, ++ligne) {
                    for (int k = 0; k < nb; ++k)
                        worksheet_write_blank(f, lxw_row_t(ligne), lxw_col_t(k), fmtGroupe);
                    ecrireResumes(ligne, l.index, rang, false, fondGroupe, false);
                    worksheet_set_row_opt(f, lxw_row_t(ligne), LXW_DEF_ROW_HEIGHT, nullptr, &niveau);
                }
                continue;
            }
            niveau.level = uint8_t(qMin(7, c.NiveauxGroupes));
            for (int k = 0; k < nb; ++k) {
                const int colonne = c.Colonnes.at(k).colonne;
                const QVariant v = m->Valeur(l.ligne, colonne);
                if (v.isNull() || !v.isValid())
                    worksheet_write_blank(f, lxw_row_t(ligne), lxw_col_t(k), cellules[k]);
                else if (nombres[k])
                    worksheet_write_number(f, lxw_row_t(ligne), lxw_col_t(k), v.toDouble(), cellules[k]);
                else if (dates[k])
                    worksheet_write_number(f, lxw_row_t(ligne), lxw_col_t(k), SerieExcel(v), cellules[k]);
                else
                    Ecrire(f, ligne, k, m->Texte(l.ligne, colonne), cellules[k]);
            }
            if (niveau.level > 0)
                worksheet_set_row_opt(f, lxw_row_t(ligne), LXW_DEF_ROW_HEIGHT, nullptr, &niveau);
            ++ligne;
        }
        if (c.Pied)
            for (int rang = 0; rang < c.LignesResume; ++rang, ++ligne) {
                for (int k = 0; k < nb; ++k)
                    worksheet_write_blank(f, lxw_row_t(ligne), lxw_col_t(k),
                                          classeur.Format(QString(), true, true, fondEntete));
                ecrireResumes(ligne, QModelIndex(), rang, true, fondEntete, false);
            }
        classeur.Fermer();
    }

    RemplacerParBrouillon(brouillon, fichier);
}

void RemplacerParBrouillon(const QString &brouillon, const QString &fichier)
{
    QFile source(brouillon);
    QSaveFile sortie(fichier);
    if (!source.open(QIODevice::ReadOnly))
        throw EOrmizan(EOrmizan::FichierCreation, source.errorString());
    if (!sortie.open(QIODevice::WriteOnly) || sortie.write(source.readAll()) < 0 || !sortie.commit())
        throw EOrmizan(EOrmizan::FichierCreation, sortie.errorString());
}
