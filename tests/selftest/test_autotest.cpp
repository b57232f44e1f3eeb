// The self-test runner against the run's local server: the safety rules (production
// database refused, missing test database), the workstation's files written back byte
// for byte, a run that passes, the screenshots only on demand, and what counts as a
// failure among the messages a screen shows.
#include "BaseTest.h"
#include "cadre/Ecrans.h"
#include "core/U_Config.h"
#include "app/U_PRINCIPAL.h"
#include "connection/MemoireConnexion.h"
#include "connection/Sondes.h"
#include "connection/ecrans/U_Connecter.h"
#include "demo/BaseAutoTest.h"
#include "selftest/U_AutoTest.h"
#include "ui/Application.h"
#include "ui/Messages.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const QString BASE = QStringLiteral("ORMIZAN_AUTOTEST_UNITE");

// A screen that shows the message its parameter names while it loads.
class TF_EssaiMessages : public TF_Base {
    Q_OBJECT
public:
    using TF_Base::TF_Base;
    void Initialiser(const QVariant &AParam) override
    {
        const QString genre = AParam.toString();
        if (genre == QLatin1String("INFO"))
            Info(QStringLiteral("Bonjour"));
        else if (genre == QLatin1String("ERREUR"))
            Erreur(QStringLiteral("Panne"));
        else if (genre == QLatin1String("ATTENTION"))
            Attention(QStringLiteral("Prudence"));
        TF_Base::Initialiser(AParam);
    }
};

// A screen of buttons that each fail in their own way, on two tabs.
class TF_EssaiBoutons : public TF_Base {
    Q_OBJECT
public:
    using TF_Base::TF_Base;
    static inline QStringList Cliques;
    static inline TF_PRINCIPAL *Fenetre = nullptr;
    void Construire() override
    {
        auto *l = new QVBoxLayout(this);
        auto *pages = new QTabWidget(this);
        l->addWidget(pages);
        auto *p1 = new QWidget;
        auto *p2 = new QWidget;
        pages->addTab(p1, QStringLiteral("Un"));
        pages->addTab(p2, QStringLiteral("Deux"));
        auto *l1 = new QVBoxLayout(p1);
        auto *l2 = new QVBoxLayout(p2);
        const auto bouton = [this](QVBoxLayout *l, const QString &texte, std::function<void()> action) {
            auto *b = new QPushButton(texte);
            l->addWidget(b);
            connect(b, &QPushButton::clicked, this, [texte, action] {
                Cliques << texte;
                action();
            });
            return b;
        };
        bouton(l1, QStringLiteral("Refus"), [] { throw EBaseDonnees(QStringLiteral("50004"), QStringLiteral("Refusé."), QStringLiteral("Refusé.")); });
        bouton(l1, QStringLiteral("Panne"), [] { throw EOrmizan(EOrmizan::Autre, QStringLiteral("Panne du bouton.")); });
        bouton(l1, QStringLiteral("Abandon"), [] { throw EOrmizan(EOrmizan::AbandonSilencieux, QString()); });
        bouton(l1, QStringLiteral("Inattendu"), [] { Erreur(QStringLiteral("Erreur inattendue.\r\n\r\nDétail technique : x")); });
        bouton(l1, QStringLiteral("Quitter"), [] {});
        bouton(l1, QStringLiteral("Inactif"), [] {})->setEnabled(false);
        bouton(l2, QStringLiteral("Info"), [] { Info(QStringLiteral("Enregistré.")); });
        auto *menu = bouton(l2, QStringLiteral("Menu"), [] {});
        menu->setMenu(new QMenu(menu));
        // The last one closes the screen: nothing is clicked after it.
        bouton(l2, QStringLiteral("Fermer"), [] {
            QMetaObject::invokeMethod(Fenetre, [] { Fenetre->FermerPages(); }, Qt::QueuedConnection);
        });
        bouton(l2, QStringLiteral("Après"), [] {});
    }
};

QByteArray Contenu(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(absent)");
}

void EcrireFichier(const QString &chemin, const QByteArray &contenu)
{
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contenu);
}

} // namespace

class TestAutoTest : public QObject {
    Q_OBJECT

    QTemporaryDir FDossier;
    std::unique_ptr<TData1> FData;
    std::unique_ptr<TF_PRINCIPAL> FPrincipal;
    QString FMemoire;

