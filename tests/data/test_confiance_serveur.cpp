// Which servers a workstation trusts, against a cluster of the test's own made a plant
// server (TLS only from the network, its certificate signed by an authority of the test):
// the local server "." verified with its own authority; the same server reached as another
// server (127.0.0.1:port) asked for approval first, with nothing but the TLS handshake sent;
// approved, the session is encrypted; another authority later is refused with the French
// explanation, by every path (data module, recovery, change listener, connection-loss
// trial); the deployment setting instead of the approval; a server without TLS; the
// PostgreSQL tools and ormizan-admin under the same rule.
#include "base/Deploiement.h"
#include "base/Erreurs.h"
#include "connection/MemoireConnexion.h"
#include "connection/U_Serveur_Deconnecte_Etat.h"
#include "data/CertificatsServeur.h"
#include "data/ConfianceServeur.h"
#include "data/EmpreinteCertificat.h"
#include "data/Installation.h"
#include "data/PresentationTls.h"
#include "data/RequetePg.h"
#include "data/Sauvegardes.h"
#include "data/ServeurLocal.h"
#include "data/U_DATA_EV.h"
#include "data/U_Data1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

const QString BASE = QStringLiteral("ORMIZAN_TLS");
const QString INJOIGNABLE = QStringLiteral("Le serveur PostgreSQL ne répond pas");
const QString AUTRE_AUTORITE = QStringLiteral("présente un certificat qui n'est pas celui de l'autorité approuvée sur ce poste "
                                              "(empreinte approuvée ");
const QString SANS_TLS = QStringLiteral("ne propose pas de connexion chiffrée");
const char *const SSL_SESSION = "SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()";

// An authority of the test and a server certificate it signs.
struct TAutoriteEssai {
    CertificatsServeur::TPaire ac, serveur;
    QString empreinte;
    QByteArray Chaine() const { return serveur.certificatPem + ac.certificatPem; }
};

TAutoriteEssai Autorite(const QString &nom, const QStringList &adresses = {QStringLiteral("127.0.0.1")},
                        const QDateTime &certificat = QDateTime::currentDateTime())
{
    TAutoriteEssai a;
    a.ac = CertificatsServeur::CreerAutorite(nom, QDateTime::currentDateTime());
    a.serveur = CertificatsServeur::CreerCertificatServeur(a.ac, adresses, {QStringLiteral("localhost")}, certificat);
    a.empreinte = EmpreintePem(a.ac.certificatPem);
    return a;
}

QList<QByteArray> Ders(const QByteArray &pem)
{
    QList<QByteArray> l;
    for (qsizetype i = 0; (i = pem.indexOf("-----BEGIN CERTIFICATE-----", i)) >= 0; ++i)
        l << DerDuPem(pem.mid(i));
    return l;
}

void Ecrire(const QString &chemin, const QByteArray &texte, int mode = 0644)
{
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(texte) == texte.size());
    f.close();
    ServeurLocal::Attribuer(chemin, mode);
}

// A TCP socket bound to a free loopback port, and that port.
int SocketBouclage(int &port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &l);
    port = ntohs(a.sin_port);
    return s;
}

int PortLibre()
{
    int port = 0;
    ::close(SocketBouclage(port));
    return port;
}

TParametresConnexion Parametres(const QString &serveur, const QString &base = QStringLiteral("postgres"))
{
    return {serveur, base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()};
}

// What the server of `p` says of the session's encryption.
QString SessionChiffree(const TParametresConnexion &p)
{
    TData1 d;
    d.Connecter(p.Serveur, p.Base, false, p.Utilisateur, p.MotDePasse);
    return d.Valeur(QString::fromLatin1(SSL_SESSION)).toString();
}

