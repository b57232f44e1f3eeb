// The report builder against a real server: stored or standard template, refused
// templates, silent PDF and Excel exports (text found in the PDF, native numbers in the
// workbook), 5 000 rows with the page count on every page, the template round trip,
// the designer (gestures, undo, page setup, bands added and removed, saving through
// the server) and its right.
#include "BaseTest.h"
#include "LecteurXlsx.h"
#include "screens/reports/CanevasEtat.h"
#include "screens/reports/ConcepteurEtat.h"
#include "core/etats/ExpressionsEtat.h"
#include "screens/reports/RenduEtat.h"
#include "screens/reports/U_Etats.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString BASE = QStringLiteral("essai_etats");
const QString CODE = QStringLiteral("RAPPORT_PRODUCTION_M");
const QString LIBELLE = QStringLiteral("Rapport mensuel - Production");
const QStringList SPECS = {"periode|Du|D", "produit|Produit", "piles|Piles|N0|S", "casse_pct|Casse moulage|P",
                           "tonnage|Tonnage (t)|N3|S"};

TJeuDonnees Jeu(int lignes, const QString &produit = QString())
{
    const QStringList noms = {"periode", "produit", "piles", "casse_pct", "tonnage"};
    const QVector<QMetaType> types = {QMetaType(QMetaType::QDate), QMetaType(QMetaType::QString),
                                      QMetaType(QMetaType::LongLong), QMetaType(QMetaType::Double),
                                      QMetaType(QMetaType::Double)};
    QVector<QVector<QVariant>> r;
    for (int i = 0; i < lignes; ++i)
        r.append({QDate(2026, 1, 1).addDays(i % 365), produit.isEmpty() ? QStringLiteral("B%1").arg(12 + i % 3) : produit,
                  qlonglong(1200 + i), 3.125, 10.5 + i});
    return TJeuDonnees(noms, types, r);
}

QString PdfTexte(const QString &fichier)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fichier, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

constexpr double PT_PAR_MM = 72 / 25.4;

// The first page's MediaBox (points), from pdfinfo.
QSizeF BoitePdf(const QString &fichier)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-box"), fichier});
    p.waitForFinished(60000);
    static const QRegularExpression boite(QStringLiteral("MediaBox:\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)"));
    const QRegularExpressionMatch m = boite.match(QString::fromUtf8(p.readAllStandardOutput()));
    if (!m.hasMatch())
        return QSizeF();
    return QSizeF(m.captured(3).toDouble() - m.captured(1).toDouble(), m.captured(4).toDouble() - m.captured(2).toDouble());
}

// The rectangle holding every word of the PDF (points from the top left of its pages).
QRectF EncrePdf(const QString &fichier)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), fichier, QStringLiteral("-")});
    p.waitForFinished(60000);
    static const QRegularExpression mot(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\""));
    QRectF r;
    for (auto it = mot.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        r |= QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                    QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    }
    return r;
}

// Opens the designer's preview and prints what it draws to a PDF file, on the paper of
// the preview's printer; returns that paper.
QPageLayout ApercuEnPdf(TFicheConcepteurEtat &d, const QString &fichier)
{
    QPageLayout vu;
    d.Apercu([&](QPrintPreviewDialog &a) {
        vu = a.printer()->pageLayout();
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(fichier);
        pdf.setPageLayout(vu);
        Q_EMIT a.paintRequested(&pdf);
        a.reject();
    });
    return vu;
}

QImage Page(TRenduEtat &r, int n)
{
    QImage image(1123, 794, QImage::Format_RGB32); // A4 landscape at 96 dpi
    image.fill(Qt::white);
    QPainter p(&image);
    r.Paginer(r.Modele().HauteurUtile());
    r.DessinerPage(p, n, 1.0);
    return image;
}

} // namespace

class TestEtats : public QObject {
    Q_OBJECT

    std::unique_ptr<TData1> FData;
    QStringList FCapture;
    QTemporaryDir FDossier;

    void Session(const QString &login, const QString &mdp)
    {
        FData->FermerSession();
        FData->OuvrirSession(login, mdp);
    }
    void Stocker(const QVariant &contenu)
    {
        FData->Executer(QStringLiteral("SELECT dbo.P_Modele_Enregistrer(:p0, :p1, :p2)"), {CODE, LIBELLE, contenu});
    }
    QString Stocke()
    {
        return FData->Valeur(QStringLiteral("SELECT contenu FROM dbo.P_Modele_Lire(:p0)"), {CODE}).toString();
    }
    std::unique_ptr<TEtat> Prepare(const TJeuDonnees &jeu, const QString &titre = QStringLiteral("Production de mars"))
    {
        auto e = std::make_unique<TEtat>(jeu, CODE, LIBELLE);
        e->Horloge = [] { return QDateTime(QDate(2026, 12, 15), QTime(14, 5)); };
        e->Preparer(titre, QStringLiteral("EURL ORMIZAN  -  Période du 01/03/2026 au 31/03/2026"), SPECS);
        return e;
    }

