#pragma once
// What the tests of ormizan-web share: a database holding a short generated history
// (clone of the run's template), a certificate authority of the test's own with a
// certificate for 127.0.0.1, the server started as a process on a free loopback port,
// and HTTPS requests that trust that authority only.
#include "BaseTest.h"
#include "data/CertificatsServeur.h"
#include "demo/Generateur.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <sys/prctl.h>

namespace EssaiWeb {

// A child of the test ends with it, even when the test aborts.
inline void FinirAvecLeTest(QProcess &p)
{
    p.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

const QString MDP = QStringLiteral("essai-web");

inline quint16 PortLibre()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Clone of the template with `jours` days of history ending yesterday; accounts of the
// demonstration (admin, direction, four.a ...) with the password MDP.
inline void PreparerBase(const QString &base, int jours)
{
    CloneModele(base);
    TOptionsDemo o;
    o.jours = jours;
    o.graine = 7;
    o.mdpAdmin = Deploiement::MotDePasseAdminInitial();
    o.mdpComptes = MDP;
    const TBilanDemo b = GenererDemo({QStringLiteral("."), QString(), false, Deploiement::UtilisateurSql(),
                                      Deploiement::MotDePasseSql()},
                                     base, o);
    if (b.appels.inattendus != 0)
        qFatal("histoire de démonstration : %lld refus inattendus", (long long)b.appels.inattendus);
}

// The test's authority and the server's certificate, written in a folder of the test.
struct TCertificats {
    QTemporaryDir dossier;
    CertificatsServeur::TPaire autorite, serveur;
    QString fichierCertificat, fichierCle;

    TCertificats()
    {
        const QDateTime maintenant = QDateTime::currentDateTimeUtc().addDays(-1);
        autorite = CertificatsServeur::CreerAutorite(QStringLiteral("Autorité de l'essai web"), maintenant);
        serveur = CertificatsServeur::CreerCertificatServeur(autorite, {QStringLiteral("127.0.0.1")}, {}, maintenant);
        fichierCertificat = dossier.filePath(QStringLiteral("serveur.crt"));
        fichierCle = dossier.filePath(QStringLiteral("serveur.key"));
        Ecrire(fichierCertificat, serveur.certificatPem);
        Ecrire(fichierCle, serveur.clePem);
    }
    static void Ecrire(const QString &chemin, const QByteArray &contenu)
    {
        QFile f(chemin);
        if (!f.open(QIODevice::WriteOnly) || f.write(contenu) != contenu.size())
            qFatal("écriture impossible : %s", qPrintable(chemin));
    }
    // SHA-256 of the server key's SubjectPublicKeyInfo, base64 (what Chromium's
    // --ignore-certificate-errors-spki-list names).
    QByteArray EmpreinteSpki() const
    {
        const QSslCertificate c(serveur.certificatPem, QSsl::Pem);
        return QCryptographicHash::hash(c.publicKey().toDer(), QCryptographicHash::Sha256).toBase64();
    }
};

// ormizan-web on 127.0.0.1 for database `base`.
class TServeur {
public:
    TServeur(const QString &base, const TCertificats &certificats, int inactiviteS = 1800)
    {
        port = PortLibre();
        processus.setProgram(QStringLiteral(ORMIZAN_WEB));
        processus.setArguments({"--server", ".", "--base", base, "--ecoute", QStringLiteral("127.0.0.1:%1").arg(port),
                                "--certificat", certificats.fichierCertificat, "--cle", certificats.fichierCle,
                                "--inactivite", QString::number(inactiviteS)});
        processus.setProcessChannelMode(QProcess::MergedChannels);
        FinirAvecLeTest(processus);
        processus.start();
        QElapsedTimer t;
        t.start();
        while (!sortie.contains("servi sur") && t.elapsed() < 30000) {
            if (!processus.waitForReadyRead(200) && processus.state() != QProcess::Running)
                break;
            sortie += processus.readAll();
        }
        if (!sortie.contains("servi sur"))
            qFatal("ormizan-web n'a pas démarré : %s", sortie.constData());
    }
    ~TServeur()
    {
        processus.terminate();
        if (!processus.waitForFinished(5000))
            processus.kill();
        processus.waitForFinished(2000);
    }
    QString Url(const QString &chemin) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(chemin); }

    quint16 port = 0;
    QProcess processus;
    QByteArray sortie;
};

struct TReponseHttp {
    int statut = 0;
    QByteArray corps;
    QList<QNetworkReply::RawHeaderPair> entetes;
    QByteArray Entete(const QByteArray &nom) const
    {
        for (const auto &e : entetes)
            if (e.first.compare(nom, Qt::CaseInsensitive) == 0)
                return e.second;
        return QByteArray();
    }
};

// A cookie jar that keeps nothing: each request carries the cookie the test gives.
class TSansCookies : public QNetworkCookieJar {
public:
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

// HTTPS requests trusting the test's authority only; cookies are given by hand.
class TClient {
public:
    explicit TClient(const TCertificats &c)
    {
        reseau.setCookieJar(new TSansCookies);
        tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslCertificate::fromData(c.autorite.certificatPem, QSsl::Pem));
    }
    TReponseHttp Envoyer(const QByteArray &methode, const QString &url, const QByteArray &cookie = {},
                     const QByteArray &corps = {}, const QList<QPair<QByteArray, QByteArray>> &entetes = {})
    {
        QNetworkRequest r{QUrl(url)};
        r.setSslConfiguration(tls);
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (!cookie.isEmpty())
            r.setRawHeader("Cookie", cookie);
        if (!corps.isEmpty())
            r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        for (const auto &e : entetes)
            r.setRawHeader(e.first, e.second);
        QNetworkReply *reponse = reseau.sendCustomRequest(r, methode, corps);
        QEventLoop boucle;
        QObject::connect(reponse, &QNetworkReply::finished, &boucle, &QEventLoop::quit);
        QTimer::singleShot(30000, &boucle, &QEventLoop::quit);
        boucle.exec();
        TReponseHttp t;
        t.statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        t.corps = reponse->readAll();
        t.entetes = reponse->rawHeaderPairs();
        reponse->deleteLater();
        return t;
    }
    TReponseHttp Get(const QString &url, const QByteArray &cookie = {}) { return Envoyer("GET", url, cookie); }
    // Logs in; returns "ormizan_session=..." (empty when refused).
    QByteArray Connexion(const TServeur &s, const QString &login, const QString &mdp, TReponseHttp *reponse = nullptr)
    {
        const TReponseHttp r = Envoyer("POST", s.Url(QStringLiteral("/connexion")), {},
                                   "login=" + QUrl::toPercentEncoding(login) + "&motdepasse=" + QUrl::toPercentEncoding(mdp));
        if (reponse)
            *reponse = r;
        const QByteArray c = r.Entete("Set-Cookie");
        return r.statut == 303 && !c.isEmpty() ? c.left(c.indexOf(';')) : QByteArray();
    }

    QNetworkAccessManager reseau;
    QSslConfiguration tls;
};

} // namespace EssaiWeb
