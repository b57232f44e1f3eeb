// Failed connections and statements are classified by libpq's connection state and the
// server's SQLSTATE: the same advice whatever the language the server and the client
// speak. The live half runs against a cluster of its own whose messages are French.
#include "base/Deploiement.h"
#include "connection/MemoireConnexion.h"
#include "data/CertificatsServeur.h"
#include "data/ClassementConnexion.h"
#include "base/Erreurs.h"
#include "data/ServeurLocal.h"
#include "data/U_Data1.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <libpq-fe.h>

namespace {
QString Texte(const std::function<void()> &f, QString *etat = nullptr, int *nature = nullptr)
{
    try {
        f();
    } catch (const EBaseDonnees &e) {
        if (etat)
            *etat = e.EtatSql();
        if (nature)
            *nature = e.nature();
        return MessageErreur(e);
    } catch (const std::exception &e) {
        return MessageErreur(e);
    }
    return QStringLiteral("(aucune erreur)");
}

const QString COMPTE_REFUSE = QStringLiteral("Le compte PostgreSQL utilisé par le programme est refusé");
const QString BASE_ABSENTE = QStringLiteral("La base de données choisie n'existe pas");
const QString INJOIGNABLE = QStringLiteral("Le serveur PostgreSQL ne répond pas");
const QString PAS_A_JOUR = QStringLiteral("La base de données n'est pas à jour");
} // namespace

class TestClassementConnexion : public QObject {
    Q_OBJECT
    QString FDossier;
    bool FDemarre = false;
    QTemporaryDir FMemoire;

    void Connecter(TData1 &d, const QString &base, const QString &user, const QString &pass, const QString &serveur = QStringLiteral("."))
    {
        d.Connecter(serveur, base, false, user, pass);
    }

private Q_SLOTS:
    // Messages as libpq writes them in verbose mode, in English and in French.
    void messages_data()
    {
        QTest::addColumn<QString>("verbeux");
        QTest::addColumn<bool>("motDePasseManquant");
        QTest::addColumn<bool>("delai");
        QTest::addColumn<QString>("etat");
        QTest::addColumn<bool>("parti");
        QTest::addColumn<QString>("message");
        QTest::newRow("mot de passe, anglais")
            << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  28P01: password authentication failed for user \"sam\"\n"
               "LOCATION:  auth_failed, auth.c:334\n"
            << false << false << "28P01" << false
            << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  password authentication failed for user \"sam\"";
        QTest::newRow("mot de passe, français")
            << QString::fromUtf8("la connexion au serveur sur « 127.0.0.1 », port 55197 a échoué : FATAL:  28P01: authentification "
                                 "par mot de passe échouée pour l'utilisateur  « sam »\nEMPLACEMENT : auth_failed, auth.c : 334\n")
            << false << false << "28P01" << false
            << QString::fromUtf8("la connexion au serveur sur « 127.0.0.1 », port 55197 a échoué : FATAL:  authentification par "
                                 "mot de passe échouée pour l'utilisateur  « sam »");
        QTest::newRow("base absente, français, avec détail")
            << QString::fromUtf8("la connexion au serveur a échoué : FATAL:  3D000: la base de données « x » n'existe pas\n"
                                 "DÉTAIL : autre ligne\nEMPLACEMENT : InitPostgres, postinit.c : 948")
            << false << false << "3D000" << false
            << QString::fromUtf8("la connexion au serveur a échoué : FATAL:  la base de données « x » n'existe pas\nDÉTAIL : autre ligne");
        QTest::newRow("serveur qui démarre") << "failed: FATAL:  57P03: the database system is starting up" << false << false
                                             << "57P03" << true << "failed: FATAL:  the database system is starting up";
        QTest::newRow("trop de connexions") << "failed: FATAL:  53300: sorry, too many clients already" << false << false
                                            << "53300" << true << "failed: FATAL:  sorry, too many clients already";
        QTest::newRow("droit de connexion") << "failed: FATAL:  42501: permission denied for database \"x\"" << false << false
                                            << "42501" << false << "failed: FATAL:  permission denied for database \"x\"";
        QTest::newRow("refus TCP, français")
            << QString::fromUtf8("la connexion au serveur sur « 127.0.0.1 », port 1 a échoué : Connexion refusée\n\tLe serveur est-il actif ?")
            << false << false << "08001" << true
            << QString::fromUtf8("la connexion au serveur sur « 127.0.0.1 », port 1 a échoué : Connexion refusée\n\tLe serveur est-il actif ?");
        QTest::newRow("mot de passe non fourni") << "failed: fe_sendauth: no password supplied" << true << false << "28P01" << false
                                                 << "failed: fe_sendauth: no password supplied";
        QTest::newRow("délai écoulé") << "" << false << true << "08001" << true << "";
        QTest::newRow("nom d'hôte majuscule non pris pour un code")
            << "could not translate host name \"SRVPG:\" to address" << false << false << "08001" << true
            << "could not translate host name \"SRVPG:\" to address";
    }
    void messages()
    {
        QFETCH(QString, verbeux);
        QFETCH(bool, motDePasseManquant);
        QFETCH(bool, delai);
        QFETCH(QString, etat);
        QFETCH(bool, parti);
        QFETCH(QString, message);
        const TEchecConnexion e = ClasserEchecConnexion(verbeux, motDePasseManquant, delai);
        QCOMPARE(e.EtatSql, etat);
        QCOMPARE(e.Nature == EBaseDonnees::ServeurParti, parti);
        QCOMPARE(e.Message, message);
    }

