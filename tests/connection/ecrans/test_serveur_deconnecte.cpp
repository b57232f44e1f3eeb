// The connection-loss window and the program's answer to a lost server. Timing rules
// run on a clock the test gives (no wall-clock threshold); the window runs with scripted
// trials; then, on a cluster of the test's own, a real server restart during a session
// is answered by the window (the session, the typed data and the live refresh survive)
// and giving up ends the event loops with a non-zero code after the message.
#include "base/Deploiement.h"
#include "cadre/U_Base.h"
#include "connection/ecrans/U_Serveur_Deconnecte.h"
#include "base/Erreurs.h"
#include "data/ConfianceServeur.h"
#include "data/Installation.h"
#include "data/ServeurLocal.h"
#include "data/U_DATA_EV.h"
#include "ui/Messages.h"
#include "base/U_Langue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <atomic>

namespace {
using TAction = TAttenteReconnexion::TAction;

// Drives a window state with a simulated clock: ticks every 33 ms, trials that answer
// `reponse(numero)` after `dureeEssai` ms. Returns the closing time; the texts seen
// in order (each change once).
struct TSimulation {
    TAttenteReconnexion etat;
    std::function<bool(int)> reponse = [](int) { return false; };
    quint64 dureeEssai = 100;
    QStringList textes;
    quint64 Jouer(quint64 t0 = 1000, quint64 limite = 120000)
    {
        quint64 t = t0;
        etat.Demarrer(t);
        quint64 finEssai = 0;
        bool essai = etat.LancerEssai();
        finEssai = t + dureeEssai;
        Noter(t);
        for (; t < t0 + limite; t += 33) {
            if (essai && t >= finEssai) {
                essai = false;
                etat.ResultatEssai(reponse(etat.Essais()), t);
            }
            const TAction a = etat.Tick(t);
            Noter(t);
            if (a == TAction::Fermer)
                return t;
            if (a == TAction::LancerEssai && etat.LancerEssai()) {
                essai = true;
                finEssai = t + dureeEssai;
            }
        }
        return 0;
    }
    void Noter(quint64 t)
    {
        const QString x = etat.TexteCompte(t);
        if (textes.isEmpty() || textes.last() != x)
            textes << x;
    }
};

// A screen with something typed in it.
class TF_Saisie : public TF_Base {
    Q_OBJECT
public:
    using TF_Base::TF_Base;
    QLineEdit *Champ = nullptr;
    void Construire() override { Champ = new QLineEdit(this); }
};

class TRecepteur : public QObject, public IRefreshable {
    Q_OBJECT
    Q_INTERFACES(IRefreshable)
public:
    QStringList Tables;
    void RefreshFor(const QString &t) override { Tables << t; }
};

const QString BASE = QStringLiteral("ORMIZAN_PERTE");
} // namespace

class TestServeurDeconnecte : public QObject {
    Q_OBJECT
    QString FDossier;
    bool FCluster = false;
    QStringList FCapture;

