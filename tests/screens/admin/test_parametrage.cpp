// The settings screen against the run's server: one dialog per tab and its procedure,
// the server's refusals, the dated rotation calendar taking effect on its date, the
// rights checked per procedure, and another workstation's change.
#include "PosteAdmin.h"
#include "screens/admin/U_Parametrage.h"
#include "ui/Grille.h"
#include "ui/LongueurChamp.h"
#include "ui/ModeleGrille.h"
#include "core/Requete.h"
#include "data/Installation.h"

#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {
const QString BASE = QStringLiteral("ORMIZAN_ECRAN_PARAMETRAGE");

// Source row of the tab's data set whose field equals a value, -1 when none.
int Ligne(TF_Parametrage *e, int onglet, const QString &champ, const QVariant &valeur)
{
    const TJeuDonnees &j = e->O[onglet].Q->Jeu();
    for (int l = 0; l < j.NbLignes(); ++l)
        if (j.Valeur(l, champ).toString() == valeur.toString())
            return l;
    return -1;
}

// Group headings of the calendar tab, top to bottom.
QStringList Calendriers(TF_Parametrage *e)
{
    TModeleGrille *m = e->O[ongCalendriers].V->Modele();
    QStringList l;
    for (int g = 0; g < m->rowCount(); ++g)
        l << m->TexteGroupe(m->index(g, 0));
    return l;
}
} // namespace

class TestParametrage : public QObject {
    Q_OBJECT
    TPostesAdmin postes;


    // Selects a row of a tab and presses "Modifier la ligne sélectionnée".
    void Modifier(TF_Parametrage *e, int onglet, int ligne)
    {
        e->AllerOnglet(onglet);
        e->O[onglet].V->AllerALigne(ligne);
        e->B_Modifier->click();
    }

    QString Texte(const QString &sql, const TParametres &p = {}) { return postes.autre->Valeur(sql, p).toString(); }

private Q_SLOTS:
    void initTestCase() { postes.Ouvrir(BASE); }
    void cleanupTestCase() { postes.Fermer(); }

    void ouverture()
    {
        auto e = OuvrirEcran<TF_Parametrage>();
        QCOMPARE(e->windowTitle(), QStringLiteral("Équipes et rotations"));
        QStringList titres;
        for (int i = 0; i < e->Pages->count(); ++i)
            titres << e->Pages->tabText(i);
        QCOMPARE(titres, (QStringList{"Équipes", "Calendrier des rotations", "Horaires des postes", "Équipements", "Paramètres"}));
        QCOMPARE(e->O[ongEquipes].Q->Jeu().NbLignes(), 4);
        QCOMPARE(e->O[ongCalendriers].Q->Jeu().NbLignes(), 4);
        QCOMPARE(e->O[ongPostes].Q->Jeu().NbLignes(), 3);
        QCOMPARE(e->O[ongEquipements].Q->Jeu().NbLignes(), 8);
        QCOMPARE(Calendriers(e.get()),
                 QStringList{QStringLiteral("Calendrier : Calendrier du 01/01/2000  (en vigueur)  -  Calendrier initial")});
        TModeleGrille *m = e->O[ongCalendriers].V->Modele();
        QCOMPARE(m->TitreColonne(m->ColonneDuChamp(QStringLiteral("matin"))), QStringLiteral("Matin 06h-14h"));
        QCOMPARE(m->Texte(0, m->ColonneDuChamp(QStringLiteral("matin"))), QStringLiteral("C")); // R1: C, A, B, D
        TModeleGrille *p = e->O[ongPostes].V->Modele();
        QCOMPARE(p->Texte(0, p->ColonneDuChamp(QStringLiteral("heure_debut"))), QStringLiteral("06:00"));
        // The exported grid is the active tab's.
        e->AllerOnglet(ongEquipements);
        QCOMPARE(e->GrilleExport(), e->O[ongEquipements].V->Grille());
    }

