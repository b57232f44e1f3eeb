// Generic input dialog: layout, required fields, read-back rules, number limits.
#include "ui/Dialogue.h"
#include "core/Formats.h"
#include "base/U_Langue.h"
#include "ui/EditeursChamps.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

struct TCapture {
    QStringList lignes;
    TCapture()
    {
        DefinirModeAutoTest(true, [this](const QString &l) { lignes << l; });
    }
    ~TCapture() { DefinirModeAutoTest(false); }
};

QLabel *Libelle(const TDialogueForm &f, const QString &texte)
{
    for (QLabel *l : f.findChildren<QLabel *>())
        if (l->text() == texte)
            return l;
    return nullptr;
}

QPushButton *BoutonNomme(const TDialogueForm &f, const QString &texte)
{
    for (QPushButton *b : f.findChildren<QPushButton *>())
        if (b->text() == texte)
            return b;
    return nullptr;
}

} // namespace

class TestDialogue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void disposition();
    void largeurLibelles_data();
    void largeurLibelles();
    void obligatoires_data();
    void obligatoires();
    void obligatoireEnArabe();
    void lectureDesValeurs();
    void listes_data();
    void listes();
    void nombres_data();
    void nombres();
    void modeAutoTest();
};

void TestDialogue::disposition()
{
    QVector<TChamp> champs = {Champ("Nom complet", gcTexte, {}, true), Champ("Identifiant", gcTexte, "chef", true),
                              Champ("Commentaire", gcMemo)};
    champs[1].LectureSeule = true;
    TDialogueForm f(QStringLiteral("Nouvel utilisateur"), champs, QStringLiteral("Explication du dialogue."), 300);
    const int L = 190;
    QCOMPARE(f.LargeurLibelles(), L);
    QCOMPARE(f.width(), L + 216); // widened: 300 < L + 216
    QCOMPARE(f.windowTitle(), QStringLiteral("Nouvel utilisateur"));

    QLabel *explication = Libelle(f, QStringLiteral("Explication du dialogue."));
    QVERIFY(explication && explication->wordWrap());
    QCOMPARE(explication->geometry().topLeft(), QPoint(16, 16));
    QCOMPARE(explication->width(), f.width() - 32);

    // Required marker only on the editable required field.
    QVERIFY(Libelle(f, QStringLiteral("Nom complet *")));
    QVERIFY(Libelle(f, QStringLiteral("Identifiant")));
    QVERIFY(!Libelle(f, QStringLiteral("Identifiant *")));
    QVERIFY(!f.Editeurs.at(1)->isEnabled());

    int y = explication->geometry().bottom() + 1 + 12;
    for (int i = 0; i < f.Editeurs.size(); ++i) {
        QWidget *e = f.Editeurs.at(i);
        QCOMPARE(e->geometry().topLeft(), QPoint(L, y));
        QCOMPARE(e->width(), f.width() - L - 16);
        y += qMax(e->height(), 26) + 10;
    }
    QCOMPARE(f.Editeurs.at(2)->height(), 90);
    QCOMPARE(f.height(), y + 54 + 10);

    QPushButton *valider = BoutonNomme(f, QStringLiteral("Valider"));
    QPushButton *annuler = BoutonNomme(f, QStringLiteral("Annuler"));
    QVERIFY(valider && annuler);
    QCOMPARE(annuler->parentWidget()->height(), 54);
    QCOMPARE(annuler->parentWidget()->y(), f.height() - 54);
    QCOMPARE(annuler->geometry(), QRect(f.width() - 136, 11, 120, 32));
    QCOMPARE(valider->geometry(), QRect(f.width() - 264, 11, 120, 32));
    QVERIFY(valider->isDefault());
    QCOMPARE(valider->property("tag").toInt(), 1);
}

void TestDialogue::largeurLibelles_data()
{
    QTest::addColumn<QString>("libelle");
    QTest::addColumn<bool>("obligatoire");
    QTest::addColumn<int>("largeur");
    QTest::newRow("court") << "Nom" << false << 500;
    QTest::newRow("long") << "Quantité théorique calculée à partir du compteur coupeur" << false << 300;
    QTest::newRow("long obligatoire") << "Quantité théorique calculée à partir du compteur coupeur" << true << 900;
}