    void DemarrerCluster()
    {
        if (FCluster)
            return;
        FDossier = qEnvironmentVariable("ORMIZAN_LOCAL_DIR") + QStringLiteral("-perte");
        QDir(FDossier).removeRecursively();
        qputenv("ORMIZAN_LOCAL_DIR", FDossier.toUtf8());
        ServeurLocal::Demarrer({}, true);
        FCluster = true;
        InstallerBase(QStringLiteral("."), BASE, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
    }

private Q_SLOTS:
    void cleanupTestCase()
    {
        if (FCluster)
            ServeurLocal::Arreter({}, true);
    }

    void init()
    {
        FCapture.clear();
        DefinirModeAutoTest(true, [this](const QString &l) { FCapture << l; });
    }
    void cleanup() { DefinirModeAutoTest(false); }

    // ---- timing, on the test's clock

    void premierEssaiReussi()
    {
        TSimulation s;
        s.reponse = [](int) { return true; };
        const quint64 fin = s.Jouer(1000);
        QCOMPARE(s.etat.Etat(), rsBack);
        QVERIFY(s.etat.Succes());
        // Closes 450 ms after the answer, rounded up to the next tick.
        QVERIFY(fin >= 1000 + 100 + 450 && fin < 1000 + 100 + 450 + 33 + 33);
        QCOMPARE(s.textes, (QStringList{QStringLiteral("Reconnexion en cours...  30 s"), QStringLiteral("Serveur reconnecté")}));
        QCOMPARE(s.etat.Fraction(fin), 1.0);
    }

    void serveurQuiNeRevientPas()
    {
        TSimulation s;
        const quint64 fin = s.Jouer(1000);
        QCOMPARE(s.etat.Etat(), rsGivingUp);
        QVERIFY(!s.etat.Succes());
        // Gives up at the first tick past the deadline, closes 900 ms later (tick rounding).
        QVERIFY2(fin >= 31000 + 900 && fin < 31000 + 900 + 66, qPrintable(QString::number(fin)));
        // Countdown from 30 to 0, trials numbered from the second one on, then closing.
        QCOMPARE(s.textes.first(), QStringLiteral("Reconnexion en cours...  30 s"));
        QCOMPARE(s.textes.at(1), QStringLiteral("Tentative 2  \u00B7  30 s"));
        QVERIFY(s.textes.contains(QStringLiteral("Tentative 3  \u00B7  29 s")) || s.textes.contains(QStringLiteral("Tentative 3  \u00B7  30 s")));
        QCOMPARE(s.textes.last(), QStringLiteral("Fermeture du programme..."));
        QVERIFY2(s.textes.at(s.textes.size() - 2).endsWith(QLatin1String("  1 s"))
                     || s.textes.at(s.textes.size() - 2).endsWith(QLatin1String("  0 s")),
                 qPrintable(s.textes.join(QLatin1Char('|'))));
        // A trial every 100 ms + a 500 ms pause, rounded to ticks: about 30 s / 0.63 s.
        QVERIFY2(s.etat.Essais() >= 40 && s.etat.Essais() <= 50, qPrintable(QString::number(s.etat.Essais())));
        // Trials never overlap and never start once giving up.
        QVERIFY(!s.etat.LancerEssai());
    }

    void regles_data()
    {
        QTest::addColumn<QString>("cas");
        QTest::newRow("succès après l'échéance") << "tard";
        QTest::newRow("échap") << "echap";
        QTest::newRow("essais sans chevauchement") << "chevauchement";
        QTest::newRow("barre") << "barre";
    }
    void regles()
    {
        QFETCH(QString, cas);
        TAttenteReconnexion e(10);
        QCOMPARE(e.TexteCompte(0), QStringLiteral("Reconnexion en cours...  10 s"));
        QCOMPARE(e.Fraction(0), 1.0);
        e.Demarrer(5000);
        QVERIFY(e.LancerEssai());
        if (cas == QLatin1String("tard")) {
            QCOMPARE(e.Tick(15000), TAction::Rien); // deadline: giving up
            QCOMPARE(e.Etat(), rsGivingUp);
            e.ResultatEssai(true, 15100);           // a trial that ends too late changes nothing
            QCOMPARE(e.Etat(), rsGivingUp);
            QCOMPARE(e.Tick(15899), TAction::Rien);
            QCOMPARE(e.Tick(15900), TAction::Fermer);
            QVERIFY(!e.Succes());
        } else if (cas == QLatin1String("echap")) {
            e.Abandonner();
            e.ResultatEssai(true, 5100);
            QCOMPARE(e.Tick(5200), TAction::Rien);
            QVERIFY(!e.Succes());
        } else if (cas == QLatin1String("chevauchement")) {
            QVERIFY(!e.LancerEssai());
            QCOMPARE(e.Tick(5033), TAction::Rien); // a trial runs
            e.ResultatEssai(false, 5100);
            QCOMPARE(e.Tick(5599), TAction::Rien); // 500 ms pause
            QCOMPARE(e.Tick(5600), TAction::LancerEssai);
            QVERIFY(e.LancerEssai());
            QCOMPARE(e.Essais(), 2);
        } else {
            QCOMPARE(e.Fraction(10000), 0.5);
            QCOMPARE(e.TexteCompte(10000), QStringLiteral("Reconnexion en cours...  5 s"));
            QCOMPARE(e.TexteCompte(10001), QStringLiteral("Reconnexion en cours...  5 s")); // rounded up
            QCOMPARE(e.TexteCompte(10999), QStringLiteral("Reconnexion en cours...  5 s"));
            QCOMPARE(e.TexteCompte(11001), QStringLiteral("Reconnexion en cours...  4 s"));
            QCOMPARE(e.Fraction(16000), 0.0);
        }
    }

    // ---- the window, with scripted trials

    void fenetreEssaisScriptes()
    {
        std::atomic<int> essais{0};
        TF_Serveur_Deconnecte::Essai = [&](const TParametresConnexion &) { return ++essais >= 2; };
        auto retablir = qScopeGuard([] { TF_Serveur_Deconnecte::Essai = EssaiConnexion; });
        QString titre;
        bool devant = false;
        QTimer::singleShot(50, [&] {
            if (TF_Serveur_Deconnecte *f = TF_Serveur_Deconnecte::EnCours()) {
                titre = f->L_Title->text();
                devant = f->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            }
        });
        QVERIFY(TF_Serveur_Deconnecte::WaitForServer(nullptr, {}, 30));
        QCOMPARE(essais.load(), 2);
        QCOMPARE(titre, QStringLiteral("Serveur déconnecté"));
        QVERIFY(devant);
        QCOMPARE(TF_Serveur_Deconnecte::EnCours(), nullptr);
    }

    // In Arabic the window speaks Arabic from its first frame, right to left, with no
    // text left in French (the user is most stressed then).
    void fenetreEnArabe()
    {
        DefinirLangue(QStringLiteral("AR"));
        QApplication::setLayoutDirection(Qt::RightToLeft);
        auto francais = qScopeGuard([] {
            DefinirLangue(QStringLiteral("FR"));
            QApplication::setLayoutDirection(Qt::LeftToRight);
        });
        TF_Serveur_Deconnecte::Essai = [](const TParametresConnexion &) { return false; };
        auto retablir = qScopeGuard([] { TF_Serveur_Deconnecte::Essai = EssaiConnexion; });
        QStringList restes, textes;
        bool droiteAGauche = false;
        QTimer::singleShot(300, [&] {
            if (TF_Serveur_Deconnecte *f = TF_Serveur_Deconnecte::EnCours()) {
                restes = TextesNonTraduits(f);
                for (QLabel *l : {f->L_Title, f->L_Message, f->L_Countdown})
                    textes << l->text();
                textes << f->windowTitle();
                droiteAGauche = f->isRightToLeft();
                QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(f, &echap);
            }
        });
        QVERIFY(!TF_Serveur_Deconnecte::WaitForServer(nullptr, {}, 30));
        QVERIFY2(restes.isEmpty(), qPrintable(restes.join(QLatin1String(" | "))));
        QCOMPARE(textes.size(), 4);
        for (const QString &t : textes)
            QVERIFY2(ContientArabe(t), qPrintable(t));
        QVERIFY(droiteAGauche);
        // The countdown's texts after the window, in each state.
        TAttenteReconnexion e(30);
        QVERIFY(ContientArabe(e.TexteCompte(0)));
        e.Abandonner();
        QVERIFY(ContientArabe(e.TexteCompte(0)));
    }

    void fenetreEchap()
    {
        TF_Serveur_Deconnecte::Essai = [](const TParametresConnexion &) { return false; };
        auto retablir = qScopeGuard([] { TF_Serveur_Deconnecte::Essai = EssaiConnexion; });
        QTimer::singleShot(300, [] {
            if (TF_Serveur_Deconnecte *f = TF_Serveur_Deconnecte::EnCours()) {
                QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(f, &echap);
            }
        });
        QVERIFY(!TF_Serveur_Deconnecte::WaitForServer(nullptr, {}, 30));
    }

    // A server that answers but is not trusted: the window closes at once and says why
    // (no thirty seconds of waiting for a server that will never be accepted).
    void fenetreServeurRefuse()
    {
        std::atomic<int> essais{0};
        TF_Serveur_Deconnecte::Essai = [&](const TParametresConnexion &p) -> bool {
            ++essais;
            throw ERefusServeur(p.Serveur, QStringLiteral("Le serveur « srv » présente un autre certificat."));
        };
        auto retablir = qScopeGuard([] { TF_Serveur_Deconnecte::Essai = EssaiConnexion; });
        QElapsedTimer duree;
        duree.start();
        QString refus;
        try {
            TF_Serveur_Deconnecte::WaitForServer(nullptr, {QStringLiteral("srv"), BASE, false, {}, {}}, 30);
        } catch (const ERefusServeur &e) {
            refus = e.Message();
        }
        QCOMPARE(refus, QStringLiteral("Le serveur « srv » présente un autre certificat."));
        QCOMPARE(essais.load(), 1);
        QVERIFY(duree.elapsed() < 10000);
        QCOMPARE(TF_Serveur_Deconnecte::EnCours(), nullptr);
    }

    // ---- a real server restart during a session

    void redemarrageDuServeur()
    {
        DemarrerCluster();
        TData1 d;
        d.Connecter(QStringLiteral("."), BASE, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
        d.OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
        const int user = d.UserId;
        TPerteServeur perte(d); // the real window and real trial connections
        TDATA_EV ecoute(d.Parametres());
        ecoute.DelaiReconnexionMs = 200;
        TRecepteur r;
        ecoute.Destinataires = [&] { return QList<QObject *>{&r}; };
        QSignalSpy etats(&ecoute, &TDATA_EV::EtatChange);
        std::unique_ptr<TF_Saisie> ecran(TF_Base::Creer<TF_Saisie>());
        ecran->Champ->setText(QStringLiteral("1 250 pièces"));

        ServeurLocal::Arreter();
        // The server comes back while the window waits; its own trial finds it.
        bool fenetreVue = false;
        QTimer::singleShot(800, [&] {
            fenetreVue = TF_Serveur_Deconnecte::EnCours() != nullptr;
            ServeurLocal::Demarrer({}, true);
        });
        const QVariant id = d.Valeur(QStringLiteral("SELECT dbo.F_User_Id()"));
        QVERIFY(fenetreVue);
        QCOMPARE(id.toInt(), user);               // the session was reopened silently
        QCOMPARE(d.UserId, user);
        QCOMPARE(ecran->Champ->text(), QStringLiteral("1 250 pièces"));
        QVERIFY(!perte.Fin());
        QVERIFY(FCapture.isEmpty());              // no message at all

        // The listener noticed, came back by itself and delivered a full pass.
        QTRY_COMPARE_WITH_TIMEOUT(etats.size(), 2, 20000);
        QCOMPARE(etats.at(0).at(0).toBool(), false);
        QCOMPARE(etats.at(1).at(0).toBool(), true);
        QTRY_VERIFY_WITH_TIMEOUT(r.Tables.contains(QStringLiteral("produits")), 10000);
        r.Tables.clear();
        d.Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Produit(p.id, p.designation, p.actif) FROM dbo.produits p"));
        QTRY_COMPARE_WITH_TIMEOUT(r.Tables, QStringList{QStringLiteral("produits")}, 10000);
    }

    // Giving up: the message, the main window's close question dropped, every event loop
    // ended with a non-zero code; the operation is dropped silently, later losses too.
    void abandon()
    {
        DemarrerCluster();
        TData1 d;
        d.Connecter(QStringLiteral("."), BASE, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
        d.OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
        TPerteServeur perte(d);
        int attentes = 0;
        perte.Attente = [&](const TParametresConnexion &, int secondes) {
            ++attentes;
            return secondes != 30; // the user gives up
        };
        bool avantFermeture = false;
        perte.AvantFermeture = [&] { avantFermeture = true; };
        TData1 autre;
        autre.Connecter(QStringLiteral("."), BASE, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
        const int pid = d.Valeur(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        autre.Executer(QStringLiteral("SELECT pg_terminate_backend(:p0)"), {pid});

        int genre = -1, genre2 = -1;
        QTimer::singleShot(0, [&] {
            try {
                d.Valeur(QStringLiteral("SELECT 1"));
            } catch (const EOrmizan &e) {
                genre = e.genre();
            }
            try {
                d.Valeur(QStringLiteral("SELECT 1"));
            } catch (const EOrmizan &e) {
                genre2 = e.genre();
            }
        });
        const int code = QCoreApplication::exec();
        QCOMPARE(code, TPerteServeur::CODE_FIN);
        QVERIFY(code != 0);
        QCOMPARE(genre, int(EOrmizan::AbandonSilencieux));
        QCOMPARE(genre2, int(EOrmizan::AbandonSilencieux));
        QCOMPARE(attentes, 1);                    // the second loss was given up at once
        QVERIFY(avantFermeture);
        QVERIFY(perte.Fin());
        QCOMPARE(FCapture, QStringList{QStringLiteral("ERREUR   ") + TPerteServeur::TEXTE_FIN});
    }

    // The server comes back with a certificate this workstation does not trust: the program
    // ends like a lost server, but the message is the refusal's, shown at the first trial.
    void serveurRefuseEnSession()
    {
        DemarrerCluster();
        TData1 d;
        d.Connecter(QStringLiteral("."), BASE, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
        d.OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
        TPerteServeur perte(d); // the real window
        const QString texte = QStringLiteral("Le serveur « . » présente un certificat qui n'est pas celui de l'autorité approuvée.");
        TF_Serveur_Deconnecte::Essai = [&](const TParametresConnexion &p) -> bool { throw ERefusServeur(p.Serveur, texte); };
        auto retablir = qScopeGuard([] { TF_Serveur_Deconnecte::Essai = EssaiConnexion; });
        TData1 autre;
        autre.Connecter(QStringLiteral("."), BASE, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
        autre.Executer(QStringLiteral("SELECT pg_terminate_backend(:p0)"), {d.Valeur(QStringLiteral("SELECT pg_backend_pid()"))});

        int genre = -1;
        QTimer::singleShot(0, [&] {
            try {
                d.Valeur(QStringLiteral("SELECT 1"));
            } catch (const EOrmizan &e) {
                genre = e.genre();
            }
        });
        QElapsedTimer duree;
        duree.start();
        QCOMPARE(QCoreApplication::exec(), TPerteServeur::CODE_FIN);
        QVERIFY(duree.elapsed() < 10000);
        QCOMPARE(genre, int(EOrmizan::AbandonSilencieux));
        QVERIFY(perte.Fin());
        QCOMPARE(FCapture, QStringList{QStringLiteral("ERREUR   ") + texte});
    }
};

QTEST_MAIN(TestServeurDeconnecte)
#include "test_serveur_deconnecte.moc"
