// A workstation of the plant's network test (tests/connection/test_reseau_usine.sh), run
// inside the namespace of its host. Role "a" (ORMIZAN_USINE_ROLE): the shift chief's
// workstation, with the program's main window, its change listener and its connection-loss
// window: approves the server's authority after comparing its fingerprint, saves line 1
// (seen by workstation B), has its link cut for ten seconds while saving line 2, gets its
// session, its typed figures and live refresh back, checks that every session of the
// software's login is encrypted, and finds the server with the scan limited to the
// test's hosts. Role "b": the other workstation, driven by lines on its standard input.
// Role "refus": a workstation that approved the server earlier, facing another certificate.
#include "app/U_PRINCIPAL.h"
#include "base/Deploiement.h"
#include "base/Erreurs.h"
#include "connection/MemoireConnexion.h"
#include "connection/U_ScanSQL.h"
#include "connection/ecrans/U_Serveur_Deconnecte.h"
#include "core/IRefreshable.h"
#include "data/ConfianceServeur.h"
#include "data/DossiersSession.h"
#include "data/U_DATA_EV.h"
#include "data/U_Data1.h"
#include "demo/BaseAutoTest.h"
#include "screens/Ecrans.h"
#include "screens/production/U_Dossier.h"
#include "ui/EditeursChamps.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <cstdio>
#include <memory>

namespace {

QString Env(const char *nom) { return qEnvironmentVariable(nom); }
QString Serveur() { return Env("ORMIZAN_USINE_SERVEUR"); }
QString Base() { return Env("ORMIZAN_USINE_BASE"); }

// Connects `d` to the plant server; a first connection shows the server's authority, which
// is approved only when its fingerprint is the one the server's administrator read out.
void ConnecterApprouve(TData1 &d, const QString &empreinte)
{
    try {
        d.Connecter(Serveur(), Base(), false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
        return;
    } catch (const EServeurNonApprouve &e) {
        if (e.Empreinte() != empreinte)
            throw EOrmizan(EOrmizan::Autre, QStringLiteral("Empreinte présentée %1, attendue %2").arg(e.Empreinte(), empreinte));
        TMemoireConnexion().ApprouverAutorite(Serveur(), e.Pem());
    }
    d.Connecter(Serveur(), Base(), false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
}

void Ligne(const QString &t)
{
    fprintf(stdout, "%s\n", qPrintable(t));
    fflush(stdout);
}

// Workstation B: a session and a change listener; answers the lines it reads.
class TPosteB : public QObject, public IRefreshable {
    Q_OBJECT
    Q_INTERFACES(IRefreshable)
public:
    TData1 Data;
    std::unique_ptr<TDATA_EV> Ecoute;
    QSocketNotifier Entree{0, QSocketNotifier::Read};

    void RefreshFor(const QString &table) override
    {
        if (table == QLatin1String("fabrication"))
            Ligne(QStringLiteral("VU fabrication"));
    }

    int Demarrer()
    {
        ConnecterApprouve(Data, Env("ORMIZAN_USINE_EMPREINTE"));
        Data.OuvrirSession(QStringLiteral("chef"), MotDePasseAutoTest(QStringLiteral("chef")));
        Ecoute = std::make_unique<TDATA_EV>(Data.Parametres());
        Ecoute->Destinataires = [this] { return QList<QObject *>{this}; };
        connect(&Entree, &QSocketNotifier::activated, this, [this] { Lire(); });
        QTimer::singleShot(0, this, [] { Ligne(QStringLiteral("PRET")); });
        return QCoreApplication::exec();
    }

    void Lire()
    {
        char tampon[256];
        if (!fgets(tampon, sizeof tampon, stdin)) {
            QCoreApplication::exit(0);
            return;
        }
        const QStringList mots = QString::fromUtf8(tampon).trimmed().split(QLatin1Char(' '));
        try {
            if (mots.value(0) == QLatin1String("ECRIRE")) {
                // Dryer 1 of the file: what workstation A must see appear.
                Data.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Sechage(:p0, 1, 1, 305, NULL)"), {mots.value(1).toInt()});
                Ligne(QStringLiteral("ECRIT"));
            } else if (mots.value(0) == QLatin1String("FIN")) {
                QCoreApplication::exit(0);
            }
        } catch (const std::exception &e) {
            Ligne(QStringLiteral("ERREUR ") + MessageErreur(e).simplified());
        }
    }
};

// Waits until `condition` holds or `ms` pass, the event loop running.
bool Attendre(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return condition();
}

// Workstation B as a process on its own host, read line by line.
class TProcessusB {
public:
    QProcess P;
    QStringList Lignes;
    void Lancer()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORMIZAN_USINE_ROLE"), QStringLiteral("b"));
        env.insert(QStringLiteral("ORMIZAN_MEMOIRE"), Env("ORMIZAN_USINE_MEMOIRE_B"));
        P.setProcessEnvironment(env);
        P.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&P, &QProcess::readyReadStandardOutput, [this] {
            while (P.canReadLine())
                Lignes << QString::fromUtf8(P.readLine()).trimmed();
        });
        P.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), Env("ORMIZAN_USINE_PREFIXE") + QStringLiteral("-pb"),
                                       QCoreApplication::applicationFilePath()});
    }
    bool Attendre(const QString &ligne, int ms)
    {
        return ::Attendre([&] { return Lignes.contains(ligne); }, ms);
    }
};

