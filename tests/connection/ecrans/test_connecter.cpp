// The login dialog against the run's local server ".": automatic connection, the
// user list, the login sequence and its refusals, the first password change, the
// upgrade question, session-only mode and the maintenance commands.
#include "BaseTest.h"
#include "RelaisTcp.h"
#include "RepondeurModal.h"
#include "core/U_Config.h"
#include "connection/ecrans/ControlesConnexion.h"
#include "connection/MemoireConnexion.h"
#include "connection/Sondes.h"
#include "connection/ecrans/U_Connecter.h"
#include "data/AdresseServeur.h"
#include "data/CertificatsServeur.h"
#include "data/EmpreinteCertificat.h"
#include "data/Proprietaire.h"
#include "data/RequetePg.h"
#include "data/ServeurLocal.h"
#include "ui/Application.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <libpq-fe.h>

namespace {

const QString BASE = QStringLiteral("ORMIZAN_CNX");
const QString BASE_MDP = QStringLiteral("ORMIZAN_CNX_MDP");
const QString BASE_V5 = QStringLiteral("ORMIZAN_CNX_V5");
const QString NOUVELLE = QStringLiteral("Nouvelle_base");
const QString AUTRE_AUTORITE = QStringLiteral("présente un certificat qui n'est pas celui de l'autorité approuvée sur ce poste "
                                              "(empreinte approuvée ");

// A value read on a separate connection, which never touches the data module.
QVariant Lire(const QString &base, const QString &sql)
{
    const TParametresConnexion p{QStringLiteral("."), base, false, Deploiement::UtilisateurSql(),
                                 Deploiement::MotDePasseSql()};
    PGconn *c = OuvrirConnexionProprietaire(p, base); // direct writes: the owner role's
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    QVariant v;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
        v = QString::fromUtf8(PQgetvalue(r, 0, 0));
    else if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK)
        qWarning() << PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    return v;
}

int Connexions(const QString &base)
{
    return Lire(base, QStringLiteral("SELECT count(*) FROM dbo.journal_audit WHERE action IN ('CONNEXION', 'ECHEC_CONNEXION')"))
        .toInt();
}

// The database made by "CREE" dropped by the cluster's superuser: the server's backup
// service, connected as the superuser to every installed database, may be in it, and the
// owner role cannot end such a connection.
void SupprimerNouvelleBase()
{
    const TConnexionPg c(ServeurLocal::OuvrirAdministration(QStringLiteral("postgres")));
    ExecuterPg(c, "DROP DATABASE IF EXISTS \"Nouvelle_base\" WITH (FORCE)");
}

// An authority of the test's own and a certificate it signs for 127.0.0.1 (the chain a
// TLS server presents: its certificate, then the authority's).
struct TAutoriteEssai {
    QByteArray autorite, chaine, cle;
    QString empreinte;
};
TAutoriteEssai AutoriteEssai(const QString &nom)
{
    const QDateTime maintenant = QDateTime::currentDateTime();
    const CertificatsServeur::TPaire ac = CertificatsServeur::CreerAutorite(nom, maintenant);
    const CertificatsServeur::TPaire serveur =
        CertificatsServeur::CreerCertificatServeur(ac, {QStringLiteral("127.0.0.1")}, {}, maintenant);
    return {ac.certificatPem, serveur.certificatPem + ac.certificatPem, serveur.clePem, EmpreintePem(ac.certificatPem)};
}

} // namespace

class TestConnecter : public QObject {
    Q_OBJECT

    QTemporaryDir FDossier;
    std::unique_ptr<TData1> FData;
    QStringList FCapture;
    QVector<quint16> FPortsScan;
    std::atomic<bool> FScanLent{false};

    QString CheminMemoire() const { return FDossier.filePath(QStringLiteral("QUELTA_DOC/Connection.xml")); }

    // Memory of a workstation that last used `base` on "." as admin.
    void Memoire(const QString &base)
    {
        QFile::remove(CheminMemoire());
        TMemoireConnexion m(CheminMemoire());
        m.MemoriserServeur(QStringLiteral("."));
        m.MemoriserConnexion(base, QStringLiteral("admin"));
    }

