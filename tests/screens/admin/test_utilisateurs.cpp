// The users and rights screen against the run's server: the account dialog with the
// server's password rules and self-lockout refusals, the profile's rights ticked and
// refused, and changes made on another workstation.
#include "PosteAdmin.h"
#include "screens/admin/U_Utilisateurs.h"
#include "ui/Grille.h"
#include "ui/ModeleGrille.h"
#include "core/Requete.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {
const QString BASE = QStringLiteral("ORMIZAN_ECRAN_UTILISATEURS");

int LigneDe(TF_Utilisateurs *e, const QString &login)
{
    const TJeuDonnees &j = e->Q->Jeu();
    for (int l = 0; l < j.NbLignes(); ++l)
        if (j.Valeur(l, QStringLiteral("login")).toString() == login)
            return l;
    return -1;
}

QVariant Champ(TF_Utilisateurs *e, const QString &login, const QString &champ)
{
    const int l = LigneDe(e, login);
    return l < 0 ? QVariant() : e->Q->Jeu().Valeur(l, champ);
}

QListWidgetItem *Droit(TF_Utilisateurs *e, const QString &code)
{
    const int i = e->FDroits.indexOf(code);
    return i < 0 ? nullptr : e->L_Droits->item(i);
}

void ChoisirProfil(TF_Utilisateurs *e, const QString &libelle) { e->C_Role->setCurrentIndex(e->C_Role->findText(libelle)); }

// The account `login` as created through the server's procedure on a connection.
void CreerCompte(TData1 &d, const QString &login, const QString &mdp, int role = 3)
{
    d.Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, :p0, :p1, :p2, true, :p3)"),
               {login, QStringLiteral("Compte ") + login, role, mdp});
}

// Whether `login` can open a session with `mdp` (on a connection of its own).
bool SeConnecte(const QString &login, const QString &mdp)
{
    TData1 d;
    ConnecterTest(d, BASE);
    try {
        d.OuvrirSession(login, mdp);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}
} // namespace

class TestUtilisateurs : public QObject {
    Q_OBJECT
    TPostesAdmin postes;


private Q_SLOTS:
    void initTestCase() { postes.Ouvrir(BASE); }
    void cleanupTestCase() { postes.Fermer(); }

    // The grid lists the accounts; the first profile's rights are ticked as stored.
    void ouverture()
    {
        auto e = OuvrirEcran<TF_Utilisateurs>();
        QCOMPARE(e->windowTitle(), QStringLiteral("Utilisateurs et droits"));
        QCOMPARE(e->C_Role->count(), 4);
        QCOMPARE(e->C_Role->currentText(), QStringLiteral("Administrateur"));
        QCOMPARE(e->FRoles, (QVector<int>{1, 2, 3, 4}));
        const int nbDroits = postes.autre->Valeur(QStringLiteral("SELECT count(*) FROM dbo.droits")).toInt();
        QCOMPARE(e->L_Droits->count(), nbDroits);
        QCOMPARE(e->FDroits.size(), nbDroits);
        const QStringList tenus = {QStringLiteral("ADMIN_UTILISATEURS"), QStringLiteral("CONSULTATION_AUDIT")};
        for (const QString &code : tenus)
            QCOMPARE(Droit(e.get(), code)->checkState(), Qt::Checked);
        QCOMPARE(Droit(e.get(), QStringLiteral("SAISIE_FABRICATION"))->checkState(), Qt::Unchecked);
        QCOMPARE(Droit(e.get(), QStringLiteral("SAISIE_FABRICATION"))->text(),
                 QStringLiteral("Saisie - Saisie fabrication (lignes 1 et 2)"));
        QCOMPARE(Droit(e.get(), QStringLiteral("SAISIE_FABRICATION"))->sizeHint().height(), 22);
        QVERIFY(LigneDe(e.get(), QStringLiteral("admin")) >= 0);
        QVERIFY(!Champ(e.get(), QStringLiteral("admin"), QStringLiteral("derniere_connexion")).isNull());
        QCOMPARE(e->V->Modele()->TitreColonne(e->V->Modele()->ColonneDuChamp(QStringLiteral("doit_changer_mdp"))),
                 QStringLiteral("Mdp à changer"));
        // Another profile shows its own rights.
        ChoisirProfil(e.get(), QStringLiteral("Chef de poste"));
        QCOMPARE(Droit(e.get(), QStringLiteral("SAISIE_FABRICATION"))->checkState(), Qt::Checked);
        QCOMPARE(Droit(e.get(), QStringLiteral("ADMIN_UTILISATEURS"))->checkState(), Qt::Unchecked);
    }

