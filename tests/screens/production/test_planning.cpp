// The planning of the teams against the run's local server: the default view, the
// rotation of given days under the initial calendar, a newer calendar taking effect in
// the middle of the range (written on another workstation, shown at the notification),
// the bounds of the number of days, the teams band and the export.
#include "../../ui/LecteurZip.h"
#include "OutilsListes.h"
#include "screens/production/U_Planning.h"
#include "ui/Application.h"
#include "core/Contexte.h"
#include "ui/Grille.h"
#include "ui/GrilleParties.h"
#include "ui/Messages.h"
#include "core/Requete.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString BASE = QStringLiteral("ORMIZAN_PLANNING");

// Rows as shown: "day | rotation | morning afternoon night rest".
QStringList Lignes(const TF_Planning &p)
{
    const TModeleGrille *m = p.V->Modele();
    QStringList r;
    for (int l = 0; l < p.Q->Jeu().NbLignes(); ++l)
        r << m->Texte(l, 0) + QStringLiteral(" | ") + m->Texte(l, 1) + QStringLiteral(" | ") + m->Texte(l, 2)
                 + QLatin1Char(' ') + m->Texte(l, 3) + QLatin1Char(' ') + m->Texte(l, 4) + QLatin1Char(' ') + m->Texte(l, 5);
    return r;
}

std::unique_ptr<TF_Planning> Planning(const QDate &du, int jours)
{
    std::unique_ptr<TF_Planning> p(TF_Base::Creer<TF_Planning>());
    p->Initialiser(QVariant());
    p->E_Jours->setValue(jours);
    p->E_Du->setDate(du);
    return p;
}
} // namespace

class TestPlanning : public QObject {
    Q_OBJECT

    std::unique_ptr<TData1> FData;
    QStringList FCapture;
    TEcouteurEssai FEcouteur;

private Q_SLOTS:
    void initTestCase()
    {
        InstallerAfficheurErreurs();
        CloneModele(BASE);
        FData = std::make_unique<TData1>();
        ConnecterTest(*FData, BASE);
        FData->OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
    }

    void init()
    {
        FCapture.clear();
        DefinirModeAutoTest(true, [this](const QString &l) { FCapture << l; });
        DefinirEcouteurChangements(&FEcouteur);
    }

    void cleanup()
    {
        DefinirModeAutoTest(false);
        DefinirEcouteurChangements(nullptr);
        QVERIFY2(FCapture.isEmpty(), qPrintable(FCapture.join(QLatin1Char('\n'))));
    }

    void cleanupTestCase() { FData.reset(); }

    // Sixteen days from today, each with a rotation and four different teams.
    void parDefaut()
    {
        std::unique_ptr<TF_Planning> p(TF_Base::Creer<TF_Planning>());
        p->Initialiser(QVariant());
        const QDate aujourdhui = AujourdhuiServeur();
        QCOMPARE(p->E_Du->date(), aujourdhui);
        QCOMPARE(p->E_Jours->value(), 16);
        const TJeuDonnees &j = p->Q->Jeu();
        QCOMPARE(j.NbLignes(), 16);
        const QStringList rotations = {"R1", "R2", "R3", "R4"};
        for (int l = 0; l < 16; ++l) {
            QCOMPARE(j.Valeur(l, QStringLiteral("jour")).toDate(), aujourdhui.addDays(l));
            QVERIFY(rotations.contains(j.Valeur(l, QStringLiteral("rotation_code")).toString()));
            QSet<QString> equipes;
            for (const char *c : {"equipe_matin", "equipe_apres_midi", "equipe_nuit", "equipe_repos"})
                equipes.insert(j.Valeur(l, QLatin1String(c)).toString());
            QCOMPARE(equipes, (QSet<QString>{"A", "B", "C", "D"}));
        }
        // A rotation lasts two days under the initial calendar: 16 days show each one twice.
        QStringList vus;
        for (int l = 0; l < 16; ++l)
            vus << j.Valeur(l, QStringLiteral("rotation_code")).toString();
        for (const QString &r : rotations)
            QCOMPARE(vus.count(r), 4);
        QStringList titres;
        for (int c = 0; c < p->V->Modele()->NbColonnes(); ++c)
            titres << p->V->Modele()->TitreColonne(c);
        QCOMPARE(titres, (QStringList{"Date", "Rotation", "Matin 06h-14h", "Après-midi 14h-22h", "Nuit 22h-06h", "Repos"}));
    }