    // The dialog shown, once it has connected by itself and filled the user list.
    std::unique_ptr<TF_Connecter> Ouvert(const QString &base, bool sessionSeulement = false)
    {
        auto f = std::make_unique<TF_Connecter>();
        f->FSessionSeulement = sessionSeulement;
        f->show();
        const QString cible = QStringLiteral(".|") + base;
        if (!QTest::qWaitFor([&] { return f->FConnectedTo == cible; }, 20000))
            qWarning() << "pas de connexion automatique, FConnectedTo =" << f->FConnectedTo;
        return f;
    }

    void Capturer(bool actif)
    {
        FCapture.clear();
        DefinirModeAutoTest(actif, [this](const QString &l) { FCapture << l; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDossier.isValid());
        InstallerAfficheurErreurs();
        TProbeThread::PeriodeMs = 200;
        TProbeThread::DelaiCheckMs = 300;
        for (const QString &b : {BASE, BASE_MDP, BASE_V5})
            CloneModele(b);
        SupprimerNouvelleBase();
        Lire(BASE_V5, QStringLiteral("UPDATE dbo.parametres SET valeur = '5' WHERE cle = 'VERSION_BASE'"));
        // A login blocked by its recent failures, for ten more minutes.
        Lire(BASE, QStringLiteral("INSERT INTO dbo.blocages_connexion (cle, niveau, dernier_echec, bloque_jusqua) "
                                  "VALUES ('bloque', 1, dbo.F_Maintenant(), dbo.F_Maintenant() + interval '10 minutes')"));
        FData = std::make_unique<TData1>(); // created last: it is the program's data module
        TF_Connecter::CheminMemoire = CheminMemoire();
        // The scan never leaves the machine here: loopback addresses only, a slow one
        // that waits until it is stopped.
        TF_Connecter::FonctionScan = [this](const QVector<quint16> &ports, const std::atomic<bool> &annule,
                                            const std::function<void(int, int)> &progression) {
            FPortsScan = ports;
            progression(1, 2);
            while (FScanLent && !annule)
                QThread::msleep(10);
            progression(2, 2);
            return QStringList{QStringLiteral("127.0.0.2:1"), QStringLiteral("127.0.0.3:1")};
        };
        Config().Serveur = QStringLiteral(".");
        Config().UtilisateurSQL = Deploiement::UtilisateurSql();
        Config().MotDePasseSQL = Deploiement::MotDePasseSql();
    }

    void init()
    {
        Memoire(BASE);
        Capturer(true);
    }

    void cleanup()
    {
        DefinirModeAutoTest(false);
        try {
            FData->FermerSession();
        } catch (...) {
        }
        FData->Deconnecter();
    }

    void cleanupTestCase()
    {
        FData.reset();
        SupprimerNouvelleBase();
    }

    void premierDemarrageSurLeServeurConfigure()
    {
        QFile::remove(CheminMemoire());
        TF_Connecter f;
        QCOMPARE(f.ServerIP(), QStringLiteral("."));
        QCOMPARE(TMemoireConnexion(CheminMemoire()).DernierServeur(), QStringLiteral("."));
        QVERIFY(!f.CH->isEnabled());
        QVERIFY(!f.PASS->isEnabled());
    }

    void connexionAutomatiqueEtListeDesUtilisateurs()
    {
        const int avant = Connexions(BASE);
        auto f = Ouvert(BASE);
        QCOMPARE(f->FConnectedTo, QStringLiteral(".|") + BASE);
        QCOMPARE(f->ip_List->currentText(), QStringLiteral("."));
        QCOMPARE(f->SelectedDatabaseName(), BASE);
        QVERIFY(f->CH->isEnabled() && f->PASS->isEnabled() && f->Login->isEnabled());
        QVERIFY(f->CH->findText(QStringLiteral("admin")) >= 0);
        QCOMPARE(f->CH->currentText(), QStringLiteral("admin")); // last user pre-selected
        QCOMPARE(FData->Parametres().Base, BASE);
        QCOMPARE(FData->UserId, 0); // no session before the user confirms
        QCOMPARE(Connexions(BASE), avant);
        QTRY_VERIFY(f->Spinner->isHidden());
        QVERIFY2(FCapture.isEmpty(), qPrintable(FCapture.join(QLatin1Char('\n'))));
        // The discovery found the databases of the server: it is now a known server.
        QVERIFY(TMemoireConnexion(CheminMemoire()).BasesVisibles(QStringLiteral(".")).contains(BASE));
    }

    void refusDeConnexion_data()
    {
        QTest::addColumn<QString>("utilisateur");
        QTest::addColumn<QString>("motDePasse");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("essaisServeur");
        QTest::newRow("utilisateur vide") << QStringLiteral("   ") << QStringLiteral("admin") << QString() << 0;
        QTest::newRow("mauvais mot de passe") << QStringLiteral("admin") << QStringLiteral("faux")
                                              << QStringLiteral("Identifiant ou mot de passe incorrect.") << 1;
        QTest::newRow("compte inconnu") << QStringLiteral("personne") << QStringLiteral("admin")
                                        << QStringLiteral("Identifiant ou mot de passe incorrect.") << 1;
        QTest::newRow("identifiant bloqué")
            << QStringLiteral("bloque") << QStringLiteral("admin")
            << QStringLiteral("Trop d'essais de connexion manqués pour ce compte : nouvel essai possible à partir de ") << 0;
    }
    void refusDeConnexion()
    {
        QFETCH(QString, utilisateur);
        QFETCH(QString, motDePasse);
        QFETCH(QString, message);
        QFETCH(int, essaisServeur);
        auto f = Ouvert(BASE);
        const int avant = Connexions(BASE);
        f->CH->setEditText(utilisateur);
        f->PASS->setText(motDePasse);
        QTest::keyClick(f->PASS, Qt::Key_Return);
        QCOMPARE(Connexions(BASE), avant + essaisServeur);
        QVERIFY(f->PASS->text().isEmpty());
        QCOMPARE(FData->UserId, 0);
        QVERIFY(f->isVisible());
        QCOMPARE(f->result(), int(QDialog::Rejected));
        if (message.isEmpty())
            QVERIFY2(FCapture.isEmpty(), qPrintable(FCapture.join(QLatin1Char('\n'))));
        else
            QVERIFY2(FCapture.size() == 1 && FCapture.at(0).startsWith(QLatin1String("ERREUR")) && FCapture.at(0).contains(message),
                     qPrintable(FCapture.join(QLatin1Char('\n'))));
    }

    void premiereConnexionChangementObligatoire()
    {
        Memoire(BASE_MDP);
        Capturer(false);
        auto f = Ouvert(BASE_MDP);
        const QString hache = Lire(BASE_MDP, QStringLiteral("SELECT mot_de_passe FROM dbo.utilisateurs WHERE login = 'admin'")).toString();
        auto connecter = [&] {
            f->PASS->setText(QStringLiteral("admin"));
            f->Connexion();
        };

        // A confirmation that differs never reaches the server; the dialog comes back
        // with what was typed; cancelling closes the session again.
        QStringList revus;
        {
            TRepondeur r;
            r.Saisir({QStringLiteral("admin"), QStringLiteral("abcd"), QStringLiteral("abce")})
                .Ok()
                .Etape([&](QWidget *w) {
                    for (QWidget *e : qobject_cast<TDialogueForm *>(w)->Editeurs)
                        revus << qobject_cast<QLineEdit *>(e)->text();
                    qobject_cast<QDialog *>(w)->reject();
                })
                .Ok();
            connecter();
            QCOMPARE(r.Vus, (QStringList{QStringLiteral("FENETRE Mot de passe"),
                                         QStringLiteral("ATTENTION La confirmation ne correspond pas au nouveau mot de passe."),
                                         QStringLiteral("FENETRE Mot de passe"),
                                         QStringLiteral("ATTENTION Le changement du mot de passe est obligatoire à la première connexion.")}));
        }
        QCOMPARE(revus, (QStringList{QStringLiteral("admin"), QStringLiteral("abcd"), QStringLiteral("abce")}));
        QCOMPARE(FData->UserId, 0);
        QVERIFY(f->PASS->text().isEmpty());
        QCOMPARE(Lire(BASE_MDP, QStringLiteral("SELECT mot_de_passe FROM dbo.utilisateurs WHERE login = 'admin'")).toString(), hache);

        // The server refuses a wrong current password; the dialog is shown again.
        {
            TRepondeur r;
            r.Saisir({QStringLiteral("faux"), QStringLiteral("abcd"), QStringLiteral("abcd")}).Ok().Annuler().Ok();
            connecter();
            QCOMPARE(r.Vus.size(), 4);
            QVERIFY2(r.Vus.at(1).startsWith(QLatin1String("ERREUR")) && r.Vus.at(1).contains(QLatin1String("Ancien mot de passe incorrect.")),
                     qPrintable(r.Vus.at(1)));
            QCOMPARE(r.Vus.at(2), QStringLiteral("FENETRE Mot de passe"));
        }
        QCOMPARE(FData->UserId, 0);
        QCOMPARE(f->result(), int(QDialog::Rejected));

        // A valid change ends the login: session open, choices remembered.
        {
            TRepondeur r;
            r.Saisir({QStringLiteral("admin"), QStringLiteral("abcd"), QStringLiteral("abcd")}).Ok();
            connecter();
            QCOMPARE(r.Vus.last(), QStringLiteral("INFO Mot de passe modifié."));
            QCOMPARE(r.Inattendus, 0);
        }
        QCOMPARE(f->result(), int(QDialog::Accepted));
        QVERIFY(FData->UserId > 0);
        QVERIFY(!FData->DoitChangerMdp);
        QCOMPARE(Lire(BASE_MDP, QStringLiteral("SELECT doit_changer_mdp::text FROM dbo.utilisateurs WHERE login = 'admin'")).toString(),
                 QStringLiteral("false"));
        QCOMPARE(Config().Serveur, QStringLiteral("."));
        QCOMPARE(Config().Base, BASE_MDP);
        QCOMPARE(Config().DernierLogin, QStringLiteral("admin"));
        const TMemoireConnexion m(CheminMemoire());
        QCOMPARE(m.DerniereBase(), BASE_MDP);
        QCOMPARE(m.DernierUtilisateur(), QStringLiteral("admin"));
    }

    void baseAncienneDemandeLaMiseAJour()
    {
        Memoire(BASE_V5);
        auto f = Ouvert(BASE_V5);
        const int avant = Connexions(BASE_V5);
        f->PASS->setText(QStringLiteral("admin"));
        f->Connexion(); // the capture answers No
        QCOMPARE(FCapture.size(), 1);
        QVERIFY2(FCapture.at(0).startsWith(QStringLiteral("CONFIRMER La base « ") + BASE_V5
                                           + QStringLiteral(" » doit être mise à jour (version 13 : stocks,")),
                 qPrintable(FCapture.at(0)));
        QVERIFY(FCapture.at(0).endsWith(QLatin1String("Continuer ?")));
        QCOMPARE(FData->UserId, 0);
        QCOMPARE(Connexions(BASE_V5), avant);
        QVERIFY(f->isVisible());
        QCOMPARE(Lire(BASE_V5, QStringLiteral("SELECT valeur FROM dbo.parametres WHERE cle = 'VERSION_BASE'")).toString(),
                 QStringLiteral("5"));
    }

    void serveurQuiNeRepondPasPuisRevient()
    {
        // A server other than "." is reached with TLS only: the relay presents a certificate
        // of an authority this workstation approved.
        TRelaisTcp relais(quint16(AnalyserServeur(QStringLiteral(".")).port));
        const TAutoriteEssai ac = AutoriteEssai(QStringLiteral("Usine A"));
        relais.Tls(ac.chaine, ac.cle);
        const QString adresse = QStringLiteral("127.0.0.1:%1").arg(relais.Port);
        TMemoireConnexion(CheminMemoire()).FusionnerBases(adresse, {BASE});
        TMemoireConnexion(CheminMemoire()).ApprouverAutorite(adresse, ac.autorite);
        auto f = Ouvert(BASE);

        f->ip_List->setEditText(adresse);
        QTest::keyClick(f->ip_List->lineEdit(), Qt::Key_Return);
        QCOMPARE(f->ServerIP(), adresse);
        QCOMPARE(f->SelectedDatabaseName(), BASE);
        QTest::qWait(1200); // several probe periods
        QVERIFY(f->FConnectedTo.isEmpty());
        QVERIFY(!f->CH->isEnabled() && !f->PASS->isEnabled() && !f->Login->isEnabled());
        QVERIFY2(FCapture.isEmpty(), qPrintable(FCapture.join(QLatin1Char('\n'))));

        QVERIFY(relais.Demarrer());
        QTRY_COMPARE_WITH_TIMEOUT(f->FConnectedTo, adresse + QLatin1Char('|') + BASE, 10000);
        QVERIFY(f->CH->isEnabled());
        QCOMPARE(f->CH->currentText(), QStringLiteral("admin"));
        QCOMPARE(FData->Parametres().Serveur, adresse);
        QVERIFY2(FCapture.isEmpty(), qPrintable(FCapture.join(QLatin1Char('\n'))));
        f.reset();
        FData->Deconnecter();
    }

    // A server whose authority this workstation does not know: the question shows the
    // fingerprint (self-test journal: answered No, nothing kept), Yes keeps the authority
    // and connects; the same server presenting another authority later is refused with
    // the French explanation; "AUTORITÉ" forgets the old one and the new one is asked.
    // Nothing but TLS handshakes ever reaches the server in clear or before approval.
    void serveurInconnuApprouvePuisAutreCertificat()
    {
        TRelaisTcp relais(quint16(AnalyserServeur(QStringLiteral(".")).port));
        const TAutoriteEssai a = AutoriteEssai(QStringLiteral("Usine A")), b = AutoriteEssai(QStringLiteral("Usine B"));
        relais.Tls(a.chaine, a.cle);
        QVERIFY(relais.Demarrer());
        const QString adresse = QStringLiteral("127.0.0.1:%1").arg(relais.Port);
        auto f = Ouvert(BASE);
        auto choisir = [&] {
            f->ip_List->setEditText(adresse);
            QTest::keyClick(f->ip_List->lineEdit(), Qt::Key_Return);
        };

        // Self-test mode: the question goes to the journal and is answered No.
        choisir();
        QTRY_VERIFY_WITH_TIMEOUT(!FCapture.isEmpty(), 10000);
        QVERIFY2(FCapture.size() == 1 && FCapture.at(0).startsWith(QStringLiteral("CONFIRMER Le serveur « ") + adresse
                                                                  + QStringLiteral(" » n'est pas encore connu de ce poste.")),
                 qPrintable(FCapture.join(QLatin1Char('\n'))));
        QVERIFY(FCapture.at(0).contains(EmpreinteLisible(a.empreinte).section(QLatin1Char('\n'), 0, 0)));
        QVERIFY(FCapture.at(0).contains(QStringLiteral("« ormizan-admin reseau etat »")));
        QTest::qWait(600); // probes and discovery have answered again meanwhile: no second question
        QCOMPARE(FCapture.size(), 1);
        QVERIFY(TMemoireConnexion(CheminMemoire()).Autorite(adresse).Vide());
        QVERIFY(f->FConnectedTo.isEmpty() && !f->CH->isEnabled());
        QCOMPARE(relais.Sessions.load(), 0);

        // Yes: kept with the server's entry, then the databases are listed and the users shown.
        Capturer(false);
        {
            TRepondeur r;
            r.Oui();
            choisir();
            QTRY_COMPARE_WITH_TIMEOUT(f->FConnectedTo, adresse + QLatin1Char('|') + BASE, 15000);
            QCOMPARE(r.Vus.size(), 1);
            QVERIFY2(r.Vus.at(0).contains(EmpreinteLisible(a.empreinte).section(QLatin1Char('\n'), 1, 1)), qPrintable(r.Vus.at(0)));
            QCOMPARE(r.Inattendus, 0);
        }
        QCOMPARE(TMemoireConnexion(CheminMemoire()).Autorite(adresse).Empreinte, a.empreinte);
        QCOMPARE(f->CH->currentText(), QStringLiteral("admin"));
        QCOMPARE(relais.EnClair.load(), 0);

        // Another authority's certificate: refused with the explanation, no password sent.
        FData->Deconnecter();
        relais.Tls(b.chaine, b.cle);
        const int sessions = relais.Sessions;
        Capturer(true);
        choisir();
        QTRY_VERIFY_WITH_TIMEOUT(!FCapture.isEmpty(), 15000);
        QVERIFY2(FCapture.at(0).startsWith(QStringLiteral("ERREUR   Connexion impossible à la base ") + BASE),
                 qPrintable(FCapture.join(QLatin1Char('\n'))));
        QVERIFY2(FCapture.at(0).contains(AUTRE_AUTORITE + a.empreinte), qPrintable(FCapture.at(0)));
        QVERIFY(FCapture.at(0).contains(QStringLiteral("Ne saisissez aucun mot de passe")));
        // The discovery and the reachability probe may both have tried: every try is refused.
        QTest::qWait(1000);
        for (const QString &l : std::as_const(FCapture))
            QVERIFY2(l.contains(AUTRE_AUTORITE), qPrintable(l));
        QVERIFY(f->FConnectedTo.isEmpty());
        QCOMPARE(relais.Sessions.load(), sessions); // no log-in passed the relay, so no password
        QVERIFY(relais.PoigneesRefusees > 0);

        // Forgotten, then the new authority is asked about and approved.
        Capturer(false);
        {
            TRepondeur r;
            r.Oui().Oui();
            f->OublierAutorite();
            QTRY_COMPARE_WITH_TIMEOUT(f->FConnectedTo, adresse + QLatin1Char('|') + BASE, 15000);
            QCOMPARE(r.Vus.size(), 2);
            QVERIFY2(r.Vus.at(0).contains(QStringLiteral("Oublier l'autorité approuvée sur ce poste pour le serveur")),
                     qPrintable(r.Vus.at(0)));
            QVERIFY(r.Vus.at(1).contains(QStringLiteral("n'est pas encore connu de ce poste")));
            QCOMPARE(r.Inattendus, 0);
        }
        QCOMPARE(TMemoireConnexion(CheminMemoire()).Autorite(adresse).Empreinte, b.empreinte);
        QCOMPARE(relais.EnClair.load(), 0);
        f.reset();
        FData->Deconnecter();
    }

    void modeSessionSeulement_data()
    {
        QTest::addColumn<bool>("sessionSeulement");
        QTest::newRow("connexion gardée") << true;
        QTest::newRow("mode complet : reconnexion") << false;
    }
    void modeSessionSeulement()
    {
        QFETCH(bool, sessionSeulement);
        ConnecterTest(*FData, BASE);
        const int pid = PQbackendPID(FData->Connexion());
        auto f = Ouvert(BASE, sessionSeulement);
        QCOMPARE(f->FConnectedTo, QStringLiteral(".|") + BASE);
        QCOMPARE(PQbackendPID(FData->Connexion()) == pid, sessionSeulement);
        QCOMPARE(f->CH->currentText(), QStringLiteral("admin"));
    }

    void commandesDeMaintenance()
    {
        auto f = Ouvert(BASE);
        QList<QPushButton *> f1 = {f->B_CREE_DATABASE, f->B_DELETE_DATABASE, f->B_SHRINK_DATABASE, f->B_Scan_Serveur};
        for (QPushButton *b : f1)
            QVERIFY(b->isHidden());
        QVERIFY(f->CONFIG_SQL->isHidden());
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        QTest::keyClick(f->PASS, Qt::Key_F1);
        for (QPushButton *b : f1)
            QVERIFY(!b->isHidden());
        QVERIFY(f->CONFIG_SQL->isHidden());
        QTest::keyClick(f->CH, Qt::Key_F11);
        QVERIFY(!f->CONFIG_SQL->isHidden());
        QTest::keyClick(f->PASS, Qt::Key_F1);
        for (QPushButton *b : f1)
            QVERIFY(b->isHidden());

        // "Scan Serveur" (a scan that stays on the machine, see initTestCase): progress on
        // the button, the servers found added to the list, the first one selected; a
        // second press stops a running scan and leaves the list as it was.
        f->B_Scan_Serveur->click();
        QVERIFY(f->ScanEnCours());
        QVERIFY(f->B_Scan_Serveur->text().startsWith(QStringLiteral("Arrêter")));
        QTRY_VERIFY_WITH_TIMEOUT(!f->ScanEnCours(), 10000);
        QCOMPARE(f->B_Scan_Serveur->text(), QStringLiteral("Scan Serveur"));
        QCOMPARE(FPortsScan, QVector<quint16>{5432});
        QCOMPARE(f->FScanned, (QStringList{QStringLiteral("127.0.0.2:1"), QStringLiteral("127.0.0.3:1")}));
        QVERIFY(f->ip_List->findText(QStringLiteral("127.0.0.3:1")) >= 0);
        QCOMPARE(f->ip_List->currentText(), QStringLiteral("127.0.0.2:1"));
        QVERIFY(FCapture.isEmpty());
        FScanLent = true;
        f->B_Scan_Serveur->click();
        QTRY_VERIFY(f->B_Scan_Serveur->text().startsWith(QStringLiteral("Arrêter ")) && f->B_Scan_Serveur->text().endsWith(QLatin1String("%")));
        f->B_Scan_Serveur->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f->ScanEnCours(), 10000);
        QCOMPARE(f->FScanned, (QStringList{QStringLiteral("127.0.0.2:1"), QStringLiteral("127.0.0.3:1")}));
        FScanLent = false;
        f->SelectServer(QStringLiteral("."));

        // REPARE works only on the database the dialog is connected to.
        FCapture.clear();
        FData->Deconnecter();
        f->B_SHRINK_DATABASE->click();
        QVERIFY(FCapture.isEmpty());
        ConnecterTest(*FData, BASE);
        f->B_SHRINK_DATABASE->click();
        QCOMPARE(FCapture, QStringList{QStringLiteral("INFO     Base « ") + BASE + QStringLiteral(" » réduite.")});
    }

