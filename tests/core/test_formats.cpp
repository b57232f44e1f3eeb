// Column definitions and value display rules of grids and reports.
#include "core/Formats.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTest>

namespace {
const QString NBSP = QString(QChar(0x00A0));
}

class TestFormats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The cases below read French separators whatever this machine's settings.
    void initTestCase() { DefinirSeparateursNombres({QStringLiteral(","), NBSP}); }
    void cleanupTestCase() { DefinirSeparateursNombres({}); }
    void separateursDuPoste();
    void texteNombre_data();
    void texteNombre();
    void definitionColonne_data();
    void definitionColonne();
    void masque_data();
    void masque();
    void texteValeur_data();
    void texteValeur();
    void resumes_data();
    void resumes();
    void identifiants();
};

void TestFormats::definitionColonne_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("champ");
    QTest::addColumn<QString>("titre");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("traduire");
    QTest::addColumn<bool>("groupe");
    QTest::addColumn<int>("largeurMin");
    QTest::addColumn<QString>("resumes"); // S/M/C in order

    QTest::newRow("champ seul") << "produit" << "produit" << "" << "" << false << false << 0 << "";
    QTest::newRow("titre") << "nb_wagons|Wagons" << "nb_wagons" << "Wagons" << "" << false << false << 0 << "";
    QTest::newRow("format minuscule") << "taux|Casse (%)|p" << "taux" << "Casse (%)" << "P" << false << false << 0 << "";
    QTest::newRow("tous les drapeaux") << "briques|Briques|N0|TSMCG L=120" << "briques" << "Briques" << "N0" << true
                                       << true << 120 << "SMC";
    QTest::newRow("L= quatre chiffres au plus") << "x|X||L=123456" << "x" << "X" << "" << false << false << 1234 << "";
    QTest::newRow("L= sans chiffre") << "x|X||L=S" << "x" << "X" << "" << false << false << 0 << "S";
    QTest::newRow("ordre des résumés") << "x|X|N2|cs" << "x" << "X" << "N2" << false << false << 0 << "CS";
    QTest::newRow("parties vides") << "date_op|Date|DT|" << "date_op" << "Date" << "DT" << false << false << 0 << "";
}

void TestFormats::definitionColonne()
{
    QFETCH(QString, definition);
    QFETCH(QString, champ);
    const TSpecColonne s = LireSpecColonne(definition);
    QCOMPARE(s.Champ, champ);
    QFETCH(QString, titre);
    QFETCH(QString, format);
    QFETCH(bool, traduire);
    QFETCH(bool, groupe);
    QFETCH(int, largeurMin);
    QFETCH(QString, resumes);
    QCOMPARE(s.Titre, titre);
    QCOMPARE(s.Format, format);
    QCOMPARE(s.Traduire, traduire);
    QCOMPARE(s.Groupe, groupe);
    QCOMPARE(s.LargeurMin, largeurMin);
    QString r;
    for (TResume x : s.Resumes)
        r += x == TResume::Somme ? u'S' : x == TResume::Moyenne ? u'M' : u'C';
    QCOMPARE(r, resumes);
}

// The workstation's separators, French ones when it sets none.
void TestFormats::separateursDuPoste()
{
    DefinirSeparateursNombres({});
    const QLocale avant;
    struct Cas {
        QLocale poste;
        TSeparateursNombres attendus;
    };
    for (const Cas &c : {Cas{QLocale::c(), {QStringLiteral(","), NBSP}},
                         Cas{QLocale(QLocale::French, QLocale::France), {QStringLiteral(","), QStringLiteral("\u202F")}},
                         Cas{QLocale(QLocale::English, QLocale::UnitedStates), {QStringLiteral("."), QStringLiteral(",")}},
                         Cas{QLocale(QLocale::German, QLocale::Switzerland), {QStringLiteral("."), QStringLiteral("’")}}}) {
        QLocale::setDefault(c.poste);
        QVERIFY2(SeparateursNombres() == c.attendus, qPrintable(c.poste.name()));
        QCOMPARE(LocaleNombres().decimalPoint(), c.attendus.Decimale);
    }
    QLocale::setDefault(avant);
    DefinirSeparateursNombres({QStringLiteral(","), NBSP});
}

void TestFormats::texteNombre_data()
{
    QTest::addColumn<QString>("decimale");
    QTest::addColumn<QString>("milliers");
    QTest::addColumn<double>("valeur");
    QTest::addColumn<int>("decimales");
    QTest::addColumn<QString>("attendu");
    QTest::newRow("français, entier") << "," << NBSP << 3872256.0 << 0 << "3" + NBSP + "872" + NBSP + "256";
    QTest::newRow("français, décimales") << "," << NBSP << 1404.125 << 2 << "1" + NBSP + "404,13";
    QTest::newRow("anglais") << "." << "," << 3872256.5 << 1 << "3,872,256.5";
    QTest::newRow("négatif") << "." << "," << -1234.0 << 0 << "-1,234";
    QTest::newRow("petit") << "," << NBSP << 12.0 << 3 << "12,000";
}

void TestFormats::texteNombre()
{
    QFETCH(QString, decimale);
    QFETCH(QString, milliers);
    QFETCH(double, valeur);
    QFETCH(int, decimales);
    QFETCH(QString, attendu);
    DefinirSeparateursNombres({decimale, milliers});
    QCOMPARE(TexteNombre(valeur, decimales), attendu);
    // Grids (masks) write the same text.
    QCOMPARE(FormaterMasque(valeur, decimales == 0 ? QStringLiteral("#,##0") : "#,##0." + QString(decimales, QLatin1Char('0'))),
             attendu);
    DefinirSeparateursNombres({QStringLiteral(","), NBSP});
}