    // The designer on a prepared report, saving through the server, shown.
    static bool Montrer(TFicheConcepteurEtat &d, TEtat &e)
    {
        d.DefinirEnregistrement([&e](const TModeleEtat &m) {
            e.R = m;
            e.EnregistrerModele();
        });
        d.show();
        return QTest::qWaitForWindowExposed(&d);
    }

private Q_SLOTS:
    void initTestCase()
    {
        CloneModele(BASE);
        FData = std::make_unique<TData1>(); // the program's data module: the first one
        QCOMPARE(Data1(), FData.get());
        ConnecterTest(*FData, BASE);
        FData->OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
        FData->Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'chef1', 'Chef Un', 3, true, 'chef')"));
    }
    void init()
    {
        FCapture.clear();
        DefinirModeAutoTest(true, [this](const QString &l) { FCapture << l; });
        if (FData->Login != QLatin1String("admin"))
            Session(QStringLiteral("admin"), QStringLiteral("admin"));
        ModeleOrigine(CODE, LIBELLE);
    }
    void cleanup() { DefinirModeAutoTest(false); }
    void cleanupTestCase() { FData.reset(); }

    // No row, or a NULL content: the standard template; ModeleModifie follows the server.
    void modeleStandardSansModeleStocke()
    {
        const TJeuDonnees jeu = Jeu(3);
        QVERIFY(!ModeleModifie(QStringLiteral("RAPPORT_STOCKS_J"))); // never stored
        TEtat e(jeu, QStringLiteral("RAPPORT_STOCKS_J"), QStringLiteral("Rapport journalier - Stocks"));
        e.Preparer(QStringLiteral("T"), QStringLiteral("S"), SPECS);
        QVERIFY(!e.ModeleStocke);
        QVERIFY(e.R == ModeleStandard(ColonnesEtat(SPECS)));
        QVERIFY(!ModeleModifie(CODE)); // a row whose content is NULL
        QVERIFY(!Prepare(jeu)->ModeleStocke);
        // A definition naming a field the data set lacks is left out, like in the grids.
        TEtat f(jeu, CODE, LIBELLE);
        f.Preparer(QStringLiteral("T"), QStringLiteral("S"), QStringList(SPECS) << "absent|Absent|N0|S");
        QCOMPARE(f.R.Bande(TGenreBande::Donnees)->Cellules.size(), 5);
    }

    // A template saved from the designer is used as stored, with the current title;
    // putting the standard one back journals it and ModeleModifie turns false.
    void modeleStockeUtilise()
    {
        const TJeuDonnees jeu = Jeu(4);
        auto e = Prepare(jeu);
        TCelluleEtat ajout;
        ajout.Nom = e->R.NomLibre();
        ajout.Texte = QStringLiteral("Édité par la direction - [Titre]");
        ajout.Y = 40;
        ajout.Largeur = 600;
        e->R.Bande(TGenreBande::Resume)->Cellules.append(ajout);
        e->R.Bande(TGenreBande::Titre)->Cellules[0].Couleur = 0x1F6FB2;
        const TModeleEtat edite = e->R;
        e->EnregistrerModele();
        QVERIFY(ModeleModifie(CODE));
        QCOMPARE(Stocke(), EcrireModeleEtat(edite));

        auto f = Prepare(jeu, QStringLiteral("Production d'avril"));
        QVERIFY(f->ModeleStocke);
        QVERIFY(f->R == edite);
        const QString pdf = FDossier.filePath(QStringLiteral("stocke.pdf"));
        f->ExporterPdf(pdf);
        const QString texte = PdfTexte(pdf);
        QVERIFY2(texte.contains(QStringLiteral("Édité par la direction - Production d'avril")), qPrintable(texte));
        QVERIFY(!texte.contains(QStringLiteral("Production de mars")));

        ModeleOrigine(CODE, LIBELLE);
        QVERIFY(!ModeleModifie(CODE));
        QVERIFY(!Prepare(jeu)->ModeleStocke);
        const PJeuDonnees j = FData->Ouvrir(QStringLiteral(
            "SELECT action FROM dbo.journal_audit WHERE table_nom = 'modeles_impression' ORDER BY id DESC LIMIT 2"));
        QCOMPARE(j->Valeur(0, 0).toString() + j->Valeur(1, 0).toString(), QStringLiteral("MODELE_ORIGINEMODELE_MODIFIE"));
    }

    // A stored template that cannot be used is refused with the report and the problem
    // named, by every operation; the standard template can be put back.
    void modeleStockeRefuse_data()
    {
        QTest::addColumn<QString>("contenu");
        QTest::addColumn<QString>("probleme");
        const QString bon = EcrireModeleEtat(ModeleStandard(ColonnesEtat(SPECS)));
        QTest::newRow("tronqué") << bon.left(bon.size() / 2) << "le texte est tronqué";
        QString champ = bon;
        champ.replace(QStringLiteral("[Rapport.\\\"piles\\\"]"), QStringLiteral("[Rapport.\\\"pilles\\\"]"));
        QTest::newRow("champ inconnu") << champ << "(bande « Donnees ») : champ inconnu « Rapport.\"pilles\" »";
        QString bande = bon;
        bande.replace(QStringLiteral("\"genre\": \"resume\""), QStringLiteral("\"genre\": \"groupe\""));
        QTest::newRow("bande inconnue") << bande << "genre de bande inconnu « groupe »";
        QTest::newRow("autre format") << QStringLiteral("<?xml version=\"1.0\"?><TfrxReport/>") << "texte mal formé ligne 1";
    }
    void modeleStockeRefuse()
    {
        QFETCH(QString, contenu);
        QFETCH(QString, probleme);
        Stocker(contenu);
        const TJeuDonnees jeu = Jeu(3);
        const QString fichier = FDossier.filePath(QStringLiteral("refus.pdf"));
        QFile::remove(fichier);
        for (const auto &operation : QVector<std::function<void()>>{
                 [&] { Prepare(jeu); },
                 [&] { AfficherEtat(jeu, CODE, LIBELLE, SPECS, QStringLiteral("T"), QStringLiteral("S")); },
                 [&] { ExporterEtat(jeu, CODE, LIBELLE, SPECS, QStringLiteral("T"), QStringLiteral("S"), fichier, true); },
                 // the designer offers the standard template instead (self-test answers no)
                 [&] { ConcevoirEtat(jeu, CODE, LIBELLE, SPECS, QStringLiteral("T"), QStringLiteral("S")); }}) {
            const QString m = Texte(operation);
            QVERIFY2(m.startsWith(QStringLiteral("Le modèle d'impression du rapport « Rapport mensuel - Production » ne peut pas être utilisé :")),
                     qPrintable(m));
            QVERIFY2(m.contains(probleme), qPrintable(m));
            QVERIFY(m.contains(QStringLiteral("remettez le modèle d'origine")));
        }
        QVERIFY(!QFile::exists(fichier));
        QCOMPARE(FCapture.size(), 1);
        QVERIFY(FCapture.first().startsWith(QStringLiteral("CONFIRMER Le modèle d'impression du rapport")));
        QVERIFY(FCapture.first().endsWith(QStringLiteral("Ouvrir le concepteur sur le modèle d'origine ?")));
        ModeleOrigine(CODE, LIBELLE);
        ExporterEtat(jeu, CODE, LIBELLE, SPECS, QStringLiteral("T"), QStringLiteral("S"), fichier, true);
        QVERIFY(QFile::exists(fichier));
    }

    // Silent exports: PDF when asked (text selectable: the figures are found), else an
    // Excel workbook with native numbers and dates, the formats, headings and totals.
    void exportsSilencieux()
    {
        const TJeuDonnees jeu = Jeu(3);
        const QString pdf = FDossier.filePath(QStringLiteral("rapport.pdf"));
        const QString xlsx = FDossier.filePath(QStringLiteral("rapport.xlsx"));
        ExporterEtat(jeu, CODE, LIBELLE, SPECS, QStringLiteral("Production de mars"), QStringLiteral("Sous-titre"), pdf, true);
        ExporterEtat(jeu, CODE, LIBELLE, SPECS, QStringLiteral("Production de mars"), QStringLiteral("Sous-titre"), xlsx, false);
        QVERIFY2(FCapture.isEmpty(), qPrintable(FCapture.join('\n'))); // no dialog, no message
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
        const QString t = PdfTexte(pdf);
        const QString nbsp(QChar(0x00A0));
        for (const QString &attendu : {QStringLiteral("Production de mars"), QStringLiteral("Sous-titre"), QStringLiteral("Piles"),
                                       QStringLiteral("01/01/2026"), QStringLiteral("3,125 %"), QStringLiteral("Total"),
                                       QStringLiteral("3") + nbsp + QStringLiteral("603"), QStringLiteral("34,500"),
                                       QStringLiteral("Page 1 / 1"), QStringLiteral("QUELTA ORMIZAN - imprimé le")})
            QVERIFY2(t.contains(attendu) || t.contains(QString(attendu).replace(nbsp, QStringLiteral(" "))),
                     qPrintable(attendu + QStringLiteral(" absent de :\n") + t));
        QVERIFY(LireZip(pdf).isEmpty()); // not a workbook

        const TFeuille c = LireFeuille(xlsx);
        QCOMPARE(c["A1"].texte, QStringLiteral("Production de mars"));
        QCOMPARE(c["A2"].texte, QStringLiteral("Sous-titre"));
        QCOMPARE(c["C3"].texte, QStringLiteral("Piles"));
        QVERIFY(c["A4"].nombre);
        QCOMPARE(c["A4"].valeur, double(QDate(1899, 12, 30).daysTo(QDate(2026, 1, 1))));
        QCOMPARE(c["A4"].format, QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(c["B4"].texte, QStringLiteral("B12"));
        QVERIFY(c["C5"].nombre);
        QCOMPARE(c["C5"].valeur, 1201.0);
        QCOMPARE(c["C5"].format, QStringLiteral("#,##0"));
        QCOMPARE(c["D4"].valeur, 3.125);
        QCOMPARE(c["D4"].format, QStringLiteral("0.000\" %\""));
        QCOMPARE(c["E6"].format, QStringLiteral("#,##0.000"));
        QCOMPARE(c["A7"].texte, QStringLiteral("Total"));
        QVERIFY(c["C7"].nombre);
        QCOMPARE(c["C7"].valeur, 3603.0);
        QCOMPARE(c["E7"].valeur, 34.5);
        QVERIFY(!c.cellules.contains("D7")); // no total of the percentage
        QVERIFY(!c.cellules.contains("A8"));
    }

    // 5 000 rows: every page says "Page n / N" with the right N, rows are all there.
    void cinqMilleLignes()
    {
        const TJeuDonnees jeu = Jeu(5000);
        const QString pdf = FDossier.filePath(QStringLiteral("long.pdf"));
        auto e = Prepare(jeu);
        e->ExporterPdf(pdf);
        const QStringList pages = PdfTexte(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        const auto r = e->Rendu();
        r->Paginer(e->R.HauteurUtile());
        const int n = int(r->Pages().size());
        QVERIFY(n > 100);
        QCOMPARE(pages.size(), n);
        for (int i = 0; i < n; ++i)
            QVERIFY2(pages.at(i).contains(QStringLiteral("Page %1 / %2").arg(i + 1).arg(n)), qPrintable(QString::number(i)));
        QVERIFY(pages.last().contains(QStringLiteral("Total")));
        QVERIFY(pages.last().contains(QStringLiteral("6 199")) || pages.last().contains(QStringLiteral("6") + QChar(0xA0) + QStringLiteral("199")));
        QVERIFY(pages.first().contains(QStringLiteral("Production de mars")));
        QVERIFY(!pages.at(1).contains(QStringLiteral("Production de mars"))); // title once
        QVERIFY(pages.at(1).contains(QStringLiteral("Casse moulage")));      // headings on every page
    }

    // Standard template -> stored text -> loaded: the same pages, pixel for pixel.
    void allerRetourRendu()
    {
        const TJeuDonnees jeu = Jeu(60);
        auto standard = Prepare(jeu);
        standard->EnregistrerModele();
        auto charge = Prepare(jeu);
        QVERIFY(charge->ModeleStocke);
        const auto a = standard->Rendu(), b = charge->Rendu();
        for (int page : {0, 1}) {
            const QImage ia = Page(*a, page), ib = Page(*b, page);
            QCOMPARE(ia, ib);
            QVERIFY(ia != QImage(ia.size(), ia.format())); // something drawn
        }
        // and an edited one differs
        charge->R.Bande(TGenreBande::Donnees)->Cellules[0].X += 5;
        QVERIFY(Page(*charge->Rendu(), 0) != Page(*a, 0));
    }

    // Arabic text reads right to left in the PDF and in the workbook's cells.
    void arabe()
    {
        const TJeuDonnees jeu = Jeu(2, QStringLiteral("آجر مثقوب"));
        auto e = Prepare(jeu, QStringLiteral("تقرير الإنتاج"));
        const QString pdf = FDossier.filePath(QStringLiteral("arabe.pdf"));
        const QString xlsx = FDossier.filePath(QStringLiteral("arabe.xlsx"));
        e->ExporterPdf(pdf);
        e->ExporterExcel(xlsx);
        // pdftotext gives the shaped letters (presentation forms) inside a right-to-left
        // embedding, in reading order: back to plain letters, the words read as written.
        const QString t = PdfTexte(pdf).normalized(QString::NormalizationForm_KC);
        QVERIFY2(t.contains(QStringLiteral("\u202B") + QStringLiteral("آجر مثقوب")), qPrintable(t));
        QVERIFY(t.contains(QStringLiteral("تقرير الإنتاج")));
        const TFeuille c = LireFeuille(xlsx);
        const QByteArray styles = LireZip(xlsx).value(QStringLiteral("xl/styles.xml"));
        QCOMPARE(c["A1"].texte, QStringLiteral("تقرير الإنتاج"));
        QCOMPARE(c["B4"].texte, QStringLiteral("آجر مثقوب"));
        QVERIFY(styles.contains("readingOrder=\"2\""));
        QVERIFY(!c["C3"].texte.isRightToLeft()); // headings in French stay left to right
        // Drawn right to left: an Arabic line starts on the right of its cell (a cell
        // aligned to the "left", its start), a French one on the left.
        TCelluleEtat cel;
        cel.Taille = 20;
        cel.AlignementH = TAlignementH::Gauche;
        auto encreADroite = [&](const QString &texte) {
            QImage i(400, 60, QImage::Format_RGB32);
            i.fill(Qt::white);
            {
                QPainter p(&i);
                DessinerCellule(p, cel, QRectF(0, 0, 400, 60), texte, PoliceCellule(cel, 1, &i), 1);
            }
            int gauche = 0, droite = 0;
            for (int x = 0; x < 400; ++x)
                for (int y = 0; y < 60; ++y)
                    (x < 200 ? gauche : droite) += qGray(i.pixel(x, y)) < 128;
            return droite > 0 && gauche == 0;
        };
        QVERIFY(encreADroite(QStringLiteral("آجر مثقوب")));
        QVERIFY(!encreADroite(QStringLiteral("Brique B12")));
    }

    // Without MODELES_IMPRESSION: the access-refused message and no designer; with it
    // in self-test mode the designer and the preview only prepare.
    void droitDuConcepteur()
    {
        const TJeuDonnees jeu = Jeu(2);
        Session(QStringLiteral("chef1"), QStringLiteral("chef"));
        QCOMPARE(Texte([&] { ConcevoirEtat(jeu, CODE, LIBELLE, SPECS, QStringLiteral("T"), QStringLiteral("S")); }),
                 QStringLiteral("Accès refusé : le droit « Modification des modèles d'impression » est requis."));
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TFicheConcepteurEtat *>(w));
        // The server refuses the save too, and a chief may still print.
        QVERIFY(Texte([&] { ModeleOrigine(CODE, LIBELLE); }).contains(QStringLiteral("Accès refusé")));
        AfficherEtat(jeu, CODE, LIBELLE, SPECS, QStringLiteral("T"), QStringLiteral("S"));
        Session(QStringLiteral("admin"), QStringLiteral("admin"));
        ConcevoirEtat(jeu, CODE, LIBELLE, SPECS, QStringLiteral("T"), QStringLiteral("S"));
        QVERIFY(FCapture.isEmpty());
    }

    // What is being typed in the property panel is taken before Ctrl+S saves or Close
    // closes, though neither Enter nor a focus change came first; dragging stops at the
    // limits the template reader accepts.
    void concepteurSaisieEnCours()
    {
        const TJeuDonnees jeu = Jeu(3);
        auto e = Prepare(jeu);
        TFicheConcepteurEtat d(*e);
        int sauvegardes = 0;
        d.DefinirEnregistrement([&](const TModeleEtat &m) {
            e->R = m;
            e->EnregistrerModele();
            ++sauvegardes;
        });
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.activateWindow();
        TCanevasEtat *cv = d.Canevas();
        const int donnees = 2;
        cv->Choisir(donnees, 0);
        d.E_Texte->setFocus();
        d.E_Texte->selectAll();
        QTest::keyClicks(d.E_Texte, QStringLiteral("Periode du rapport"));
        QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(sauvegardes, 1);
        QCOMPARE(LireModeleEtat(Stocke()).Bandes.at(donnees).Cellules.at(0).Texte, QStringLiteral("Periode du rapport"));
        QVERIFY(!d.Modifie());

        // A spin box value typed, then the designer closed: the change is seen and asked about.
        d.E_Largeur->setFocus();
        d.E_Largeur->selectAll();
        QTest::keyClicks(d.E_Largeur, QStringLiteral("321"));
        d.reject();
        QCOMPARE(d.Modele().Bandes.at(donnees).Cellules.at(0).Largeur, 321.0);
        QVERIFY2(FCapture.join('\n').contains(QStringLiteral("CONFIRMER Le modèle a été modifié")),
                 qPrintable(FCapture.join('\n')));
        QVERIFY(d.isVisible()); // answered No in capture mode: still open

        // Band height and positions dragged far: within the reader's limits, still readable.
        d.Changer(QStringLiteral("essai"), [](TModeleEtat &m) { m.Bandes[2].Cellules[0].X = POSITION_MAX - 1; });
        cv->Choisir(donnees, 0);
        cv->setFocus();
        QTest::keyClick(cv, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(d.Modele().Bandes.at(donnees).Cellules.at(0).X, POSITION_MAX);
        QTest::mousePress(cv, Qt::LeftButton, {}, cv->RectCellule(donnees, 0).center().toPoint());
        QTest::mouseMove(cv, cv->RectCellule(donnees, 0).center().toPoint() + QPoint(40, 0));
        QTest::mouseRelease(cv, Qt::LeftButton, {}, cv->RectCellule(donnees, 0).center().toPoint());
        QVERIFY(d.Modele().Bandes.at(donnees).Cellules.at(0).X <= POSITION_MAX);
        const QString texte = EcrireModeleEtat(d.Modele());
        QCOMPARE(LireModeleEtat(texte), d.Modele());
    }

    // The designer: select, move and resize with mouse and keys, add and delete cells,
    // properties, band height, undo/redo, save through the server, refusals kept open.
    void concepteur()
    {
        const TJeuDonnees jeu = Jeu(5);
        auto e = Prepare(jeu);
        TFicheConcepteurEtat d(*e);
        int sauvegardes = 0;
        d.DefinirEnregistrement([&](const TModeleEtat &m) {
            e->R = m;
            e->EnregistrerModele();
            ++sauvegardes;
        });
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        TCanevasEtat *cv = d.Canevas();
        const int donnees = 2;
        const TCelluleEtat avant = d.Modele().Bandes.at(donnees).Cellules.at(2);

        // mouse: click selects, drag moves, handle resizes
        const QPoint centre = cv->RectCellule(donnees, 2).center().toPoint();
        QTest::mouseClick(cv, Qt::LeftButton, {}, centre);
        QCOMPARE(cv->BandeChoisie(), donnees);
        QCOMPARE(cv->CelluleChoisie(), 2);
        QCOMPARE(d.E_Texte->text(), QStringLiteral("[Rapport.\"piles\"]"));
        QTest::mousePress(cv, Qt::LeftButton, {}, centre);
        QTest::mouseMove(cv, centre + QPoint(10, 2));
        QTest::mouseMove(cv, centre + QPoint(20, 3));
        QTest::mouseRelease(cv, Qt::LeftButton, {}, centre + QPoint(20, 3));
        QCOMPARE(d.Modele().Bandes.at(donnees).Cellules.at(2).X, avant.X + 20);
        QCOMPARE(d.Modele().Bandes.at(donnees).Cellules.at(2).Y, avant.Y + 3);
        QCOMPARE(d.E_X->value(), std::round(avant.X + 20));
        const QPoint coin = cv->RectCellule(donnees, 2).bottomRight().toPoint();
        QTest::mousePress(cv, Qt::LeftButton, {}, coin);
        QTest::mouseMove(cv, coin + QPoint(15, 4));
        QTest::mouseMove(cv, coin + QPoint(30, 6));
        QTest::mouseRelease(cv, Qt::LeftButton, {}, coin + QPoint(30, 6));
        QVERIFY(std::fabs(d.Modele().Bandes.at(donnees).Cellules.at(2).Largeur - (avant.Largeur + 30)) <= 1);

        // keys: arrows move, Shift resizes, Ctrl steps by 10, Tab goes to the next cell
        cv->setFocus();
        const TCelluleEtat apresSouris = d.Modele().Bandes.at(donnees).Cellules.at(2);
        QTest::keyClick(cv, Qt::Key_Left);
        QTest::keyClick(cv, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(cv, Qt::Key_Right, Qt::ShiftModifier);
        const TCelluleEtat apresClavier = d.Modele().Bandes.at(donnees).Cellules.at(2);
        QCOMPARE(apresClavier.X, apresSouris.X - 1);
        QCOMPARE(apresClavier.Y, apresSouris.Y + 10);
        QCOMPARE(apresClavier.Largeur, apresSouris.Largeur + 1);
        QTest::keyClick(cv, Qt::Key_Tab);
        QCOMPARE(cv->CelluleChoisie(), 3);

        // undo walks back every step, redo forward again
        for (int i = 0; i < 5; ++i)
            d.Annuler();
        QVERIFY(d.Modele().Bandes.at(donnees).Cellules.at(2) == avant);
        QVERIFY(!d.Modifie());
        for (int i = 0; i < 5; ++i)
            d.Retablir();
        QVERIFY(d.Modele().Bandes.at(donnees).Cellules.at(2) == apresClavier);

        // property panel and band height; add and delete a cell
        cv->Choisir(donnees, 1);
        d.E_Texte->setText(QStringLiteral("[Rapport.\"produit\"] (produit)"));
        Q_EMIT d.E_Texte->editingFinished();
        d.K_Gras->setChecked(true);
        d.K_Cadre[2]->setChecked(true); // top
        QCOMPARE(d.Modele().Bandes.at(donnees).Cellules.at(1).Texte, QStringLiteral("[Rapport.\"produit\"] (produit)"));
        QVERIFY(d.Modele().Bandes.at(donnees).Cellules.at(1).Gras);
        QCOMPARE(d.Modele().Bandes.at(donnees).Cellules.at(1).Cadre, QStringLiteral("GDHB"));
        cv->Choisir(donnees, -1);
        d.E_HauteurBande->setValue(24);
        QCOMPARE(d.Modele().Bandes.at(donnees).Hauteur, 24.0);
        cv->Choisir(4, -1);
        d.AjouterCellule();
        QCOMPARE(d.Modele().Bandes.at(4).Cellules.size(), 3);
        d.E_Texte->setText(QStringLiteral("Visa de la direction"));
        Q_EMIT d.E_Texte->editingFinished();
        cv->Choisir(4, 0);
        d.SupprimerCellule();
        QCOMPARE(d.Modele().Bandes.at(4).Cellules.size(), 2);
        QCOMPARE(d.Modele().Bandes.at(4).Cellules.at(1).Texte, QStringLiteral("Visa de la direction"));

        // save: on the server, as written
        QVERIFY(d.Enregistrer());
        QCOMPARE(sauvegardes, 1);
        QVERIFY(!d.Modifie());
        QCOMPARE(LireModeleEtat(Stocke()), d.Modele());
        QCOMPARE(Prepare(jeu)->R, d.Modele());

        // a faulty template is not saved, the designer stays open with the cell named
        cv->Choisir(donnees, 0);
        d.E_Texte->setText(QStringLiteral("[Rapport.\"date\"]"));
        Q_EMIT d.E_Texte->editingFinished();
        QVERIFY(!d.Enregistrer());
        QCOMPARE(sauvegardes, 1);
        QVERIFY2(FCapture.join('\n').contains(QStringLiteral("champ inconnu « Rapport.\"date\" »")), qPrintable(FCapture.join('\n')));
        QVERIFY(d.isVisible());
        d.Annuler();

        // the right withdrawn meanwhile: the server's refusal, nothing stored
        d.ModeleOrigine();
        Session(QStringLiteral("chef1"), QStringLiteral("chef"));
        FCapture.clear();
        QVERIFY(!d.Enregistrer());
        QVERIFY(FCapture.join('\n').contains(QStringLiteral("Accès refusé")));
        Session(QStringLiteral("admin"), QStringLiteral("admin"));
        QVERIFY(Prepare(jeu)->R != d.Modele()); // still the earlier saved one
        // closing with changes asks (self-test answers no: it stays open)
        d.reject();
        QVERIFY(d.isVisible());
        QVERIFY(FCapture.last().startsWith(QStringLiteral("CONFIRMER")));
    }

    // Page setup chosen in the designer (the last margin still being typed): the preview's
    // paper, then from the stored template the PDF's page box with the text inside the
    // margins, and the workbook's page setup.
    void miseEnPage_data()
    {
        QTest::addColumn<QString>("papier");
        QTest::addColumn<bool>("paysage");
        QTest::addColumn<QList<double>>("marges"); // left, top, right, bottom (mm)
        QTest::addColumn<QSizeF>("boite");         // points
        QTest::addColumn<QString>("codeExcel");
        QTest::addColumn<bool>("tientEnLargeur"); // the standard columns fit between the margins
        QTest::newRow("A3 paysage") << "A3" << true << QList<double>{30, 25, 12, 15} << QSizeF(1190.55, 841.89) << "8" << true;
        QTest::newRow("Lettre portrait") << "Lettre US" << false << QList<double>{10, 40, 10, 20} << QSizeF(612, 792) << "1"
                                         << false;
    }
    void miseEnPage()
    {
        QFETCH(QString, papier);
        QFETCH(bool, paysage);
        QFETCH(QList<double>, marges);
        QFETCH(QSizeF, boite);
        QFETCH(QString, codeExcel);
        QFETCH(bool, tientEnLargeur);
        const TJeuDonnees jeu = Jeu(4);
        auto e = Prepare(jeu);
        TFicheConcepteurEtat d(*e);
        QVERIFY(Montrer(d, *e));
        d.activateWindow();
        d.MiseEnPage();
        d.C_Orientation->setCurrentIndex(paysage ? 1 : 0);
        d.C_Papier->setCurrentIndex(d.C_Papier->findText(papier, Qt::MatchStartsWith));
        for (int i = 0; i < 3; ++i)
            d.E_Marges[i]->setValue(marges.at(i));
        d.E_Marges[3]->setFocus();
        d.E_Marges[3]->selectAll();
        QTest::keyClicks(d.E_Marges[3], QString::number(marges.at(3)));

        const QString apercu = FDossier.filePath(QStringLiteral("apercu_page.pdf"));
        const QPageLayout vu = ApercuEnPdf(d, apercu);
        QCOMPARE(d.Modele().Page.MargeBas, marges.at(3));
        QCOMPARE(vu.pageSize().id(), papier == QLatin1String("A3") ? QPageSize::A3 : QPageSize::Letter);
        QCOMPARE(vu.orientation(), paysage ? QPageLayout::Landscape : QPageLayout::Portrait);
        QCOMPARE(vu.margins(QPageLayout::Millimeter), QMarginsF(marges.at(0), marges.at(1), marges.at(2), marges.at(3)));
        QVERIFY(d.Enregistrer());
        QVERIFY2(FCapture.isEmpty(), qPrintable(FCapture.join('\n')));

        const QString pdf = FDossier.filePath(QStringLiteral("page.pdf"));
        const QString xlsx = FDossier.filePath(QStringLiteral("page.xlsx"));
        ExporterEtat(jeu, CODE, LIBELLE, SPECS, QStringLiteral("Production de mars"), QStringLiteral("S"), pdf, true);
        ExporterEtat(jeu, CODE, LIBELLE, SPECS, QStringLiteral("Production de mars"), QStringLiteral("S"), xlsx, false);
        for (const QString &f : {apercu, pdf}) {
            const QSizeF b = BoitePdf(f);
            QVERIFY2(std::fabs(b.width() - boite.width()) < 0.5 && std::fabs(b.height() - boite.height()) < 0.5,
                     qPrintable(QStringLiteral("%1 : %2 x %3").arg(f).arg(b.width()).arg(b.height())));
            const QRectF encre = EncrePdf(f);
            const QString vu = QStringLiteral("%1 : texte de %2,%3 à %4,%5").arg(f).arg(encre.left()).arg(encre.top())
                                   .arg(encre.right()).arg(encre.bottom());
            QVERIFY2(!encre.isEmpty(), qPrintable(vu));
            // Words are boxed by their font's ascent, which may rise a little above the cell
            // that holds them: half a point of leeway (the default margins are 8 mm).
            const double jeu = 0.5;
            QVERIFY2(encre.left() >= marges.at(0) * PT_PAR_MM - jeu && encre.top() >= marges.at(1) * PT_PAR_MM - jeu,
                     qPrintable(vu));
            QVERIFY2(encre.bottom() <= b.height() - marges.at(3) * PT_PAR_MM + jeu, qPrintable(vu));
            if (tientEnLargeur)
                QVERIFY2(encre.right() <= b.width() - marges.at(2) * PT_PAR_MM + jeu, qPrintable(vu));
        }
        const QMap<QString, QString> mise = AttributsFeuille(xlsx, QStringLiteral("pageSetup"));
        QCOMPARE(mise.value(QStringLiteral("paperSize")), codeExcel);
        QCOMPARE(mise.value(QStringLiteral("orientation")), paysage ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        const QMap<QString, QString> m = AttributsFeuille(xlsx, QStringLiteral("pageMargins"));
        const QStringList cotes = {QStringLiteral("left"), QStringLiteral("top"), QStringLiteral("right"), QStringLiteral("bottom")};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(std::fabs(m.value(cotes.at(i)).toDouble() - marges.at(i) / 25.4) < 1e-6,
                     qPrintable(cotes.at(i) + QStringLiteral(" = ") + m.value(cotes.at(i))));
    }

    // Margins the page cannot take: the controls stop at the limit the reader accepts; a
    // margin or a paper that would leave no room to print is refused, nothing changes.
    void margesRefusees()
    {
        const TJeuDonnees jeu = Jeu(2);
        auto e = Prepare(jeu);
        TFicheConcepteurEtat d(*e);
        d.MiseEnPage();
        for (QDoubleSpinBox *m : d.E_Marges) {
            QCOMPARE(m->minimum(), 0.0);
            QCOMPARE(m->maximum(), MARGE_MAX);
        }
        d.E_Marges[0]->setValue(MARGE_MAX + 20);
        QCOMPARE(d.Modele().Page.MargeGauche, MARGE_MAX);
        d.E_Marges[0]->setValue(70);
        d.E_Marges[2]->setValue(70);
        d.C_Orientation->setCurrentIndex(0); // A4 portrait: 70 mm left between them
        QCOMPARE(d.Modele().Page.LargeurMm, 210.0);
        const TPageEtat avant = d.Modele().Page;
        const QString refus = QStringLiteral("ATTENTION Mise en page refusée : les marges ne laissent pas de place pour imprimer.");
        d.C_Papier->setCurrentIndex(d.C_Papier->findText(QStringLiteral("A5"), Qt::MatchStartsWith)); // 8 mm left
        QCOMPARE(d.Modele().Page, avant);
        QVERIFY(d.C_Papier->currentText().startsWith(QStringLiteral("A4")));
        d.E_Marges[0]->setValue(MARGE_MAX); // 40 mm left
        const TPageEtat large = d.Modele().Page;
        QCOMPARE(large.MargeGauche, MARGE_MAX);
        d.E_Marges[2]->setValue(MARGE_MAX); // 10 mm left
        QCOMPARE(d.Modele().Page, large);
        QCOMPARE(d.E_Marges[2]->value(), 70.0);
        QCOMPARE(FCapture.size(), 2);
        for (const QString &vu : FCapture)
            QVERIFY2(vu.startsWith(refus), qPrintable(vu));
        // what is left still reads
        QCOMPARE(LireModeleEtat(EcrireModeleEtat(d.Modele())).Page, large);
    }

    // Bands added and removed in the designer: removed with their cells, the data band
    // kept with a message; the preview, the PDF and the workbook print what is left.
    void concepteurBandes()
    {
        const TJeuDonnees jeu = Jeu(3);
        auto e = Prepare(jeu);
        TFicheConcepteurEtat d(*e);
        QVERIFY(Montrer(d, *e));
        TCanevasEtat *cv = d.Canevas();
        auto genres = [&d] {
            QStringList g;
            for (const TBandeEtat &b : d.Modele().Bandes)
                g << MotBande(b.Genre);
            return g.join(' ');
        };
        cv->Choisir(3, 1); // a cell of the summary: its band goes
        d.SupprimerBande();
        cv->Choisir(0, -1);
        d.SupprimerBande();
        QCOMPARE(genres(), QStringLiteral("entete_page donnees pied_page"));
        cv->Choisir(1, -1);
        d.SupprimerBande();
        QCOMPARE(FCapture, QStringList{QStringLiteral("ATTENTION La bande « Données (Rapport) » ne peut pas être supprimée : "
                                                      "elle imprime les lignes du rapport.")});
        QCOMPARE(genres(), QStringLiteral("entete_page donnees pied_page"));
        // The title comes back empty, above the header; the menu offers only missing kinds.
        QAction *titre = d.M_Bandes->actions().at(0);
        Q_EMIT d.M_Bandes->aboutToShow();
        QVERIFY(titre->isEnabled());
        QVERIFY(!d.M_Bandes->actions().at(2)->isEnabled());
        titre->trigger();
        QCOMPARE(genres(), QStringLiteral("titre entete_page donnees pied_page"));
        QCOMPARE(cv->BandeChoisie(), 0);
        QVERIFY(d.Modele().Bandes.at(0).Cellules.isEmpty());
        d.AjouterCellule();
        d.E_Texte->setText(QStringLiteral("Visa du chef de poste"));
        Q_EMIT d.E_Texte->editingFinished();
        // The footer goes too, then undo brings it back with its cells.
        cv->Choisir(3, -1);
        d.SupprimerBande();
        d.Annuler();
        QCOMPARE(d.Modele().Bandes.at(3).Cellules.size(), 2);
        d.Retablir();
        QCOMPARE(genres(), QStringLiteral("titre entete_page donnees"));

        auto verifier = [](const QString &texte, const QString &ou) {
            QVERIFY2(texte.contains(QStringLiteral("Visa du chef de poste")), qPrintable(ou + texte));
            QVERIFY2(texte.contains(QStringLiteral("Casse moulage")), qPrintable(ou + texte)); // header kept
            for (const QString &parti : {QStringLiteral("Production de mars"), QStringLiteral("Total"), QStringLiteral("Page 1")})
                QVERIFY2(!texte.contains(parti), qPrintable(ou + parti));
        };
        const QString apercu = FDossier.filePath(QStringLiteral("apercu_bandes.pdf"));
        ApercuEnPdf(d, apercu);
        verifier(PdfTexte(apercu), QStringLiteral("aperçu : "));
        QVERIFY(d.Enregistrer());
        QCOMPARE(LireModeleEtat(Stocke()), d.Modele());
        const QString pdf = FDossier.filePath(QStringLiteral("bandes.pdf"));
        const QString xlsx = FDossier.filePath(QStringLiteral("bandes.xlsx"));
        ExporterEtat(jeu, CODE, LIBELLE, SPECS, QStringLiteral("Production de mars"), QStringLiteral("S"), pdf, true);
        ExporterEtat(jeu, CODE, LIBELLE, SPECS, QStringLiteral("Production de mars"), QStringLiteral("S"), xlsx, false);
        verifier(PdfTexte(pdf), QStringLiteral("PDF : "));
        const TFeuille c = LireFeuille(xlsx);
        QStringList textes;
        for (const TCellule &cel : c.cellules)
            textes << cel.texte;
        verifier(textes.join('\n'), QStringLiteral("Excel : "));
        QCOMPARE(c["A1"].texte, QStringLiteral("Visa du chef de poste"));
        QVERIFY(AttributsFeuille(xlsx, QStringLiteral("oddFooter")).isEmpty() // no footer band, no page footer
                && !LireZip(xlsx).value(QStringLiteral("xl/worksheets/sheet1.xml")).contains("oddFooter"));
    }
};

QTEST_MAIN(TestEtats)
#include "test_etats.moc"
