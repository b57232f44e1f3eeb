// Data grid: column presentation, grouping and summaries, widths, current row kept
// across reloads, filters, find and incremental search.
#include "JeuxEssai.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"
#include "ui/GrilleParties.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString NBSP = QString(QChar(0x00A0));

struct TBanc {
    QWidget fenetre;
    TVueGrille *vue;
    TBanc(const TJeuDonnees &jeu, const QStringList &specs)
    {
        fenetre.resize(1000, 600);
        vue = CreerGrille(&fenetre);
        vue->Modele()->Charger(jeu);
        PreparerColonnes(vue, specs);
        fenetre.show();
    }
    TModeleGrille *m() const { return vue->Modele(); }
    int col(const char *champ) const { return m()->ColonneDuChamp(QString::fromLatin1(champ)); }
    QModelIndex groupe(int r) const { return m()->index(r, 0); }
    int idCourant() const { return m()->Jeu().Valeur(vue->LigneCourante(), 0).toInt(); }
};
} // namespace

class TestGrille : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void presentation_data();
    void presentation();
    void colonnesCreeesUneFois();
    void groupesEtResumes();
    void largeurs_data();
    void largeurs();
    void largeursDates();
    void ligneCouranteConservee();
    void ligneCouranteSansCle();
    void rechargementParRequete();
    void filtresEtRecherche();
    void rechercheIncrementale();
    void triEtVue();
    void retourALaLigne();
};

void TestGrille::presentation_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<int>("ligne");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<bool>("centre");
    QTest::addColumn<bool>("gras");
    QTest::newRow("N0") << "briques|Briques|N0" << 0 << "12" + NBSP + "000" << true << false;
    QTest::newRow("P en gras") << "taux|Casse (%)|P" << 1 << "4,000 %" << true << true;
    QTest::newRow("P nul") << "taux|Casse (%)|P" << 4 << "" << true << true;
    QTest::newRow("D") << "date_op|Date|D" << 2 << "02/12/2026" << true << false;
    QTest::newRow("DT") << "saisi_le|Saisi le|DT" << 0 << "01/12/2026 07:30" << true << false;
    QTest::newRow("H") << "saisi_le|Heure|H" << 1 << "07:30" << true << false;
    QTest::newRow("heure sans code") << "heure|Heure" << 2 << "06:02" << true << false;
    QTest::newRow("identifiant") << "id|N°|N0" << 0 << "10" << true << false;
    QTest::newRow("booléen") << "valide|Validé" << 1 << "Non" << true << false;
    QTest::newRow("texte à gauche") << "commentaire|Commentaire" << 1 << "Casse élevée" << false << false;
    QTest::newRow("nombre sans code") << "tonnage|Tonnage" << 1 << "18,25" << true << false;
    QTest::newRow("produit traduit (identité en français)") << "produit|Produit||T" << 0 << "B12" << true << false;
}

void TestGrille::presentation()
{
    QFETCH(QString, definition);
    QFETCH(int, ligne);
    TBanc b(JeuProduction(), {definition});
    QCOMPARE(b.m()->columnCount(), 1);
    const QModelIndex i = b.m()->IndexLigne(ligne, 0);
    QFETCH(QString, texte);
    QCOMPARE(i.data().toString(), texte);
    const int a = i.data(Qt::TextAlignmentRole).toInt();
    QFETCH(bool, centre);
    QCOMPARE(bool(a & Qt::AlignHCenter), centre);
    QFETCH(bool, gras);
    QCOMPARE(i.data(Qt::FontRole).value<QFont>().bold(), gras);
    QCOMPARE(b.m()->headerData(0, Qt::Horizontal).toString(), LireSpecColonne(definition).Titre);
}

void TestGrille::colonnesCreeesUneFois()
{
    TBanc b(JeuProduction(), {"id|N°", "absent|Champ absent|N2", "briques|Briques|N0"});
    QCOMPARE(b.m()->columnCount(), 2);
    QCOMPARE(b.m()->TitreColonne(1), QStringLiteral("Briques"));
    // Reload with a new data set, then prepare again with another format.
    b.m()->Charger(JeuProductionRecharge());
    PreparerColonnes(b.vue, {"id|N°", "absent|Champ absent|N2", "briques|Briques|N2"});
    QCOMPARE(b.m()->columnCount(), 2);
    QCOMPARE(b.m()->IndexLigne(2, 1).data().toString(), "15" + NBSP + "500,00");
    // Preparing again with the same formats redraws nothing; a changed format redraws.
    QSignalSpy changes(b.m(), &QAbstractItemModel::dataChanged);
    PreparerColonnes(b.vue, {"id|N°", "briques|Briques|N2"});
    QCOMPARE(changes.count(), 0);
    PreparerColonnes(b.vue, {"id|N°", "briques|Briques|N0"});
    QCOMPARE(changes.count(), 1);
    QCOMPARE(b.m()->IndexLigne(2, 1).data().toString(), "15" + NBSP + "500");
}

