// The main window against the run's local server: pages by screen key, deferred
// closing, the shift header and its refresh rule, the close question and the change
// of user.
#include "BaseTest.h"
#include "EcransEssai.h"
#include "RepondeurModal.h"
#include "core/EntetePoste.h"
#include "core/U_Config.h"
#include "data/JeuDonnees.h"
#include "app/U_PRINCIPAL.h"
#include "connection/ecrans/U_Connecter.h"
#include "connection/MemoireConnexion.h"
#include "connection/Sondes.h"
#include "data/Proprietaire.h"
#include "ui/Application.h"
#include "ui/Messages.h"
#include "base/U_Langue.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QScopeGuard>
#include <QtTest>
#include <libpq-fe.h>

namespace {
const QString BASE = QStringLiteral("ORMIZAN_PRINCIPAL");

void ExecuterBrut(const QString &sql)
{
    const TParametresConnexion p{QStringLiteral("."), BASE, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()};
    PGconn *c = OuvrirConnexionProprietaire(p, BASE); // direct writes: the owner role's
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
        qWarning() << PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
}
} // namespace

// A screen holding unsaved input in one section; its save succeeds or is refused.
class TF_EssaiSaisie : public TF_Base {
    Q_OBJECT
public:
    using TF_Base::TF_Base;
    bool Modifie = true;
    bool Refus = false;
    int Sauvegardes = 0;
    QStringList SectionsNonEnregistrees() const override
    {
        return Modifie ? QStringList{QStringLiteral("Fabrication ligne 1")} : QStringList();
    }
    bool EnregistrerSections() override
    {
        ++Sauvegardes;
        Modifie = Refus;
        return !Refus;
    }
};

class TestPrincipal : public QObject {
    Q_OBJECT

    QTemporaryDir FDossier;
    std::unique_ptr<TData1> FData;
    QStringList FCapture;

