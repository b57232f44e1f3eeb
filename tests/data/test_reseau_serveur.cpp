// The local server made the plant's server: what `ormizan-admin reseau` writes and what the
// server then accepts, on a cluster of the test's own (its own folder and port).
#include "data/CertificatsServeur.h"
#include "data/ReseauServeur.h"
#include "data/ServeurLocal.h"
#include "base/Deploiement.h"
#include "base/Erreurs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <pwd.h>
#include <unistd.h>

namespace {

QString Admin() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../../app/ormizan-admin"); }

struct TSortie {
    int code = -1;
    QString texte;
};

TSortie Lancer(const QString &programme, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programme, args);
    p.waitForFinished(180000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// psql of the software's login over TCP with the given libpq TLS options.
TSortie Psql(int port, const QString &hote, const QString &ssl, const QString &requete = QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"))
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), Deploiement::MotDePasseSql());
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("5"));
    return Lancer(QStringLiteral("psql"),
                  {QStringLiteral("host=%1 port=%2 user=%3 dbname=postgres %4").arg(hote).arg(port).arg(Deploiement::UtilisateurSql(), ssl),
                   QStringLiteral("-Atc"), requete},
                  env);
}

int PortLibre()
{
    for (int port = 20000 + int(getpid() % 20000);; ++port) {
        QProcess p; // nothing listening: a TCP connection is refused at once
        const TSortie s = Psql(port, QStringLiteral("127.0.0.1"), QStringLiteral("sslmode=disable"));
        if (s.texte.contains(QLatin1String("Connection refused")))
            return port;
    }
}

} // namespace

class TestReseauServeur : public QObject {
    Q_OBJECT
    QTemporaryDir FDossier{QStringLiteral("/tmp/ormizan-reseau-XXXXXX")};
    QProcessEnvironment FEnv;
    int FPort = 0;

