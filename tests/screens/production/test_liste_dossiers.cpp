// The list of production files against the run's local server: starting filters of the
// three openings, shift and status filters, columns, opening a file through the main
// window, the selection kept when another workstation changes a file, the ribbon's
// three commands, exports and the self-test's timing lines. Every file of the fixture
// is written through the server's procedures by the accounts of the right roles.
#include "OutilsListes.h"
#include "cadre/Ecrans.h"
#include "app/U_PRINCIPAL.h"
#include "screens/Ecrans.h"
#include "screens/production/U_Liste_Dossiers.h"
#include "screens/production/U_Planning.h"
#include "ui/Application.h"
#include "core/Contexte.h"
#include "ui/Grille.h"
#include "ui/GrilleParties.h"
#include "ui/Messages.h"
#include "core/Requete.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {
const QString BASE = QStringLiteral("ORMIZAN_LISTE_DOSSIERS");
const QString BASE_VIDE = QStringLiteral("ORMIZAN_LISTE_DOSSIERS_VIDE");
const QString MDP = QStringLiteral("mdp12345");

// One file of the fixture: days before today, shift, status reached.
struct TDossierEssai {
    int jours;
    const char *poste;
    const char *statut;
};

// Newest first. Files 30 days old or less, some older, one beyond a year.
const TDossierEssai DOSSIERS[] = {
    {1, "M", "DRAFT"},          {1, "A", "READY"},      {1, "N", "CHEF_VALIDATED"},
    {2, "M", "SUBMITTED"},      {2, "A", "VALIDATED_DIRECTION"}, {2, "N", "RETURNED"},
    {3, "M", "REOPENED"},       {20, "N", "DRAFT"},     {40, "M", "SUBMITTED"},
    {40, "A", "READY"},         {400, "M", "SUBMITTED"}};

// A row of the list as "days shift status" (days before today).
QStringList Lignes(const TF_Liste_Dossiers &l)
{
    const TJeuDonnees &j = l.Q->Jeu();
    const QDate aujourdhui = AujourdhuiServeur();
    QStringList r;
    for (int i = 0; i < j.NbLignes(); ++i)
        r << QStringLiteral("%1 %2 %3")
                 .arg(j.Valeur(i, QStringLiteral("date_operationnelle")).toDate().daysTo(aujourdhui))
                 .arg(j.Valeur(i, QStringLiteral("poste_code")).toString(), j.Valeur(i, QStringLiteral("statut")).toString());
    return r;
}

int Ligne(const TF_Liste_Dossiers &l, int id)
{
    const TJeuDonnees &j = l.Q->Jeu();
    for (int i = 0; i < j.NbLignes(); ++i)
        if (j.Valeur(i, QStringLiteral("id")).toInt() == id)
            return i;
    return -1;
}

TF_Liste_Dossiers *Liste(TF_PRINCIPAL &w, const QVariant &param)
{
    return qobject_cast<TF_Liste_Dossiers *>(
        w.Afficher(ClasseEcran<TF_Liste_Dossiers>(), QStringLiteral("Liste des dossiers"), param));
}
} // namespace

class TestListeDossiers : public QObject {
    Q_OBJECT

    std::unique_ptr<TData1> FData;
    QMap<QString, int> FIds; // "days shift" -> file id
    QStringList FCapture;
    TEcouteurEssai FEcouteur;

    void Capturer()
    {
        FCapture.clear();
        DefinirModeAutoTest(true, [this](const QString &l) { FCapture << l; });
    }