// The error a connection to `serveur` raises (null when it connects).
template <class E = EBaseDonnees> std::unique_ptr<E> Erreur(const QString &serveur)
{
    try {
        TData1 d;
        d.Connecter(serveur, QStringLiteral("postgres"), false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
    } catch (const E &e) {
        return std::make_unique<E>(e);
    }
    return nullptr;
}

// A server without TLS: answers 'N' to the SSLRequest, and counts what the clients send in
// clear (a startup packet first, or anything after the refusal).
class TServeurSansTls {
public:
    TServeurSansTls()
    {
        FEcoute = SocketBouclage(Port);
        ::listen(FEcoute, 8);
        FFil = std::thread([this] { Servir(); });
    }
    ~TServeurSansTls()
    {
        FFin = true;
        FFil.join();
        ::close(FEcoute);
    }
    int Port = 0;
    std::atomic<int> Demandes{0}, EnClair{0};

private:
    static size_t Lire(int fd, char *octets, size_t n, int ms)
    {
        size_t total = 0;
        pollfd p{fd, POLLIN, 0};
        while (total < n && ::poll(&p, 1, ms) == 1) {
            const ssize_t lu = ::read(fd, octets + total, n - total);
            if (lu <= 0)
                break;
            total += size_t(lu);
        }
        return total;
    }
    void Servir()
    {
        static const char demande[8] = {0, 0, 0, 8, 0x04, char(0xd2), 0x16, 0x2f};
        while (!FFin) {
            pollfd p{FEcoute, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1)
                continue;
            const int c = ::accept(FEcoute, nullptr, nullptr);
            char debut[8], suite;
            const size_t lus = Lire(c, debut, sizeof debut, 2000);
            if (lus == sizeof debut && std::memcmp(debut, demande, sizeof debut) == 0) {
                ++Demandes;
                if (::write(c, "N", 1) == 1 && Lire(c, &suite, 1, 500) > 0)
                    ++EnClair;
            } else if (lus > 0) {
                ++EnClair;
            }
            ::close(c);
        }
    }
    int FEcoute = -1;
    std::atomic<bool> FFin{false};
    std::thread FFil;
};

} // namespace

class TestConfianceServeur : public QObject {
    Q_OBJECT
    QString FDossier;
    QTemporaryDir FTemp;
    int FPort = 0;
    bool FDemarre = false;
    TAutoriteEssai A, B;

    QString Serveur() const { return QStringLiteral("127.0.0.1:%1").arg(FPort); }
    QString Temp(const QString &nom) const { return FTemp.filePath(nom); }
    QString Tls(const QString &nom) const { return FDossier + QStringLiteral("/tls/") + nom; }
    QString Admin() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/../../app/ormizan-admin"); }

    void Administrer(const QByteArray &sql)
    {
        const TConnexionPg c(ServeurLocal::OuvrirAdministration(QStringLiteral("postgres")));
        ExecuterPg(c, sql);
    }

    // The server presents the certificate of `a` from now on (its own authority file stays).
    void Presenter(const TAutoriteEssai &a)
    {
        Ecrire(Tls(QStringLiteral("serveur.crt")), a.Chaine());
        Ecrire(Tls(QStringLiteral("serveur.key")), a.serveur.clePem, 0600);
        if (!FDemarre)
            return;
        Administrer("SELECT pg_reload_conf()");
        const QByteArray voulu = DerDuPem(a.serveur.certificatPem);
        QVERIFY(QTest::qWaitFor([&] {
            const TPresentationServeur p = LirePresentationServeur(QStringLiteral("127.0.0.1"), FPort, 2000);
            return !p.chaine.isEmpty() && p.chaine.first() == voulu;
        }, 10000));
    }

    void Reglage(const QByteArray &ligneSql)
    {
        Ecrire(Temp(QStringLiteral("deploiement.ini")), "[SQL]\n" + ligneSql + "\n");
        Deploiement::Recharger();
    }