    // The initial calendar: R1 from 28 October 2026, two days per rotation, counted
    // backwards before that date.
    void jours_data()
    {
        QTest::addColumn<QDate>("jour");
        QTest::addColumn<QString>("ligne");
        QTest::newRow("référence") << QDate(2026, 10, 28) << "mercredi 28/10/2026 | R1 | C A B D";
        QTest::newRow("second jour de R1") << QDate(2026, 10, 29) << "jeudi 29/10/2026 | R1 | C A B D";
        QTest::newRow("R2") << QDate(2026, 10, 30) << "vendredi 30/10/2026 | R2 | D C A B";
        QTest::newRow("R3") << QDate(2026, 11, 1) << "dimanche 01/11/2026 | R3 | B D C A";
        QTest::newRow("R4") << QDate(2026, 11, 3) << "mardi 03/11/2026 | R4 | A B D C";
        QTest::newRow("cycle suivant") << QDate(2026, 11, 5) << "jeudi 05/11/2026 | R1 | C A B D";
        QTest::newRow("veille de la référence") << QDate(2026, 10, 27) << "mardi 27/10/2026 | R4 | A B D C";
        QTest::newRow("fin d'année") << QDate(2026, 12, 31) << "jeudi 31/12/2026 | R1 | C A B D";
    }

    void jours()
    {
        QFETCH(QDate, jour);
        QFETCH(QString, ligne);
        std::unique_ptr<TF_Planning> p = Planning(jour, 1);
        QCOMPARE(Lignes(*p), QStringList{ligne});
    }

    // 1 and 366 days; the field never holds 0 or 367, typed or set.
    void bornes()
    {
        std::unique_ptr<TF_Planning> p = Planning(QDate(2028, 1, 1), 366);
        QCOMPARE(p->Q->Jeu().NbLignes(), 366);
        QCOMPARE(p->Q->Jeu().Valeur(365, QStringLiteral("jour")).toDate(), QDate(2028, 12, 31));
        p->E_Jours->setValue(1);
        QCOMPARE(p->Q->Jeu().NbLignes(), 1);
        p->E_Jours->setValue(0);
        QCOMPARE(p->E_Jours->value(), 1);
        p->E_Jours->setValue(367);
        QCOMPARE(p->E_Jours->value(), 366);
        QCOMPARE(p->Q->Jeu().NbLignes(), 366);

        // Typed: the number is taken when complete, and only within the bounds.
        p->E_Jours->show();
        p->E_Jours->activateWindow();
        QLineEdit *saisie = p->E_Jours->findChild<QLineEdit *>();
        for (const char *texte : {"0", "367", "45"}) {
            saisie->selectAll();
            QTest::keyClicks(saisie, QLatin1String(texte));
            QTest::keyClick(saisie, Qt::Key_Return);
            const int n = p->E_Jours->value();
            QVERIFY2(n >= 1 && n <= 366, texte);
            QCOMPARE(p->Q->Jeu().NbLignes(), n);
        }
        QCOMPARE(p->E_Jours->value(), 45);
    }

    // The teams in their band, without group-by box or footer, like the planning.
    void equipes()
    {
        std::unique_ptr<TF_Planning> p(TF_Base::Creer<TF_Planning>());
        p->resize(1300, 700);
        p->Initialiser(QVariant());
        p->show();
        QCOMPARE(p->Q_Equipes->Jeu().NbLignes(), 4);
        const TModeleGrille *m = p->V_Equipes->Modele();
        QStringList lignes;
        for (int l = 0; l < 4; ++l)
            lignes << m->Texte(l, 0) + QLatin1Char(' ') + m->Texte(l, 1);
        QCOMPARE(lignes, (QStringList{"A Équipe A", "B Équipe B", "C Équipe C", "D Équipe D"}));
        QCOMPARE(m->TitreColonne(2), QStringLiteral("Chef d'équipe"));
        QCOMPARE(p->G_Equipes->parentWidget()->width(), 420);
        // On the right of the planning.
        QVERIFY(p->G_Equipes->mapTo(p.get(), QPoint(0, 0)).x() >= p->G->mapTo(p.get(), QPoint(p->G->width(), 0)).x());
        for (TGrille *g : {p->G, p->G_Equipes}) {
            QVERIFY(g->BoiteGroupes()->isHidden());
            QVERIFY(g->Pied()->isHidden());
        }
        QVERIFY(p->V->header()->sectionSize(0) >= 200);
    }