void TestFormats::masque_data()
{
    QTest::addColumn<double>("valeur");
    QTest::addColumn<QString>("masque");
    QTest::addColumn<QString>("attendu");
    QTest::newRow("N0 milliers") << 1234567.4 << "#,##0" << "1" + NBSP + "234" + NBSP + "567";
    QTest::newRow("N0 arrondi") << 999.5 << "#,##0" << "1" + NBSP + "000";
    QTest::newRow("N2") << 1234.5 << "#,##0.00" << "1" + NBSP + "234,50";
    QTest::newRow("N3 petit") << 0.0125 << "#,##0.000" << "0,013";
    QTest::newRow("N4") << 2.5 << "#,##0.0000" << "2,5000";
    QTest::newRow("négatif") << -1234.25 << "#,##0.00" << "-1" + NBSP + "234,25";
    QTest::newRow("moins zéro") << -0.0004 << "#,##0.00" << "0,00";
    QTest::newRow("pourcentage sans multiplier") << 3.5 << "0.000 %" << "3,500 %";
    QTest::newRow("0.### entier") << 12.0 << "0.###" << "12";
    QTest::newRow("0.### décimales") << 12.3456 << "0.###" << "12,346";
    QTest::newRow("0.### sans milliers") << 12345.0 << "0.###" << "12345";
}

void TestFormats::masque()
{
    QFETCH(double, valeur);
    QFETCH(QString, masque);
    QFETCH(QString, attendu);
    QCOMPARE(FormaterMasque(valeur, masque), attendu);
}

void TestFormats::texteValeur_data()
{
    QTest::addColumn<QVariant>("valeur");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("identifiant");
    QTest::addColumn<QString>("attendu");
    const QDateTime dt(QDate(2026, 12, 1), QTime(22, 5, 31));
    QTest::newRow("nul") << QVariant(QMetaType(QMetaType::Double)) << "N2" << false << "";
    QTest::newRow("booléen vrai") << QVariant(true) << "" << false << "Oui";
    QTest::newRow("booléen faux") << QVariant(false) << "" << false << "Non";
    QTest::newRow("date") << QVariant(QDate(2026, 12, 1)) << "" << false << "01/12/2026";
    QTest::newRow("date et heure sans code") << QVariant(dt) << "" << false << "01/12/2026";
    QTest::newRow("DT") << QVariant(dt) << "DT" << false << "01/12/2026 22:05";
    QTest::newRow("H sur date et heure") << QVariant(dt) << "H" << false << "22:05";
    QTest::newRow("heure seule") << QVariant(QTime(6, 0)) << "" << false << "06:00";
    QTest::newRow("nombre sans code") << QVariant(1234.5) << "" << false << "1234,5";
    QTest::newRow("nombre N0") << QVariant(qlonglong(12500)) << "N0" << false << "12" + NBSP + "500";
    QTest::newRow("P") << QVariant(12.34567) << "P" << false << "12,346 %";
    QTest::newRow("identifiant brut") << QVariant(12500) << "" << true << "12500";
    QTest::newRow("identifiant décimal") << QVariant(2.5) << "" << true << "2,5";
    QTest::newRow("texte") << QVariant(QStringLiteral("DRAFT")) << "N2" << false << "DRAFT";
}

void TestFormats::texteValeur()
{
    QFETCH(QVariant, valeur);
    QFETCH(QString, code);
    QFETCH(bool, identifiant);
    const TGenreValeur genre = GenreDeType(valeur.metaType());
    QFETCH(QString, attendu);
    QCOMPARE(TexteValeur(valeur, genre, code, identifiant, false), attendu);
}

void TestFormats::resumes_data()
{
    QTest::addColumn<int>("resume");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("masque");
    QTest::newRow("compte sur N2") << int(TResume::Compte) << "N2" << "#,##0";
    QTest::newRow("somme N0") << int(TResume::Somme) << "N0" << "#,##0";
    QTest::newRow("moyenne N0") << int(TResume::Moyenne) << "N0" << "#,##0";
    QTest::newRow("somme N3") << int(TResume::Somme) << "N3" << "#,##0.000";
    QTest::newRow("moyenne P") << int(TResume::Moyenne) << "P" << "0.000 %";
    QTest::newRow("somme N4") << int(TResume::Somme) << "N4" << "#,##0.00";
    QTest::newRow("somme sans code") << int(TResume::Somme) << "" << "#,##0.00";
}

void TestFormats::resumes()
{
    QFETCH(int, resume);
    QFETCH(QString, code);
    QFETCH(QString, masque);
    QCOMPARE(MasqueResume(TResume(resume), code), masque);
}

void TestFormats::identifiants()
{
    for (const char *n : {"id", "ID", "Dossier_Id", "statut_libelle", "equipe_apres_midi", "login", "section"})
        QVERIFY2(EstChampIdentifiant(QString::fromLatin1(n)), n);
    for (const char *n : {"identifiant", "briques", "date_op", "statuts", ""})
        QVERIFY2(!EstChampIdentifiant(QString::fromLatin1(n)), n);
}

QTEST_GUILESS_MAIN(TestFormats)
#include "test_formats.moc"
