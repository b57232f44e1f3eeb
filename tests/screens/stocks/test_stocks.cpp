// The stocks screen against the run's server: the default stock day, the display while
// typing, notifications from another workstation, saving product by product, movements
// with their operation identifier, list range and cancellation, rights per tab, and the
// ribbon opening one page on the right tab. Data are set up through the server's
// procedures in sessions, never written directly.
#include "BaseTest.h"
#include "base/U_Langue.h"
#include "RepondeurModal.h"
#include "core/EcouteurChangements.h"
#include "app/U_PRINCIPAL.h"
#include "screens/Ecrans.h"
#include "screens/stocks/EditeurDateHeure.h"
#include "screens/stocks/U_Stocks.h"
#include "ui/Application.h"
#include "ui/EditeursChamps.h"
#include "core/Formats.h"
#include "ui/Grille.h"
#include "ui/Messages.h"
#include "core/Requete.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

namespace {

const QString BASE = QStringLiteral("ORMIZAN_ESSAI_ECRAN_STOCKS");
const QDate DEBUT(2026, 11, 1);       // start of stock tracking of the test database
const QDateTime MATIN(QDate(2026, 11, 29), QTime(9, 0)); // 09:00 on the 29th
const QDate JOUR(2026, 11, 28);       // the stock day that morning's count closes

// Change listener of the tests: each Notifier is one delivery pass.
class TEcouteur : public IEcouteurChangements {
public:
    int passe = 0;
    int Passe() const override { return passe; }
};

QColor Couleur(const QLabel *l) { return l->palette().color(QPalette::WindowText); }

QString Iso(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

} // namespace

class TestStocks : public QObject {
    Q_OBJECT

    std::unique_ptr<TData1> FData;  // the screen's data module (the program's, created first)
    std::unique_ptr<TData1> FAutre; // another workstation (shift chief)
    QStringList FMessages;
    TEcouteur FEcouteur;

    void Capturer()
    {
        FMessages.clear();
        DefinirModeAutoTest(true, [this](const QString &l) { FMessages << l; });
    }

    void Session(const QString &login, const QString &mdp)
    {
        if (FData->UserId > 0)
            FData->FermerSession();
        FData->OuvrirSession(login, mdp);
    }

    std::unique_ptr<TF_Stocks> Ecran(const QDateTime &horloge = MATIN)
    {
        std::unique_ptr<TF_Stocks> f(TF_Base::Creer<TF_Stocks>());
        f->Horloge = [horloge] { return horloge; };
        f->resize(1500, 900);
        f->show();
        f->Initialiser(QVariant());
        return f;
    }

    void Notifier(TF_Stocks &f, const QString &table)
    {
        ++FEcouteur.passe;
        f.RefreshFor(table);
    }

    // Loading recorded by the other workstation.
    void Chargement(const QDateTime &quand, int produit, int palettes, const QString &guid = NouveauGuid())
    {
        FAutre->Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Ajouter_Mouvement_Stock('EXP', :p0, :p1, :p2, 'AB-123', NULL, NULL, :p3)"),
                       {Iso(quand), produit, palettes, guid});
    }

    int Compter(const QString &sql, const TParametres &p = {})
    {
        return FAutre->Valeur(sql, p).toInt();
    }

    static void Saisir(TEditeurNombre *e, int n)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QString::number(n));
    }