    // Another workstation changes a team's leader and a newer calendar: both grids follow
    // their tables at the notification; days before the calendar's date keep the old one.
    void changementsAutrePoste()
    {
        std::unique_ptr<TF_Planning> p = Planning(QDate(2027, 7, 2), 8);
        const QStringList avant = {
            "vendredi 02/07/2027 | R4 | A B D C", "samedi 03/07/2027 | R1 | C A B D", "dimanche 04/07/2027 | R1 | C A B D",
            "lundi 05/07/2027 | R2 | D C A B",    "mardi 06/07/2027 | R2 | D C A B",  "mercredi 07/07/2027 | R3 | B D C A",
            "jeudi 08/07/2027 | R3 | B D C A",    "vendredi 09/07/2027 | R4 | A B D C"};
        QCOMPARE(Lignes(*p), avant);

        TPosteEssai admin(BASE, QStringLiteral("admin"), QStringLiteral("admin"));
        admin.d.Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Equipe(2, 'Équipe B', 'Karim Essai')"));
        FEcouteur.Notifier(*p, {QStringLiteral("equipes")});
        QCOMPARE(p->V_Equipes->Modele()->Texte(1, 2), QStringLiteral("Karim Essai"));

        // From 5 July 2027: three days per rotation, R1 with other teams.
        const int calendrier = admin.d.Valeur(QStringLiteral(
            "SELECT id FROM dbo.P_Admin_Nouveau_Calendrier('2027-07-05', '2027-07-05', 3, 'Nouveau cycle')")).toInt();
        admin.d.Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Rotation(:p0, 'R1', 1, 2, 3, 4)"), {calendrier});
        FEcouteur.Notifier(*p, {QStringLiteral("commentaires")});
        QCOMPARE(Lignes(*p), avant); // a table the planning does not follow
        FEcouteur.Notifier(*p, {QStringLiteral("calendriers_rotation"), QStringLiteral("rotations")});
        QCOMPARE(Lignes(*p), (QStringList{
                                 "vendredi 02/07/2027 | R4 | A B D C", "samedi 03/07/2027 | R1 | C A B D",
                                 "dimanche 04/07/2027 | R1 | C A B D", "lundi 05/07/2027 | R1 | A B C D",
                                 "mardi 06/07/2027 | R1 | A B C D", "mercredi 07/07/2027 | R1 | A B C D",
                                 "jeudi 08/07/2027 | R2 | D C A B", "vendredi 09/07/2027 | R2 | D C A B"}));
        // A day before every calendar would have no planning: the first one reaches back.
        QCOMPARE(Planning(QDate(1999, 12, 30), 3)->Q->Jeu().NbLignes(), 3);
    }

    // The planning grid is the one exported; Excel keeps the weekday in its date format.
    void exports()
    {
        DefinirContexteUI({}, [](const QString &d) { return d == QLatin1String("EXPORT"); });
        std::unique_ptr<TF_Planning> p = Planning(QDate(2026, 12, 14), 3);
        QPushButton *excel = nullptr, *pdf = nullptr;
        for (QPushButton *b : p->P_Filtres->findChildren<QPushButton *>())
            (b->text() == QStringLiteral("Excel") ? excel : pdf) = b;
        QVERIFY(excel && pdf);
        QVERIFY(excel->x() > p->E_Jours->x());
        QTemporaryDir temp;
        ExporterVers(temp.path(), {excel, pdf});
        DefinirContexteUI({}, {});
        const QString base = QDir(temp.path()).filePath(QStringLiteral("Planning des équipes à partir du 14-12-2026"));
        QCOMPARE(FCapture, (QStringList{QStringLiteral("EXPORT   ") + base + QStringLiteral(".xlsx"),
                                        QStringLiteral("EXPORT   ") + base + QStringLiteral(".pdf")}));
        FCapture.clear();
        const QMap<QString, QByteArray> xlsx = LireZip(base + QStringLiteral(".xlsx"));
        QVERIFY(xlsx.value(QStringLiteral("xl/styles.xml")).contains("[$-40C]dddd dd/mm/yyyy"));
        QVERIFY(QFileInfo(base + QStringLiteral(".pdf")).size() > 0);
    }
};

QTEST_MAIN(TestPlanning)
#include "test_planning.moc"
