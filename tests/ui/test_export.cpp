// Export of grids: the xlsx re-read (cells, number formats, groups, summaries), the
// PDF (pages, landscape, title), file names, self-test mode and failure message.
#include "JeuxEssai.h"
#include "LecteurXlsx.h"
#include "LecteurZip.h"
#include "ui/Export.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"
#include "ui/Messages.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

struct TCapture {
    QStringList lignes;
    TCapture()
    {
        DefinirModeAutoTest(true, [this](const QString &l) { lignes << l; });
    }
    ~TCapture() { DefinirModeAutoTest(false); }
};

struct TBanc {
    QWidget fenetre;
    TVueGrille *vue;
    explicit TBanc(const TJeuDonnees &jeu, const QStringList &specs)
    {
        fenetre.resize(1100, 500);
        vue = CreerGrille(&fenetre);
        vue->Modele()->Charger(jeu);
        PreparerColonnes(vue, specs);
        fenetre.show();
    }
};

const QStringList SPECS = {"produit|Produit||G",  "id|N°||C",         "date_op|Date|D",
                           "saisi_le|Saisi le|DT", "briques|Briques|N0|S", "taux|Casse (%)|P|M",
                           "valide|Validé",        "commentaire|Commentaire", "tonnage|Tonnage (t)|N3|S"};

double Serie(const QDateTime &d)
{
    return QDate(1899, 12, 30).daysTo(d.date()) + d.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

class TestExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nomFichierPropre_data();
    void nomFichierPropre();
    void xlsx();
    void xlsxSansGroupes();
    void pdf();
    void modeAutoTest();
    void echec();
};

void TestExport::nomFichierPropre_data()
{
    QTest::addColumn<QString>("titre");
    QTest::addColumn<QString>("nom");
    QTest::newRow("barre et deux-points") << "Stocks 01/12/2026 : B08" << "Stocks 01-12-2026 - B08";
    QTest::newRow("tous les interdits") << "a\\b/c:d*e?f\"g<h>i|j" << "a-b-c-d-e-f-g-h-i-j";
    QTest::newRow("retours et tabulations") << "\r\nListe\tdes\r\ndossiers \n" << "Liste des  dossiers";
    QTest::newRow("150 caractères") << QString(200, QLatin1Char('x')) << QString(150, QLatin1Char('x'));
}

void TestExport::nomFichierPropre()
{
    QFETCH(QString, titre);
    QFETCH(QString, nom);
    QCOMPARE(NomFichierPropre(titre), nom);
}