    TOptionsAutoTest Options(const QStringList &commutateurs) const
    {
        TOptionsAutoTest o;
        o.Arguments = QStringList{QStringLiteral("ormizan"), QStringLiteral("-selftest"), QStringLiteral("-serveur=.")} + commutateurs;
        o.Prefixe = FDossier.filePath(QStringLiteral("essai"));
        o.Echo = false;
        return o;
    }

    int Lancer(const QStringList &commutateurs, QStringList &textes, int delaiMs = DELAI_CONNEXION_AUTOTEST_MS)
    {
        TOptionsAutoTest o = Options(commutateurs);
        o.DelaiConnexionMs = delaiMs;
        TAutoTest t(*FPrincipal, o);
        const int r = t.Lancer();
        textes = t.Journal().Textes();
        return r;
    }

    // Rows that a run would have written beyond opening and closing sessions.
    int Ecritures()
    {
        TData1 lecteur;
        ConnecterTest(lecteur, BASE);
        return lecteur.Valeur(QStringLiteral("SELECT (SELECT count(*) FROM dbo.journal_audit WHERE action NOT IN ('CONNEXION', "
                                             "'DECONNEXION')) + (SELECT count(*) FROM dbo.dossiers_production)"))
            .toInt();
    }

    QStringList Captures() const
    {
        return QDir(FDossier.path()).entryList({QStringLiteral("essai_capture_*")}, QDir::Files, QDir::Name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        InstallerAfficheurErreurs();
        TProbeThread::PeriodeMs = 200;
        TProbeThread::DelaiCheckMs = 300;
        CloneModele(BASE);
        const TParametresConnexion p{QStringLiteral("."), BASE, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()};
        const TBilanAppels b = ConstruireBaseAutoTest(p, BASE, Deploiement::MotDePasseAdminInitial());
        QCOMPARE(b.inattendus, 0);
        FData = std::make_unique<TData1>();
        FMemoire = FDossier.filePath(QStringLiteral("QUELTA_DOC/Connection.xml"));
        TF_Connecter::CheminMemoire = FMemoire;
        EnregistrerEcran(QStringLiteral("TF_EssaiMessages"), ClasseEcran<TF_EssaiMessages>());
        EnregistrerEcran(QStringLiteral("TF_EssaiBoutons"), ClasseEcran<TF_EssaiBoutons>());
        FPrincipal = std::make_unique<TF_PRINCIPAL>();
        FPrincipal->SansConfirmationFermeture = true;
        TAutoTest::CreerAPropos = [](QWidget *parent) {
            auto *d = new QDialog(parent);
            auto *l = new QVBoxLayout(d);
            l->addWidget(new QLabel(QStringLiteral("QUELTA ORMIZAN"), d));
            return static_cast<QWidget *>(d);
        };
    }

    void init()
    {
        FData->Deconnecter();
        Config().Serveur = QStringLiteral(".");
        for (const QString &f : QDir(FDossier.path()).entryList({QStringLiteral("essai*")}, QDir::Files))
            QFile::remove(FDossier.filePath(f));
        // A workstation that knows the local server, with bytes of its own that any
        // rewrite by the program would lose.
        QFile::remove(FMemoire);
        TMemoireConnexion(FMemoire).MemoriserServeur(QStringLiteral("."));
        EcrireFichier(FMemoire, Contenu(FMemoire) + "\n<!-- poste de test -->\n");
        EcrireFichier(CheminConfig(), QByteArray("; poste de test\r\n[SERVEUR]\r\nServeur=.\r\nBase=ORMIZAN\r\n"));
    }

    void cleanupTestCase()
    {
        FPrincipal.reset();
        QFile::remove(CheminConfig());
    }

    // The production database is refused before anything is read or written.
    void baseDeProductionRefusee_data()
    {
        QTest::addColumn<QStringList>("commutateurs");
        QTest::newRow("égal") << QStringList{QStringLiteral("-base=ORMIZAN")};
        QTest::newRow("minuscules, argument suivant") << QStringList{QStringLiteral("/BASE"), QStringLiteral("ormizan")};
    }
    void baseDeProductionRefusee()
    {
        QFETCH(QStringList, commutateurs);
        const QByteArray memoire = Contenu(FMemoire);
        const int ecritures = Ecritures();
        QStringList textes;
        QCOMPARE(Lancer(commutateurs, textes), 1);
        QVERIFY(!FData->Connecte());
        QVERIFY2(textes.contains(QStringLiteral("ECHEC  Exception : Auto-test refusé sur la base de production ORMIZAN")),
                 qPrintable(textes.join('\n')));
        QCOMPARE(textes.last(), QStringLiteral("Terminé : 1 erreur(s)"));
        QCOMPARE(Contenu(FMemoire), memoire);
        QCOMPARE(Ecritures(), ecritures);
        QCOMPARE(Contenu(FDossier.filePath(QStringLiteral("essai_selftest.log"))),
                 Contenu(FDossier.filePath(QStringLiteral("essai_selftest_encours.log"))));
    }

    // Without the test database the login step gives up after its waiting time, and
    // no other database is used.
    void baseDeTestIntrouvable()
    {
        const QByteArray memoire = Contenu(FMemoire);
        const QByteArray config = Contenu(CheminConfig());
        QElapsedTimer chrono;
        chrono.start();
        QStringList textes;
        QCOMPARE(Lancer({QStringLiteral("-base=ORMIZAN_AUTOTEST_ABSENTE")}, textes, 1500), 1);
        QVERIFY2(chrono.elapsed() >= 1500 && chrono.elapsed() < 12000, qPrintable(QString::number(chrono.elapsed())));
        QVERIFY2(textes.contains(QStringLiteral("ECHEC  Exception : Connexion : la base de test ORMIZAN_AUTOTEST_ABSENTE n'a pas "
                                                "été trouvée (arrêt, aucune autre base n'est utilisée)")),
                 qPrintable(textes.join('\n')));
        QVERIFY(std::any_of(textes.begin(), textes.end(),
                            [](const QString &t) { return t.startsWith(QLatin1String("TEMPS  Connexion automatique au serveur : ")); }));
        QVERIFY(!FData->Connecte() || FData->UserId == 0);
        QCOMPARE(textes.last(), QStringLiteral("Terminé : 1 erreur(s)"));
        QCOMPARE(Contenu(FMemoire), memoire);
        QCOMPARE(Contenu(CheminConfig()), config);
    }

    // "seul=maj": login through the dialog, the update checks, nothing else written; the
    // workstation's files come back byte for byte; pictures only with "captures".
    void miseAJourSeule_data()
    {
        QTest::addColumn<bool>("captures");
        QTest::newRow("sans captures") << false;
        QTest::newRow("avec captures") << true;
    }
    void miseAJourSeule()
    {
        QFETCH(bool, captures);
        const QByteArray memoire = Contenu(FMemoire);
        const QByteArray config = Contenu(CheminConfig());
        const int ecritures = Ecritures();
        QStringList commutateurs{QStringLiteral("-base"), BASE, QStringLiteral("/SEUL=maj")};
        if (captures)
            commutateurs << QStringLiteral("-captures");
        QStringList textes;
        const int echecs = Lancer(commutateurs, textes);
        QVERIFY2(echecs == 0, qPrintable(textes.join('\n')));
        QVERIFY2(textes.contains(QStringLiteral("OK     Connexion par l'écran QUELTA ORMIZAN : Chef de poste test")),
                 qPrintable(textes.join('\n')));
        for (const char *l : {"OK     Version.txt : ligne QUELTA_ORMIZAN lue (2.0.1.0 du 06/12/2026)",
                              "OK     Comparaison des versions (nombres, pas texte)",
                              "OK     Fenêtres Mise à jour et À propos : aucun texte coupé"})
            QVERIFY2(textes.contains(QString::fromUtf8(l)), l);
        QVERIFY(!std::any_of(textes.begin(), textes.end(), [](const QString &t) { return t.startsWith(QLatin1String("== Session")); }));
        QCOMPARE(textes.last(), QStringLiteral("Terminé : 0 erreur(s)"));
        QCOMPARE(Contenu(FMemoire), memoire);
        QCOMPARE(Contenu(CheminConfig()), config);
        QCOMPARE(Ecritures(), ecritures);
        const QStringList fichiers = Captures();
        if (!captures) {
            QCOMPARE(fichiers, QStringList());
            return;
        }
        QCOMPARE(fichiers, (QStringList{QStringLiteral("essai_capture_01_Connexion.json"), QStringLiteral("essai_capture_01_Connexion.png"),
                                        QStringLiteral("essai_capture_02_Mise_à_jour.json"),
                                        QStringLiteral("essai_capture_02_Mise_à_jour.png"),
                                        QStringLiteral("essai_capture_03_À_propos.json"), QStringLiteral("essai_capture_03_À_propos.png")}));
        QVERIFY(!QImage(FDossier.filePath(QStringLiteral("essai_capture_01_Connexion.png"))).isNull());
    }

    // The login through the dialog uses the chief's profile of the run (-chef=LOGIN:MOT),
    // as the later session switches do: a database whose chief is another account
    // counts no false failure.
    void connexionDuProfilChef()
    {
        {
            TData1 admin;
            ConnecterTest(admin, BASE);
            admin.OuvrirSession(QStringLiteral("admin"), Deploiement::Valeur(QStringLiteral("SELFTEST"), QStringLiteral("admin")));
            admin.Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'chef.b', 'Chef Équipe B', 3, true, 'mot-b')"));
            TData1 proprietaire;
            ConnecterProprietaire(proprietaire, BASE);
            proprietaire.Executer(QStringLiteral("UPDATE dbo.utilisateurs SET doit_changer_mdp = false WHERE login = 'chef.b'"));
        }
        QStringList textes;
        const int echecs = Lancer({QStringLiteral("-base=") + BASE, QStringLiteral("-seul=maj"), QStringLiteral("-chef=chef.b:mot-b")}, textes);
        QVERIFY2(echecs == 0, qPrintable(textes.join('\n')));
        QVERIFY2(textes.contains(QStringLiteral("OK     Connexion par l'écran QUELTA ORMIZAN : Chef Équipe B")), qPrintable(textes.join('\n')));
    }