    // Without a focused data row (none, or a calendar heading) the user is told to select one.
    void sansLigne_data()
    {
        QTest::addColumn<int>("onglet");
        QTest::newRow("aucune ligne") << int(ongEquipes);
        QTest::newRow("titre de calendrier") << int(ongCalendriers);
    }
    void sansLigne()
    {
        QFETCH(int, onglet);
        auto e = OuvrirEcran<TF_Parametrage>();
        e->AllerOnglet(onglet);
        TVueGrille *v = e->O[onglet].V;
        if (onglet == ongCalendriers)
            v->setCurrentIndex(v->Modele()->index(0, 0)); // the group heading
        else
            v->setCurrentIndex(QModelIndex());
        TRepondeur r;
        r.Ok();
        e->B_Modifier->click();
        QVERIFY(r.Termine());
        QCOMPARE(r.Vus, QStringList{QStringLiteral("INFO Sélectionnez une ligne.")});
    }

    // Each tab's dialog, prefilled from its row, runs its procedure; refusals come back as
    // the server's messages and the grid shows the stored value.
    void modifierLigne_data()
    {
        QTest::addColumn<int>("onglet");
        QTest::addColumn<QString>("champ"); // identifies the row
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QVariantMap>("saisie");
        QTest::addColumn<QString>("lecture"); // stored value afterwards
        QTest::addColumn<QString>("attendu");
        QTest::addColumn<QString>("refus");
        QTest::newRow("équipe") << int(ongEquipes) << "code" << "A"
                                << QVariantMap{{"Nom", "Équipe Alpha"}, {"Chef d'équipe", "M. Benali"}}
                                << "SELECT nom || '/' || chef_equipe FROM dbo.equipes WHERE code = 'A'"
                                << "Équipe Alpha/M. Benali" << "";
        QTest::newRow("poste du matin à 05:00") << int(ongPostes) << "code" << "M"
                                                << QVariantMap{{"Heure de début", QTime(5, 0)}}
                                                << "SELECT c.date_operationnelle || ' ' || c.poste_code"
                                                   " FROM dbo.F_Contexte_Poste('2026-12-10 05:30') c"
                                                << "2026-12-10 M" << "";
        QTest::newRow("postes dans le désordre") << int(ongPostes) << "code" << "A"
                                                 << QVariantMap{{"Heure de début", QTime(23, 0)}}
                                                 << "SELECT heure_debut::text FROM dbo.postes WHERE code = 'A'"
                                                 << "14:00:00"
                                                 << "Horaires incohérents : les postes Matin, Après-midi et Nuit"
                                                    " doivent commencer dans cet ordre au cours de la journée.";
        QTest::newRow("équipement") << int(ongEquipements) << "id" << "5"
                                    << QVariantMap{{"Libellé", "Four tunnel n°1"}, {"Actif", false}}
                                    << "SELECT libelle || '/' || actif FROM dbo.equipements WHERE id = 5"
                                    << "Four tunnel n°1/false" << "";
        QTest::newRow("paramètre réservé") << int(ongParametres) << "cle" << "VERSION_BASE"
                                           << QVariantMap{{"Valeur", "99"}}
                                           << "SELECT valeur FROM dbo.parametres WHERE cle = 'VERSION_BASE'" << QString::number(VERSION_SCHEMA)
                                           << "Paramètre réservé.";
        QTest::newRow("début des stocks invalide") << int(ongParametres) << "cle" << "DATE_DEBUT_STOCKS"
                                                   << QVariantMap{{"Valeur", "2026-13-01"}}
                                                   << "SELECT count(*) FROM dbo.parametres WHERE valeur = '2026-13-01'"
                                                   << "0"
                                                   << "Date de début du suivi des stocks invalide (format AAAA-MM-JJ).";
        QTest::newRow("début des stocks") << int(ongParametres) << "cle" << "DATE_DEBUT_STOCKS"
                                          << QVariantMap{{"Valeur", "2026-01-01"}}
                                          << "SELECT valeur FROM dbo.parametres WHERE cle = 'DATE_DEBUT_STOCKS'"
                                          << "2026-01-01" << "";
    }
    void modifierLigne()
    {
        QFETCH(int, onglet);
        QFETCH(QString, champ);
        QFETCH(QString, cle);
        QFETCH(QVariantMap, saisie);
        QFETCH(QString, lecture);
        QFETCH(QString, attendu);
        QFETCH(QString, refus);
        auto e = OuvrirEcran<TF_Parametrage>();
        const int ligne = Ligne(e.get(), onglet, champ, cle);
        QVERIFY(ligne >= 0);
        TDialogueVu vu;
        TRepondeur r;
        r.Etape(Remplir(saisie, &vu));
        if (!refus.isEmpty())
            r.Ok();
        Modifier(e.get(), onglet, ligne);
        QVERIFY2(r.Termine() && r.Inattendus == 0, qPrintable(r.Vus.join(QLatin1Char('\n'))));
        if (!refus.isEmpty())
            QCOMPARE(r.Vus.value(1), QStringLiteral("ERREUR ") + refus);
        QCOMPARE(Texte(lecture), attendu);
        // The grid shows what is stored.
        const int apres = Ligne(e.get(), onglet, champ, cle);
        QVERIFY(apres >= 0);
        if (onglet == ongParametres)
            QCOMPARE(e->O[onglet].Q->Jeu().Valeur(apres, QStringLiteral("valeur")).toString(),
                     Texte(QStringLiteral("SELECT valeur FROM dbo.parametres WHERE cle = :p0"), {cle}));
    }