void TestExport::xlsx()
{
    TBanc b(JeuProduction(), SPECS);
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("dossiers.xlsx"));
    EcrireExportXlsx(b.vue->Grille(), QStringLiteral("Liste des dossiers"), fichier);
    const TFeuille f = LireFeuille(fichier);

    // Header: the grouped column is shown by its group rows only.
    QCOMPARE(f["A1"].texte, QStringLiteral("N°"));
    QCOMPARE(f["B1"].texte, QStringLiteral("Date"));
    QCOMPARE(f["D1"].texte, QStringLiteral("Briques"));
    QCOMPARE(f["H1"].texte, QStringLiteral("Tonnage (t)"));

    // Group B08 first; the first column carries a count, so its summaries take a row.
    const int g = f.Ligne(QStringLiteral("Produit : B08"));
    QCOMPARE(g, 2);
    QCOMPARE(f.niveaux.value(g), 0);
    QCOMPARE(f[QStringLiteral("A%1").arg(g + 1)].valeur, 2.0);
    QCOMPARE(f[QStringLiteral("A%1").arg(g + 1)].format, QStringLiteral("#,##0"));
    QCOMPARE(f[QStringLiteral("D%1").arg(g + 1)].valeur, 17000.0);
    QCOMPARE(f[QStringLiteral("E%1").arg(g + 1)].valeur, 2.5);
    QCOMPARE(f[QStringLiteral("E%1").arg(g + 1)].format, QStringLiteral("0.000\" %\""));
    QCOMPARE(f[QStringLiteral("H%1").arg(g + 1)].format, QStringLiteral("#,##0.000"));

    // First data row of the group: id 11 with native numbers and dates.
    const int d = g + 2;
    QCOMPARE(f.niveaux.value(d), 1);
    const TCellule id = f[QStringLiteral("A%1").arg(d)];
    QVERIFY(id.nombre);
    QCOMPARE(id.valeur, 11.0);
    const TCellule date = f[QStringLiteral("B%1").arg(d)];
    QVERIFY(date.nombre);
    QCOMPARE(date.valeur, Serie(QDateTime(QDate(2026, 12, 1), QTime(0, 0))));
    QCOMPARE(date.format, QStringLiteral("dd/mm/yyyy"));
    const TCellule saisi = f[QStringLiteral("C%1").arg(d)];
    QVERIFY(qAbs(saisi.valeur - Serie(QDateTime(QDate(2026, 12, 1), QTime(7, 30)))) < 1e-9);
    QCOMPARE(saisi.format, QStringLiteral("dd/mm/yyyy hh:mm"));
    QCOMPARE(f[QStringLiteral("D%1").arg(d)].valeur, 8000.0);
    QCOMPARE(f[QStringLiteral("D%1").arg(d)].format, QStringLiteral("#,##0"));
    QCOMPARE(f[QStringLiteral("E%1").arg(d)].valeur, 4.0); // a percentage stays as shown
    QCOMPARE(f[QStringLiteral("F%1").arg(d)].texte, QStringLiteral("Non"));
    QCOMPARE(f[QStringLiteral("G%1").arg(d)].texte, QStringLiteral("Casse élevée"));
    QCOMPARE(f[QStringLiteral("H%1").arg(d)].valeur, 18.25);

    // Second group, with the row whose percentage is Null (blank cell).
    const int g2 = f.Ligne(QStringLiteral("Produit : B12"));
    QCOMPARE(g2, d + 2);
    QCOMPARE(f[QStringLiteral("E%1").arg(g2 + 1)].valeur, 3.0);
    QVERIFY(!f[QStringLiteral("E%1").arg(g2 + 4)].nombre);

    // Footer after the last row.
    const int pied = g2 + 5;
    QCOMPARE(f[QStringLiteral("A%1").arg(pied)].valeur, 5.0);
    QCOMPARE(f[QStringLiteral("D%1").arg(pied)].valeur, 47000.0);
    QCOMPARE(f[QStringLiteral("E%1").arg(pied)].valeur, 2.75);
    QCOMPARE(f[QStringLiteral("H%1").arg(pied)].valeur, 117.0);
    QVERIFY(!f.cellules.contains(QStringLiteral("A%1").arg(pied + 1)));
}

void TestExport::xlsxSansGroupes()
{
    TBanc b(JeuProduction(), {"briques|Briques|N0|S", "produit|Produit", "heure|Heure", "tonnage|Tonnage"});
    b.vue->Modele()->DefinirFiltre(1, {QStringLiteral("B12")});
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("b12.xlsx"));
    EcrireExportXlsx(b.vue->Grille(), QStringLiteral("B12"), fichier);
    const TFeuille f = LireFeuille(fichier);
    // Rows as shown (filtered), summary on the footer row, identifier as text.
    QCOMPARE(f["A2"].valeur, 12000.0);
    QCOMPARE(f["B2"].texte, QStringLiteral("B12"));
    QCOMPARE(f["C2"].format, QStringLiteral("hh:mm"));
    QVERIFY(qAbs(f["C2"].valeur - (6 * 60 + 1) / 1440.0) < 1e-9);
    QCOMPARE(f["D2"].format, QStringLiteral("General"));
    QCOMPARE(f["A5"].valeur, 30000.0);
    QCOMPARE(f.niveaux.value(2), 0);
}