    qint64 Marque() const { return QFileInfo(FDossier + QStringLiteral("/serveur.log")).size(); }
    QString Journal(qint64 depuis) const
    {
        QFile f(FDossier + QStringLiteral("/serveur.log"));
        if (!f.open(QIODevice::ReadOnly) || !f.seek(depuis))
            return QString();
        return QString::fromUtf8(f.readAll());
    }
    // Only TLS handshakes reached the server over TCP since `depuis`: no log-in was even
    // attempted on those connections (the server's log, line prefix "<time> [pid] ").
    void RienQueDesPoignees(qint64 depuis)
    {
        static const QRegularExpression recue(QStringLiteral("\\[(\\d+)\\] LOG:  connection received: host=127\\.0\\.0\\.1"));
        static const QRegularExpression processus(QStringLiteral("\\[(\\d+)\\] "));
        QSet<QString> tcp;
        QVERIFY(QTest::qWaitFor([&] { return Journal(depuis).contains(recue); }, 5000));
        QTest::qWait(200);
        const QStringList lignes = Journal(depuis).split(QLatin1Char('\n'));
        for (const QString &l : lignes)
            if (const QRegularExpressionMatch m = recue.match(l); m.hasMatch())
                tcp << m.captured(1);
        for (const QString &l : lignes) {
            const QRegularExpressionMatch m = processus.match(l);
            QVERIFY2(!m.hasMatch() || !tcp.contains(m.captured(1))
                         || !(l.contains(QLatin1String("authorized")) || l.contains(QLatin1String("authenticat"))),
                     qPrintable(l));
        }
    }