    // A captured error while a screen opens is a failure; information and warnings are not.
    void messagesDesEcrans_data()
    {
        QTest::addColumn<QString>("genre");
        QTest::addColumn<int>("echecs");
        QTest::addColumn<QString>("ligne");
        QTest::newRow("aucun") << "AUCUN" << 0 << "OK     Essai";
        QTest::newRow("information") << "INFO" << 0 << "       Essai : INFO     Bonjour";
        QTest::newRow("attention") << "ATTENTION" << 0 << "       Essai : ATTENTION Prudence";
        QTest::newRow("erreur") << "ERREUR" << 1 << "ECHEC  Essai : ERREUR   Panne";
    }
    void messagesDesEcrans()
    {
        QFETCH(QString, genre);
        QFETCH(int, echecs);
        QFETCH(QString, ligne);
        TAutoTest t(*FPrincipal, Options({}));
        t.Capture(true);
        auto fin = qScopeGuard([&] { t.Capture(false); });
        QVERIFY(t.OuvrirEcran(QStringLiteral("TF_EssaiMessages"), QStringLiteral("Essai"), genre));
        const QStringList textes = t.Journal().Textes();
        QVERIFY2(textes.contains(ligne), qPrintable(textes.join('\n')));
        QVERIFY(textes.contains(QStringLiteral("OK     Essai")));
        QCOMPARE(t.Journal().Echecs(), echecs);
        FPrincipal->FermerPages();
    }