void TestDialogue::largeurLibelles()
{
    QFETCH(QString, libelle);
    QFETCH(bool, obligatoire);
    QFETCH(int, largeur);
    QVector<TChamp> champs = {Champ(libelle, gcTexte, {}, obligatoire)};
    TDialogueForm f(QStringLiteral("T"), champs, QString(), largeur);
    const QString affiche = obligatoire ? libelle + QStringLiteral(" *") : libelle;
    const int L = qMax(190, f.fontMetrics().horizontalAdvance(affiche) + 40);
    QCOMPARE(f.LargeurLibelles(), L);
    QCOMPARE(f.width(), qMax(largeur, L + 216));
    QCOMPARE(f.Editeurs.at(0)->x(), L);
}

void TestDialogue::obligatoires_data()
{
    QTest::addColumn<int>("genre");
    QTest::addColumn<QVariant>("valeur");
    QTest::addColumn<bool>("lectureSeule");
    QTest::addColumn<bool>("accepte");
    QTest::newRow("texte d'espaces") << int(gcTexte) << QVariant("   ") << false << false;
    QTest::newRow("texte rempli") << int(gcTexte) << QVariant(" Ali ") << false << true;
    QTest::newRow("mot de passe d'espaces") << int(gcMotDePasse) << QVariant("  ") << false << false;
    QTest::newRow("nombre vide") << int(gcEntier) << QVariant() << false << false;
    QTest::newRow("nombre zéro") << int(gcEntier) << QVariant(0) << false << true;
    QTest::newRow("date vide") << int(gcDate) << QVariant() << false << false;
    QTest::newRow("heure vide") << int(gcHeure) << QVariant() << false << false;
    QTest::newRow("mémo d'espaces") << int(gcMemo) << QVariant("\n  \n") << false << false;
    QTest::newRow("case décochée") << int(gcCase) << QVariant(false) << false << true;
    QTest::newRow("lecture seule vide") << int(gcTexte) << QVariant() << true << true;
}

void TestDialogue::obligatoires()
{
    QFETCH(int, genre);
    QFETCH(QVariant, valeur);
    QFETCH(bool, lectureSeule);
    QFETCH(bool, accepte);
    QVector<TChamp> champs = {Champ("Motif", gcTexte, "ok", true), Champ("Nom complet", TGenreChamp(genre), valeur, true)};
    champs[1].LectureSeule = lectureSeule;
    TDialogueForm f(QStringLiteral("T"), champs, QString(), 400);
    f.show();
    TCapture c;
    f.Valider();
    QCOMPARE(f.result() == QDialog::Accepted, accepte);
    if (accepte) {
        QVERIFY(c.lignes.isEmpty());
    } else {
        QCOMPARE(c.lignes, QStringList{QStringLiteral("ATTENTION Le champ « Nom complet » est obligatoire.")});
        QCOMPARE(f.focusWidget() == f.Editeurs.at(1) || f.Editeurs.at(1)->isAncestorOf(f.focusWidget()), true);
        QVERIFY(f.isVisible());
    }
}

// The warning is composed in French and translated once: the label, already shown in
// Arabic, must not leave the sentence around it in French.
void TestDialogue::obligatoireEnArabe()
{
    DefinirLangue(QStringLiteral("AR"));
    QVector<TChamp> champs = {Champ("Nom complet", gcTexte, QVariant(), true)};
    TDialogueForm f(QStringLiteral("T"), champs, QString(), 400);
    f.show();
    TCapture c;
    f.Valider();
    DefinirLangue(QStringLiteral("FR"));
    QCOMPARE(c.lignes.size(), 1);
    QVERIFY2(!c.lignes.at(0).contains(QStringLiteral("Le champ")), qPrintable(c.lignes.at(0)));
    QVERIFY2(!c.lignes.at(0).contains(QStringLiteral("obligatoire")), qPrintable(c.lignes.at(0)));
    QVERIFY(c.lignes.at(0).contains(Traduire(QStringLiteral("Nom complet"))) || c.lignes.at(0).contains(QStringLiteral("«")));
}