    // Each text field of the dialogs stops at the length of the column it is written to.
    void longueursDesChamps_data()
    {
        QTest::addColumn<int>("onglet");
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QString>("libelle");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("colonne");
        QTest::newRow("nom d'équipe") << int(ongEquipes) << "code" << "B" << "Nom" << "equipes" << "nom";
        QTest::newRow("chef d'équipe") << int(ongEquipes) << "code" << "B" << "Chef d'équipe" << "equipes" << "chef_equipe";
        QTest::newRow("équipement") << int(ongEquipements) << "id" << "3" << "Libellé" << "equipements" << "libelle";
        QTest::newRow("paramètre") << int(ongParametres) << "cle" << "SOCIETE" << "Valeur" << "parametres" << "valeur";
    }
    void longueursDesChamps()
    {
        QFETCH(int, onglet);
        QFETCH(QString, champ);
        QFETCH(QString, cle);
        QFETCH(QString, libelle);
        QFETCH(QString, table);
        QFETCH(QString, colonne);
        auto e = OuvrirEcran<TF_Parametrage>();
        const int ligne = Ligne(e.get(), onglet, champ, cle);
        QVERIFY(ligne >= 0);
        int limite = -1;
        QString tape;
        TRepondeur r;
        r.Etape([&](QWidget *w) {
            auto *f = qobject_cast<TDialogueForm *>(w);
            for (int i = 0; f && i < f->Champs.size(); ++i)
                if (f->Champs.at(i).Libelle == libelle) {
                    limite = LongueurMax(f->Editeurs.at(i));
                    if (auto *l = qobject_cast<QLineEdit *>(f->Editeurs.at(i))) {
                        l->clear();
                        QTest::keyClicks(l, QString(limite + 5, QLatin1Char('x')));
                        tape = l->text();
                    }
                }
            w->close();
        });
        Modifier(e.get(), onglet, ligne);
        QVERIFY(r.Termine());
        const int attendu = Texte(QStringLiteral("SELECT character_maximum_length FROM information_schema.columns"
                                                 " WHERE table_schema = 'dbo' AND table_name = :p0 AND column_name = :p1"),
                                  {table, colonne}).toInt();
        QVERIFY(attendu > 0);
        QCOMPARE(limite, attendu);
        QCOMPARE(tape.size(), attendu);
    }