    // Every enabled plain button of every tab is clicked once, until the screen closes;
    // server refusals and silent aborts pass, other errors and unexpected-error messages fail.
    void cliquerTout()
    {
        TAutoTest t(*FPrincipal, Options({}));
        t.Capture(true);
        auto fin = qScopeGuard([&] { t.Capture(false); });
        TF_EssaiBoutons::Cliques.clear();
        TF_EssaiBoutons::Fenetre = FPrincipal.get();
        TF_Base *e = FPrincipal->Afficher(*ClasseEcranNommee(QStringLiteral("TF_EssaiBoutons")), QStringLiteral("Boutons"), QVariant());
        QVERIFY(e);
        t.CliquerTout(e, e, QStringLiteral("essai / Boutons"));
        QCOMPARE(TF_EssaiBoutons::Cliques, (QStringList{QStringLiteral("Refus"), QStringLiteral("Panne"), QStringLiteral("Abandon"),
                                                        QStringLiteral("Inattendu"), QStringLiteral("Info"), QStringLiteral("Fermer")}));
        QCOMPARE(t.Clics(), 6);
        QCOMPARE(t.Journal().Textes(),
                 (QStringList{QStringLiteral("ECHEC  essai / Boutons : bouton « Panne » : Panne du bouton."),
                              QStringLiteral("ECHEC  essai / Boutons : bouton « Inattendu » : ERREUR   Erreur inattendue.\r\n\r\nDétail technique : x")}));
        QCOMPARE(t.Journal().Echecs(), 2);
        FPrincipal->FermerPages();
    }
};

QTEST_MAIN(TestAutoTest)
#include "test_autotest.moc"