    void Capturer(bool actif)
    {
        FCapture.clear();
        DefinirModeAutoTest(actif, [this](const QString &l) { FCapture << l; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        InstallerAfficheurErreurs();
        TProbeThread::PeriodeMs = 200;
        TProbeThread::DelaiCheckMs = 300;
        CloneModele(BASE);
        FData = std::make_unique<TData1>();
        TF_Connecter::CheminMemoire = FDossier.filePath(QStringLiteral("QUELTA_DOC/Connection.xml"));
        Config().Serveur = QStringLiteral(".");
        // A shift chief whose password needs no change, for the change of user.
        ConnecterTest(*FData, BASE);
        FData->OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
        FData->Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'chef1', 'Chef Un', 3, true, 'chef')"));
        ExecuterBrut(QStringLiteral("UPDATE dbo.utilisateurs SET doit_changer_mdp = false WHERE login = 'chef1'"));
    }

    void init()
    {
        Capturer(true);
        if (FData->UserId == 0) {
            ConnecterTest(*FData, BASE);
            FData->OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
        }
        TF_Essai::Initialisations = 0;
    }

    void cleanup() { DefinirModeAutoTest(false); }

    void cleanupTestCase() { FData.reset(); }

    void unePageParCle()
    {
        TF_PRINCIPAL w;
        w.show();
        QVERIFY(!w.P_Accueil->isHidden());
        TF_Base *a = w.Afficher(ClasseEcran<TF_Essai>(), QStringLiteral("Dossiers à contrôler"), QStringLiteral("CHEF"));
        QVERIFY(a);
        QCOMPARE(a->Param().toString(), QStringLiteral("CHEF"));
        QCOMPARE(w.Afficher(ClasseEcran<TF_Essai>(), QStringLiteral("Autre titre"), QStringLiteral("CHEF")), a);
        QCOMPARE(w.NombrePages(), 1);
        QCOMPARE(TF_Essai::Initialisations, 1); // an existing page is only activated

        TF_Base *b = w.Afficher(ClasseEcran<TF_Essai>(), QStringLiteral("Dossiers à valider"), QStringLiteral("DIRECTION"));
        QVERIFY(b && b != a);
        QCOMPARE(w.NombrePages(), 2);
        QCOMPARE(w.TitreOngletCourant(), QStringLiteral("Dossiers à valider"));
        QCOMPARE(w.Afficher(ClasseEcran<TF_Essai>(), QString(), QStringLiteral("CHEF")), a);
        QCOMPARE(w.TitreOngletCourant(), QStringLiteral("Dossiers à contrôler"));
        QVERIFY(w.EstOuverte(a) && w.EstOuverte(b));
        QVERIFY(w.P_Accueil->isHidden());
        QTRY_VERIFY(w.Ribbon->Replie());

        // Closing is deferred: the page goes once the click's event is over.
        QPointer<TF_Base> pa = a, pb = b;
        Q_EMIT w.PAGE_PR->tabCloseRequested(w.PAGE_PR->indexOf(a->parentWidget()));
        QCOMPARE(w.NombrePages(), 2);
        QTRY_COMPARE(w.NombrePages(), 1);
        QVERIFY(!pa);
        QVERIFY(w.P_Accueil->isHidden());
        Q_EMIT w.PAGE_PR->tabCloseRequested(0);
        QTRY_COMPARE(w.NombrePages(), 0);
        QVERIFY(!pb);
        QVERIFY(!w.P_Accueil->isHidden());
        QVERIFY(w.PAGE_PR->isHidden());
        QTRY_VERIFY(!w.Ribbon->Replie());
        QCOMPARE(w.TitreOngletCourant(), QString());
        QVERIFY2(FCapture.isEmpty(), qPrintable(FCapture.join(QLatin1Char('\n'))));
    }

    void ecranQuiEchoue()
    {
        TF_PRINCIPAL w;
        TF_Base *a = w.Afficher(ClasseEcran<TF_Essai>(), QStringLiteral("Liste"), QVariant());
        ChoisirLangue(QStringLiteral("AR"));
        QVERIFY(!w.Afficher(ClasseEcran<TF_EssaiEchec>(), QStringLiteral("En panne"), QVariant()));
        QCOMPARE(LangueCourante(), QStringLiteral("AR"));
        ChoisirLangue(QStringLiteral("FR"));
        QCOMPARE(w.NombrePages(), 1);
        QVERIFY(w.EstOuverte(a));
        QCOMPARE(FCapture.size(), 1);
        QVERIFY2(FCapture.at(0).startsWith(QLatin1String("ERREUR")) && FCapture.at(0).contains(QStringLiteral("Écran en panne.")),
                 qPrintable(FCapture.at(0)));
    }

    void demarrageEtEnteteDuPoste()
    {
        TF_PRINCIPAL w;
        w.Demarrer();
        QCOMPARE(w.L_EtatUser->text(), QStringLiteral("Administrateur  (admin)  -  Administrateur"));
        QCOMPARE(w.L_Bienvenue->text(), QStringLiteral("Bonjour Administrateur"));
        QVERIFY2(w.L_EtatServeur->text().startsWith(QStringLiteral("Serveur : .   Base : ") + BASE + QStringLiteral("   Version ")),
                 qPrintable(w.L_EtatServeur->text()));
        QVERIFY2(w.L_EtatPoste->text().startsWith(QLatin1String("Poste en cours : ")), qPrintable(w.L_EtatPoste->text()));
        QCOMPARE(w.L_Poste->text(), w.L_EtatPoste->text());
        QVERIFY2(w.L_Planning->text().startsWith(QLatin1String("Planning du jour (")), qPrintable(w.L_Planning->text()));
        const QDateTime maintenant = MaintenantServeur();
        QVERIFY(w.FFinPoste > maintenant.addSecs(-5));
        QVERIFY(w.FFinPoste <= maintenant.addSecs(8 * 3600 + 5));
        // The administrator's ribbon, archive group included.
        QVERIFY(w.Ribbon->BoutonMontre(w.BoutonRuban(QStringLiteral("Utilisateurs et droits"))));
        QVERIFY(w.Ribbon->BoutonMontre(w.B_Archiver));
        QVERIFY(!w.Ribbon->BoutonMontre(w.B_FermerArchive));
    }

    // A workstation whose connection runs in a zone far from the server's (14 hours
    // apart at least): the clock, the header and the end of the shift still follow the
    // server's clock, so the header names the shift the server opens.
    void fuseauDuPosteLointain()
    {
        const int ecartServeur = FData->Valeur(QStringLiteral(
            "SELECT extract(epoch FROM dbo.F_Maintenant() - (now() AT TIME ZONE 'UTC'))::int")).toInt();
        // The zone farther from the server's: UTC+14 or UTC-12.
        const QString fuseau = ecartServeur < 0 ? QStringLiteral("Pacific/Kiritimati") : QStringLiteral("Etc/GMT+12");
        FData->Executer(QStringLiteral("SET TimeZone = '%1'").arg(fuseau));
        auto retour = qScopeGuard([this] {
            FData->Executer(QStringLiteral("RESET TimeZone"));
            FData->SynchroniserHeure();
        });
        QVERIFY(qAbs(FData->Valeur(QStringLiteral("SELECT extract(epoch FROM dbo.F_Maintenant() - localtimestamp)::int")).toInt())
                >= 12 * 3600);
        FData->SynchroniserHeure();
        const QDateTime serveur = FData->Valeur(QStringLiteral("SELECT dbo.F_Maintenant()")).toDateTime();
        QVERIFY2(qAbs(MaintenantServeur().msecsTo(serveur)) < 2000,
                 qPrintable(MaintenantServeur().toString(Qt::ISODate) + QStringLiteral(" / ") + serveur.toString(Qt::ISODate)));
        PJeuDonnees attendu = FData->Ouvrir(QStringLiteral(
            "SELECT c.date_operationnelle, p.libelle FROM dbo.F_Contexte_Poste(dbo.F_Maintenant()) c "
            "JOIN dbo.postes p ON p.code = c.poste_code"));
        PJeuDonnees entete = FData->Ouvrir(RequeteEntetePoste());
        QCOMPARE(entete->Valeur(0, QStringLiteral("date_operationnelle")), attendu->Valeur(0, QStringLiteral("date_operationnelle")));
        QCOMPARE(entete->Valeur(0, QStringLiteral("libelle")), attendu->Valeur(0, QStringLiteral("libelle")));
        TF_PRINCIPAL w;
        w.Demarrer();
        QVERIFY2(w.L_EtatPoste->text().contains(attendu->Valeur(0, QStringLiteral("libelle")).toString()),
                 qPrintable(w.L_EtatPoste->text()));
        // The end-of-shift timer counts on the server's clock: the end is within the shift.
        QVERIFY(w.FFinPoste > MaintenantServeur().addSecs(-5));
        QVERIFY(w.FFinPoste <= MaintenantServeur().addSecs(8 * 3600 + 5));
    }

    void finDePosteEtNotifications()
    {
        TF_PRINCIPAL w;
        w.Demarrer();
        const QString poste = w.L_EtatPoste->text();
        QDateTime horloge(QDate(2026, 12, 10), QTime(21, 59, 59));
        w.Horloge = [&] { return horloge; };
        w.FFinPoste = QDateTime(QDate(2026, 12, 10), QTime(22, 0));
        w.L_EtatPoste->setText(QStringLiteral("témoin"));

        w.RefreshFor(QStringLiteral("dossiers_production"));
        QCOMPARE(w.L_EtatPoste->text(), QStringLiteral("témoin"));
        horloge = QDateTime(QDate(2026, 12, 10), QTime(22, 0));
        w.RefreshFor(QStringLiteral("fabrication"));
        QCOMPARE(w.L_EtatPoste->text(), QStringLiteral("témoin"));
        w.RefreshFor(QStringLiteral("dossiers_production"));
        QCOMPARE(w.L_EtatPoste->text(), poste);

        // The shift's own tables refresh at any time.
        horloge = QDateTime(QDate(2026, 12, 10), QTime(8, 0));
        w.FFinPoste = QDateTime(QDate(2026, 12, 10), QTime(22, 0));
        w.L_EtatPoste->setText(QStringLiteral("témoin"));
        w.RefreshFor(QStringLiteral("equipes"));
        QCOMPARE(w.L_EtatPoste->text(), poste);
    }

    // Without any notification, the timer's check reads the header again once the
    // clock reaches the end of the shift, and only then.
    void finDePosteSansNotification()
    {
        TF_PRINCIPAL w;
        w.Demarrer();
        QVERIFY(w.FMinuteurPoste->isActive());
        const QString poste = w.L_EtatPoste->text();
        QDateTime horloge(QDate(2026, 12, 10), QTime(13, 59, 59));
        w.Horloge = [&] { return horloge; };
        w.FFinPoste = QDateTime(QDate(2026, 12, 10), QTime(14, 0));
        w.L_EtatPoste->setText(QStringLiteral("témoin"));
        w.VerifierFinPoste();
        QCOMPARE(w.L_EtatPoste->text(), QStringLiteral("témoin"));
        QCOMPARE(w.FMinuteurPoste->interval(), 1500); // re-armed for 14:00:00.5
        horloge = QDateTime(QDate(2026, 12, 10), QTime(14, 0));
        w.VerifierFinPoste();
        QCOMPARE(w.L_EtatPoste->text(), poste);
        QVERIFY(w.FMinuteurPoste->isActive());
    }

    // The program's listener is created at start and delivers another workstation's
    // change to the main window; a listener that cannot start is reported.
    void ecouteurDuProgramme()
    {
        TF_PRINCIPAL::CreationEcouteur = CreerEcouteurProgramme;
        auto retablir = qScopeGuard([] {
            TF_PRINCIPAL::CreationEcouteur = nullptr;
            delete EcouteurGlobal();
            EcouteurGlobal() = nullptr;
        });
        {
            TF_PRINCIPAL w;
            w.Demarrer();
            QVERIFY(EcouteurGlobal());
            QVERIFY(!w.L_EtatServeur->text().contains(QStringLiteral("Temps réel indisponible")));
            const QString poste = w.L_EtatPoste->text();
            w.L_EtatPoste->setText(QStringLiteral("témoin"));
            FData->Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Equipe(e.id, e.nom, e.chef_equipe) FROM dbo.equipes e"));
            QTRY_COMPARE_WITH_TIMEOUT(w.L_EtatPoste->text(), poste, 10000);
        }
        delete EcouteurGlobal();
        EcouteurGlobal() = nullptr;
        TF_PRINCIPAL::CreationEcouteur = [] () -> QObject * {
            throw EBaseDonnees(QStringLiteral("42501"), QStringLiteral("droit refusé sur EV"), QString());
        };
        TF_PRINCIPAL w;
        w.Demarrer();
        QVERIFY(!EcouteurGlobal());
        QVERIFY2(w.L_EtatServeur->text().contains(QStringLiteral("   Temps réel indisponible : ")), qPrintable(w.L_EtatServeur->text()));
        QVERIFY(w.L_EtatServeur->text().contains(QStringLiteral("droit refusé sur EV")));

        // A listener that loses its connection says so while it lasts.
        const QString avant = w.L_EtatServeur->text();
        w.TempsReel(false, QStringLiteral("connexion perdue"));
        QCOMPARE(w.L_EtatServeur->text(), avant + QStringLiteral("   Temps réel interrompu : connexion perdue"));
        w.TempsReel(true, QString());
        QCOMPARE(w.L_EtatServeur->text(), avant);
    }

    // Closing a page, changing user and quitting with unsaved input ask first:
    // « Annuler » leaves everything as it was, « Ne pas enregistrer » goes on, «
    // Enregistrer » goes on once the screen's own save went through.
    void saisieNonEnregistree_data()
    {
        QTest::addColumn<QString>("chemin");  // page, utilisateur, quitter
        QTest::addColumn<QString>("reponse");
        QTest::addColumn<bool>("refus");      // the screen's save is refused
        QTest::addColumn<bool>("poursuit");   // the page is closed / the program goes on
        QTest::addColumn<int>("sauvegardes");
        for (const char *chemin : {"page", "utilisateur", "quitter"}) {
            const QString c = QString::fromLatin1(chemin);
            QTest::addRow("%s, Annuler", chemin) << c << "Annuler" << false << false << 0;
            QTest::addRow("%s, Ne pas enregistrer", chemin) << c << "Ne pas enregistrer" << false << true << 0;
            QTest::addRow("%s, Enregistrer", chemin) << c << "Enregistrer" << false << true << 1;
            QTest::addRow("%s, Enregistrer refusé", chemin) << c << "Enregistrer" << true << false << 1;
        }
    }
    void saisieNonEnregistree()
    {
        QFETCH(QString, chemin);
        QFETCH(QString, reponse);
        QFETCH(bool, refus);
        QFETCH(bool, poursuit);
        QFETCH(int, sauvegardes);
        Capturer(false);
        TF_PRINCIPAL w;
        w.show();
        auto *e = static_cast<TF_EssaiSaisie *>(w.Afficher(ClasseEcran<TF_EssaiSaisie>(), QStringLiteral("Dossier 12"), 12));
        QVERIFY(e);
        e->Refus = refus;
        QPointer<TF_EssaiSaisie> ecran = e;
        TRepondeur r;
        if (chemin == QLatin1String("quitter"))
            r.Oui(); // « Quitter QUELTA ORMIZAN ? »
        r.Choisir(reponse);
        if (chemin == QLatin1String("utilisateur") && poursuit)
            r.Annuler(); // the login dialog that follows
        if (chemin == QLatin1String("page")) {
            Q_EMIT w.PAGE_PR->tabCloseRequested(0);
            QTRY_VERIFY(r.Termine());
            QTest::qWait(50);
            QCOMPARE(w.NombrePages(), poursuit ? 0 : 1);
        } else if (chemin == QLatin1String("utilisateur")) {
            w.ChangerUtilisateur();
            QCOMPARE(w.NombrePages(), poursuit ? 0 : 1);
            QCOMPARE(FData->UserId != 0, !poursuit); // the session is closed only when going on
        } else {
            w.close();
            QCOMPARE(w.isVisible(), !poursuit);
        }
        QVERIFY2(r.Termine() && r.Inattendus == 0, qPrintable(r.Vus.join(QLatin1Char('\n'))));
        const QString question = r.Vus.value(chemin == QLatin1String("quitter") ? 1 : 0);
        QCOMPARE(question, QStringLiteral("CONFIRMER Des modifications ne sont pas enregistrées dans « Dossier 12 » :\n"
                                          " - Fabrication ligne 1\n\nLes enregistrer ?"));
        if (ecran)
            QCOMPARE(ecran->Sauvegardes, sauvegardes);
        w.SansConfirmationFermeture = true;
    }

    void questionDeFermeture()
    {
        TF_PRINCIPAL w;
        w.show();
        w.close(); // the capture answers No
        QCOMPARE(FCapture, QStringList{QStringLiteral("CONFIRMER Quitter QUELTA ORMIZAN ?")});
        QVERIFY(w.isVisible());
        FCapture.clear();
        w.SansConfirmationFermeture = true;
        w.close();
        QVERIFY(FCapture.isEmpty());
        QVERIFY(!w.isVisible());
    }

    void changementUtilisateurAbandonne()
    {
        Capturer(false);
        TF_PRINCIPAL w;
        w.Demarrer();
        w.show();
        w.Afficher(ClasseEcran<TF_Essai>(), QStringLiteral("Liste"), QVariant());
        TRepondeur r;
        r.Annuler();
        w.BoutonRuban(QStringLiteral("Changer d'utilisateur"))->click();
        QCOMPARE(r.Vus, QStringList{QStringLiteral("FENETRE QUELTA ORMIZAN - Connexion")}); // no close question
        QCOMPARE(r.Inattendus, 0);
        QCOMPARE(w.NombrePages(), 0);
        QCOMPARE(FData->UserId, 0);
        QVERIFY(w.SansConfirmationFermeture);
        QVERIFY(!w.isVisible());
    }

    void changementUtilisateurReussi()
    {
        Capturer(false);
        TMemoireConnexion m(TF_Connecter::CheminMemoire);
        m.MemoriserServeur(QStringLiteral("."));
        m.MemoriserConnexion(BASE, QStringLiteral("chef1"));
        TF_PRINCIPAL w;
        w.Demarrer();
        w.show();
        TRepondeur r;
        r.Etape([](QWidget *fenetre) {
            auto *f = qobject_cast<TF_Connecter *>(fenetre);
            QVERIFY(f && f->FSessionSeulement);
            QVERIFY(QTest::qWaitFor([f] { return !f->FConnectedTo.isEmpty(); }, 20000));
            f->PASS->setText(QStringLiteral("chef"));
            f->Connexion();
        });
        w.BoutonRuban(QStringLiteral("Changer d'utilisateur"))->click();
        QCOMPARE(r.Inattendus, 0);
        QVERIFY(w.isVisible());
        QCOMPARE(FData->Login, QStringLiteral("chef1"));
        QCOMPARE(w.L_EtatUser->text(), QStringLiteral("Chef Un  (chef1)  -  Chef de poste"));
        QVERIFY(!w.Ribbon->BoutonMontre(w.BoutonRuban(QStringLiteral("Utilisateurs et droits"))));
        QVERIFY(w.Ribbon->BoutonMontre(w.BoutonRuban(QStringLiteral("Dossiers à contrôler"))));
        QVERIFY(!w.B_Archiver->parentWidget()->isVisible());
        w.SansConfirmationFermeture = true;
    }
};

QTEST_MAIN(TestPrincipal)
#include "test_principal.moc"