// Cuts or raises this workstation's link, at its end on the bridge.
void Lien(const char *etat)
{
    QProcess::execute(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), Env("ORMIZAN_USINE_PREFIXE") + QStringLiteral("-pont"),
                                             QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("bpa"),
                                             QString::fromLatin1(etat)});
}

} // namespace

class TestPosteUsine : public QObject {
    Q_OBJECT
    std::unique_ptr<TData1> FData;
    std::unique_ptr<TPerteServeur> FPerte;
    std::unique_ptr<TF_PRINCIPAL> FPrincipal;
    TProcessusB FB;
    int FDossier = 0;

    TF_Dossier *Ecran() const { return qobject_cast<TF_Dossier *>(FPrincipal->EcranCourant()); }

private Q_SLOTS:
    void initTestCase()
    {
        EnregistrerEcransProgramme();
        FData = std::make_unique<TData1>();
        FPerte = std::make_unique<TPerteServeur>(*FData);
        TF_PRINCIPAL::CreationEcouteur = CreerEcouteurProgramme;
    }

    void cleanupTestCase()
    {
        FB.P.write("FIN\n");
        FB.P.waitForFinished(5000);
        FPrincipal.reset();
        delete EcouteurGlobal();
        EcouteurGlobal() = nullptr;
        FPerte.reset();
        FData.reset();
    }