    void Approuver(const QString &serveur, const TAutoriteEssai &a) { TMemoireConnexion().ApprouverAutorite(serveur, a.ac.certificatPem); }
    void Oublier() { QFile::remove(TMemoireConnexion().Chemin()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FTemp.isValid());
        FDossier = qEnvironmentVariable("ORMIZAN_LOCAL_DIR") + QStringLiteral("-tls");
        QDir(FDossier).removeRecursively();
        QVERIFY(QDir().mkpath(FDossier + QStringLiteral("/tls")));
        qputenv("ORMIZAN_LOCAL_DIR", FDossier.toUtf8());
        ServeurLocal::Attribuer(FDossier, 0755);
        ServeurLocal::Attribuer(FDossier + QStringLiteral("/tls"), 0755);
        A = Autorite(QStringLiteral("Usine A"));
        B = Autorite(QStringLiteral("Usine B"));
        // The layout and settings of « ormizan-admin reseau activer » (boot start aside).
        Ecrire(Tls(QStringLiteral("autorite.crt")), A.ac.certificatPem);
        Presenter(A);
        FPort = PortLibre();
        Ecrire(FDossier + QStringLiteral("/reseau.ini"),
               "[RESEAU]\nActif=1\nAdresse=127.0.0.1\nPort=" + QByteArray::number(FPort) + "\nReseaux=127.0.0.0/8\n");
        qputenv("ORMIZAN_DEPLOIEMENT", Temp(QStringLiteral("deploiement.ini")).toUtf8());
        Reglage("AutoriteServeur=");
        TMemoireConnexion::CheminCommun = Temp(QStringLiteral("QUELTA_DOC/Connection.xml"));
        ServeurLocal::Demarrer({}, true);
        FDemarre = true;
        Administrer("ALTER SYSTEM SET log_connections = on");
        Administrer("SELECT pg_reload_conf()");
        InstallerBase(QStringLiteral("."), BASE, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
    }

    void cleanupTestCase()
    {
        if (FDemarre)
            ServeurLocal::Arreter({}, true);
    }

    void init()
    {
        Oublier();
        Reglage("AutoriteServeur=");
    }

    // The chain a server presents, checked as the PostgreSQL client does (verify-full).
    void chaines_data()
    {
        QTest::addColumn<QByteArray>("chaine");
        QTest::addColumn<QByteArray>("autorite");
        QTest::addColumn<QString>("hote");
        QTest::addColumn<int>("ecart");
        const auto a = Autorite(QStringLiteral("Usine A"));
        // Same name, other key: what a machine posing as the plant's server would make.
        const auto imposteur = Autorite(QStringLiteral("Usine A"));
        const auto perime = Autorite(QStringLiteral("Usine A"), {QStringLiteral("127.0.0.1")},
                                     QDateTime::currentDateTime().addYears(-11));
        QTest::newRow("chaîne de l'autorité, adresse nommée") << a.Chaine() << a.ac.certificatPem << "127.0.0.1" << int(EEcartChaine::Aucun);
        QTest::newRow("nom nommé") << a.Chaine() << a.ac.certificatPem << "localhost" << int(EEcartChaine::Aucun);
        QTest::newRow("certificat seul") << a.serveur.certificatPem << a.ac.certificatPem << "127.0.0.1" << int(EEcartChaine::Aucun);
        QTest::newRow("autre adresse") << a.Chaine() << a.ac.certificatPem << "10.0.0.9" << int(EEcartChaine::AutreNom);
        QTest::newRow("autre nom") << a.Chaine() << a.ac.certificatPem << "serveur.usine" << int(EEcartChaine::AutreNom);
        QTest::newRow("autorité du même nom, autre clé") << imposteur.Chaine() << a.ac.certificatPem << "127.0.0.1"
                                                         << int(EEcartChaine::AutreAutorite);
        QTest::newRow("certificat périmé") << perime.Chaine() << perime.ac.certificatPem << "127.0.0.1"
                                           << int(EEcartChaine::HorsValidite);
        QTest::newRow("chaîne vide") << QByteArray() << a.ac.certificatPem << "127.0.0.1" << int(EEcartChaine::AutreAutorite);
    }
    void chaines()
    {
        QFETCH(QByteArray, chaine);
        QFETCH(QByteArray, autorite);
        QFETCH(QString, hote);
        QFETCH(int, ecart);
        QCOMPARE(int(VerifierChaine(Ders(chaine), DerDuPem(autorite), hote)), ecart);
    }

    void autoritePresentee()
    {
        QCOMPARE(AutoritePresentee(Ders(A.Chaine())), DerDuPem(A.ac.certificatPem));
        QVERIFY(AutoritePresentee(Ders(A.serveur.certificatPem)).isEmpty()); // the server's own is not self-signed
        QVERIFY(AutoritePresentee({}).isEmpty());
    }

    // The local server is verified with its own authority: nothing asked, the session encrypted.
    void serveurLocalVerifie()
    {
        QCOMPARE(SessionChiffree(Parametres(QStringLiteral("."))), QStringLiteral("true"));
        QVERIFY(TMemoireConnexion().Autorite(QStringLiteral(".")).Vide());
    }

    // First connection as another server: refused with the authority it presents, after the
    // TLS handshake alone (no user name, database or password reached the server).
    void serveurInconnu()
    {
        const qint64 marque = Marque();
        const auto e = Erreur<EServeurNonApprouve>(Serveur());
        QVERIFY(e);
        QCOMPARE(e->Serveur(), Serveur());
        QCOMPARE(e->Empreinte(), A.empreinte);
        QCOMPARE(DerDuPem(e->Pem()), DerDuPem(A.ac.certificatPem));
        QCOMPARE(int(e->nature()), int(EBaseDonnees::ServeurNonVerifie));
        const QString texte = MessageErreur(*e);
        QVERIFY2(texte.startsWith(QStringLiteral("Le serveur « ") + Serveur() + QStringLiteral(" » n'est pas encore approuvé")),
                 qPrintable(texte));
        QVERIFY(texte.contains(EmpreinteLisible(A.empreinte)));
        QVERIFY(texte.contains(QStringLiteral("--autorite FICHIER.pem")) && texte.contains(QStringLiteral("[SQL] AutoriteServeur")));
        RienQueDesPoignees(marque);
        QVERIFY(TMemoireConnexion().Autorite(Serveur()).Vide());
    }

    // Approved: verified connections, encrypted sessions; the tools and the trial likewise.
    void approuve()
    {
        Approuver(Serveur(), A);
        QCOMPARE(SessionChiffree(Parametres(Serveur())), QStringLiteral("true"));
        QVERIFY(EssaiConnexion(Parametres(Serveur())));
        QStringList bases;
        QVERIFY(ListerBasesPg(Serveur(), Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql(), bases));
        QVERIFY(bases.contains(BASE));

        const QProcessEnvironment env = EnvironnementOutilsPg(Parametres(Serveur()), QStringLiteral("postgres"));
        QCOMPARE(env.value(QStringLiteral("PGSSLMODE")), QStringLiteral("verify-full"));
        QFile ac(env.value(QStringLiteral("PGSSLROOTCERT")));
        QVERIFY(ac.open(QIODevice::ReadOnly));
        QCOMPARE(EmpreintePem(ac.readAll()), A.empreinte);
        QProcess psql;
        psql.setProcessEnvironment(env);
        psql.start(QStringLiteral("psql"), {QStringLiteral("-Atc"), QString::fromLatin1(SSL_SESSION)});
        QVERIFY(psql.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(psql.readAllStandardOutput()).trimmed(), QStringLiteral("t"));
        // The server accepts TLS only: pg_dump reaches it through the same environment.
        const QString sauvegarde = Temp(QStringLiteral("postgres.dump"));
        SauvegarderBase(Parametres(Serveur()), QStringLiteral("postgres"), sauvegarde);
        QVERIFY(QFileInfo(sauvegarde).size() > 0);
    }

    // The server now presents another authority's certificate: refused with the explanation,
    // on a new connection, on the recovery of a lost one, by the connection-loss trial and the
    // change listener, which stops trying. Nothing but handshakes reaches the server.
    void autreAutoriteRefusee()
    {
        Approuver(Serveur(), A);
        TData1 tenue;
        tenue.Connecter(Serveur(), QStringLiteral("postgres"), false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
        const int pid = tenue.Valeur(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        TDATA_EV ecoute(Parametres(Serveur(), BASE));
        ecoute.DelaiReconnexionMs = 100;
        QSignalSpy etats(&ecoute, &TDATA_EV::EtatChange);
        auto retablir = qScopeGuard([this] { Presenter(A); });
        Presenter(B);
        const qint64 marque = Marque();

        const auto e = Erreur<ERefusServeur>(Serveur());
        QVERIFY(e && !dynamic_cast<const EServeurNonApprouve *>(e.get()));
        QCOMPARE(int(e->nature()), int(EBaseDonnees::ServeurNonVerifie));
        const QString texte = MessageErreur(*e);
        QCOMPARE(texte, e->Message()); // its own explanation, no advice before it
        QVERIFY2(texte.startsWith(QStringLiteral("Le serveur « ") + Serveur() + QStringLiteral(" » ") + AUTRE_AUTORITE + A.empreinte
                                  + QStringLiteral("). Il peut s'agir d'un autre ordinateur qui se fait passer pour le serveur de "
                                                   "l'usine, ou le serveur a été réinstallé. Ne saisissez aucun mot de passe")),
                 qPrintable(texte));
        QVERIFY(texte.contains(QStringLiteral("« ormizan-admin reseau etat »")));
        QVERIFY(texte.contains(QStringLiteral("oubliez l'ancienne autorité dans la fenêtre de connexion")));
        QVERIFY_THROWS_EXCEPTION(ERefusServeur, EssaiConnexion(Parametres(Serveur())));
        // The local server too is checked against its own authority.
        const auto local = Erreur<ERefusServeur>(QStringLiteral("."));
        QVERIFY(local && local->Message().contains(QStringLiteral("redémarrez le serveur local")));

        // A lost connection is not waited for: its recovery says why it is refused.
        Administrer("SELECT pg_terminate_backend(" + QByteArray::number(pid) + ")");
        QTest::qWait(100);
        QString refus;
        try {
            tenue.Valeur(QStringLiteral("SELECT 1"));
        } catch (const ERefusServeur &r) {
            refus = r.Message();
        }
        QVERIFY2(refus.contains(AUTRE_AUTORITE), qPrintable(refus));

        // The listener's connection: lost, then refused, then left alone.
        Administrer("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + BASE.toUtf8() + "'");
        QTRY_COMPARE_WITH_TIMEOUT(etats.size(), 2, 10000);
        QCOMPARE(etats.at(1).at(0).toBool(), false);
        QVERIFY2(etats.at(1).at(1).toString().contains(AUTRE_AUTORITE), qPrintable(etats.at(1).at(1).toString()));
        QTest::qWait(600);
        QCOMPARE(etats.size(), 2);
        QVERIFY(!ecoute.Ecoute());
        RienQueDesPoignees(marque);
    }

    // The deployment setting names the authority: nothing asked, whatever the memory holds.
    void reglageDeDeploiement()
    {
        Ecrire(Temp(QStringLiteral("a.pem")), A.ac.certificatPem);
        Ecrire(Temp(QStringLiteral("b.pem")), B.ac.certificatPem);
        Reglage("AutoriteServeur=" + Temp(QStringLiteral("a.pem")).toUtf8());
        QCOMPARE(SessionChiffree(Parametres(Serveur())), QStringLiteral("true"));
        QVERIFY(TMemoireConnexion().Autorite(Serveur()).Vide());

        // A relative path is read beside the executables.
        const QString nom = QStringLiteral("autorite-essai-%1.pem").arg(::getpid());
        const QString voisin = QCoreApplication::applicationDirPath() + QLatin1Char('/') + nom;
        Ecrire(voisin, A.ac.certificatPem);
        auto effacer = qScopeGuard([&] { QFile::remove(voisin); });
        Reglage("AutoriteServeur=" + nom.toUtf8());
        QCOMPARE(FichierAutoriteDeploiement(), voisin);
        QCOMPARE(SessionChiffree(Parametres(Serveur())), QStringLiteral("true"));

        // The setting wins over an approval kept on the workstation.
        Approuver(Serveur(), A);
        Reglage("AutoriteServeur=" + Temp(QStringLiteral("b.pem")).toUtf8());
        const auto e = Erreur<ERefusServeur>(Serveur());
        QVERIFY(e);
        QVERIFY2(e->Message().contains(AUTRE_AUTORITE + B.empreinte)
                     && e->Message().contains(QStringLiteral("[SQL] AutoriteServeur (") + Temp(QStringLiteral("b.pem"))),
                 qPrintable(e->Message()));
        Reglage("AutoriteServeur=" + Temp(QStringLiteral("absente.pem")).toUtf8());
        const auto illisible = Erreur<ERefusServeur>(Serveur());
        QVERIFY(illisible && illisible->Message().contains(QStringLiteral("est illisible ou ne contient aucun certificat")));
    }

    // A server that offers no TLS is refused, approved or not, and receives nothing in clear;
    // a closed port stays a server that does not answer.
    void serveurSansTls()
    {
        TServeurSansTls sans;
        const QString adresse = QStringLiteral("127.0.0.1:%1").arg(sans.Port);
        const auto inconnu = Erreur<ERefusServeur>(adresse);
        QVERIFY(inconnu && inconnu->Message().contains(SANS_TLS));
        Approuver(adresse, A);
        const auto approuve = Erreur<ERefusServeur>(adresse);
        QVERIFY(approuve && approuve->Message().contains(SANS_TLS));
        QVERIFY(sans.Demandes >= 2);
        QCOMPARE(sans.EnClair.load(), 0);

        const auto ferme = Erreur<EBaseDonnees>(QStringLiteral("127.0.0.1:1"));
        QVERIFY(ferme && !dynamic_cast<const ERefusServeur *>(ferme.get()));
        QCOMPARE(int(ferme->nature()), int(EBaseDonnees::ServeurParti));
        QVERIFY2(MessageErreur(*ferme).startsWith(INJOIGNABLE), qPrintable(MessageErreur(*ferme)));
    }

    // ormizan-admin: refused with the fingerprint and what to do, then --autorite approves
    // it (shown) for this and later runs; psql is started under the same rule.
    void ligneDeCommande()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORMIZAN_MEMOIRE"), Temp(QStringLiteral("admin/Connection.xml")));
        env.insert(QStringLiteral("ORMIZAN_SQL_PASSWORD"), Deploiement::MotDePasseSql());
        Ecrire(Temp(QStringLiteral("a.pem")), A.ac.certificatPem);
        auto lancer = [&](const QStringList &avant) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(Admin(), QStringList{QStringLiteral("psql")} + avant
                                 + QStringList{QStringLiteral("--server"), Serveur(), QStringLiteral("--base"), QStringLiteral("postgres"),
                                               QStringLiteral("--user"), Deploiement::UtilisateurSql(), QStringLiteral("-Atc"),
                                               QString::fromLatin1(SSL_SESSION)});
            p.waitForFinished(60000);
            return qMakePair(p.exitCode(), QString::fromUtf8(p.readAll()));
        };
        const auto refuse = lancer({});
        QCOMPARE(refuse.first, 1);
        QVERIFY2(refuse.second.contains(QStringLiteral("n'est pas encore approuvé"))
                     && refuse.second.contains(EmpreinteLisible(A.empreinte).section(QLatin1Char('\n'), 0, 0))
                     && refuse.second.contains(QStringLiteral("--autorite")),
                 qPrintable(refuse.second));
        const auto approuve = lancer({QStringLiteral("--autorite"), Temp(QStringLiteral("a.pem"))});
        QCOMPARE(approuve.first, 0);
        QVERIFY2(approuve.second.contains(QStringLiteral("Autorité approuvée sur ce poste pour le serveur « ") + Serveur())
                     && approuve.second.contains(EmpreinteLisible(A.empreinte).section(QLatin1Char('\n'), 1, 1))
                     && approuve.second.trimmed().endsWith(QLatin1Char('t')),
                 qPrintable(approuve.second));
        const auto ensuite = lancer({});
        QCOMPARE(ensuite.first, 0);
        QCOMPARE(ensuite.second.trimmed(), QStringLiteral("t"));
        // The data module of the tool (upgrade, version) goes the same way.
        QProcess version;
        version.setProcessEnvironment(env);
        version.start(Admin(), {QStringLiteral("version"), QStringLiteral("--server"), Serveur(), QStringLiteral("--base"), BASE,
                                QStringLiteral("--user"), Deploiement::UtilisateurSql()});
        QVERIFY(version.waitForFinished(60000));
        QCOMPARE(version.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(version.readAllStandardOutput()).trimmed(), QString::number(VERSION_SCHEMA));

        env.insert(QStringLiteral("ORMIZAN_MEMOIRE"), Temp(QStringLiteral("admin2/Connection.xml")));
        QProcess local;
        local.setProcessEnvironment(env);
        local.setProcessChannelMode(QProcess::MergedChannels);
        local.start(Admin(), {QStringLiteral("version"), QStringLiteral("--server"), QStringLiteral("."), QStringLiteral("--autorite"),
                              Temp(QStringLiteral("a.pem"))});
        QVERIFY(local.waitForFinished(60000));
        QCOMPARE(local.exitCode(), 1);
        QVERIFY(QString::fromUtf8(local.readAll()).contains(QStringLiteral("--autorite concerne un autre serveur")));
    }
};

QTEST_GUILESS_MAIN(TestConfianceServeur)
#include "test_confiance_serveur.moc"