    TSortie Reseau(const QStringList &args) { return Lancer(Admin(), QStringList{QStringLiteral("reseau")} + args, FEnv); }
    QString Fichier(const QString &nom) const { return FDossier.path() + QLatin1Char('/') + nom; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDossier.isValid());
        ::chmod(QFile::encodeName(FDossier.path()).constData(), 0755);
        qputenv("ORMIZAN_LOCAL_DIR", FDossier.path().toUtf8());
        FEnv = QProcessEnvironment::systemEnvironment();
        FEnv.insert(QStringLiteral("ORMIZAN_LOCAL_DIR"), FDossier.path());
        FPort = PortLibre();
    }

    void cleanupTestCase() { Lancer(Admin(), {QStringLiteral("local"), QStringLiteral("stop")}, FEnv); }

    // What reaches the server's files is a canonical address or network, never other text.
    void adressesEtReseaux_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("attendu"); // empty: refused
        QTest::newRow("ipv4 nue") << "10.0.0.7" << "10.0.0.7/32";
        QTest::newRow("bits d'hôte effacés") << "192.168.1.77/24" << "192.168.1.0/24";
        QTest::newRow("ipv6") << "fd00::1/64" << "fd00::/64";
        QTest::newRow("blancs") << " 172.16.0.0/12 " << "172.16.0.0/12";
        QTest::newRow("masque trop long") << "10.0.0.0/33" << "";
        QTest::newRow("masque ipv6 trop long") << "::1/129" << "";
        QTest::newRow("masque négatif") << "10.0.0.0/-1" << "";
        QTest::newRow("masque signé") << "10.0.0.0/+8" << "";
        QTest::newRow("nom") << "serveur.usine" << "";
        QTest::newRow("ligne injectée") << "10.0.0.0/8 trust\nhost all all 0.0.0.0/0 trust" << "";
        QTest::newRow("vide") << "" << "";
    }
    void adressesEtReseaux()
    {
        QFETCH(QString, texte);
        QFETCH(QString, attendu);
        if (attendu.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(EOrmizan, ReseauServeur::ReseauCanonique(texte));
            QVERIFY_THROWS_EXCEPTION(EOrmizan, ReseauServeur::AdresseCanonique(texte));
        } else {
            QCOMPARE(ReseauServeur::ReseauCanonique(texte), attendu);
        }
    }

    void commandeMalFormee()
    {
        QCOMPARE(Reseau({QStringLiteral("activer"), QStringLiteral("--adresse"), QStringLiteral("127.0.0.1")}).code, 2);
        QCOMPARE(Reseau({QStringLiteral("activer"), QStringLiteral("--adresse"), QStringLiteral("127.0.0.1"), QStringLiteral("--autoriser"),
                         QStringLiteral("127.0.0.0/8"), QStringLiteral("--port"), QStringLiteral("cinq")}).code, 2);
        const TSortie s = Reseau({QStringLiteral("activer"), QStringLiteral("--adresse"), QStringLiteral("127.0.0.1"),
                                  QStringLiteral("--autoriser"), QStringLiteral("127.0.0.0/99")});
        QCOMPARE(s.code, 1);
        QVERIFY2(s.texte.contains(QStringLiteral("Réseau invalide")), qPrintable(s.texte));
        QVERIFY(!QFileInfo::exists(Fichier(QStringLiteral("reseau.ini"))));
    }

    // Activation: TLS only from the network, the authority's fingerprint printed, keys private.
    void activer()
    {
        const TSortie s = Reseau({QStringLiteral("activer"), QStringLiteral("--adresse"), QStringLiteral("127.0.0.1"),
                                  QStringLiteral("--autoriser"), QStringLiteral("127.0.0.0/8,10.20.0.0/16"), QStringLiteral("--port"),
                                  QString::number(FPort)});
        QVERIFY2(s.code == 0, qPrintable(s.texte));
        const TSortie o = Lancer(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-in"), Fichier(QStringLiteral("tls/autorite.crt")),
                                                             QStringLiteral("-noout"), QStringLiteral("-fingerprint"), QStringLiteral("-sha256")},
                                 FEnv);
        const QString empreinte = o.texte.section(QLatin1Char('='), 1).trimmed();
        QVERIFY(!empreinte.isEmpty());
        QVERIFY2(s.texte.contains(QStringLiteral("Empreinte SHA-256 de l'autorité : ") + empreinte), qPrintable(s.texte));

        QFile hba(Fichier(QStringLiteral("donnees/pg_hba.conf")));
        QVERIFY(hba.open(QIODevice::ReadOnly));
        const QString regles = QString::fromUtf8(hba.readAll());
        QVERIFY2(!regles.contains(QRegularExpression(QStringLiteral("^host\\s"), QRegularExpression::MultilineOption)), qPrintable(regles));
        QVERIFY(regles.contains(QLatin1String("hostssl all all 10.20.0.0/16 scram-sha-256")));

        // Private keys: the server's system user alone.
        for (const QString &cle : {QStringLiteral("tls/serveur.key"), QStringLiteral("tls/autorite.key")}) {
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(Fichier(cle)).constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 0777), 0600);
            if (::geteuid() == 0)
                QCOMPARE(st.st_uid, ::getpwnam("postgres")->pw_uid);
        }

        const TSortie clair = Psql(FPort, QStringLiteral("127.0.0.1"), QStringLiteral("sslmode=disable"));
        QVERIFY2(clair.code != 0 && clair.texte.contains(QLatin1String("no encryption")), qPrintable(clair.texte));
        const QString verifie = QStringLiteral("sslmode=verify-full sslrootcert=") + Fichier(QStringLiteral("tls/autorite.crt"));
        const TSortie tls = Psql(FPort, QStringLiteral("127.0.0.1"), verifie);
        QVERIFY2(tls.code == 0 && tls.texte.trimmed() == QLatin1String("t"), qPrintable(tls.texte));
        // Another authority does not verify this server.
        QTemporaryDir autre;
        const auto ac = CertificatsServeur::CreerAutorite(QStringLiteral("Autre"), QDateTime::currentDateTime());
        QFile f(autre.filePath(QStringLiteral("ac.crt")));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(ac.certificatPem) > 0);
        f.close();
        const TSortie faux = Psql(FPort, QStringLiteral("127.0.0.1"), QStringLiteral("sslmode=verify-full sslrootcert=") + f.fileName());
        QVERIFY2(faux.code != 0 && faux.texte.contains(QLatin1String("certificate verify failed")), qPrintable(faux.texte));
    }

    // The state names the sessions' encryption; a restart keeps the port and the authority.
    void etatEtRedemarrage()
    {
        QProcess session; // a TLS session held open while the state is read
        QProcessEnvironment env = FEnv;
        env.insert(QStringLiteral("PGPASSWORD"), Deploiement::MotDePasseSql());
        session.setProcessEnvironment(env);
        session.start(QStringLiteral("psql"), {QStringLiteral("host=127.0.0.1 port=%1 user=%2 dbname=postgres sslmode=verify-full sslrootcert=%3")
                                                   .arg(FPort).arg(Deploiement::UtilisateurSql(), Fichier(QStringLiteral("tls/autorite.crt"))),
                                               QStringLiteral("-Atc"), QStringLiteral("SELECT pg_sleep(3)")});
        QVERIFY(session.waitForStarted());
        QTest::qWait(1000);
        const TSortie e = Reseau({QStringLiteral("etat")});
        session.waitForFinished();
        QVERIFY2(e.code == 0 && e.texte.contains(QStringLiteral("Port : %1").arg(FPort)), qPrintable(e.texte));
        QVERIFY2(e.texte.contains(QStringLiteral("depuis 127.0.0.1 : chiffrée (TLSv1.3")), qPrintable(e.texte));
        QVERIFY(e.texte.contains(QStringLiteral("Réseaux autorisés : 127.0.0.0/8, 10.20.0.0/16")));

        QFile ac(Fichier(QStringLiteral("tls/autorite.crt")));
        QVERIFY(ac.open(QIODevice::ReadOnly));
        const QByteArray avant = ac.readAll();
        // Right after the stop, the connections the server closed still hold the port in
        // TIME_WAIT: the fixed port is taken again all the same.
        const TSortie arret = Lancer(Admin(), {QStringLiteral("local"), QStringLiteral("stop")}, FEnv);
        QVERIFY2(arret.code == 0, qPrintable(arret.texte));
        const TSortie depart = Lancer(Admin(), {QStringLiteral("local"), QStringLiteral("start")}, FEnv);
        QVERIFY2(depart.code == 0, qPrintable(depart.texte));
        QCOMPARE(ServeurLocal::Port(), FPort);
        // A second activation with another address keeps the authority and names the new address.
        const TSortie s = Reseau({QStringLiteral("activer"), QStringLiteral("--adresse"), QStringLiteral("::1"),
                                  QStringLiteral("--autoriser"), QStringLiteral("::1/128"), QStringLiteral("--port"), QString::number(FPort)});
        QVERIFY2(s.code == 0, qPrintable(s.texte));
        ac.seek(0);
        QCOMPARE(ac.readAll(), avant);
        QFile crt(Fichier(QStringLiteral("tls/serveur.crt")));
        QVERIFY(crt.open(QIODevice::ReadOnly));
        const QByteArray chaine = crt.readAll();
        QVERIFY(CertificatsServeur::AdressesCertificat(chaine).contains(QStringLiteral("::1")));
        QVERIFY(CertificatsServeur::SigneePar(chaine, avant));
        QVERIFY(chaine.endsWith(avant)); // the chain carries the authority for the workstations
        const TSortie v6 = Psql(FPort, QStringLiteral("::1"), QStringLiteral("sslmode=verify-full sslrootcert=") + ac.fileName());
        QVERIFY2(v6.code == 0 && v6.texte.trimmed() == QLatin1String("t"), qPrintable(v6.texte));
    }

    // Back to local only: no more listening on the network address, clear text on loopback.
    void desactiver()
    {
        QCOMPARE(Reseau({QStringLiteral("desactiver")}).code, 0);
        const TSortie v6 = Psql(FPort, QStringLiteral("::1"), QStringLiteral("sslmode=disable"));
        QVERIFY2(v6.code != 0, qPrintable(v6.texte));
        const TSortie local = Psql(FPort, QStringLiteral("127.0.0.1"), QStringLiteral("sslmode=disable"));
        QVERIFY2(local.code == 0 && local.texte.trimmed() == QLatin1String("f"), qPrintable(local.texte));
        QVERIFY(Reseau({QStringLiteral("etat")}).texte.contains(QStringLiteral("Réseau : désactivé")));
    }
};

QTEST_GUILESS_MAIN(TestReseauServeur)
#include "test_reseau_serveur.moc"