    // The dialogs' titles and notes name what they change.
    void titresDesDialogues_data()
    {
        QTest::addColumn<int>("onglet");
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QString>("explication");
        QTest::addColumn<QVariantList>("valeurs");
        QTest::newRow("équipe") << int(ongEquipes) << "code" << "B" << "Équipe B" << "" << QVariantList{"Équipe B", QVariant()};
        // (the night now ends at 05:00, the morning's start set above)
        QTest::newRow("poste") << int(ongPostes) << "code" << "N" << "Poste Nuit"
                               << "Attention : les horaires déterminent l'affectation automatique des saisies au poste."
                               << QVariantList{QTime(22, 0), QTime(5, 0)};
        QTest::newRow("équipement") << int(ongEquipements) << "id" << "3" << "Équipement" << ""
                                    << QVariantList{"Séchoir 1", true};
        QTest::newRow("paramètre") << int(ongParametres) << "cle" << "SOCIETE" << "Paramètre SOCIETE"
                                   << "Raison sociale\nFormat des dates : AAAA-MM-JJ." << QVariantList{"EURL ORMIZAN"};
        QTest::newRow("rotation") << int(ongCalendriers) << "code" << "R2" << "Rotation R2"
                                  << "Les quatre équipes doivent être différentes.\nSeul un calendrier qui ne s'applique"
                                     " encore à aucun dossier peut être modifié ; sinon, créez un nouveau calendrier daté."
                                  << QVariantList{4, 3, 1, 2};
    }
    void titresDesDialogues()
    {
        QFETCH(int, onglet);
        QFETCH(QString, champ);
        QFETCH(QString, cle);
        QFETCH(QString, titre);
        QFETCH(QString, explication);
        QFETCH(QVariantList, valeurs);
        auto e = OuvrirEcran<TF_Parametrage>();
        TDialogueVu vu;
        TRepondeur r;
        r.Etape(Remplir({}, &vu, false));
        Modifier(e.get(), onglet, Ligne(e.get(), onglet, champ, cle));
        QVERIFY(r.Termine());
        QCOMPARE(vu.titre, titre);
        QCOMPARE(vu.explication, explication);
        QCOMPARE(vu.valeurs.size(), valeurs.size());
        for (int i = 0; i < valeurs.size(); ++i)
            QCOMPARE(vu.valeurs.at(i).toString(), valeurs.at(i).toString());
    }

