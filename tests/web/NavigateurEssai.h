#pragma once
// A headless Chromium driven through Debian's chromedriver (WebDriver over HTTP on
// 127.0.0.1). The browser trusts the test's server certificate only (by the digest of its
// key), runs without sandbox (the tests run as root in CI), and reaches no other host:
// every name but the loopback address is unresolvable and any other request goes to a
// closed local proxy port.
#include "ServeurWebEssai.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>

namespace EssaiWeb {

class TNavigateur {
public:
    // `empreinteSpki`: base64 SHA-256 of the server key's SubjectPublicKeyInfo.
    explicit TNavigateur(const QByteArray &empreinteSpki)
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        FPort = s.serverPort();
        s.close();
        FPilote.setProgram(QStringLiteral("chromedriver"));
        FPilote.setArguments({QStringLiteral("--port=%1").arg(FPort), QStringLiteral("--allowed-ips=127.0.0.1")});
        FPilote.setProcessChannelMode(QProcess::MergedChannels);
        FinirAvecLeTest(FPilote);
        FPilote.start();
        if (!FPilote.waitForStarted(10000))
            qFatal("chromedriver introuvable (paquet chromium-driver)");
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            if (Commande("GET", QStringLiteral("/status")).value(QStringLiteral("ready")).toBool())
                break;
            QThread::msleep(100);
        }
        const QJsonArray args{
            "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
            "--user-data-dir=" + FProfil.path(), "--window-size=1280,900",
            "--ignore-certificate-errors-spki-list=" + QString::fromLatin1(empreinteSpki),
            "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1", "--proxy-server=127.0.0.1:9",
            "--disable-background-networking", "--disable-component-update", "--disable-sync", "--disable-default-apps",
            "--disable-domain-reliability", "--disable-breakpad", "--disable-crash-reporter", "--disable-client-side-phishing-detection", "--no-pings",
            "--disable-features=Translate,OptimizationHints,MediaRouter,AutofillServerCommunication"};
        const QJsonObject capacites{
            {"capabilities",
             QJsonObject{{"alwaysMatch", QJsonObject{{"browserName", "chrome"},
                                                     {"acceptInsecureCerts", false},
                                                     {"goog:chromeOptions", QJsonObject{{"binary", CheminChromium()}, {"args", args}}}}}}}};
        const QJsonObject r = Commande("POST", QStringLiteral("/session"), capacites);
        FSession = r.value(QStringLiteral("value")).toObject().value(QStringLiteral("sessionId")).toString();
        if (FSession.isEmpty())
            qFatal("Chromium n'a pas démarré : %s", QJsonDocument(r).toJson().constData());
    }
    ~TNavigateur()
    {
        if (!FSession.isEmpty())
            Commande("DELETE", QStringLiteral("/session/") + FSession);
        FPilote.terminate();
        if (!FPilote.waitForFinished(5000))
            FPilote.kill();
        FPilote.waitForFinished(2000);
    }

    static QString CheminChromium()
    {
        for (const char *c : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
            if (QFile::exists(QLatin1String(c)))
                return QLatin1String(c);
        return QStringLiteral("chromium");
    }

    void Aller(const QString &url) { Session("POST", "/url", {{"url", url}}); }
    QString Url() { return Session("GET", "/url").toString(); }

    // Runs a script in the page ("return ..."), with `args`.
    QJsonValue Script(const QString &script, const QJsonArray &args = {})
    {
        return Session("POST", "/execute/sync", {{"script", script}, {"args", args}});
    }

    // Runs an asynchronous script: it ends by calling its last argument with the result.
    QJsonValue ScriptAsync(const QString &script, const QJsonArray &args = {})
    {
        return Session("POST", "/execute/async", {{"script", script}, {"args", args}});
    }

    // Sets a cookie of the current page's site, as a browser would keep it.
    void Cookie(const QString &nom, const QString &valeur)
    {
        Session("POST", "/cookie",
                {{"cookie", QJsonObject{{"name", nom}, {"value", valeur}, {"path", "/"}, {"secure", true}, {"httpOnly", true}}}});
    }

    // Waits until the script returns true (polled every 20 ms); the milliseconds waited,
    // -1 after `delaiMs`.
    qint64 Attendre(const QString &condition, int delaiMs = 15000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < delaiMs) {
            if (Script(QStringLiteral("return !!(") + condition + QStringLiteral(");")).toBool())
                return t.elapsed();
            QThread::msleep(20);
        }
        return -1;
    }

    QString Element(const QString &css)
    {
        const QJsonObject e = Session("POST", "/element", {{"using", "css selector"}, {"value", css}}).toObject();
        return e.isEmpty() ? QString() : e.begin().value().toString();
    }
    void Saisir(const QString &css, const QString &texte)
    {
        Session("POST", "/element/" + Element(css) + "/value", {{"text", texte}});
    }
    void Cliquer(const QString &css) { Session("POST", "/element/" + Element(css) + "/click", QJsonObject()); }

    // The page laid out as on a phone of `largeur` CSS pixels (0: back to the window).
    void Telephone(int largeur)
    {
        if (largeur > 0)
            Session("POST", "/goog/cdp/execute",
                    {{"cmd", "Emulation.setDeviceMetricsOverride"},
                     {"params", QJsonObject{{"width", largeur}, {"height", 740}, {"deviceScaleFactor", 2}, {"mobile", true}}}});
        else
            Session("POST", "/goog/cdp/execute", {{"cmd", "Emulation.clearDeviceMetricsOverride"}, {"params", QJsonObject()}});
    }

private:
    QJsonValue Session(const QByteArray &methode, const QString &chemin, const QJsonObject &corps = {})
    {
        const QJsonObject r = Commande(methode, QStringLiteral("/session/") + FSession + chemin, corps);
        const QJsonValue v = r.value(QStringLiteral("value"));
        if (v.isObject() && v.toObject().contains(QStringLiteral("error")))
            qWarning("WebDriver %s %s : %s", methode.constData(), qPrintable(chemin),
                     qPrintable(v.toObject().value(QStringLiteral("message")).toString().left(300)));
        return v;
    }

    QJsonObject Commande(const QByteArray &methode, const QString &chemin, const QJsonObject &corps = {})
    {
        QNetworkRequest r{QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(chemin))};
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        const QByteArray donnees = methode == "POST" ? QJsonDocument(corps).toJson(QJsonDocument::Compact) : QByteArray();
        QNetworkReply *reponse = FReseau.sendCustomRequest(r, methode, donnees);
        QEventLoop boucle;
        QObject::connect(reponse, &QNetworkReply::finished, &boucle, &QEventLoop::quit);
        QTimer::singleShot(60000, &boucle, &QEventLoop::quit);
        boucle.exec();
        const QJsonObject o = QJsonDocument::fromJson(reponse->readAll()).object();
        reponse->deleteLater();
        return methode == "GET" && chemin == QLatin1String("/status") ? o.value(QStringLiteral("value")).toObject() : o;
    }

    quint16 FPort = 0;
    QProcess FPilote;
    QTemporaryDir FProfil;
    QNetworkAccessManager FReseau;
    QString FSession;
};

} // namespace EssaiWeb