    // A new account through the dialog: the server's rules decide, the message is shown as is.
    void nouveauCompte_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("mdp");
        QTest::addColumn<QString>("refus"); // empty: created
        QTest::newRow("mot de passe de 3") << "court" << "abc" << "Mot de passe initial obligatoire (4 caractères minimum).";
        QTest::newRow("mot de passe de 51") << "long" << QString(51, QLatin1Char('x'))
                                            << "Le mot de passe ne doit pas dépasser 50 caractères.";
        QTest::newRow("identifiant pris") << "admin" << "secret" << "*";
        QTest::newRow("accepté, identifiant nettoyé") << "  chef2 " << "chef" << "";
    }
    void nouveauCompte()
    {
        QFETCH(QString, login);
        QFETCH(QString, mdp);
        QFETCH(QString, refus);
        auto e = OuvrirEcran<TF_Utilisateurs>();
        const int avant = e->Q->Jeu().NbLignes();
        TDialogueVu vu;
        TRepondeur r;
        r.Etape(Remplir({{QStringLiteral("Identifiant"), login},
                         {QStringLiteral("Nom complet"), QStringLiteral("Nouveau compte")},
                         {QStringLiteral("Mot de passe initial"), mdp}},
                        &vu));
        if (!refus.isEmpty())
            r.Ok();
        e->B_Nouveau->click();
        QVERIFY2(r.Termine() && r.Inattendus == 0, qPrintable(r.Vus.join(QLatin1Char('\n'))));
        QCOMPARE(vu.titre, QStringLiteral("Nouvel utilisateur"));
        QCOMPARE(vu.explication, QStringLiteral("L'utilisateur devra changer son mot de passe à la première connexion."));
        QCOMPARE(vu.libelles, (QStringList{"Identifiant", "Nom complet", "Profil", "Compte actif", "Mot de passe initial"}));
        QCOMPARE(vu.valeurs.at(2).toInt(), 3); // "Chef de poste" proposed
        QCOMPARE(vu.valeurs.at(3).toBool(), true);
        if (refus.isEmpty()) {
            QCOMPARE(r.Vus.size(), 1);
            QCOMPARE(e->Q->Jeu().NbLignes(), avant + 1);
            const QString l = login.trimmed();
            QCOMPARE(Champ(e.get(), l, QStringLiteral("role_libelle")).toString(), QStringLiteral("Chef de poste"));
            QCOMPARE(Champ(e.get(), l, QStringLiteral("doit_changer_mdp")).toBool(), true);
            QVERIFY(Champ(e.get(), l, QStringLiteral("derniere_connexion")).isNull()); // never logged in
            QVERIFY(SeConnecte(l, mdp));
        } else {
            QCOMPARE(r.Vus.size(), 2);
            QVERIFY2(r.Vus.at(1).startsWith(QLatin1String("ERREUR ")), qPrintable(r.Vus.at(1)));
            if (refus != QLatin1String("*"))
                QCOMPARE(r.Vus.at(1), QStringLiteral("ERREUR ") + refus);
            QCOMPARE(e->Q->Jeu().NbLignes(), avant);
        }
    }

    // Modify without a password keeps it and its state; with one, it must be changed.
    void modificationEtMotDePasse()
    {
        CreerCompte(*postes.autre, QStringLiteral("op1"), QStringLiteral("depart"));
        {
            TData1 op;
            ConnecterTest(op, BASE);
            op.OuvrirSession(QStringLiteral("op1"), QStringLiteral("depart"));
            op.Executer(QStringLiteral("SELECT dbo.P_Changer_Mot_De_Passe(:p0, :p1)"),
                        {QStringLiteral("depart"), QStringLiteral("connu")});
        }
        auto e = OuvrirEcran<TF_Utilisateurs>();
        QCOMPARE(Champ(e.get(), QStringLiteral("op1"), QStringLiteral("doit_changer_mdp")).toBool(), false);

        // Nothing happens without a current row.
        e->V->setCurrentIndex(QModelIndex());
        {
            TRepondeur r;
            e->B_Modifier->click();
            QCOMPARE(r.Vus, QStringList());
        }

        e->V->AllerALigne(LigneDe(e.get(), QStringLiteral("op1")));
        TDialogueVu vu;
        {
            TRepondeur r;
            r.Etape(Remplir({{QStringLiteral("Nom complet"), QStringLiteral("Opérateur Un")}}, &vu));
            e->B_Modifier->click();
            QVERIFY2(r.Termine() && r.Vus.size() == 1, qPrintable(r.Vus.join(QLatin1Char('\n'))));
        }
        QCOMPARE(vu.titre, QStringLiteral("Modifier l'utilisateur"));
        QCOMPARE(vu.libelles.last(), QStringLiteral("Nouveau mot de passe"));
        QCOMPARE(vu.valeurs.at(0).toString(), QStringLiteral("op1"));
        QCOMPARE(vu.valeurs.at(1).toString(), QStringLiteral("Compte op1"));
        QCOMPARE(vu.valeurs.at(2).toInt(), 3);
        QVERIFY(vu.valeurs.at(4).isNull()); // the stored password is never shown
        QCOMPARE(Champ(e.get(), QStringLiteral("op1"), QStringLiteral("nom_complet")).toString(), QStringLiteral("Opérateur Un"));
        QCOMPARE(Champ(e.get(), QStringLiteral("op1"), QStringLiteral("doit_changer_mdp")).toBool(), false);
        QVERIFY(SeConnecte(QStringLiteral("op1"), QStringLiteral("connu")));

        e->V->AllerALigne(LigneDe(e.get(), QStringLiteral("op1")));
        {
            TRepondeur r;
            r.Etape(Remplir({{QStringLiteral("Nouveau mot de passe"), QStringLiteral("nouveau")}}));
            Q_EMIT e->V->doubleClicked(e->V->currentIndex());
            QVERIFY2(r.Termine() && r.Vus.size() == 1, qPrintable(r.Vus.join(QLatin1Char('\n'))));
        }
        QCOMPARE(Champ(e.get(), QStringLiteral("op1"), QStringLiteral("doit_changer_mdp")).toBool(), true);
        QVERIFY(!SeConnecte(QStringLiteral("op1"), QStringLiteral("connu")));
        QVERIFY(SeConnecte(QStringLiteral("op1"), QStringLiteral("nouveau")));
    }

    // While the account dialog is open another workstation adds an account that sorts
    // before the one edited (the grid reloads under the dialog), or changes the account
    // itself: the write goes to the account chosen, never to the row now at its place,
    // and a change made meanwhile is told before being overwritten.
    void modificationPendantUnChangementAilleurs_data()
    {
        QTest::addColumn<QString>("ailleurs");  // "ajout" or "modification"
        QTest::addColumn<bool>("confirmer");    // answer to the question (modification only)
        QTest::addColumn<QString>("nomFinal");  // full name of the account edited at the end
        QTest::addColumn<QString>("suffixe");   // of the logins of the case
        QTest::newRow("ajout d'un compte") << "ajout" << false << "Nom saisi" << "1";
        QTest::newRow("modifié ailleurs, on garde l'autre") << "modification" << false << "Nom de l'autre poste" << "2";
        QTest::newRow("modifié ailleurs, on confirme") << "modification" << true << "Nom saisi" << "3";
    }
    void modificationPendantUnChangementAilleurs()
    {
        QFETCH(QString, ailleurs);
        QFETCH(bool, confirmer);
        QFETCH(QString, nomFinal);
        QFETCH(QString, suffixe);
        const QString cible = QStringLiteral("m_cible_") + suffixe, intrus = QStringLiteral("a_intrus_") + suffixe;
        CreerCompte(*postes.autre, cible, QStringLiteral("depart"));
        auto e = OuvrirEcran<TF_Utilisateurs>();
        const int ligne = LigneDe(e.get(), cible);
        e->V->AllerALigne(ligne);
        TRepondeur r;
        r.Etape([&](QWidget *w) {
            if (ailleurs == QLatin1String("ajout"))
                CreerCompte(*postes.autre, intrus, QStringLiteral("depart"));
            else
                postes.autre->Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur("
                                                      "(SELECT id FROM dbo.utilisateurs WHERE login = :p0), :p0, :p1, 3, true, '')"),
                                       {cible, QStringLiteral("Nom de l'autre poste")});
            postes.ecouteur.Notifier(e.get(), {QStringLiteral("utilisateurs")});
            Remplir({{QStringLiteral("Nom complet"), QStringLiteral("Nom saisi")}})(w);
        });
        if (ailleurs != QLatin1String("ajout")) {
            if (confirmer)
                r.Oui();
            else
                r.Non();
        }
        e->B_Modifier->click();
        QVERIFY2(r.Termine() && r.Inattendus == 0, qPrintable(r.Vus.join(QLatin1Char('\n'))));
        if (ailleurs == QLatin1String("ajout")) {
            QCOMPARE(r.Vus.size(), 1);
            // The row the dialog was opened on now holds another account.
            QVERIFY(e->Q->Jeu().Valeur(ligne, QStringLiteral("login")).toString() != cible);
            QCOMPARE(Champ(e.get(), intrus, QStringLiteral("nom_complet")).toString(), QStringLiteral("Compte ") + intrus);
        } else {
            QCOMPARE(r.Vus.value(1), QStringLiteral("CONFIRMER Cet enregistrement a été modifié sur un autre poste pendant "
                                                    "votre saisie : la liste montre maintenant ses nouvelles valeurs.\n\n"
                                                    "Appliquer quand même votre modification ?"));
        }
        QCOMPARE(postes.autre->Valeur(QStringLiteral("SELECT nom_complet FROM dbo.utilisateurs WHERE login = :p0"), {cible})
                     .toString(),
                 nomFinal);
        // No other account got the name typed.
        QCOMPARE(postes.autre->Valeur(QStringLiteral("SELECT count(*) FROM dbo.utilisateurs WHERE nom_complet = 'Nom saisi' "
                                                     "AND login <> :p0"),
                                      {cible})
                     .toInt(),
                 0);
        // Cleanup for the next row: the name typed is unique to each case.
        postes.autre->Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur("
                                              "(SELECT id FROM dbo.utilisateurs WHERE login = :p0), :p0, :p1, 3, true, '')"),
                               {cible, QStringLiteral("Terminé ") + cible});
    }

    // One's own account can be neither deactivated nor moved to another profile.
    void autoBlocage_data()
    {
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QVariant>("valeur");
        QTest::newRow("désactiver") << "Compte actif" << QVariant(false);
        QTest::newRow("changer de profil") << "Profil" << QVariant(QStringLiteral("Direction"));
    }
    void autoBlocage()
    {
        QFETCH(QString, champ);
        QFETCH(QVariant, valeur);
        auto e = OuvrirEcran<TF_Utilisateurs>();
        e->V->AllerALigne(LigneDe(e.get(), QStringLiteral("admin")));
        TRepondeur r;
        r.Etape(Remplir({{champ, valeur}})).Ok();
        e->B_Modifier->click();
        QVERIFY(r.Termine());
        QCOMPARE(r.Vus.value(1), QStringLiteral("ERREUR Vous ne pouvez pas désactiver ni changer le profil de votre propre compte."));
        QCOMPARE(Champ(e.get(), QStringLiteral("admin"), QStringLiteral("actif")).toBool(), true);
        QCOMPARE(Champ(e.get(), QStringLiteral("admin"), QStringLiteral("role_id")).toInt(), 1);
    }

    // A tick grants at once, an untick withdraws; a refusal puts the tick back.
    void droitsDuProfil()
    {
        auto e = OuvrirEcran<TF_Utilisateurs>();
        const QString sql = QStringLiteral("SELECT count(*) FROM dbo.role_droits WHERE role_id = :p0 AND droit_code = :p1");
        ChoisirProfil(e.get(), QStringLiteral("Chef de poste"));
        const QString code = QStringLiteral("TABLEAU_BORD");
        Droit(e.get(), code)->setCheckState(Qt::Checked);
        QCOMPARE(postes.autre->Valeur(sql, {3, code}).toInt(), 1);
        Droit(e.get(), code)->setCheckState(Qt::Unchecked);
        QCOMPARE(postes.autre->Valeur(sql, {3, code}).toInt(), 0);

        ChoisirProfil(e.get(), QStringLiteral("Administrateur"));
        TRepondeur r;
        r.Ok();
        Droit(e.get(), QStringLiteral("ADMIN_UTILISATEURS"))->setCheckState(Qt::Unchecked);
        QTRY_VERIFY(r.Termine());
        QCOMPARE(r.Vus, QStringList{QStringLiteral("ERREUR Impossible de retirer ce droit à votre propre profil.")});
        QTRY_COMPARE(Droit(e.get(), QStringLiteral("ADMIN_UTILISATEURS"))->checkState(), Qt::Checked);
        QCOMPARE(postes.autre->Valeur(sql, {1, QStringLiteral("ADMIN_UTILISATEURS")}).toInt(), 1);
    }

    // Changes made on another workstation show once the listener delivers their tables.
    void changementsDUnAutrePoste()
    {
        auto e = OuvrirEcran<TF_Utilisateurs>();
        ChoisirProfil(e.get(), QStringLiteral("Direction"));
        const QString code = QStringLiteral("SAISIE_STOCKS");
        QCOMPARE(Droit(e.get(), code)->checkState(), Qt::Unchecked);
        const int avant = e->Q->Jeu().NbLignes();

        postes.autre->Executer(QStringLiteral("SELECT dbo.P_Admin_Droit_Role(4, :p0, true)"), {code});
        CreerCompte(*postes.autre, QStringLiteral("dir2"), QStringLiteral("direction"), 4);
        postes.ecouteur.Notifier(e.get(), {QStringLiteral("role_droits")});
        QCOMPARE(Droit(e.get(), code)->checkState(), Qt::Checked);
        QCOMPARE(e->Q->Jeu().NbLignes(), avant); // the users follow their own table only
        postes.ecouteur.Notifier(e.get(), {QStringLiteral("utilisateurs")});
        QCOMPARE(e->Q->Jeu().NbLignes(), avant + 1);
        QCOMPARE(Champ(e.get(), QStringLiteral("dir2"), QStringLiteral("role_libelle")).toString(), QStringLiteral("Direction"));
    }
};

QTEST_MAIN(TestUtilisateurs)
#include "test_utilisateurs.moc"