    // First connection: nothing but the handshake, the authority shown, approved, then TLS.
    void approbation()
    {
        const QString empreinte = Env("ORMIZAN_USINE_EMPREINTE");
        QVERIFY(!empreinte.isEmpty());
        QVERIFY_THROWS_EXCEPTION(EServeurNonApprouve, FData->Connecter(Serveur(), Base(), false, Deploiement::UtilisateurSql(),
                                                                       Deploiement::MotDePasseSql()));
        ConnecterApprouve(*FData, empreinte);
        QCOMPARE(FData->Valeur(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")).toBool(), true);
        FData->OuvrirSession(QStringLiteral("chef"), MotDePasseAutoTest(QStringLiteral("chef")));
    }

    // Line 1 saved on A reaches B through live refresh.
    void rafraichissementVersB()
    {
        FB.Lancer();
        QVERIFY2(FB.Attendre(QStringLiteral("PRET"), 30000), qPrintable(FB.Lignes.join(QLatin1Char('|'))));
        FPrincipal = std::make_unique<TF_PRINCIPAL>();
        FPrincipal->Demarrer();
        FDossier = OuvrirDossierCourant(*FData);
        QVERIFY(FDossier > 0);
        FPrincipal->OuvrirDossier(FDossier);
        TF_Dossier *e = Ecran();
        QVERIFY(e);
        TFab &F = e->Fab[0];
        F.Produit->setCurrentIndex(F.Produit->findText(QStringLiteral("B08")));
        F.Piles->setText(QStringLiteral("150"));
        F.Mouleuse->setText(QStringLiteral("27000"));
        F.Claies->setText(QStringLiteral("320"));
        F.Coupeur->setText(QStringLiteral("1000"));
        F.Butee->setText(QStringLiteral("0"));
        e->EnregistrerFabrication(1);
        QVERIFY2(F.L_Etat->text().startsWith(QStringLiteral("Enregistré")), qPrintable(F.L_Etat->text()));
        QVERIFY2(FB.Attendre(QStringLiteral("VU fabrication"), 5000), qPrintable(FB.Lignes.join(QLatin1Char('|'))));
    }

    // The link cut for ten seconds while line 2 is saved: the connection-loss window shows,
    // then the session, the typed figures and live refresh come back.
    void coupureDuLien()
    {
        TF_Dossier *e = Ecran();
        QVERIFY(e);
        TFab &F = e->Fab[1];
        F.Produit->setCurrentIndex(F.Produit->findText(QStringLiteral("B08")));
        F.Piles->setText(QStringLiteral("140"));
        F.Mouleuse->setText(QStringLiteral("27351")); // the figure the capture must not show
        F.Claies->setText(QStringLiteral("310"));
        F.Coupeur->setText(QStringLiteral("1010"));
        F.Butee->setText(QStringLiteral("0"));
        const int utilisateur = FData->UserId;
        bool fenetreVue = false;
        QTimer guet;
        QObject::connect(&guet, &QTimer::timeout, [&] {
            if (TF_Serveur_Deconnecte *f = TF_Serveur_Deconnecte::EnCours(); f && f->isVisible())
                fenetreVue = true;
        });
        guet.start(100);
        Lien("down");
        QElapsedTimer chrono;
        chrono.start();
        QTimer::singleShot(10000, [] { Lien("up"); });
        e->EnregistrerFabrication(2); // blocks in the connection-loss window until the server is back
        guet.stop();
        const qint64 duree = chrono.elapsed();
        QTest::qWait(qMax<qint64>(0, 10500 - duree)); // the link is up again in every case
        qInfo("coupure de 10 s : enregistrement revenu en %lld ms, fenêtre de coupure %s", duree, fenetreVue ? "vue" : "jamais vue");
        QVERIFY2(fenetreVue, "la fenêtre de coupure ne s'est pas montrée");
        QVERIFY2(duree >= 9000, qPrintable(QStringLiteral("enregistrement revenu en %1 ms, lien encore coupé").arg(duree)));
        QVERIFY2(F.L_Etat->text().startsWith(QStringLiteral("Enregistré")), qPrintable(F.L_Etat->text()));
        QCOMPARE(FData->Valeur(QStringLiteral("SELECT dbo.F_User_Id()")).toInt(), utilisateur);
        QCOMPARE(FData->Valeur(QStringLiteral("SELECT compteur_coupeur FROM dbo.fabrication WHERE dossier_id = :p0 AND ligne = 2 AND NOT annule"),
                               {FDossier}).toInt(),
                 1010);
        QCOMPARE(FData->Valeur(QStringLiteral("SELECT compteur_mouleuse_sec FROM dbo.fabrication WHERE dossier_id = :p0 AND ligne = 2 AND NOT annule"),
                               {FDossier}).toInt(),
                 27351);

        // Live refresh on A after the cut: B's dryer entry appears on A's open file.
        const QString avant = e->Sec[0].L_Etat->text();
        FB.P.write(QByteArray("ECRIRE ") + QByteArray::number(FDossier) + '\n');
        QVERIFY2(FB.Attendre(QStringLiteral("ECRIT"), 10000), qPrintable(FB.Lignes.join(QLatin1Char('|'))));
        QVERIFY2(Attendre([&] { return Ecran() && Ecran()->Sec[0].L_Etat->text() != avant; }, 15000),
                 qPrintable(QStringLiteral("séchoir 1 toujours « %1 »").arg(avant)));
    }

    // Every session of the software's login on the server is encrypted (A, its listener, B
    // and B's listener at least).
    void sessionsChiffrees()
    {
        const PJeuDonnees r = FData->Ouvrir(QStringLiteral(
            "SELECT count(*) AS toutes, count(*) FILTER (WHERE NOT s.ssl) AS claires FROM pg_stat_activity a "
            "JOIN pg_stat_ssl s ON s.pid = a.pid WHERE a.usename = current_user"));
        QVERIFY2(r->Valeur(0, QStringLiteral("toutes")).toInt() >= 4, qPrintable(r->Valeur(0, QStringLiteral("toutes")).toString()));
        QCOMPARE(r->Valeur(0, QStringLiteral("claires")).toInt(), 0);
    }

    // The scan, its targets the test's own hosts only, finds the server and nothing else.
    void scan()
    {
        TTablesReseau t;
        t.Interfaces = {{AdresseIPv4(QStringLiteral("10.231.0.2")), 0xFFFFFFFFu}};
        t.Voisins = {{AdresseIPv4(QStringLiteral("10.231.0.1")), true}, {AdresseIPv4(QStringLiteral("10.231.0.3")), true}};
        std::atomic<bool> annule{false};
        QCOMPARE(ScanSqlServers(t, {5432}, annule, {}, {}), QStringList{QStringLiteral("10.231.0.1")});
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString role = Env("ORMIZAN_USINE_ROLE");
    try {
        if (role == QLatin1String("b")) {
            TPosteB b;
            return b.Demarrer();
        }
        if (role == QLatin1String("refus")) {
            // A workstation that approved the server earlier: another certificate is refused
            // with the words the user reads, and never taken for a lost server.
            TData1 d;
            try {
                d.Connecter(Serveur(), Base(), false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
            } catch (const EServeurNonApprouve &e) {
                Ligne(QStringLiteral("NON APPROUVÉ ") + MessageErreur(e));
                return 1;
            } catch (const ERefusServeur &e) {
                Ligne(QStringLiteral("REFUSÉ ") + MessageErreur(e).simplified());
                return 0;
            }
            Ligne(QStringLiteral("ACCEPTÉ"));
            return 1;
        }
    } catch (const std::exception &e) {
        Ligne(QStringLiteral("ERREUR ") + MessageErreur(e).simplified());
        return 1;
    }
    TestPosteUsine t;
    return QTest::qExec(&t, argc, argv);
}

#include "poste_usine.moc"