    void creerPuisMasquerUneBase()
    {
        Capturer(false);
        auto f = Ouvert(BASE);
        {
            TRepondeur r;
            r.Saisir({QStringLiteral("  Nouvelle base ")}).Ok();
            f->CreerBase();
            QCOMPARE(r.Vus.size(), 2);
            QVERIFY2(r.Vus.at(1).startsWith(QStringLiteral("INFO Base « Nouvelle_base » installée.")), qPrintable(r.Vus.at(1)));
            QVERIFY(r.Vus.at(1).contains(QLatin1String("admin")));
        }
        QCOMPARE(Lire(QStringLiteral("postgres"), QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = 'Nouvelle_base'")).toInt(), 1);
        QVERIFY(TMemoireConnexion(CheminMemoire()).BasesVisibles(QStringLiteral(".")).contains(NOUVELLE));
        QCOMPARE(f->SelectedDatabaseName(), NOUVELLE);
        QTRY_COMPARE(f->FConnectedTo, QStringLiteral(".|") + NOUVELLE);

        // DELETE only forgets it on this workstation.
        {
            TRepondeur r;
            r.Oui();
            f->SupprimerBase();
            QCOMPARE(r.Vus, QStringList{QStringLiteral("CONFIRMER Confirmez la Suppression de Nouvelle_base ?")});
        }
        QVERIFY(!TMemoireConnexion(CheminMemoire()).BasesVisibles(QStringLiteral(".")).contains(NOUVELLE));
        QCOMPARE(f->DBList->findText(NOUVELLE), -1);
        QCOMPARE(f->SelectedDatabaseName(), BASE);
        QCOMPARE(Lire(QStringLiteral("postgres"), QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = 'Nouvelle_base'")).toInt(), 1);
        f.reset();
        FData->Deconnecter();
    }
};

QTEST_MAIN(TestConnecter)
#include "test_connecter.moc"