    // A calendar already applied to files is refused; a new dated calendar can be edited and
    // decides the teams from its date of effect on.
    void nouveauCalendrier()
    {
        const QDate aujourdhui = AujourdhuiServeur();
        // (yesterday's morning: a shift that has begun whatever the hour)
        postes.autre->Executer(QStringLiteral("SELECT * FROM dbo.P_Ouvrir_Dossier(:p0, 'M')"), {DateSQL(aujourdhui.addDays(-1))});
        auto e = OuvrirEcran<TF_Parametrage>();
        {
            TRepondeur r;
            r.Etape(Remplir({{QStringLiteral("Matin"), QStringLiteral("Équipe D")},
                             {QStringLiteral("Repos"), QStringLiteral("Équipe C")}}))
                .Ok();
            Modifier(e.get(), ongCalendriers, Ligne(e.get(), ongCalendriers, QStringLiteral("code"), QStringLiteral("R1")));
            QVERIFY(r.Termine());
            QCOMPARE(r.Vus.value(1), QStringLiteral("ERREUR Ce calendrier s'applique déjà à des dossiers : créez un nouveau"
                                                    " calendrier avec une date d'effet (l'historique est conservé)."));
        }

        const QDate effet = aujourdhui.addDays(7);
        e->AllerOnglet(ongEquipes);
        QString titre0;
        QVariantList initiales;
        QVariant duree31;
        {
            TRepondeur r;
            r.Etape([&](QWidget *w) {
                auto *f = qobject_cast<TDialogueForm *>(w);
                QVERIFY(f);
                titre0 = f->windowTitle();
                for (int i = 0; i < 3; ++i)
                    initiales << f->LireValeur(i);
                auto *duree = qobject_cast<TEditeurNombre *>(f->Editeurs.at(2));
                duree->clear();
                QTest::keyClicks(duree, QStringLiteral("31"));
                duree31 = f->LireValeur(2);
                // 31 days: refused with the field's range, kept as typed, the dialog stays open.
                SaisirChamp(f->Editeurs.at(3), QStringLiteral("Nouvelle organisation"));
                f->Valider();
                QVERIFY(f->result() != QDialog::Accepted);
                QCOMPARE(duree->text(), QStringLiteral("31"));
                Remplir({{QStringLiteral("Durée de chaque rotation (jours)"), 2},
                         {QStringLiteral("Motif du changement"), QStringLiteral("Nouvelle organisation")}})(w);
            });
            r.Ok();
            e->B_Calendrier->click();
            QVERIFY2(r.Termine() && r.Vus.size() == 2, qPrintable(r.Vus.join(QLatin1Char('\n'))));
            QCOMPARE(r.Vus.at(1), QStringLiteral("ATTENTION La valeur de « Durée de chaque rotation (jours) » doit être "
                                                 "comprise entre 1 et 30."));
        }
        QCOMPARE(duree31.toInt(), 31); // never brought into the range
        QCOMPARE(titre0, QStringLiteral("Nouveau calendrier des rotations"));
        QCOMPARE(initiales, (QVariantList{effet, effet, qlonglong(2)}));
        QCOMPARE(e->Pages->currentIndex(), int(ongCalendriers));
        const QString titre = QStringLiteral("Calendrier : Calendrier du ") + effet.toString(QStringLiteral("dd/MM/yyyy"))
                              + QStringLiteral("  -  Nouvelle organisation");
        QVERIFY2(Calendriers(e.get()).contains(titre), qPrintable(Calendriers(e.get()).join(QLatin1Char('\n'))));

        // Its rotation R1 (a copy of the calendar in force) can be changed, never with a team twice.
        const int nouveau = postes.autre->Valeur(QStringLiteral("SELECT id FROM dbo.calendriers_rotation WHERE date_effet = :p0"),
                                                 {DateSQL(effet)})
                                .toInt();
        auto ligneR1 = [&] {
            const TJeuDonnees &j = e->O[ongCalendriers].Q->Jeu();
            for (int l = 0; l < j.NbLignes(); ++l)
                if (j.Valeur(l, QStringLiteral("calendrier_id")).toInt() == nouveau
                    && j.Valeur(l, QStringLiteral("code")).toString() == QLatin1String("R1"))
                    return l;
            return -1;
        };
        {
            TRepondeur r;
            r.Etape(Remplir({{QStringLiteral("Matin"), QStringLiteral("Équipe A")},
                             {QStringLiteral("Après-midi"), QStringLiteral("Équipe A")}}))
                .Ok();
            Modifier(e.get(), ongCalendriers, ligneR1());
            QVERIFY(r.Termine());
            QCOMPARE(r.Vus.value(1), QStringLiteral("ERREUR Une équipe ne peut occuper qu'une seule position dans une rotation."));
        }
        {
            TRepondeur r;
            r.Etape(Remplir({{QStringLiteral("Matin"), QStringLiteral("Équipe A")},
                             {QStringLiteral("Après-midi"), QStringLiteral("Équipe B")},
                             {QStringLiteral("Nuit"), QStringLiteral("Équipe C")},
                             {QStringLiteral("Repos"), QStringLiteral("Équipe D")}}));
            Modifier(e.get(), ongCalendriers, ligneR1());
            QVERIFY2(r.Termine() && r.Vus.size() == 1, qPrintable(r.Vus.join(QLatin1Char('\n'))));
        }
        TModeleGrille *m = e->O[ongCalendriers].V->Modele();
        QCOMPARE(m->Texte(ligneR1(), m->ColonneDuChamp(QStringLiteral("matin"))), QStringLiteral("A"));

        // The day before its date of effect keeps the old calendar; from the date on, the new one.
        const QString planning = QStringLiteral(
            "SELECT rotation_code || ' ' || equipe_matin || equipe_apres_midi || equipe_nuit || equipe_repos"
            " FROM dbo.F_Planning_Jour(:p0)");
        QCOMPARE(Texte(planning, {DateSQL(effet)}), QStringLiteral("R1 ABCD"));
        QVERIFY(Texte(planning, {DateSQL(effet.addDays(-1))}) != QLatin1String("R1 ABCD"));
        QCOMPARE(Texte(QStringLiteral("SELECT calendrier_id FROM dbo.F_Planning_Jour(:p0)"), {DateSQL(effet.addDays(-1))}),
                 QStringLiteral("1"));
    }