void TestDialogue::lectureDesValeurs()
{
    QVector<TChamp> champs = {Champ("Texte", gcTexte),        Champ("Mot de passe", gcMotDePasse),
                              Champ("Date", gcDate),          Champ("Date vide", gcDate, QDate(2026, 1, 2)),
                              Champ("Heure", gcHeure),        Champ("Case", gcCase, true),
                              Champ("Mémo", gcMemo),          Champ("Vide", gcTexte, "effacé"),
                              Champ("Décimal", gcDecimal)};
    TDialogueForm f(QStringLiteral("T"), champs, QString(), 400);
    static_cast<QLineEdit *>(f.Editeurs[0])->setText(QStringLiteral("  Four 2  "));
    static_cast<QLineEdit *>(f.Editeurs[1])->setText(QStringLiteral(" secret "));
    static_cast<TEditeurDate *>(f.Editeurs[2])->setDate(QDate(2026, 12, 11));
    static_cast<TEditeurDate *>(f.Editeurs[3])->DefinirValeur(QVariant());
    QTest::keyClicks(f.Editeurs[4], QStringLiteral("7:5"));
    static_cast<QCheckBox *>(f.Editeurs[5])->setChecked(false);
    static_cast<QPlainTextEdit *>(f.Editeurs[6])->setPlainText(QStringLiteral("\n ligne 1\nligne 2  \n"));
    static_cast<QLineEdit *>(f.Editeurs[7])->clear();
    QTest::keyClicks(f.Editeurs[8], QStringLiteral("12,75"));
    f.Valider();
    QCOMPARE(f.result(), int(QDialog::Accepted));
    const QVector<TChamp> &r = f.Champs;
    QCOMPARE(r[0].Valeur, QVariant(QStringLiteral("Four 2")));
    QCOMPARE(r[1].Valeur, QVariant(QStringLiteral(" secret "))); // a password is kept as typed
    QCOMPARE(r[2].Valeur, QVariant(QDate(2026, 12, 11)));
    QVERIFY(r[3].Valeur.isNull());
    QCOMPARE(r[4].Valeur, QVariant(QTime(7, 5)));
    QCOMPARE(r[5].Valeur, QVariant(false));
    QCOMPARE(r[6].Valeur, QVariant(QStringLiteral("ligne 1\nligne 2")));
    QVERIFY(r[7].Valeur.isNull());
    QCOMPARE(r[8].Valeur.toDouble(), 12.75);
}

void TestDialogue::listes_data()
{
    QTest::addColumn<QVariantList>("valeurs");
    QTest::addColumn<QVariant>("initiale");
    QTest::addColumn<int>("selection"); // index shown at opening
    QTest::addColumn<QVariant>("lue");  // value read back after choosing item 2
    QTest::newRow("sans valeurs : l'index") << QVariantList{} << QVariant(1) << 1 << QVariant(2);
    QTest::newRow("avec valeurs : la valeur") << QVariantList{"M", "A", "N"} << QVariant("A") << 1 << QVariant("N");
    QTest::newRow("comparées en texte") << QVariantList{10, 20, 30} << QVariant("20") << 1 << QVariant(30);
    QTest::newRow("valeur inconnue : rien") << QVariantList{"M", "A", "N"} << QVariant("X") << -1 << QVariant("N");
    QTest::newRow("moins de valeurs que d'éléments") << QVariantList{"M"} << QVariant() << -1 << QVariant(2);
}

void TestDialogue::listes()
{
    QFETCH(QVariantList, valeurs);
    QFETCH(QVariant, initiale);
    QFETCH(int, selection);
    QFETCH(QVariant, lue);
    QVector<TChamp> champs = {ChampListe("Poste", {"Matin", "Après-midi", "Nuit"}, valeurs, initiale)};
    QVERIFY(champs[0].Obligatoire);
    TDialogueForm f(QStringLiteral("T"), champs, QString(), 400);
    auto *liste = static_cast<QComboBox *>(f.Editeurs[0]);
    QCOMPARE(liste->currentIndex(), selection);
    QCOMPARE(liste->itemText(1), QStringLiteral("Après-midi"));
    if (selection < 0) {
        TCapture c;
        f.Valider(); // nothing selected: required
        QCOMPARE(c.lignes.size(), 1);
        QVERIFY(f.result() != QDialog::Accepted);
    }
    liste->setCurrentIndex(2);
    f.Valider();
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(f.Champs[0].Valeur, lue);
}

