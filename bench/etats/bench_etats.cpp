// A 5 000-row production report printed with the standard template, to PDF and to
// Excel, against the grid's own PDF and Excel export of the same rows and columns, in
// the same run (alternating, median of the runs). Rows shaped like the monthly
// production report (18 columns); no server needed.
#include "core/etats/ColonnesRapports.h"
#include "screens/reports/RenduEtat.h"
#include "screens/reports/ExcelEtat.h"
#include "core/etats/ModeleStandard.h"
#include "ui/Export.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"
#include "ui/ModeleGrille.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const QStringList &COLONNES = ColonnesProduction();

TJeuDonnees Lignes(int n)
{
    QStringList noms;
    QVector<QMetaType> types;
    for (const QString &c : COLONNES) {
        noms << c.section(QLatin1Char('|'), 0, 0);
        const QString f = c.section(QLatin1Char('|'), 2, 2);
        types << QMetaType(f == QLatin1String("D")    ? QMetaType::QDate
                           : f.isEmpty()              ? QMetaType::QString
                           : f == QLatin1String("N0") ? QMetaType::LongLong
                                                      : QMetaType::Double);
    }
    QVector<QVector<QVariant>> r;
    for (int i = 0; i < n; ++i) {
        QVector<QVariant> l;
        for (int c = 0; c < noms.size(); ++c)
            switch (types.at(c).id()) {
            case QMetaType::QDate: l << QDate(2016, 1, 1).addDays(i / 2 + c); break;
            case QMetaType::QString: l << (i % 2 ? QStringLiteral("B12") : QStringLiteral("B08")); break;
            case QMetaType::LongLong: l << qlonglong(1000 + (i * 37 + c * 101) % 90000); break;
            default: l << 0.125 * ((i * 13 + c) % 400); break;
            }
        r << l;
    }
    return TJeuDonnees(noms, types, r);
}

qint64 Duree(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed();
}

double Mediane(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return double(v.at(v.size() / 2));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 5;
    const int lignes = 5000;
    const TJeuDonnees jeu = Lignes(lignes);
    QTemporaryDir dossier;

    // The grid as the reports screen shows it.
    QWidget fenetre;
    fenetre.resize(1600, 800);
    TVueGrille *vue = CreerGrille(&fenetre);
    vue->Modele()->Charger(jeu);
    PreparerColonnes(vue, COLONNES);
    fenetre.show();

    // The report: standard template, two passes.
    const TModeleEtat modele = ModeleStandard(ColonnesEtat(COLONNES));
    const QHash<QString, QString> variables = {{QStringLiteral("Titre"), QStringLiteral("Rapport de production journalier - Production")},
                                               {QStringLiteral("SousTitre"), QStringLiteral("EURL ORMIZAN  -  Période du 01/01/2016 au 31/10/2022")}};
    const QDateTime maintenant(QDate(2026, 12, 15), QTime(14, 0));
    const QString titre = QStringLiteral("Rapport de production");

    auto etatPdf = [&] {
        TRenduEtat r(modele, jeu, variables, maintenant);
        r.EcrirePdf(dossier.filePath(QStringLiteral("etat.pdf")), titre);
    };
    auto grillePdf = [&] { EcrireExportPdf(vue->Grille(), titre, dossier.filePath(QStringLiteral("grille.pdf"))); };
    auto etatXlsx = [&] {
        TRenduEtat r(modele, jeu, variables, maintenant);
        r.Paginer(modele.HauteurUtile());
        EcrireExcelEtat(r, titre, dossier.filePath(QStringLiteral("etat.xlsx")));
    };
    auto grilleXlsx = [&] { EcrireExportXlsx(vue->Grille(), titre, dossier.filePath(QStringLiteral("grille.xlsx"))); };

    etatPdf(), grillePdf(), etatXlsx(), grilleXlsx(); // warm-up (fonts, caches)
    std::vector<qint64> a, b, c, d;
    for (int i = 0; i < n; ++i) {
        a.push_back(Duree(etatPdf));
        b.push_back(Duree(grillePdf));
        c.push_back(Duree(etatXlsx));
        d.push_back(Duree(grilleXlsx));
    }
    printf("Rapport standard de %d lignes en PDF / export PDF de la grille : %.2f  (%.0f ms / %.0f ms, %d passages)\n",
           lignes, Mediane(a) / Mediane(b), Mediane(a) / 1e6, Mediane(b) / 1e6, n);
    printf("Rapport standard de %d lignes en Excel / export Excel de la grille : %.2f  (%.0f ms / %.0f ms, %d passages)\n",
           lignes, Mediane(c) / Mediane(d), Mediane(c) / 1e6, Mediane(d) / 1e6, n);
    return 0;
}