    // Each procedure checks its own right: a holder of the equipment right changes the
    // equipment and is refused the teams and the calendars.
    void droitsParOnglet()
    {
        postes.autre->Executer(QStringLiteral("SELECT dbo.P_Admin_Droit_Role(2, 'ADMIN_EQUIPEMENTS', true)"));
        postes.autre->Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'four1', 'Opérateur four', 2, true, 'four')"));
        postes.ici->FermerSession();
        postes.ici->OuvrirSession(QStringLiteral("four1"), QStringLiteral("four"));
        auto e = OuvrirEcran<TF_Parametrage>();
        {
            TRepondeur r;
            r.Etape(Remplir({{QStringLiteral("Libellé"), QStringLiteral("Séchoir n°2")}}));
            Modifier(e.get(), ongEquipements, Ligne(e.get(), ongEquipements, QStringLiteral("id"), 4));
            QVERIFY2(r.Termine() && r.Vus.size() == 1, qPrintable(r.Vus.join(QLatin1Char('\n'))));
        }
        QCOMPARE(Texte(QStringLiteral("SELECT libelle FROM dbo.equipements WHERE id = 4")), QStringLiteral("Séchoir n°2"));
        const QString refus = QStringLiteral("ERREUR Accès refusé : le droit « Paramétrage des équipes et des rotations » est requis.");
        {
            TRepondeur r;
            r.Etape(Remplir({{QStringLiteral("Nom"), QStringLiteral("Équipe Charlie")}})).Ok();
            Modifier(e.get(), ongEquipes, Ligne(e.get(), ongEquipes, QStringLiteral("code"), QStringLiteral("C")));
            QVERIFY(r.Termine());
            QCOMPARE(r.Vus.value(1), refus);
        }
        {
            TRepondeur r;
            r.Etape(Remplir({{QStringLiteral("Motif du changement"), QStringLiteral("Sans droit")}})).Ok();
            e->B_Calendrier->click();
            QVERIFY(r.Termine());
            QCOMPARE(r.Vus.value(1), refus);
        }
        postes.ici->FermerSession();
        postes.ici->OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
    }

    // A team renamed on another workstation shows in the teams and in the calendars.
    void changementDUnAutrePoste()
    {
        auto e = OuvrirEcran<TF_Parametrage>();
        postes.autre->Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Equipe(4, 'Équipe Delta', 'Mme Haddad')"));
        postes.ecouteur.Notifier(e.get(), {QStringLiteral("equipes")});
        const int l = Ligne(e.get(), ongEquipes, QStringLiteral("code"), QStringLiteral("D"));
        QCOMPARE(e->O[ongEquipes].Q->Jeu().Valeur(l, QStringLiteral("chef_equipe")).toString(), QStringLiteral("Mme Haddad"));
    }
    // (Last: its calendars come after every other one.)
    // Another workstation adds rows that sort before the one being edited while its dialog
    // is open (the grid reloads under it): the dialog's values go to the row chosen.
    void modificationPendantUnAjoutAilleurs()
    {
        auto e = OuvrirEcran<TF_Parametrage>();
        // A parameter: a key sorting first appears meanwhile.
        {
            const int ligne = Ligne(e.get(), ongParametres, QStringLiteral("cle"), QStringLiteral("SOCIETE"));
            QVERIFY(ligne >= 0);
            TRepondeur r;
            r.Etape([&](QWidget *w) {
                postes.autre->Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('AAA_AJOUT', 'valeur d''origine')"));
                postes.ecouteur.Notifier(e.get(), {QStringLiteral("parametres")});
                Remplir({{QStringLiteral("Valeur"), QStringLiteral("EURL ORMIZAN - saisie")}})(w);
            });
            Modifier(e.get(), ongParametres, ligne);
            QVERIFY2(r.Termine() && r.Inattendus == 0, qPrintable(r.Vus.join(QLatin1Char('\n'))));
            QCOMPARE(Texte(QStringLiteral("SELECT valeur FROM dbo.parametres WHERE cle = 'SOCIETE'")),
                     QStringLiteral("EURL ORMIZAN - saisie"));
            QCOMPARE(Texte(QStringLiteral("SELECT valeur FROM dbo.parametres WHERE cle = 'AAA_AJOUT'")),
                     QStringLiteral("valeur d'origine"));
            postes.autre->Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('SOCIETE', 'EURL ORMIZAN')"));
        }
        // A rotation: a later calendar, listed first, is created meanwhile.
        {
            const QDate effet = AujourdhuiServeur().addDays(100), autreEffet = AujourdhuiServeur().addDays(200);
            auto nouveau = [&](TData1 &d, const QDate &date) {
                return d.Valeur(QStringLiteral("SELECT id FROM dbo.P_Admin_Nouveau_Calendrier(:p0, :p0, 2, "
                                               "'Essai concurrent')"),
                                {DateSQL(date)})
                    .toInt();
            };
            const int choisi = nouveau(*postes.ici, effet);
            e->Recharger();
            int ligne = -1;
            const TJeuDonnees &j = e->O[ongCalendriers].Q->Jeu();
            for (int l = 0; l < j.NbLignes(); ++l)
                if (j.Valeur(l, QStringLiteral("calendrier_id")).toInt() == choisi
                    && j.Valeur(l, QStringLiteral("code")).toString() == QLatin1String("R2"))
                    ligne = l;
            QVERIFY(ligne >= 0);
            int autre = 0;
            TRepondeur r;
            r.Etape([&](QWidget *w) {
                autre = nouveau(*postes.autre, autreEffet);
                postes.ecouteur.Notifier(e.get(), {QStringLiteral("calendriers_rotation"), QStringLiteral("rotations")});
                Remplir({{QStringLiteral("Matin"), QStringLiteral("Équipe D")},
                         {QStringLiteral("Après-midi"), QStringLiteral("Équipe C")},
                         {QStringLiteral("Nuit"), QStringLiteral("Équipe B")},
                         {QStringLiteral("Repos"), QStringLiteral("Équipe A")}})(w);
            });
            Modifier(e.get(), ongCalendriers, ligne);
            QVERIFY2(r.Termine() && r.Inattendus == 0, qPrintable(r.Vus.join(QLatin1Char('\n'))));
            QVERIFY(autre > 0);
            const QString equipes = QStringLiteral(
                "SELECT m.code || a.code || n.code || x.code FROM dbo.rotations r JOIN dbo.equipes m ON m.id = r.equipe_matin "
                "JOIN dbo.equipes a ON a.id = r.equipe_apres_midi JOIN dbo.equipes n ON n.id = r.equipe_nuit "
                "JOIN dbo.equipes x ON x.id = r.equipe_repos WHERE r.calendrier_id = :p0 AND r.code = 'R2'");
            QCOMPARE(Texte(equipes, {choisi}), QStringLiteral("DCBA"));
            QVERIFY(Texte(equipes, {autre}) != QLatin1String("DCBA"));
        }
    }
};

QTEST_MAIN(TestParametrage)
#include "test_parametrage.moc"