void TestDialogue::nombres_data()
{
    QTest::addColumn<int>("genre");
    QTest::addColumn<double>("min");
    QTest::addColumn<QString>("frappe");
    QTest::addColumn<QVariant>("lue");    // Null: the dialog refuses "Valider"
    QTest::addColumn<QString>("message"); // what the refusal says
    QTest::newRow("pas de signe moins par défaut") << int(gcEntier) << 0.0 << "-5" << QVariant(qlonglong(5)) << "";
    QTest::newRow("Min abaissé") << int(gcEntier) << -10.0 << "-5" << QVariant(qlonglong(-5)) << "";
    // Out of the range: refused with the field and its range, never brought into it.
    QTest::newRow("sous Min refusé") << int(gcEntier) << -10.0 << "-50" << QVariant()
                                     << QStringLiteral("ATTENTION La valeur de « Nombre de wagons » doit être comprise entre -10 et %1.")
                                               .arg(TexteNombre(999999999));
    QTest::newRow("au-delà de Max refusé") << int(gcEntier) << 0.0 << "12345678901" << QVariant()
                                           << QStringLiteral("ATTENTION La valeur de « Nombre de wagons » doit être comprise entre 0 et %1.")
                                                  .arg(TexteNombre(999999999));
    QTest::newRow("Max juste") << int(gcEntier) << 0.0 << "999999999" << QVariant(qlonglong(999999999)) << "";
    QTest::newRow("entier : pas de décimales") << int(gcEntier) << 0.0 << "12,5" << QVariant(qlonglong(125)) << "";
    QTest::newRow("décimal à virgule") << int(gcDecimal) << 0.0 << "2,45" << QVariant(2.45) << "";
    QTest::newRow("décimal à point") << int(gcDecimal) << 0.0 << "2.5" << QVariant(2.5) << "";
    QTest::newRow("lettres refusées") << int(gcDecimal) << 0.0 << "1a2" << QVariant(12.0) << "";
}

void TestDialogue::nombres()
{
    QFETCH(int, genre);
    QFETCH(double, min);
    QFETCH(QString, frappe);
    QFETCH(QVariant, lue);
    QFETCH(QString, message);
    QVector<TChamp> champs = {Champ("Nombre de wagons", TGenreChamp(genre))};
    QCOMPARE(champs[0].Min, 0.0);
    QCOMPARE(champs[0].Max, 999999999.0);
    champs[0].Min = min;
    TDialogueForm f(QStringLiteral("T"), champs, QString(), 400);
    QTest::keyClicks(f.Editeurs[0], frappe);
    TCapture c;
    f.Valider();
    if (lue.isNull()) {
        QCOMPARE(c.lignes, QStringList{message});
        QVERIFY(f.result() != QDialog::Accepted);
        QVERIFY(f.Champs[0].Valeur.isNull());
        QCOMPARE(qobject_cast<QLineEdit *>(f.Editeurs[0])->text(), frappe); // kept as typed
    } else {
        QVERIFY(c.lignes.isEmpty());
        QCOMPARE(f.Champs[0].Valeur, lue);
    }
}

void TestDialogue::modeAutoTest()
{
    TCapture c;
    QVector<TChamp> champs = {Champ("Motif", gcTexte, "initial", true)};
    QVERIFY(Dialogue(QStringLiteral("Motif de la réouverture"), champs));
    QCOMPARE(c.lignes, QStringList{QStringLiteral("DIALOGUE Motif de la réouverture")});
    QCOMPARE(champs[0].Valeur, QVariant(QStringLiteral("initial")));
}

QTEST_MAIN(TestDialogue)
#include "test_dialogue.moc"