    // Brings a new file to its status through the circuit, as the chief and management would.
    static int CreerDossier(TPosteEssai &chef, TPosteEssai &dir, const TDossierEssai &x)
    {
        const QString date = DateSQL(AujourdhuiServeur().addDays(-x.jours));
        const int id = chef.d.Valeur(QStringLiteral("SELECT id FROM dbo.P_Ouvrir_Dossier(:p0, :p1)"),
                                     {date, QString::fromLatin1(x.poste)}).toInt();
        const QString statut = QString::fromLatin1(x.statut);
        if (statut == QLatin1String("DRAFT"))
            return id;
        // Line 1 changes from B08 to B12 in the afternoon shift of yesterday.
        const bool changement = x.jours == 1 && QLatin1String(x.poste) == QLatin1String("A");
        chef.d.Executer(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Fabrication(:p0, 1, 1, 150, 20000, 32, 100, 60)"), {id});
        if (changement)
            chef.d.Executer(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Fabrication(:p0, 1, 2, 40, 8000, 20, 30, 20, "
                                           "NULL, 2, '18:00')"),
                            {id});
        chef.d.Executer(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Fabrication(:p0, 2, 2, 100, 20000, 30, 100, 60)"), {id});
        chef.d.Executer(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Sechage(:p0, 1, 1, 30)"), {id});
        chef.d.Executer(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Sechage(:p0, 2, 2, 30)"), {id});
        if (statut == QLatin1String("READY"))
            return id;
        chef.d.Executer(QStringLiteral("SELECT dbo.P_Valider_Chef(:p0, NULL, true)"), {id});
        if (statut == QLatin1String("CHEF_VALIDATED"))
            return id;
        chef.d.Executer(QStringLiteral("SELECT dbo.P_Transmettre_Direction(:p0)"), {id});
        if (statut == QLatin1String("RETURNED"))
            dir.d.Executer(QStringLiteral("SELECT dbo.P_Retourner_Correction(:p0, 'À corriger', NULL)"), {id});
        if (statut == QLatin1String("VALIDATED_DIRECTION") || statut == QLatin1String("REOPENED"))
            dir.d.Executer(QStringLiteral("SELECT dbo.P_Valider_Direction(:p0)"), {id});
        if (statut == QLatin1String("REOPENED"))
            dir.d.Executer(QStringLiteral("SELECT dbo.P_Reouvrir_Dossier(:p0, 'Erreur de saisie')"), {id});
        return id;
    }

private Q_SLOTS:
    void initTestCase()
    {
        InstallerAfficheurErreurs();
        CloneModele(BASE);
        CloneModele(BASE_VIDE);
        FData = std::make_unique<TData1>();
        QCOMPARE(Data1(), FData.get());
        ConnecterTest(*FData, BASE);
        FData->OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
        FData->Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'chef', 'Chef Essai', 3, true, :p0)"), {MDP});
        FData->Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'dir', 'Direction Essai', 4, true, :p0)"), {MDP});
        TPosteEssai chef(BASE, QStringLiteral("chef"), MDP), dir(BASE, QStringLiteral("dir"), MDP);
        for (const TDossierEssai &x : DOSSIERS) {
            const int id = CreerDossier(chef, dir, x);
            QVERIFY(id > 0);
            FIds.insert(QStringLiteral("%1 %2").arg(x.jours).arg(QLatin1String(x.poste)), id);
            QCOMPARE(FData->Valeur(QStringLiteral("SELECT statut FROM dbo.V_Dossiers WHERE id = :p0"), {id}).toString(),
                     QString::fromLatin1(x.statut));
        }
        RetirerEcran(QStringLiteral("TF_Dossier"));
        EnregistrerEcransProduction();
        EnregistrerEcran(QStringLiteral("TF_Dossier"), ClasseEcran<TF_DossierEssai>());
    }

    void init()
    {
        Capturer();
        DefinirEcouteurChangements(&FEcouteur);
        TF_DossierEssai::Ouverts.clear();
    }

    void cleanup()
    {
        DefinirModeAutoTest(false);
        DefinirEcouteurChangements(nullptr);
        DefinirContexteUI({}, {});
        ServicesPrincipal().JournalAutoTest = {};
    }

    void cleanupTestCase() { FData.reset(); }

    // The three openings differ only by their starting filters.
    void ouverture_data()
    {
        QTest::addColumn<QVariant>("param");
        QTest::addColumn<int>("jours");
        QTest::addColumn<QString>("statut");
        QTest::addColumn<QString>("libelle");
        QTest::addColumn<QStringList>("lignes");
        QTest::newRow("chef de poste") << QVariant(QStringLiteral("CHEF")) << 30 << "#CHEF" << "À traiter (chef de poste)"
                                       << QStringList{"1 A READY", "1 M DRAFT", "1 N CHEF_VALIDATED", "2 N RETURNED",
                                                      "3 M REOPENED", "20 N DRAFT"};
        QTest::newRow("direction") << QVariant(QStringLiteral("DIRECTION")) << 365 << "SUBMITTED" << "Transmis à la Direction"
                                   << QStringList{"2 M SUBMITTED", "40 M SUBMITTED"};
        const QStringList trenteJours = {"1 A READY",    "1 M DRAFT",    "1 N CHEF_VALIDATED", "2 A VALIDATED_DIRECTION",
                                         "2 M SUBMITTED", "2 N RETURNED", "3 M REOPENED",       "20 N DRAFT"};
        QTest::newRow("liste") << QVariant(QStringLiteral("TOUS")) << 30 << "" << "Tous" << trenteJours;
        QTest::newRow("sans paramètre") << QVariant() << 30 << "" << "Tous" << trenteJours;
        QTest::newRow("minuscules") << QVariant(QStringLiteral("chef")) << 30 << "#CHEF" << "À traiter (chef de poste)"
                                    << QStringList{"1 A READY", "1 M DRAFT", "1 N CHEF_VALIDATED", "2 N RETURNED",
                                                   "3 M REOPENED", "20 N DRAFT"};
    }

    void ouverture()
    {
        QFETCH(QVariant, param);
        QFETCH(int, jours);
        QFETCH(QString, statut);
        QFETCH(QString, libelle);
        QFETCH(QStringList, lignes);
        TF_Liste_Dossiers *l = TF_Base::Creer<TF_Liste_Dossiers>();
        std::unique_ptr<TF_Liste_Dossiers> garde(l);
        QVERIFY(!l->FInitialise);
        QCOMPARE(l->Q->EstOuverte(), false);
        l->Initialiser(param);
        QVERIFY(l->FInitialise);
        const QDate aujourdhui = AujourdhuiServeur();
        QCOMPARE(l->E_Du->date(), aujourdhui.addDays(-jours));
        QCOMPARE(l->E_Au->date(), aujourdhui);
        QCOMPARE(l->PosteChoisi(), QString());
        QCOMPARE(l->C_Poste->currentText(), QStringLiteral("Tous"));
        QCOMPARE(l->StatutChoisi(), statut);
        QCOMPARE(l->C_Statut->currentText(), libelle);
        QCOMPARE(Lignes(*l), lignes);
        QVERIFY2(FCapture.isEmpty(), qPrintable(FCapture.join(QLatin1Char('\n'))));
    }

    // Each filter change reloads at once: shift, status and period, alone and together.
    void filtres_data()
    {
        QTest::addColumn<QString>("poste");
        QTest::addColumn<QString>("statut");
        QTest::addColumn<int>("jours");
        QTest::addColumn<QStringList>("lignes");
        QTest::newRow("nuit") << "Nuit" << "Tous" << 30 << QStringList{"1 N CHEF_VALIDATED", "2 N RETURNED", "20 N DRAFT"};
        QTest::newRow("matin") << "Matin" << "Tous" << 30 << QStringList{"1 M DRAFT", "2 M SUBMITTED", "3 M REOPENED"};
        QTest::newRow("après-midi à contrôler 45 jours") << "Après-midi" << "À contrôler" << 45
                                                          << QStringList{"1 A READY", "40 A READY"};
        QTest::newRow("en cours") << "Tous" << "En cours" << 30 << QStringList{"1 M DRAFT", "20 N DRAFT"};
        QTest::newRow("validé chef") << "Tous" << "Validé par le chef de poste" << 30 << QStringList{"1 N CHEF_VALIDATED"};
        QTest::newRow("à corriger") << "Tous" << "À corriger" << 30 << QStringList{"2 N RETURNED"};
        QTest::newRow("validé direction") << "Tous" << "Validé par la Direction" << 30
                                          << QStringList{"2 A VALIDATED_DIRECTION"};
        QTest::newRow("réouvert") << "Tous" << "Réouvert" << 30 << QStringList{"3 M REOPENED"};
        QTest::newRow("chef de nuit") << "Nuit" << "À traiter (chef de poste)" << 30
                                      << QStringList{"1 N CHEF_VALIDATED", "2 N RETURNED", "20 N DRAFT"};
        QTest::newRow("transmis sur deux ans") << "Matin" << "Transmis à la Direction" << 730
                                               << QStringList{"2 M SUBMITTED", "40 M SUBMITTED", "400 M SUBMITTED"};
        QTest::newRow("aucun") << "Après-midi" << "Réouvert" << 30 << QStringList{};
    }

    void filtres()
    {
        QFETCH(QString, poste);
        QFETCH(QString, statut);
        QFETCH(int, jours);
        QFETCH(QStringList, lignes);
        std::unique_ptr<TF_Liste_Dossiers> l(TF_Base::Creer<TF_Liste_Dossiers>());
        l->Initialiser(QStringLiteral("TOUS"));
        l->C_Poste->setCurrentIndex(l->C_Poste->findText(poste));
        l->C_Statut->setCurrentIndex(l->C_Statut->findText(statut));
        l->E_Du->setDate(AujourdhuiServeur().addDays(-jours));
        QCOMPARE(Lignes(*l), lignes);
        // Back to every shift and status.
        l->C_Poste->setCurrentIndex(0);
        l->C_Statut->setCurrentIndex(0);
        l->E_Du->setDate(AujourdhuiServeur().addDays(-30));
        QCOMPARE(Lignes(*l).size(), 8);
        QVERIFY2(FCapture.isEmpty(), qPrintable(FCapture.join(QLatin1Char('\n'))));
    }

    // Labels of the lists and the values they send.
    void listes()
    {
        std::unique_ptr<TF_Liste_Dossiers> l(TF_Base::Creer<TF_Liste_Dossiers>());
        QStringList postes, statuts;
        for (int i = 0; i < l->C_Poste->count(); ++i)
            postes << l->C_Poste->itemText(i) + QLatin1Char('=') + TF_Liste_Dossiers::ValeursPostes().value(i);
        for (int i = 0; i < l->C_Statut->count(); ++i)
            statuts << l->C_Statut->itemText(i) + QLatin1Char('=') + TF_Liste_Dossiers::ValeursStatuts().value(i);
        QCOMPARE(postes, (QStringList{"Tous=", "Matin=M", "Après-midi=A", "Nuit=N"}));
        QCOMPARE(statuts, (QStringList{"Tous=", "À traiter (chef de poste)=#CHEF", "En cours=DRAFT", "À contrôler=READY",
                                       "Validé par le chef de poste=CHEF_VALIDATED", "Transmis à la Direction=SUBMITTED",
                                       "À corriger=RETURNED", "Validé par la Direction=VALIDATED_DIRECTION",
                                       "Réouvert=REOPENED"}));
        // As wide as the longest label.
        const QFontMetrics fm(l->C_Statut->font());
        QCOMPARE(l->C_Statut->width(), fm.horizontalAdvance(QStringLiteral("Validé par le chef de poste")) + 46);
        // Filter bar in reading order (a narrow screen wraps it).
        QList<QWidget *> ordre = {l->E_Du, l->E_Au, l->C_Poste, l->C_Statut, l->B_Ouvrir};
        for (int i = 1; i < ordre.size(); ++i) {
            const QWidget *a = ordre.at(i - 1), *b = ordre.at(i);
            QVERIFY2(b->y() > a->y() || (b->y() == a->y() && b->x() > a->x() + a->width()), qPrintable(QString::number(i)));
        }
        QCOMPARE(l->B_Ouvrir->text(), QStringLiteral("Ouvrir"));
    }

    // Columns in order, their texts and the footer's summaries.
    void colonnes()
    {
        std::unique_ptr<TF_Liste_Dossiers> l(TF_Base::Creer<TF_Liste_Dossiers>());
        l->Initialiser(QStringLiteral("TOUS"));
        const TModeleGrille *m = l->V->Modele();
        QStringList titres;
        for (int c = 0; c < m->NbColonnes(); ++c)
            titres << m->TitreColonne(c);
        QCOMPARE(titres, (QStringList{"N°", "Date", "Poste", "Équipe", "Rotation", "Statut", "Produit L1", "Piles L1",
                                      "Casse moul. L1", "Casse séch. 1", "Produit L2", "Piles L2", "Casse moul. L2",
                                      "Casse séch. 2", "Palettes dépilées", "Briques dépilées", "Wagons F1", "Tonnage F1",
                                      "Wagons F2", "Tonnage F2", "Wagons total", "Briques total", "Tonnage total",
                                      "Validé chef par", "Validé Direction par", "Réouv."}));
        const int ligne = Ligne(*l, FIds.value(QStringLiteral("1 A")));
        QVERIFY(ligne >= 0);
        auto texte = [&](const char *champ) { return m->Texte(ligne, m->ColonneDuChamp(QLatin1String(champ))); };
        // Products of a line in segment order.
        QCOMPARE(texte("produit_l1"), QStringLiteral("B08 > B12"));
        QCOMPARE(texte("produit_l2"), QStringLiteral("B12"));
        QCOMPARE(texte("date_operationnelle"), AujourdhuiServeur().addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(texte("poste"), QStringLiteral("Après-midi"));
        QCOMPARE(texte("piles_l1"), QStringLiteral("190"));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+,\\d{3} %$")).match(texte("casse_mouleuse_l1")).hasMatch(),
                 qPrintable(texte("casse_mouleuse_l1")));
        QCOMPARE(texte("statut_libelle"), QStringLiteral("À contrôler"));
        QVERIFY(l->V->header()->sectionSize(m->ColonneDuChamp(QStringLiteral("statut_libelle"))) >= 170);
        // Footer: the sum of the piles of line 1 (190 for the file with a die change, 150 for
        // five others, nothing for the two drafts).
        const int piles = m->ColonneDuChamp(QStringLiteral("piles_l1"));
        QCOMPARE(m->TexteResumes(QModelIndex(), piles), QStringLiteral("940"));
        const int casse = m->ColonneDuChamp(QStringLiteral("casse_sechoir_1"));
        QVERIFY(m->TexteResumes(QModelIndex(), casse).endsWith(QLatin1String(" %")));
        QVERIFY(m->TexteResumes(QModelIndex(), m->ColonneDuChamp(QStringLiteral("nb_reouvertures"))).isEmpty());
    }

    // Opening goes through the main window: the file's id, by button or double click;
    // group rows and empty grids open nothing.
    void ouvrir()
    {
        TF_PRINCIPAL w;
        TF_Liste_Dossiers *l = Liste(w, QStringLiteral("TOUS"));
        QVERIFY(l);
        const int id = FIds.value(QStringLiteral("2 N"));
        l->V->AllerALigne(Ligne(*l, id));
        QCOMPARE(l->DossierCourant(), id);
        l->B_Ouvrir->click();
        QCOMPARE(TF_DossierEssai::Ouverts, QVariantList{id});
        QCOMPARE(w.NombrePages(), 2);
        QCOMPARE(w.TitreOngletCourant(), QStringLiteral("Dossier ") + AujourdhuiServeur().addDays(-2).toString(QStringLiteral("dd/MM/yyyy"))
                                             + QStringLiteral(" Nuit"));

        const int autre = FIds.value(QStringLiteral("1 M"));
        const QModelIndex i = l->V->Modele()->IndexLigne(Ligne(*l, autre), 3);
        Q_EMIT l->V->doubleClicked(i);
        QCOMPARE(TF_DossierEssai::Ouverts, (QVariantList{id, autre}));
        QCOMPARE(w.NombrePages(), 3);

        // Grouped by status: a group row opens nothing, by button or double click.
        TModeleGrille *m = l->V->Modele();
        m->Grouper(m->ColonneDuChamp(QStringLiteral("statut_libelle")));
        const QModelIndex groupe = m->index(0, 0);
        QVERIFY(m->EstGroupe(groupe));
        l->V->setCurrentIndex(groupe);
        QCOMPARE(l->DossierCourant(), 0);
        l->B_Ouvrir->click();
        Q_EMIT l->V->doubleClicked(groupe);
        QCOMPARE(TF_DossierEssai::Ouverts.size(), 2);

        // Empty grid.
        l->E_Du->setDate(QDate(2001, 1, 1));
        l->E_Au->setDate(QDate(2001, 1, 31));
        QCOMPARE(l->Q->Jeu().NbLignes(), 0);
        l->B_Ouvrir->click();
        Q_EMIT l->V->doubleClicked(QModelIndex());
        QCOMPARE(TF_DossierEssai::Ouverts.size(), 2);
        QCOMPARE(w.NombrePages(), 3);
        QVERIFY2(FCapture.isEmpty(), qPrintable(FCapture.join(QLatin1Char('\n'))));
    }

    // A file that is no longer on the server: the error is shown, no page opens.
    void dossierIntrouvable()
    {
        TF_PRINCIPAL w;
        TF_Liste_Dossiers *l = Liste(w, QStringLiteral("TOUS"));
        QVERIFY(l && l->Q->Jeu().NbLignes() > 0);
        // The workstation now works on another database (an archive without these files).
        ConnecterTest(*FData, BASE_VIDE);
        FData->OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
        l->B_Ouvrir->click();
        ConnecterTest(*FData, BASE);
        FData->OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
        QCOMPARE(FCapture, QStringList{QStringLiteral("ERREUR   Dossier introuvable.")});
        QVERIFY(TF_DossierEssai::Ouverts.isEmpty());
        QCOMPARE(w.NombrePages(), 1);
    }

    // The ribbon's three commands open three pages with their own filters; the
    // planning opens for any user.
    void ruban()
    {
        TF_PRINCIPAL w;
        w.Demarrer();
        // A ribbon with the chief's and management's commands together.
        w.AppliquerDroits([](const QString &) { return true; }, false);
        struct {
            const char *bouton;
            const char *param;
            const char *statut;
        } cas[] = {{"Liste des dossiers", "TOUS", ""}, {"Dossiers à contrôler", "CHEF", "#CHEF"},
                   {"Dossiers à valider", "DIRECTION", "SUBMITTED"}};
        for (const auto &c : cas) {
            QToolButton *b = w.BoutonRuban(QString::fromUtf8(c.bouton));
            QVERIFY2(b && w.Ribbon->BoutonMontre(b), c.bouton);
            b->click();
            auto *l = qobject_cast<TF_Liste_Dossiers *>(w.EcranCourant());
            QVERIFY2(l, c.bouton);
            QCOMPARE(w.TitreOngletCourant(), QString::fromUtf8(c.bouton));
            QCOMPARE(l->Param().toString(), QString::fromLatin1(c.param));
            QCOMPARE(l->StatutChoisi(), QString::fromLatin1(c.statut));
        }
        QCOMPARE(w.NombrePages(), 3);
        w.BoutonRuban(QStringLiteral("Planning des équipes"))->click();
        QVERIFY(qobject_cast<TF_Planning *>(w.EcranCourant()));
        QCOMPARE(w.TitreOngletCourant(), QStringLiteral("Planning des équipes"));
        // The same command again activates the existing page.
        w.BoutonRuban(QStringLiteral("Dossiers à contrôler"))->click();
        QCOMPARE(w.NombrePages(), 4);
        QCOMPARE(w.TitreOngletCourant(), QStringLiteral("Dossiers à contrôler"));
        QVERIFY2(FCapture.isEmpty(), qPrintable(FCapture.join(QLatin1Char('\n'))));
    }

    // Export buttons for the rights that allow them; the file carries the period.
    void exports_data()
    {
        QTest::addColumn<QString>("droit");
        QTest::addColumn<bool>("boutons");
        QTest::newRow("EXPORT") << "EXPORT" << true;
        QTest::newRow("CONSULTATION_DOSSIERS") << "CONSULTATION_DOSSIERS" << true;
        QTest::newRow("CONSULTATION_AUDIT") << "CONSULTATION_AUDIT" << true;
        QTest::newRow("saisie seule") << "SAISIE_FOURS" << false;
    }

    void exports()
    {
        QFETCH(QString, droit);
        QFETCH(bool, boutons);
        DefinirContexteUI({}, [droit](const QString &d) { return d == droit; });
        std::unique_ptr<TF_Liste_Dossiers> l(TF_Base::Creer<TF_Liste_Dossiers>());
        l->Initialiser(QStringLiteral("TOUS"));
        QPushButton *excel = nullptr, *pdf = nullptr;
        for (QPushButton *b : l->P_Filtres->findChildren<QPushButton *>())
            (b->text() == QStringLiteral("Excel") ? excel : b->text() == QStringLiteral("PDF") ? pdf : b) = b;
        QCOMPARE(excel != nullptr, boutons);
        QCOMPARE(pdf != nullptr, boutons);
        if (!boutons)
            return;
        QVERIFY(excel->x() > l->B_Ouvrir->x() && pdf->x() > excel->x());
        QTemporaryDir temp;
        ExporterVers(temp.path(), {excel, pdf});
        const QString periode = QStringLiteral(" du ") + AujourdhuiServeur().addDays(-30).toString(QStringLiteral("dd-MM-yyyy"))
                                + QStringLiteral(" au ") + AujourdhuiServeur().toString(QStringLiteral("dd-MM-yyyy"));
        const QString base = QDir(temp.path()).filePath(QStringLiteral("Liste des dossiers") + periode);
        QCOMPARE(FCapture, (QStringList{QStringLiteral("EXPORT   ") + base + QStringLiteral(".xlsx"),
                                        QStringLiteral("EXPORT   ") + base + QStringLiteral(".pdf")}));
        QVERIFY(QFileInfo(base + QStringLiteral(".xlsx")).size() > 0);
        QVERIFY(QFileInfo(base + QStringLiteral(".pdf")).size() > 0);
    }

    // During a self-test run each load adds its two timing lines; never otherwise.
    void lignesProfil()
    {
        QStringList journal;
        ServicesPrincipal().JournalAutoTest = [&](const QString &ligne) { journal << ligne; };
        std::unique_ptr<TF_Liste_Dossiers> l(TF_Base::Creer<TF_Liste_Dossiers>());
        l->Initialiser(QStringLiteral("CHEF"));
        l->C_Poste->setCurrentIndex(1);
        QCOMPARE(journal.size(), 4);
        const QRegularExpression ouverture(QStringLiteral("^PROFIL   Liste Open \\d+ ms$"));
        const QRegularExpression colonnes(QStringLiteral("^PROFIL   Liste Colonnes \\d+ ms$"));
        for (int i = 0; i < journal.size(); i += 2) {
            QVERIFY2(ouverture.match(journal.at(i)).hasMatch(), qPrintable(journal.at(i)));
            QVERIFY2(colonnes.match(journal.at(i + 1)).hasMatch(), qPrintable(journal.at(i + 1)));
        }
        DefinirModeAutoTest(false);
        journal.clear();
        l->C_Poste->setCurrentIndex(0);
        QVERIFY(journal.isEmpty());
    }

    // Another workstation sends a file to management: it leaves the chief's list at the
    // next notification and the selection stays on the same file, now one row higher.
    // Runs last: it changes the fixture.
    void changementAutrePoste()
    {
        std::unique_ptr<TF_Liste_Dossiers> l(TF_Base::Creer<TF_Liste_Dossiers>());
        l->Initialiser(QStringLiteral("CHEF"));
        const int parti = FIds.value(QStringLiteral("1 N"));
        const int garde = FIds.value(QStringLiteral("2 N"));
        QCOMPARE(Ligne(*l, parti), 2);
        QCOMPARE(Ligne(*l, garde), 3);
        l->V->AllerALigne(Ligne(*l, garde));

        TPosteEssai chef(BASE, QStringLiteral("chef"), MDP);
        chef.d.Executer(QStringLiteral("SELECT dbo.P_Transmettre_Direction(:p0)"), {parti});
        // Tables the list does not follow change nothing.
        FEcouteur.Notifier(*l, {QStringLiteral("commentaires"), QStringLiteral("validations")});
        QCOMPARE(Ligne(*l, parti), 2);
        FEcouteur.Notifier(*l, {QStringLiteral("dossiers_production"), QStringLiteral("validations")});
        QCOMPARE(Ligne(*l, parti), -1);
        QCOMPARE(Ligne(*l, garde), 2);
        QCOMPARE(l->DossierCourant(), garde);
        QCOMPARE(Lignes(*l), (QStringList{"1 A READY", "1 M DRAFT", "2 N RETURNED", "3 M REOPENED", "20 N DRAFT"}));

        // An entry on another file of the list refreshes its figures, selection unchanged.
        const int brouillon = FIds.value(QStringLiteral("1 M"));
        chef.d.Executer(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Fabrication(:p0, 1, 1, 77, 20000, 32, 100, 60)"),
                        {brouillon});
        FEcouteur.Notifier(*l, {QStringLiteral("fabrication"), QStringLiteral("dossiers_production")});
        const TModeleGrille *m = l->V->Modele();
        QCOMPARE(m->Texte(Ligne(*l, brouillon), m->ColonneDuChamp(QStringLiteral("piles_l1"))), QStringLiteral("77"));
        QCOMPARE(l->DossierCourant(), garde);
        QVERIFY2(FCapture.isEmpty(), qPrintable(FCapture.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestListeDossiers)
#include "test_liste_dossiers.moc"