private Q_SLOTS:
    void initTestCase()
    {
        InstallerAfficheurErreurs();
        EnregistrerEcransProgramme();
        CloneModele(BASE);
        FData = std::make_unique<TData1>();
        ConnecterTest(*FData, BASE);
        {
            TData1 admin;
            ConnecterTest(admin, BASE);
            admin.OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
            admin.Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('DATE_DEBUT_STOCKS', :p0)"), {DateSQL(DEBUT)});
            const char *comptes[][3] = {{"chef", "Chef Un", "3"}, {"chef2", "Chef Deux", "3"}, {"expe", "Agent Expédition", "2"},
                                        {"dir", "Direction", "4"}};
            for (auto &c : comptes)
                admin.Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, :p0, :p1, :p2, true, 'mdp12345')"),
                               {QString::fromUtf8(c[0]), QString::fromUtf8(c[1]), QString::fromLatin1(c[2]).toInt()});
            // Kiln operators also load trucks here: SAISIE_EXPEDITION without any stock right.
            admin.Executer(QStringLiteral("SELECT dbo.P_Admin_Droit_Role(2, 'SAISIE_EXPEDITION', true)"));
        }
        FAutre = std::make_unique<TData1>();
        ConnecterTest(*FAutre, BASE);
        FAutre->OuvrirSession(QStringLiteral("chef2"), QStringLiteral("mdp12345"));
        DefinirEcouteurChangements(&FEcouteur);
    }

    void init()
    {
        Session(QStringLiteral("chef"), QStringLiteral("mdp12345"));
        Capturer();
    }

    void cleanup() { DefinirModeAutoTest(false); }

    void cleanupTestCase()
    {
        DefinirEcouteurChangements(nullptr);
        FAutre.reset();
        FData.reset();
    }

    // The stock day proposed is the one that the morning's count closes (the shift hours
    // are the server's), with its caption; the movement date and the list range follow the clock.
    void journeeParDefaut_data()
    {
        QTest::addColumn<QDateTime>("horloge");
        QTest::addColumn<QDate>("journee");
        QTest::addColumn<QString>("inventaire");
        QTest::newRow("09:00 le 29") << MATIN << JOUR << QStringLiteral("Inventaire physique du dimanche 29/11/2026 à 06h00");
        QTest::newRow("06:00 le 29") << QDateTime(QDate(2026, 11, 29), QTime(6, 0)) << JOUR
                                     << QStringLiteral("Inventaire physique du dimanche 29/11/2026 à 06h00");
        QTest::newRow("05:59 le 29") << QDateTime(QDate(2026, 11, 29), QTime(5, 59)) << QDate(2026, 11, 27)
                                     << QStringLiteral("Inventaire physique du samedi 28/11/2026 à 06h00");
        QTest::newRow("1er janvier") << QDateTime(QDate(2027, 1, 1), QTime(7, 30)) << QDate(2026, 12, 31)
                                     << QStringLiteral("Inventaire physique du vendredi 01/01/2027 à 06h00");
    }
    void journeeParDefaut()
    {
        QFETCH(QDateTime, horloge);
        QFETCH(QDate, journee);
        QFETCH(QString, inventaire);
        auto f = Ecran(horloge);
        QCOMPARE(f->Journee(), journee);
        QCOMPARE(f->L_Inventaire->text(), inventaire);
        QCOMPARE(f->Jour.size(), 2);
        for (const TMvt &m : f->Mvt) {
            QCOMPARE(m.E_Date->Valeur().toDateTime(), horloge);
            QCOMPARE(m.E_Du->date(), horloge.date().addDays(-7));
            QCOMPARE(m.E_Au->date(), horloge.date());
            QCOMPARE(m.C_Produit->currentText(), QStringLiteral("B08"));
        }
        QVERIFY2(FMessages.isEmpty(), qPrintable(FMessages.join('\n')));
    }

    // In Arabic the caption is Arabic through and through, the day's name included.
    void inventaireEnArabe()
    {
        DefinirLangue(QStringLiteral("AR"));
        auto f = Ecran(MATIN);
        const QString texte = f->L_Inventaire->text();
        DefinirLangue(QStringLiteral("FR"));
        QCOMPARE(texte, QStringLiteral("الجرد الفعلي ليوم الأحد 29/11/2026 على الساعة 06:00"));
    }

    // Every keystroke recomputes the product's theoretical stocks and gaps from the server's
    // previous stocks and flows; nothing is sent before saving.
    void affichageEnSaisie()
    {
        const QDate jour(2026, 11, 10);
        Chargement(QDateTime(jour, QTime(11, 0)), 1, 5);
        auto f = Ecran(QDateTime(QDate(2026, 11, 11), QTime(9, 0)));
        TJour &j = f->Jour[0];
        QCOMPARE(j.Charges, 5);
        QCOMPARE(j.R_Charges->text(), QStringLiteral("- 5"));
        QCOMPARE(j.R_TheoConf->text(), QStringLiteral("-5"));
        QCOMPARE(Couleur(j.R_TheoConf), QColor(0xC0, 0x2A, 0x2A));
        QCOMPARE(j.R_EcartConf->text(), QStringLiteral("inventaire non saisi"));
        QCOMPARE(j.L_Etat->text(), QStringLiteral("Journée non saisie"));
        QCOMPARE(Couleur(j.L_Etat), QColor(0x70, 0x70, 0x70));

        // A previous day counted at 120 pallets: this day starts from 120.
        FAutre->Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Stock_Journee(:p0, 1, 0, 0, 120, 4, NULL)"),
                       {DateSQL(jour.addDays(-1))});
        f->TestPeriode(jour, jour, jour);
        QCOMPARE(j.R_Prec->text(), QStringLiteral("120  /  4  /  0"));
        QCOMPARE(j.R_TheoConf->text(), QStringLiteral("115"));

        Saisir(j.Declasses, 3);
        QCOMPARE(j.R_TheoConf->text(), QStringLiteral("112"));
        QCOMPARE(j.R_Theo2c->text(), QStringLiteral("7"));
        QCOMPARE(j.L_Etat->text(), QStringLiteral("Modifications non enregistrées"));
        QCOMPARE(Couleur(j.L_Etat), QColor(0xE6, 0x7D, 0x15));
        Saisir(j.Casses, 2);
        QCOMPARE(j.R_TheoConf->text(), QStringLiteral("110"));
        QCOMPARE(j.R_Cumul->text(), QStringLiteral("2"));
        Saisir(j.InvConf, 110);
        QCOMPARE(j.R_EcartConf->text(), QStringLiteral("0  ✓"));
        QCOMPARE(Couleur(j.R_EcartConf), QColor(0x2E, 0x8B, 0x47));
        Saisir(j.InvConf, 109);
        QCOMPARE(j.R_EcartConf->text(), QStringLiteral("-1  ⚠"));
        QCOMPARE(Couleur(j.R_EcartConf), QColor(0xC0, 0x2A, 0x2A));
        // The other product is untouched.
        QCOMPARE(f->Jour[1].L_Etat->text(), QStringLiteral("Journée non saisie"));
        QCOMPARE(Compter(QStringLiteral("SELECT count(*) FROM dbo.stock_journees WHERE date_operationnelle = :p0"), {DateSQL(jour)}), 0);

        // Enter in a figure goes to the next editable field.
        j.Declasses->setFocus();
        QTest::keyClick(j.Declasses, Qt::Key_Return);
        QCOMPARE(f->focusWidget(), static_cast<QWidget *>(j.Casses));
        // From the last figure to the observation; Enter there saves nothing.
        TJour &dernier = f->Jour.last();
        dernier.InvRec->setFocus();
        QTest::keyClick(dernier.InvRec, Qt::Key_Return);
        QCOMPARE(f->focusWidget(), static_cast<QWidget *>(dernier.Obs));
        QTest::keyClick(dernier.Obs, Qt::Key_Return);
        QCOMPARE(Compter(QStringLiteral("SELECT count(*) FROM dbo.stock_journees WHERE date_operationnelle = :p0"), {DateSQL(jour)}), 0);
    }

    // A change notified while the user types keeps the typed figures and updates the flows;
    // another stock day returns every product to its stored state.
    void notificationPendantLaSaisie()
    {
        const QDate jour(2026, 11, 15);
        FAutre->Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Stock_Journee(:p0, 2, 1, 0, NULL, NULL, NULL, 'stock B12')"),
                       {DateSQL(jour)});
        auto f = Ecran(QDateTime(jour.addDays(1), QTime(9, 0)));
        TJour &j = f->Jour[0];
        Saisir(j.InvConf, 40);
        j.Obs->setText(QStringLiteral("palettes en bout de parc"));
        const int avantListe = f->Mvt[0].Q->Jeu().NbLignes();

        Chargement(QDateTime(jour, QTime(14, 30)), 1, 7);
        FAutre->Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Stock_Journee(:p0, 2, 2, 0, NULL, NULL, NULL, 'corrigé')"),
                       {DateSQL(jour)});
        Notifier(*f, QStringLiteral("expeditions"));
        Notifier(*f, QStringLiteral("stock_journees"));
        QCOMPARE(j.InvConf->text(), QStringLiteral("40"));
        QCOMPARE(j.Obs->text(), QStringLiteral("palettes en bout de parc"));
        // Counted 120 on the 9th, then 5 and 7 pallets loaded: 108 expected.
        QCOMPARE(j.R_Charges->text(), QStringLiteral("- 12"));
        QCOMPARE(j.R_EcartConf->text(), QStringLiteral("-68  ⚠"));
        QCOMPARE(j.L_Etat->text(), QStringLiteral("Modifications non enregistrées"));
        // The product not being typed shows the other workstation's entry.
        QCOMPARE(f->Jour[1].Declasses->text(), QStringLiteral("2"));
        QCOMPARE(f->Jour[1].Obs->text(), QStringLiteral("corrigé"));
        QVERIFY(f->Jour[1].L_Etat->text().startsWith(QStringLiteral("Enregistré le ")));
        QVERIFY(f->Jour[1].L_Etat->text().endsWith(QStringLiteral(" par Chef Deux")));
        QCOMPARE(f->Mvt[0].Q->Jeu().NbLignes(), avantListe + 1);

        // Another day: the unsaved entry is asked about; « Ne pas enregistrer » drops it.
        {
            DefinirModeAutoTest(false);
            TRepondeur r;
            r.Choisir(QStringLiteral("Ne pas enregistrer"));
            f->E_Journee->setDate(jour.addDays(-1));
            QVERIFY2(r.Termine() && r.Inattendus == 0, qPrintable(r.Vus.join('\n')));
            DefinirModeAutoTest(true, [this](const QString &l) { FMessages << l; });
        }
        f->E_Journee->setDate(jour);
        QCOMPARE(j.InvConf->text(), QString());
        QCOMPARE(j.Obs->text(), QString());
        QCOMPARE(j.L_Etat->text(), QStringLiteral("Journée non saisie"));
        QVERIFY2(FMessages.isEmpty(), qPrintable(FMessages.join('\n')));
    }

    // Each product is its own call: a refusal stops the loop, the products saved before stay
    // saved and the refused one keeps its input. An alert that day is announced after saving.
    void enregistrementProduitParProduit()
    {
        const QDate jour(2026, 11, 20);
        const QVector<TProduit> produits = FData->Produits;
        FData->Produits = {produits.at(0), TProduit{9999, QStringLiteral("Z99")}}; // unknown to the server
        auto f = Ecran(QDateTime(jour.addDays(1), QTime(9, 0)));
        FData->Produits = produits;
        Saisir(f->Jour[0].InvConf, 0);
        Saisir(f->Jour[1].InvConf, 3);
        f->EnregistrerJournee();
        QCOMPARE(FMessages.size(), 1);
        QVERIFY2(FMessages.at(0).startsWith(QStringLiteral("ERREUR")), qPrintable(FMessages.join('\n')));
        QCOMPARE(Compter(QStringLiteral("SELECT count(*) FROM dbo.stock_journees WHERE date_operationnelle = :p0 AND produit_id = 1 "
                                        "AND inv_conforme = 0"),
                         {DateSQL(jour)}),
                 1);
        QVERIFY(f->Jour[0].L_Etat->text().endsWith(QStringLiteral(" par Chef Un")));
        QCOMPARE(f->Jour[1].InvConf->text(), QStringLiteral("3"));
        QCOMPARE(f->Jour[1].L_Etat->text(), QStringLiteral("Modifications non enregistrées"));
        QVERIFY(f->B_SaveJour->isEnabled());
        f.reset();

        // Nothing typed and nothing in alert: both products saved, nothing shown.
        const QDate calme(2026, 11, 5);
        f = Ecran(QDateTime(calme.addDays(1), QTime(9, 0)));
        FMessages.clear();
        f->EnregistrerJournee();
        QVERIFY2(FMessages.isEmpty(), qPrintable(FMessages.join('\n')));
        QCOMPARE(Compter(QStringLiteral("SELECT count(*) FROM dbo.stock_journees WHERE date_operationnelle = :p0"), {DateSQL(calme)}), 2);
        for (const TJour &j : f->Jour)
            QCOMPARE(Couleur(j.L_Etat), QColor(0x2E, 0x8B, 0x47));

        // Five second-choice pallets counted where two are expected: announced after saving.
        const QDate autre(2026, 11, 21);
        f->TestPeriode(autre, autre, autre);
        Saisir(f->Jour[0].Casses, 1);
        Saisir(f->Jour[1].Inv2c, 5);
        f->EnregistrerJournee();
        QCOMPARE(FMessages, QStringList{QStringLiteral("INFO     Journée enregistrée. Des écarts d'inventaire ou des stocks "
                                                       "négatifs sont signalés : ils restent dans l'historique des alertes "
                                                       "(onglet Stocks et écarts).")});
        for (const TJour &j : f->Jour)
            QCOMPARE(Couleur(j.L_Etat), QColor(0x2E, 0x8B, 0x47));
        QCOMPARE(f->Jour[0].Casses->text(), QStringLiteral("1"));
        QCOMPARE(f->Jour[1].R_Ecart2c->text(), QStringLiteral("+3  ⚠"));
        QCOMPARE(Compter(QStringLiteral("SELECT ecart_2c FROM dbo.stock_journees WHERE date_operationnelle = :p0 AND produit_id = 2"),
                         {DateSQL(autre)}),
                 3);
    }

    // Checks before sending, the ISO date and time with seconds 00, and the operation
    // identifier: kept after a refusal (a retry cannot create the movement twice), new after success.
    void mouvements()
    {
        auto f = Ecran(QDateTime::currentDateTime());
        TMvt &exp = f->Mvt[0];
        TMvt &sortie = f->Mvt[1];
        auto compter = [this](const QString &table) {
            return Compter(QStringLiteral("SELECT count(*) FROM dbo.%1").arg(table));
        };
        const int expeditions = compter(QStringLiteral("expeditions"));

        exp.E_Nb->clear();
        exp.B_Save->click();
        sortie.E_Nb->setText(QStringLiteral("4"));
        sortie.E_Texte->setText(QStringLiteral("   "));
        sortie.B_Save->click();
        exp.E_Nb->setText(QStringLiteral("0"));
        exp.B_Save->click();
        QCOMPARE(FMessages, (QStringList{QStringLiteral("INFO     Saisir la date, le produit et un nombre de palettes supérieur à zéro."),
                                         QStringLiteral("INFO     Saisir la destination de la sortie 2e choix."),
                                         QStringLiteral("INFO     Saisir la date, le produit et un nombre de palettes supérieur à zéro.")}));
        QCOMPARE(compter(QStringLiteral("expeditions")), expeditions);

        // Refused by the server (a day ahead): message shown, fields and identifier kept.
        FMessages.clear();
        const QString guid = exp.Guid;
        exp.E_Date->DefinirValeur(QDateTime::currentDateTime().addDays(1));
        exp.C_Produit->setCurrentIndex(1);
        exp.E_Nb->setText(QStringLiteral("12"));
        exp.E_Texte->setText(QStringLiteral(" 1234-A-16 "));
        exp.E_Comm->setText(QStringLiteral("client Bordj"));
        exp.B_Save->click();
        QCOMPARE(FMessages, QStringList{QStringLiteral("ERREUR   La date et l'heure ne peuvent pas être dans le futur.")});
        QCOMPARE(exp.Guid, guid);
        QCOMPARE(exp.E_Nb->text(), QStringLiteral("12"));
        QCOMPARE(exp.E_Comm->text(), QStringLiteral("client Bordj"));
        QVERIFY(exp.B_Save->isEnabled());

        // The first sending reached the server but its answer was lost: sending again
        // returns the stored movement instead of adding one.
        const QDateTime quand(QDate::currentDate().addDays(-1), QTime(10, 17, 0));
        exp.E_Date->DefinirValeur(quand.addSecs(42));
        FAutre->Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Ajouter_Mouvement_Stock('EXP', :p0, 2, 12, '1234-A-16', NULL, NULL, :p1)"),
                       {Iso(quand), guid});
        FMessages.clear();
        // Enter in the last field presses the panel's button.
        f->AllerA(QStringLiteral("EXP"));
        exp.E_Comm->setFocus();
        QTest::keyClick(exp.E_Comm, Qt::Key_Return);
        QVERIFY2(FMessages.isEmpty(), qPrintable(FMessages.join('\n')));
        QCOMPARE(compter(QStringLiteral("expeditions")), expeditions + 1);
        QVERIFY(exp.Guid != guid);
        QCOMPARE(exp.E_Nb->text(), QString());
        QCOMPARE(exp.E_Texte->text(), QString());
        QCOMPARE(exp.E_Comm->text(), QString());
        QCOMPARE(exp.C_Produit->currentIndex(), 1);

        // A double click: the second click finds the fields emptied and sends nothing.
        // What the server stored: trimmed truck, no comment, seconds 00.
        exp.E_Date->DefinirValeur(quand);
        exp.E_Nb->setText(QStringLiteral("3"));
        exp.E_Texte->setText(QStringLiteral(" AB 12 "));
        exp.E_Comm->setText(QStringLiteral("   "));
        exp.B_Save->click();
        exp.B_Save->click();
        QCOMPARE(compter(QStringLiteral("expeditions")), expeditions + 2);
        QCOMPARE(FMessages, QStringList{QStringLiteral("INFO     Saisir la date, le produit et un nombre de palettes supérieur à zéro.")});
        QCOMPARE(FAutre->Valeur(QStringLiteral("SELECT to_char(date_heure, 'YYYY-MM-DD HH24:MI:SS') || '|' || produit_id || '|' || "
                                               "nb_palettes || '|' || camion || '|' || coalesce(commentaire, '-') "
                                               "FROM dbo.expeditions ORDER BY id DESC LIMIT 1"))
                     .toString(),
                 Iso(quand) + QStringLiteral("|2|3|AB 12|-"));
        FMessages.clear();

        // A recycling without reference gets its automatic one; a second-choice exit keeps its own.
        TMvt &rec = f->Mvt[2];
        rec.E_Date->DefinirValeur(quand);
        rec.E_Nb->setText(QStringLiteral("2"));
        rec.B_Save->click();
        sortie.E_Date->DefinirValeur(quand);
        sortie.E_Nb->setText(QStringLiteral("6"));
        sortie.E_Texte->setText(QStringLiteral("Chantier Sétif"));
        sortie.E_Ref->setText(QStringLiteral("BL-77"));
        sortie.B_Save->click();
        QVERIFY2(FMessages.isEmpty(), qPrintable(FMessages.join('\n')));
        QVERIFY(rec.Q->Jeu().Valeur(0, QStringLiteral("reference")).toString().startsWith(
            QStringLiteral("REC-") + quand.date().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("-")));
        QCOMPARE(sortie.Q->Jeu().Valeur(0, QStringLiteral("reference")).toString(), QStringLiteral("BL-77"));
        QCOMPARE(sortie.Q->Jeu().Valeur(0, QStringLiteral("camion_ou_destination")).toString(), QStringLiteral("Chantier Sétif"));
    }

    // "Du" = 10th and "au" = 12th lists the operational days 9th to 12th.
    void periodeDesListes()
    {
        const QVector<QPair<QDateTime, int>> chargements = {
            {QDateTime(QDate(2026, 11, 8), QTime(7, 0)), 101},  // day 8: out
            {QDateTime(QDate(2026, 11, 9), QTime(5, 30)), 102}, // day 8: out
            {QDateTime(QDate(2026, 11, 9), QTime(6, 0)), 103},  // day 9
            {QDateTime(QDate(2026, 11, 10), QTime(3, 0)), 104}, // day 9
            {QDateTime(QDate(2026, 11, 12), QTime(23, 0)), 105}, // day 12
            {QDateTime(QDate(2026, 11, 13), QTime(3, 0)), 106}, // day 12
            {QDateTime(QDate(2026, 11, 13), QTime(6, 0)), 107}, // day 13: out
        };
        for (const auto &c : chargements)
            Chargement(c.first, 2, c.second);
        auto f = Ecran();
        f->TestPeriode(JOUR, QDate(2026, 11, 10), QDate(2026, 11, 12));
        QCOMPARE(f->Journee(), JOUR);
        const TJeuDonnees &jeu = f->Mvt[0].Q->Jeu();
        QList<int> vus;
        for (int i = 0; i < jeu.NbLignes(); ++i)
            if (jeu.Valeur(i, QStringLiteral("nb_palettes")).toInt() > 100)
                vus << jeu.Valeur(i, QStringLiteral("nb_palettes")).toInt();
        QCOMPARE(vus, (QList<int>{106, 105, 104, 103}));
        // The other lists hold only their own type.
        QCOMPARE(f->Mvt[1].Q->Jeu().NbLignes() + f->Mvt[2].Q->Jeu().NbLignes(), 0);
        // Changing "au" reloads the list.
        f->Mvt[0].E_Au->setDate(QDate(2026, 11, 13));
        QCOMPARE(f->Mvt[0].Q->Jeu().Valeur(0, QStringLiteral("nb_palettes")).toInt(), 107);
    }

    // Cancelling asks for a reason and keeps the movement as cancelled; a cancelled one is
    // refused on the spot, without a dialog or a server call.
    void annulation()
    {
        DefinirModeAutoTest(false);
        const QDateTime quand(QDate(2026, 11, 25), QTime(16, 45));
        const QString guid = NouveauGuid();
        Chargement(quand, 1, 9, guid);
        auto f = Ecran();
        f->TestPeriode(JOUR, quand.date(), quand.date());
        TMvt &m = f->Mvt[0];
        {
            TRepondeur r;
            r.Ok();
            m.G->AllerALigne(-1);
            m.G->setCurrentIndex(QModelIndex());
            f->AnnulerMouvement(0);
            QCOMPARE(r.Vus, QStringList{QStringLiteral("INFO Sélectionnez un mouvement dans la liste.")});
        }
        QCOMPARE(m.Q->Jeu().NbLignes(), 1);
        m.G->AllerALigne(0);
        QString titre;
        {
            TRepondeur r;
            r.Etape([&titre](QWidget *w) {
                auto *d = qobject_cast<TDialogueForm *>(w);
                titre = w->windowTitle();
                qobject_cast<QPlainTextEdit *>(d->Editeurs.at(0))->setPlainText(QStringLiteral("Camion reparti plein"));
                d->Valider();
            });
            f->AnnulerMouvement(0);
            QVERIFY(r.Termine());
            QCOMPARE(r.Inattendus, 0);
        }
        QCOMPARE(titre, QStringLiteral("Annuler : B08, 9 palette(s) du 25/11/2026 16:45"));
        QCOMPARE(FAutre->Valeur(QStringLiteral("SELECT motif_annulation FROM dbo.expeditions WHERE op_guid = :p0 AND annule"), {guid})
                     .toString(),
                 QStringLiteral("Camion reparti plein"));
        QCOMPARE(m.Q->Jeu().Valeur(0, QStringLiteral("etat")).toString(), QStringLiteral("Annulé : Camion reparti plein"));

        m.G->AllerALigne(0);
        TRepondeur r;
        r.Ok();
        f->AnnulerMouvement(0);
        QCOMPARE(r.Vus, QStringList{QStringLiteral("INFO Ce mouvement est déjà annulé.")});
        QCOMPARE(r.Inattendus, 0);
    }

    // While the reason is typed another workstation records loadings listed above the one
    // chosen (the list reloads under the dialog), or cancels it: the movement cancelled is
    // the one chosen, and one cancelled meanwhile is told, not replaced by its neighbour.
    void annulationPendantUnChangementAilleurs_data()
    {
        QTest::addColumn<bool>("annuleAilleurs");
        QTest::newRow("chargements ajoutés ailleurs") << false;
        QTest::newRow("annulé ailleurs") << true;
    }
    void annulationPendantUnChangementAilleurs()
    {
        QFETCH(bool, annuleAilleurs);
        DefinirModeAutoTest(false);
        const QDateTime quand(QDate(2026, 11, 20), QTime(annuleAilleurs ? 10 : 8, 0));
        const QString guid = NouveauGuid();
        Chargement(quand, 1, 4, guid);
        auto f = Ecran();
        f->TestPeriode(JOUR, quand.date(), quand.date());
        TMvt &m = f->Mvt[0];
        // The loading made here (the previous case left others at the same time).
        const QVariant id = FAutre->Valeur(QStringLiteral("SELECT id FROM dbo.expeditions WHERE op_guid = :p0"), {guid});
        const int ligne = [&] {
            const TJeuDonnees &j = m.Q->Jeu();
            for (int l = 0; l < j.NbLignes(); ++l)
                if (j.Valeur(l, QStringLiteral("date_heure")).toDateTime() == quand
                    && j.Valeur(l, QStringLiteral("mouvement_id")).toLongLong() == id.toLongLong())
                    return l;
            return -1;
        }();
        QVERIFY(ligne >= 0);
        m.G->AllerALigne(ligne);
        const QString saisies = QStringLiteral("SELECT count(*) FROM dbo.expeditions WHERE annule AND motif_annulation = "
                                               "'Erreur de saisie'");
        const int avant = Compter(saisies);
        TRepondeur r;
        r.Etape([&](QWidget *w) {
            // Later loadings sort first (newest first).
            Chargement(quand.addSecs(3600), 2, 1);
            Chargement(quand.addSecs(7200), 2, 2);
            if (annuleAilleurs)
                FAutre->Executer(QStringLiteral("SELECT dbo.P_Annuler_Mouvement_Stock('EXP', (SELECT id FROM dbo.expeditions "
                                                "WHERE op_guid = :p0), 'annulé ailleurs')"),
                                 {guid});
            Notifier(*f, QStringLiteral("expeditions"));
            auto *d = qobject_cast<TDialogueForm *>(w);
            qobject_cast<QPlainTextEdit *>(d->Editeurs.at(0))->setPlainText(QStringLiteral("Erreur de saisie"));
            d->Valider();
        });
        if (annuleAilleurs)
            r.Ok();
        f->AnnulerMouvement(0);
        QVERIFY2(r.Termine() && r.Inattendus == 0, qPrintable(r.Vus.join('\n')));
        if (annuleAilleurs)
            QCOMPARE(r.Vus.value(1), QStringLiteral("INFO Ce mouvement est déjà annulé."));
        // Only the chosen loading is cancelled, with the reason of whoever cancelled it.
        QCOMPARE(Compter(saisies), avant + (annuleAilleurs ? 0 : 1));
        QCOMPARE(FAutre->Valeur(QStringLiteral("SELECT motif_annulation FROM dbo.expeditions WHERE op_guid = :p0"), {guid})
                     .toString(),
                 annuleAilleurs ? QStringLiteral("annulé ailleurs") : QStringLiteral("Erreur de saisie"));
        // Cleanup: the loadings of this case leave the day's flows as they were.
        FAutre->Executer(QStringLiteral("SELECT dbo.P_Annuler_Mouvement_Stock('EXP', id, 'nettoyage') FROM dbo.expeditions "
                                        "WHERE NOT annule AND date_heure::date = :p0"),
                         {DateSQL(quand.date())});
    }

    // A number beyond a field's range is refused with the field and its range before
    // any server call; nothing is brought into the range.
    void nombresHorsLimites_data()
    {
        QTest::addColumn<int>("champ"); // 0..4: the 06:00 inputs of the first product; 5: pallets of a loading
        QTest::addColumn<QString>("libelle");
        QTest::addColumn<QString>("maximum"); // the server's limit of the field
        const QStringList libelles = {"Palettes déclassées en 2e choix", "Palettes déclarées en casse",
                                      "Inventaire physique : stock conforme", "Inventaire physique : 2e choix",
                                      "Inventaire physique : attente recyclage"};
        // (written like every number: the workstation's separators)
        const QStringList maxima = {TexteNombre(100000), TexteNombre(100000), TexteNombre(1000000), TexteNombre(1000000),
                                    TexteNombre(1000000)};
        for (int i = 0; i < libelles.size(); ++i)
            QTest::newRow(qPrintable(libelles.at(i))) << i << libelles.at(i) + QStringLiteral(" (B08)") << maxima.at(i);
        QTest::newRow("palettes d'un chargement") << 5 << "Nombre de palettes" << TexteNombre(10000);
    }
    void nombresHorsLimites()
    {
        QFETCH(int, champ);
        QFETCH(QString, libelle);
        QFETCH(QString, maximum);
        auto f = Ecran();
        TJour &j = f->Jour[0];
        const QList<TEditeurNombre *> champs = {j.Declasses, j.Casses, j.InvConf, j.Inv2c, j.InvRec, f->Mvt[0].E_Nb};
        TEditeurNombre *e = champs.at(champ);
        const int journees = Compter(QStringLiteral("SELECT count(*) FROM dbo.stock_journees"));
        const int expeditions = Compter(QStringLiteral("SELECT count(*) FROM dbo.expeditions"));
        e->setFocus();
        QTest::keyClicks(e, QStringLiteral("1234567890"));
        QTest::keyClick(e, Qt::Key_Tab); // the field loses the focus: the number stays as typed
        QCOMPARE(e->text(), QStringLiteral("1234567890"));
        if (champ < 5)
            f->EnregistrerJournee();
        else
            f->AjouterMouvement(0);
        QCOMPARE(FMessages, QStringList{QStringLiteral("ATTENTION La valeur de « %1 » doit être comprise entre 0 et %2.")
                                            .arg(libelle, maximum)});
        QCOMPARE(e->text(), QStringLiteral("1234567890"));
        QCOMPARE(Compter(QStringLiteral("SELECT count(*) FROM dbo.stock_journees")), journees);
        QCOMPARE(Compter(QStringLiteral("SELECT count(*) FROM dbo.expeditions")), expeditions);
    }

    // Another stock day with an unsaved entry asks first: « Annuler » keeps the day and
    // the input, « Enregistrer » saves them for the day shown, then moves. A turn of the
    // wheel over the day field changes nothing.
    void autreJourneeAvecSaisie_data()
    {
        QTest::addColumn<QString>("reponse");
        QTest::newRow("Annuler") << "Annuler";
        QTest::newRow("Enregistrer") << "Enregistrer";
    }
    void autreJourneeAvecSaisie()
    {
        QFETCH(QString, reponse);
        DefinirModeAutoTest(false);
        const QDate jour(2026, 11, reponse == QLatin1String("Annuler") ? 10 : 11);
        auto f = Ecran();
        f->TestPeriode(jour, jour, jour);
        TJour &j = f->Jour[0];
        Saisir(j.Casses, 3);
        QCOMPARE(f->SectionsNonEnregistrees(), QStringList{QStringLiteral("Saisie de 06h00 : produit B08")});

        QWheelEvent molette(QPointF(10, 10), f->E_Journee->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f->E_Journee, &molette);
        QCOMPARE(f->Journee(), jour);

        TRepondeur r;
        r.Choisir(reponse);
        if (reponse == QLatin1String("Enregistrer"))
            r.Ok(); // the day's save tells its alerts (broken pallets make the stock negative)
        f->E_Journee->setDate(jour.addDays(1));
        QVERIFY2(r.Termine() && r.Inattendus == 0, qPrintable(r.Vus.join('\n')));
        QVERIFY2(r.Vus.value(0).contains(QStringLiteral("La saisie de 06h00 de la journée du %1 contient des modifications "
                                                        "non enregistrées")
                                             .arg(jour.toString(QStringLiteral("dd/MM/yyyy")))),
                 qPrintable(r.Vus.value(0)));
        const int casses = Compter(QStringLiteral("SELECT coalesce(max(nb_casses), -1) FROM dbo.stock_journees WHERE "
                                                  "date_operationnelle = :p0 AND produit_id = 1"),
                                   {DateSQL(jour)});
        if (reponse == QLatin1String("Annuler")) {
            QCOMPARE(f->Journee(), jour);
            QCOMPARE(j.Casses->text(), QStringLiteral("3"));
            QCOMPARE(j.L_Etat->text(), QStringLiteral("Modifications non enregistrées"));
            QCOMPARE(casses, -1);
        } else {
            QCOMPARE(f->Journee(), jour.addDays(1));
            QCOMPARE(casses, 3);
            QVERIFY(f->SectionsNonEnregistrees().isEmpty());
        }
    }

    // What each profile may do, tab by tab; the server's own refusal reaches the user.
    void droits_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("journee");
        QTest::addColumn<QVector<bool>>("mouvements"); // EXP, 2C, REC
        QTest::newRow("chef de poste") << QStringLiteral("chef") << true << QVector<bool>{true, true, true};
        QTest::newRow("expédition seule") << QStringLiteral("expe") << false << QVector<bool>{true, false, false};
        QTest::newRow("direction (consultation)") << QStringLiteral("dir") << false << QVector<bool>{false, false, false};
    }
    void droits()
    {
        QFETCH(QString, login);
        QFETCH(bool, journee);
        QFETCH(QVector<bool>, mouvements);
        Session(login, QStringLiteral("mdp12345"));
        auto f = Ecran();
        f->show();
        QCOMPARE(f->B_SaveJour->isVisible(), journee);
        for (const TJour &j : f->Jour) {
            QCOMPARE(j.InvConf->isEnabled(), journee);
            QCOMPARE(j.Obs->isEnabled(), journee);
        }
        for (int i = 0; i < 3; ++i) {
            f->AllerA(f->Mvt[i].Code);
            QCOMPARE(f->Mvt[i].B_Save->isEnabled(), mouvements.at(i));
            QCOMPARE(f->Mvt[i].B_Annuler->isVisible(), mouvements.at(i));
        }
        if (login == QLatin1String("expe")) {
            TMvt &exp = f->Mvt[0];
            exp.E_Nb->setText(QStringLiteral("8"));
            exp.B_Save->click();
            QVERIFY2(FMessages.isEmpty(), qPrintable(FMessages.join('\n')));
            QCOMPARE(FAutre->Valeur(QStringLiteral("SELECT saisi_par_nom FROM dbo.V_Mouvements_Stock WHERE type_mouvement = 'EXP' "
                                                   "ORDER BY saisi_le DESC, mouvement_id DESC LIMIT 1"))
                         .toString(),
                     QStringLiteral("Agent Expédition"));
            // The server refuses the 06:00 entry whatever the screen shows.
            f->EnregistrerJournee();
            QCOMPARE(FMessages.size(), 1);
            QVERIFY2(FMessages.at(0).startsWith(QStringLiteral("ERREUR")), qPrintable(FMessages.at(0)));
        }
    }

    // Tab codes; the ribbon's stock buttons share one page and move it to their tab.
    void ongletsEtRuban()
    {
        auto f = Ecran();
        QCOMPARE(f->Pages->count(), 5);
        const QStringList libelles = {"Saisie de 06h00", "Expéditions", "Sorties 2e choix", "Recyclage", "Stocks et écarts"};
        const QStringList codes = {"JOURNEE", "EXP", "2C", "REC", "ETAT"};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(f->Pages->tabText(i), libelles.at(i));
            f->AllerA(codes.at(i));
            QCOMPARE(f->Pages->currentIndex(), i);
        }
        f->AllerA(QStringLiteral("AUTRE"));
        QCOMPARE(f->Pages->currentIndex(), 4);
        QVERIFY(f->Q_Hist->Jeu().NbLignes() > 0);
        // The current stock shows the server's figures.
        QCOMPARE(f->K_Stock.size(), 2);
        PJeuDonnees courant = FAutre->Ouvrir(QStringLiteral("SELECT stock_conforme, stock_2c, stock_recyclage, cumul_casses "
                                                            "FROM dbo.V_Stock_Courant WHERE produit_id = 1"));
        const TStockProduit &k = f->K_Stock[0];
        QCOMPARE((QStringList{k.Conforme->text(), k.DeuxiemeChoix->text(), k.Recyclage->text(), k.Casses->text()}),
                 (QStringList{FormaterMasque(courant->Valeur(0, 0).toDouble(), QStringLiteral("#,##0")),
                              FormaterMasque(courant->Valeur(0, 1).toDouble(), QStringLiteral("#,##0")),
                              FormaterMasque(courant->Valeur(0, 2).toDouble(), QStringLiteral("#,##0")),
                              FormaterMasque(courant->Valeur(0, 3).toDouble(), QStringLiteral("#,##0"))}));
        f.reset();

        TF_PRINCIPAL w;
        w.show();
        w.AppliquerDroits();
        w.Ribbon->BoutonRuban(QStringLiteral("Saisie de 06h00"))->click();
        auto *stocks = qobject_cast<TF_Stocks *>(w.EcranCourant());
        QVERIFY(stocks);
        QCOMPARE(w.TitreOngletCourant(), QStringLiteral("Stocks et expédition"));
        QCOMPARE(stocks->Pages->currentIndex(), 0);
        w.Ribbon->BoutonRuban(QStringLiteral("Recyclage"))->click();
        QCOMPARE(w.NombrePages(), 1);
        QCOMPARE(w.EcranCourant(), stocks);
        QCOMPARE(stocks->Pages->currentIndex(), 3);
        QVERIFY2(FMessages.isEmpty(), qPrintable(FMessages.join('\n')));
        w.FermerPages();
    }
};

QTEST_MAIN(TestStocks)
#include "test_stocks.moc"