void TestGrille::groupesEtResumes()
{
    TBanc b(JeuProduction(), {"produit|Produit||G", "id|N°||C", "briques|Briques|N0|S", "taux|Casse (%)|P|M",
                              "tonnage|Tonnage|N3|S"});
    TModeleGrille *m = b.m();
    QCOMPARE(m->rowCount(), 2); // B08, B12, in order of value
    QCOMPARE(m->TexteGroupe(b.groupe(0)), QStringLiteral("Produit : B08"));
    QCOMPARE(m->TexteGroupe(b.groupe(1)), QStringLiteral("Produit : B12"));
    QVERIFY(b.vue->isExpanded(b.groupe(0)));
    QVERIFY(b.vue->isExpanded(b.groupe(1)));
    QCOMPARE(m->rowCount(b.groupe(1)), 3);
    QVERIFY(b.vue->rootIsDecorated());
    QVERIFY(b.vue->header()->isSectionHidden(b.col("produit"))); // shown by the group rows
    QVERIFY(!b.vue->Grille()->ColonnesAffichees().contains(b.col("produit")));

    // Group summaries: sum, average without the Null, count of rows.
    QCOMPARE(m->ValeurResume(b.groupe(0), b.col("briques"), TResume::Somme).toDouble(), 17000.0);
    QCOMPARE(m->ValeurResume(b.groupe(1), b.col("briques"), TResume::Somme).toDouble(), 30000.0);
    QCOMPARE(m->ValeurResume(b.groupe(1), b.col("taux"), TResume::Moyenne).toDouble(), 3.0);
    QCOMPARE(m->ValeurResume(b.groupe(1), b.col("id"), TResume::Compte).toDouble(), 3.0);
    QCOMPARE(m->TexteResumes(b.groupe(1), b.col("briques")), "30" + NBSP + "000");
    QCOMPARE(m->TexteResumes(b.groupe(1), b.col("taux")), QStringLiteral("3,000 %"));
    QCOMPARE(m->TexteResumes(b.groupe(0), b.col("tonnage")), QStringLiteral("38,750"));
    // Footer over all rows.
    QCOMPARE(m->TexteResumes(QModelIndex(), b.col("briques")), "47" + NBSP + "000");
    QCOMPARE(m->TexteResumes(QModelIndex(), b.col("taux")), QStringLiteral("2,750 %"));
    QCOMPARE(m->TexteResumes(QModelIndex(), b.col("id")), QStringLiteral("5"));
    QVERIFY(b.vue->Grille()->Pied()->isVisible());
    QCOMPARE(b.vue->Grille()->BoiteGroupes()->Libelles(), QStringList{QStringLiteral("Produit")});

    // Summaries follow the filter.
    m->DefinirFiltre(b.col("produit"), {QStringLiteral("B08")});
    QCOMPARE(m->TexteResumes(QModelIndex(), b.col("briques")), "17" + NBSP + "000");
    m->EffacerFiltres();

    // Ungrouping gives the flat list back.
    m->Degrouper(b.col("produit"));
    QCOMPARE(m->rowCount(), 5);
    QVERIFY(!b.vue->rootIsDecorated());
    QVERIFY(!b.vue->header()->isSectionHidden(b.col("produit")));
    QVERIFY(b.vue->Grille()->BoiteGroupes()->Libelles().isEmpty());

    // A caption dropped on the group-by box groups by that column.
    QMimeData donnees;
    donnees.setData(QString::fromLatin1(TEnteteGrille::TypeGlisse), QByteArray::number(b.col("produit")));
    TBoiteGroupes *boite = b.vue->Grille()->BoiteGroupes();
    QDragEnterEvent entree(QPoint(5, 5), Qt::MoveAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(boite, &entree);
    QVERIFY(entree.isAccepted());
    QDropEvent depot(QPointF(5, 5), Qt::MoveAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(boite, &depot);
    QCOMPARE(m->ColonnesGroupes(), QVector<int>{b.col("produit")});
    QCOMPARE(m->rowCount(), 2);
}

void TestGrille::largeurs_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("contenu"); // text of every row
    QTest::addColumn<int>("attendu");
    QTest::newRow("texte très long coupé à 420") << "x|Texte" << QString(200, QLatin1Char('W')) << 420;
    QTest::newRow("L= au-delà de 420 coupé") << "x|Texte||L=900" << "a" << 420;
    QTest::newRow("L= 300") << "x|Texte||L=300" << "a" << 300;
    QTest::newRow("court : au moins 80") << "x|T" << "a" << 80;
}

void TestGrille::largeurs()
{
    QFETCH(QString, definition);
    QFETCH(QString, contenu);
    QVector<QVector<QVariant>> lignes;
    for (int i = 0; i < 250; ++i)
        lignes << QVector<QVariant>{contenu};
    TBanc b(TJeuDonnees({"x"}, {QMetaType(QMetaType::QString)}, lignes), {definition});
    QFETCH(int, attendu);
    QCOMPARE(b.vue->header()->sectionSize(0), attendu);
}

// Date columns: an empty one is still 110 wide, one showing hours 150; rows after the
// 200th are not measured (the user's best fit measures 300).
void TestGrille::largeursDates()
{
    QVector<QVector<QVariant>> lignes;
    for (int i = 0; i < 250; ++i)
        lignes << QVector<QVariant>{Nul(QMetaType::QDate), QDateTime(QDate(2026, 12, 1), QTime(6, 0)),
                                    i == 220 ? QString(300, QLatin1Char('W')) : QStringLiteral("a")};
    TBanc b(TJeuDonnees({"vide", "quand", "note"},
                        {QMetaType(QMetaType::QDate), QMetaType(QMetaType::QDateTime), QMetaType(QMetaType::QString)},
                        lignes),
            {"vide|Vide", "quand|Quand|DT", "note|Note"});
    QCOMPARE(b.vue->header()->sectionSize(0), 110);
    QCOMPARE(b.vue->header()->sectionSize(1), 150);
    QCOMPARE(b.vue->header()->sectionSize(2), 80);
    b.vue->AjusterColonne(2, 300);
    QCOMPARE(b.vue->header()->sectionSize(2), 420);
}

void TestGrille::ligneCouranteConservee()
{
    TBanc b(JeuProduction(), {"id|N°", "produit|Produit", "briques|Briques|N0"});
    QCOMPARE(b.idCourant(), 10); // first row current after the first load
    b.vue->AllerALigne(2);
    QCOMPARE(b.idCourant(), 12);
    b.m()->Charger(JeuProductionRecharge()); // id 12 is now the third row
    QCOMPARE(b.vue->LigneCourante(), 2);
    QCOMPARE(b.idCourant(), 12);
    QCOMPARE(b.m()->Texte(b.vue->LigneCourante(), 2), "15" + NBSP + "500");
    QVERIFY(b.vue->selectionModel()->isRowSelected(b.vue->currentIndex().row(), QModelIndex()));

    // The current row disappears: the first row becomes current.
    b.vue->AllerALigne(1); // id 13
    b.m()->Charger(JeuProduction());
    QCOMPARE(b.idCourant(), 13);
    b.vue->AllerALigne(1); // id 11, absent from the reloaded set
    b.m()->Charger(JeuProductionRecharge());
    QCOMPARE(b.vue->LigneCourante(), 0);
}

void TestGrille::ligneCouranteSansCle()
{
    QVector<QVector<QVariant>> lignes;
    for (int i = 0; i < 10; ++i)
        lignes << QVector<QVariant>{QStringLiteral("L%1").arg(i)};
    TBanc b(TJeuDonnees({"libelle"}, {QMetaType(QMetaType::QString)}, lignes), {"libelle|Libellé"});
    b.vue->AllerALigne(7);
    b.m()->Charger(TJeuDonnees({"libelle"}, {QMetaType(QMetaType::QString)}, lignes.mid(0, 9)));
    QCOMPARE(b.vue->LigneCourante(), 7);
    b.m()->Charger(TJeuDonnees({"libelle"}, {QMetaType(QMetaType::QString)}, lignes.mid(0, 4)));
    QCOMPARE(b.vue->LigneCourante(), 3); // kept within the rows
}

void TestGrille::rechargementParRequete()
{
    QWidget fenetre;
    int appels = 0;
    TRequete requete(nullptr, [&] { return ++appels == 1 ? JeuProduction() : JeuProductionRecharge(); });
    requete.Ouvrir();
    TVueGrille *vue = CreerGrille(&fenetre, &requete);
    PreparerColonnes(vue, {"id|N°", "produit|Produit"});
    vue->AllerALigne(3); // id 13
    QVERIFY(requete.RafraichirSiLibre());
    QCOMPARE(vue->Modele()->Jeu().Valeur(vue->LigneCourante(), 0).toInt(), 13);

    // Being edited: not refreshed; a failing loader keeps the shown rows.
    requete.DefinirEnEdition(true);
    QVERIFY(!requete.RafraichirSiLibre());
    requete.DefinirEnEdition(false);
    TRequete detail;
    detail.Charger(JeuProduction());
    detail.DefinirEnEdition(true);
    requete.AjouterDetail(&detail);
    QVERIFY(!requete.RafraichirSiLibre());
    detail.DefinirEnEdition(false);
    requete.DefinirChargeur([]() -> TJeuDonnees { throw std::runtime_error("serveur parti"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, requete.Rafraichir());
    QCOMPARE(vue->Modele()->Jeu().NbLignes(), 5);
    QCOMPARE(vue->Modele()->rowCount(), 5);
}

void TestGrille::filtresEtRecherche()
{
    TBanc b(JeuProduction(), {"id|N°", "produit|Produit", "commentaire|Commentaire"});
    TGrille *g = b.vue->Grille();
    QVERIFY(g->BarreFiltre()->isHidden());
    b.m()->DefinirFiltre(b.col("produit"), {QStringLiteral("B08")});
    QCOMPARE(b.m()->rowCount(), 2);
    QVERIFY(!g->BarreFiltre()->isHidden());
    QCOMPARE(g->BarreFiltre()->Texte(), QStringLiteral("Filtre : Produit = B08"));
    QCOMPARE(b.m()->ValeursDistinctes(b.col("produit")), (QStringList{"B08", "B12"}));
    b.m()->EffacerFiltres();
    QVERIFY(g->BarreFiltre()->isHidden());
    QCOMPARE(b.m()->rowCount(), 5);

    // Find panel: every word somewhere in the row, without regard to case.
    QVERIFY(!g->RechercheVisible());
    QTest::keyClick(b.vue, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(g->RechercheVisible());
    g->PanneauRecherche()->Saisie()->setText(QStringLiteral("casse"));
    g->PanneauRecherche()->Appliquer();
    QCOMPARE(b.m()->LignesAffichees(), QVector<int>{1});
    g->PanneauRecherche()->Saisie()->setText(QStringLiteral("ras b08"));
    g->PanneauRecherche()->Appliquer();
    QCOMPARE(b.m()->LignesAffichees(), QVector<int>{3});
    g->AfficherRecherche(false);
    QCOMPARE(b.m()->rowCount(), 5);
}

void TestGrille::rechercheIncrementale()
{
    TBanc b(JeuProduction(), {"id|N°", "produit|Produit", "commentaire|Commentaire"});
    b.vue->setFocus();
    b.vue->setCurrentIndex(b.m()->IndexLigne(0, b.col("commentaire")));
    QTest::keyClicks(b.vue, QStringLiteral("arr"));
    QCOMPARE(b.idCourant(), 14);
}

void TestGrille::triEtVue()
{
    TBanc b(JeuProduction(), {"id|N°", "briques|Briques|N0"});
    b.vue->sortByColumn(b.col("briques"), Qt::DescendingOrder);
    QCOMPARE(b.m()->LigneSource(b.m()->index(0, 0)), 2);
    QCOMPARE(b.m()->LigneSource(b.m()->index(4, 0)), 4);
    b.m()->sort(-1);
    QCOMPARE(b.m()->LigneSource(b.m()->index(0, 0)), 0);
    // Read-only, whole rows, tinted odd rows, columns sized by the program.
    QCOMPARE(b.vue->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(b.vue->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(b.vue->alternatingRowColors());
    QCOMPARE(b.vue->palette().color(QPalette::AlternateBase), QColor(236, 239, 255));
    QVERIFY(!b.vue->header()->stretchLastSection());
    QVERIFY(b.vue->wordWrap());
    QCOMPARE(b.vue->textElideMode(), Qt::ElideNone);
}

// A narrowed column wraps its cells and its caption over several lines.
void TestGrille::retourALaLigne()
{
    TBanc b(JeuProduction(), {"id|N°", "saisi_le|Saisie de l'enregistrement|DT"});
    QVERIFY(QTest::qWaitForWindowExposed(&b.fenetre));
    const QModelIndex i = b.m()->IndexLigne(0, 1);
    const int hauteur = b.vue->visualRect(i).height();
    const int entete = b.vue->header()->height();
    b.vue->header()->resizeSection(1, 70);
    QTest::qWait(20);
    QVERIFY2(b.vue->visualRect(i).height() > hauteur + 8, qPrintable(QString::number(b.vue->visualRect(i).height())));
    QVERIFY(b.vue->header()->height() > entete + 8);
}

QTEST_MAIN(TestGrille)
#include "test_grille.moc"