    // A cluster of this test's own, whose server and client messages are French.
    void initTestCase()
    {
        FDossier = qEnvironmentVariable("ORMIZAN_LOCAL_DIR") + QStringLiteral("-fr");
        QDir(FDossier).removeRecursively();
        qputenv("ORMIZAN_LOCAL_DIR", FDossier.toUtf8());
        qputenv("LANGUAGE", "fr");
        ServeurLocal::Demarrer({}, true);
        FDemarre = true;
        // A server whose authority is not known yet is first read by the workstation's own
        // TLS check; with one approved, libpq itself tries the closed port below.
        QVERIFY(FMemoire.isValid());
        TMemoireConnexion::CheminCommun = FMemoire.filePath(QStringLiteral("Connection.xml"));
        TMemoireConnexion().ApprouverAutorite(
            QStringLiteral("127.0.0.1:1"),
            CertificatsServeur::CreerAutorite(QStringLiteral("Essai"), QDateTime::currentDateTime()).certificatPem);
    }

    void cleanupTestCase()
    {
        if (FDemarre)
            ServeurLocal::Arreter({}, true);
    }

    void clusterFrancais()
    {
        TData1 d;
        Connecter(d, QStringLiteral("postgres"), Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
        // Both ends really speak French, or this test proves nothing.
        const QString t = Texte([&] { d.Executer(QStringLiteral("SELECT * FROM table_absente")); });
        QVERIFY2(t.contains(QString::fromUtf8("la relation « table_absente » n'existe pas")), qPrintable(t));
        const QString c = Texte([&] { Connecter(d, QStringLiteral("postgres"), QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("127.0.0.1:1")); });
        QVERIFY2(c.contains(QString::fromUtf8("a échoué")), qPrintable(c));
    }

    void connexionsRefusees_data()
    {
        QTest::addColumn<QString>("serveur");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("utilisateur");
        QTest::addColumn<QString>("motDePasse");
        QTest::addColumn<QString>("etat");
        QTest::addColumn<QString>("conseil");
        const QString user = Deploiement::UtilisateurSql(), mdp = Deploiement::MotDePasseSql();
        QTest::newRow("mauvais mot de passe") << "." << "postgres" << user << "faux" << "28P01" << COMPTE_REFUSE;
        QTest::newRow("compte inconnu") << "." << "postgres" << "inconnu" << "x" << "28P01" << COMPTE_REFUSE;
        QTest::newRow("mot de passe vide") << "." << "postgres" << user << "" << "28P01" << COMPTE_REFUSE;
        QTest::newRow("base absente") << "." << "BASE_ABSENTE" << user << mdp << "3D000" << BASE_ABSENTE;
        QTest::newRow("port fermé") << "127.0.0.1:1" << "postgres" << user << mdp << "08001" << INJOIGNABLE;
    }
    void connexionsRefusees()
    {
        QFETCH(QString, serveur);
        QFETCH(QString, base);
        QFETCH(QString, utilisateur);
        QFETCH(QString, motDePasse);
        QFETCH(QString, etat);
        QFETCH(QString, conseil);
        TData1 d;
        QString vu;
        const QString t = Texte([&] { Connecter(d, base, utilisateur, motDePasse, serveur); }, &vu);
        QCOMPARE(vu, etat);
        QVERIFY2(t.startsWith(conseil), qPrintable(t));
        QVERIFY2(!t.contains(QLatin1String(".c :")) && !t.contains(QLatin1String(".c:")), qPrintable(t)); // no source location
        QVERIFY(!d.Connecte());
    }

    // Statements: SQLSTATE from the result; a backend that dies is "server gone".
    void instructions()
    {
        TData1 d, autre;
        Connecter(d, QStringLiteral("postgres"), Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
        Connecter(autre, QStringLiteral("postgres"), Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
        QString etat;
        QVERIFY(Texte([&] { d.Executer(QStringLiteral("SELECT fonction_absente()")); }, &etat).startsWith(PAS_A_JOUR));
        QCOMPARE(etat, QStringLiteral("42883"));
        // Killed while busy: the server's French "terminating connection" carries 57P01.
        const int pid = d.Valeur(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        d.Terminer = [] {};
        int nature = -1;
        d.UserId = 0;
        // Without a session the data module reconnects by itself: the statement succeeds.
        autre.Executer(QStringLiteral("SELECT pg_terminate_backend(:p0)"), {pid});
        QCOMPARE(d.Valeur(QStringLiteral("SELECT 7")).toInt(), 7);
        QVERIFY(d.Valeur(QStringLiteral("SELECT pg_backend_pid()")).toInt() != pid);
        // The same statement on a raw connection shows the classification itself.
        PGconn *c = OuvrirConnexionPg(d.Parametres(), QStringLiteral("postgres"), 0);
        PGresult *rp = PQexec(c, "SELECT pg_backend_pid()");
        const int pid2 = QByteArray(PQgetvalue(rp, 0, 0)).toInt();
        PQclear(rp);
        autre.Executer(QStringLiteral("SELECT pg_terminate_backend(:p0)"), {pid2});
        QTest::qWait(100);
        PGresult *r = PQexec(c, "SELECT 1");
        const EBaseDonnees e = ErreurPg(c, r);
        PQclear(r);
        PQfinish(c);
        nature = e.nature();
        QCOMPARE(nature, int(EBaseDonnees::ServeurParti));
        QVERIFY2(MessageErreur(e).startsWith(INJOIGNABLE), qPrintable(MessageErreur(e)));
    }
};

QTEST_GUILESS_MAIN(TestClassementConnexion)
#include "test_classement_connexion.moc"
