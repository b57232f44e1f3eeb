// The toolkit's grid with 100 000 rows grouped by status with group and footer summaries,
// laid out and painted, against the same rows in a plain QStandardItemModel + QTableView,
// in alternating blocks of one run; then the time to export those rows to XLSX and to PDF.
// Arguments: number of rows (default 100 000), repetitions (default 3), "sans-export"
// to measure the grid only.
#include "../sql/OutilsBench.h"
#include "PagesGrille.h"
#include "ui/Export.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QSize TAILLE(1366, 700);

// Rows shaped like the list of production files: seven statuses, three shifts, figures.
TJeuDonnees Jeu(int n)
{
    const QStringList noms = {"id", "date_operationnelle", "poste", "statut", "produit", "piles", "casse",
                              "briques", "tonnage", "valide_par"};
    const QVector<QMetaType> types = {QMetaType(QMetaType::Int),    QMetaType(QMetaType::QDate),
                                      QMetaType(QMetaType::QString), QMetaType(QMetaType::QString),
                                      QMetaType(QMetaType::QString), QMetaType(QMetaType::Int),
                                      QMetaType(QMetaType::Double),  QMetaType(QMetaType::LongLong),
                                      QMetaType(QMetaType::Double),  QMetaType(QMetaType::QString)};
    const QStringList statuts = {"Brouillon / En cours", "À contrôler", "Validé par le chef de poste",
                                 "Transmis à la Direction", "Retourné pour correction", "Validé par la Direction", "Réouvert"};
    const QStringList postes = {"Matin", "Après-midi", "Nuit"};
    QVector<QVector<QVariant>> lignes;
    lignes.reserve(n);
    for (int i = 0; i < n; ++i)
        lignes.append({i + 1, QDate(2016, 1, 1).addDays(i / 3), postes.at(i % 3), statuts.at((i * 7919) % 7),
                       QString::fromLatin1(i % 5 ? "B12" : "B08 > B12"), 100 + i % 150, 1.0 + (i % 997) / 100.0,
                       qlonglong(20000 + i % 5000), 100.0 + (i % 1000) / 8.0, QStringLiteral("Chef %1").arg(i % 12)});
    return TJeuDonnees(noms, types, lignes);
}

const QStringList COLONNES = {"statut|Statut||G",  "id|N°",          "date_operationnelle|Date|D",
                              "poste|Poste||T",    "produit|Produit", "piles|Piles|N0|S",
                              "casse|Casse|P|M",   "briques|Briques|N0|S", "tonnage|Tonnage|N3|S",
                              "valide_par|Validé par"};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 100000;
    const int repetitions = argc > 2 ? atoi(argv[2]) : 3;
    const TJeuDonnees jeu = Jeu(n);

    qint64 tGrille = 0, tPlate = 0;
    const double rapport = RapportAlterne(
        repetitions, 1,
        [&](int) {
            QElapsedTimer t;
            t.start();
            TPageGrille g(jeu, TAILLE, COLONNES);
            if (g.vue->Modele()->rowCount() != 7)
                qFatal("sept groupes attendus");
            tGrille += t.elapsed();
        },
        [&](int) {
            QElapsedTimer t;
            t.start();
            if (AfficherVuePlate(jeu, TAILLE) <= 0)
                qFatal("vue simple non dessinée");
            tPlate += t.elapsed();
        });
    printf("Grille de la boîte à outils, %d lignes groupées par statut avec résumés / QStandardItemModel + QTableView : "
           "%.2f  (%.0f ms contre %.0f ms, %d fois chacune)\n",
           n, rapport, double(tGrille) / repetitions, double(tPlate) / repetitions, repetitions);

    if (argc > 3 && QLatin1String(argv[3]) == QLatin1String("sans-export"))
        return 0;
    // Exports of the same grid, as the export buttons write them.
    TPageGrille g(jeu, TAILLE, COLONNES);
    QTemporaryDir dossier;
    const QString titre = QStringLiteral("Dossiers de production");
    QElapsedTimer t;
    t.start();
    const QString xlsx = dossier.filePath(QStringLiteral("grille.xlsx"));
    EcrireExportXlsx(g.vue->Grille(), titre, xlsx);
    const qint64 tXlsx = t.restart();
    const QString pdf = dossier.filePath(QStringLiteral("grille.pdf"));
    EcrireExportPdf(g.vue->Grille(), titre, pdf);
    const qint64 tPdf = t.elapsed();
    printf("Export XLSX de %d lignes : %.1f s (%.1f Mo, %.0f lignes/s)\n", n, tXlsx / 1000.0,
           QFileInfo(xlsx).size() / 1048576.0, n * 1000.0 / qMax<qint64>(1, tXlsx));
    printf("Export PDF de %d lignes : %.1f s (%.1f Mo, %.0f lignes/s)\n", n, tPdf / 1000.0,
           QFileInfo(pdf).size() / 1048576.0, n * 1000.0 / qMax<qint64>(1, tPdf));
    printf("Export XLSX / affichage de la grille : %.2f ; export PDF / affichage de la grille : %.2f\n",
           double(tXlsx) * repetitions / qMax<qint64>(1, tGrille), double(tPdf) * repetitions / qMax<qint64>(1, tGrille));
    return 0;
}