void TestExport::pdf()
{
    QVector<QVector<QVariant>> lignes;
    const TJeuDonnees base = JeuProduction();
    for (int i = 0; i < 150; ++i) {
        QVector<QVariant> v;
        for (int c = 0; c < base.NbColonnes(); ++c)
            v << base.Valeur(i % 5, c);
        v[0] = i;
        lignes << v;
    }
    QStringList noms;
    QVector<QMetaType> types;
    for (int c = 0; c < base.NbColonnes(); ++c) {
        noms << base.NomColonne(c);
        types << base.TypeColonne(c);
    }
    TBanc b(TJeuDonnees(noms, types, lignes), SPECS);
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("dossiers.pdf"));
    EcrireExportPdf(b.vue->Grille(), QStringLiteral("Liste des dossiers"), fichier);
    QFile f(fichier);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    QVERIFY(pdf.startsWith("%PDF-"));
    const int pages = int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "))
                      - int(pdf.count("/Type /Pages"));
    QVERIFY2(pages >= 3, QByteArray::number(pages).constData()); // 150 rows + groups do not fit on 2 pages
    const QRegularExpression boite(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const auto m = boite.match(QString::fromLatin1(pdf));
    QVERIFY(m.hasMatch());
    QVERIFY(m.captured(1).toDouble() > m.captured(2).toDouble()); // landscape
    QCOMPARE(qRound(m.captured(1).toDouble()), 842);
    // Document title, UTF-16 encoded by the writer.
    QByteArray titre = QByteArrayLiteral("\xFE\xFF");
    for (QChar c : QStringLiteral("EURL ORMIZAN - Liste des dossiers"))
        titre += char(c.unicode() >> 8), titre += char(c.unicode() & 0xFF);
    QVERIFY(pdf.contains(titre.toHex().toUpper()) || pdf.contains(titre.toHex()) || pdf.contains(titre));
}

void TestExport::modeAutoTest()
{
    TBanc b(JeuProduction(), SPECS);
    QTemporaryDir temp;
    const QByteArray avant = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    TCapture c;
    ExporterGrille(b.vue->Grille(), QStringLiteral("Stocks du 01/12/2026 : B08"), false);
    ExporterGrille(b.vue->Grille(), QStringLiteral("Stocks du 01/12/2026 : B08"), true);
    qputenv("TMPDIR", avant);
    const QString xlsx = QDir(temp.path()).filePath(QStringLiteral("Stocks du 01-12-2026 - B08.xlsx"));
    const QString pdf = QDir(temp.path()).filePath(QStringLiteral("Stocks du 01-12-2026 - B08.pdf"));
    QCOMPARE(c.lignes, (QStringList{QStringLiteral("EXPORT   ") + xlsx, QStringLiteral("EXPORT   ") + pdf}));
    QVERIFY(QFileInfo(xlsx).size() > 0);
    QVERIFY(QFileInfo(pdf).size() > 0);
}

void TestExport::echec()
{
    TBanc b(JeuProduction(), SPECS);
    QTemporaryDir temp;
    // A folder already holds the name of each file: neither can be written.
    QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("Journal.pdf/x")));
    QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("Journal.xlsx/x")));
    const QByteArray avant = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    TCapture c;
    ExporterGrille(b.vue->Grille(), QStringLiteral("Journal"), true);
    ExporterGrille(b.vue->Grille(), QStringLiteral("Journal"), false);
    qputenv("TMPDIR", avant);
    QCOMPARE(c.lignes.size(), 2);
    int k = 0;
    for (const QString &l : c.lignes) {
        const QString fichier = QDir(temp.path()).filePath(k++ == 0 ? QStringLiteral("Journal.pdf") : QStringLiteral("Journal.xlsx"));
        QVERIFY2(l.startsWith(QStringLiteral("ERREUR   Le fichier n'a pas pu être enregistré :\r\n") + fichier + QStringLiteral("\r\n\r\n")),
                 qPrintable(l));
        QVERIFY(l.endsWith(QStringLiteral("\r\n\r\nFermez le fichier s'il est ouvert, ou choisissez un autre nom.")));
        QVERIFY(l.count(QStringLiteral("\r\n\r\n")) == 2); // the system's message sits between
    }
}

QTEST_MAIN(TestExport)
#include "test_export.moc"
