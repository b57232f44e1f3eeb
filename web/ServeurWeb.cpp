#include "web/ServeurWeb.h"
#include "base/Erreurs.h"
#include "core/tableau/ChiffresTableauBord.h"
#include "web/GraphiqueSvg.h"
#include "web/PagesWeb.h"
#include "web/ReponsesWeb.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace {
// Sent with every answer: scripts and styles of this server only, no framing, nothing
// kept by caches, no address leaked to another site.
const QList<QPair<QByteArray, QByteArray>> ENTETES_SECURITE{
    {"Content-Security-Policy",
     "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
     "form-action 'self'; frame-ancestors 'none'; base-uri 'none'"},
    {"X-Frame-Options", "DENY"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"Strict-Transport-Security", "max-age=31536000"},
    {"Cross-Origin-Opener-Policy", "same-origin"},
    {"Cross-Origin-Resource-Policy", "same-origin"},
    {"Cache-Control", "no-store"},
};

QByteArray Ressource(const QString &nom)
{
    QFile f(QStringLiteral(":/web/") + nom);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Entete(const QHttpServerRequest &r, const QByteArray &nom)
{
    for (const auto &e : r.headers())
        if (e.first.compare(nom, Qt::CaseInsensitive) == 0)
            return e.second;
    return QByteArray();
}

QString Date(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

TLecteurTableauBord Lecteur(TData1 &data)
{
    return [&data](const QString &sql, const QVariantList &p) { return std::move(*data.Ouvrir(sql, p)); };
}
} // namespace

TServeurWeb::TServeurWeb(const TOptionsWeb &options, QObject *parent)
    : QAbstractHttpServer(parent), FOptions(options), FSessions(qint64(options.InactiviteS) * 1000)
{
    // Keeps open streams alive through proxies and ends those of expired sessions.
    FVeille = new QTimer(this);
    FVeille->setInterval(qBound(1000, options.InactiviteS * 1000 / 2, 15000));
    connect(FVeille, &QTimer::timeout, this, [this] {
        FSessions.Purger();
        Diffuser({});
    });
    FVeille->start();
}

TServeurWeb::~TServeurWeb() = default;

QString TServeurWeb::Demarrer()
{
    const QList<QSslCertificate> chaine = QSslCertificate::fromPath(FOptions.Certificat, QSsl::Pem);
    if (chaine.isEmpty())
        return QStringLiteral("Certificat illisible : %1").arg(FOptions.Certificat);
    QFile f(FOptions.Cle);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Clé privée illisible : %1").arg(FOptions.Cle);
    const QByteArray pem = f.readAll();
    QSslKey cle;
    for (QSsl::KeyAlgorithm a : {QSsl::Ec, QSsl::Rsa, QSsl::Dsa})
        if (cle.isNull())
            cle = QSslKey(pem, a, QSsl::Pem);
    if (cle.isNull())
        return QStringLiteral("Clé privée illisible : %1").arg(FOptions.Cle);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chaine);
    tls.setPrivateKey(cle);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    sslSetup(tls);
    if (listen(FOptions.Adresse, FOptions.Port) == 0)
        return QStringLiteral("Écoute impossible sur %1:%2.").arg(FOptions.Adresse.toString()).arg(FOptions.Port);
    return QString();
}

int TServeurWeb::FluxOuverts() const
{
    int n = 0;
    for (const TFlux &f : FFlux)
        n += f.Socket ? 1 : 0;
    return n;
}

TServeurWeb::TReponse TServeurWeb::Json(int statut, const QJsonObject &o)
{
    return {statut, "application/json; charset=utf-8", QJsonDocument(o).toJson(QJsonDocument::Compact), {}};
}

TServeurWeb::TReponse TServeurWeb::Refus(int statut, const QString &message)
{
    return Json(statut, {{QStringLiteral("erreur"), message}});
}

void TServeurWeb::Envoyer(const QHttpServerRequest &request, QTcpSocket *socket, const TReponse &r)
{
    QHttpServerResponder repondeur = makeResponder(request, socket);
    repondeur.writeStatusLine(QHttpServerResponder::StatusCode(r.Statut));
    for (const auto &e : ENTETES_SECURITE)
        repondeur.writeHeader(e.first, e.second);
    for (const auto &e : r.Entetes)
        repondeur.writeHeader(e.first, e.second);
    if (!r.Type.isEmpty())
        repondeur.writeHeader("Content-Type", r.Type);
    repondeur.writeHeader("Content-Length", QByteArray::number(r.Corps.size()));
    repondeur.writeBody(r.Corps);
}

void TServeurWeb::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Envoyer(request, socket, Refus(404, QStringLiteral("Page introuvable.")));
}

bool TServeurWeb::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString chemin = request.url().path();
    TReponse r;
    try {
        if (request.method() == QHttpServerRequest::Method::Post && chemin == QLatin1String("/connexion")) {
            r = Connexion(request);
        } else if (request.method() == QHttpServerRequest::Method::Get) {
            bool flux = false;
            r = Get(request, socket, flux);
            if (flux)
                return true;
        } else {
            // Nothing but the log-in form is ever sent to this server.
            r = Refus(405, QStringLiteral("Méthode refusée : ce serveur est en lecture seule."));
            r.Entetes << qMakePair(QByteArray("Allow"), QByteArray(chemin == QLatin1String("/connexion") ? "GET, POST" : "GET"));
        }
    } catch (const std::exception &e) {
        r = Refus(500, MessageErreur(e));
    }
    // A refusal is read on the page: in the page's language.
    if (r.Statut >= 400 && r.Type.startsWith("application/json")) {
        const QString langue = LangueWeb(request.query().queryItemValue(QStringLiteral("langue")));
        const QString message = QJsonDocument::fromJson(r.Corps).object().value(QStringLiteral("erreur")).toString();
        if (langue != QLatin1String("FR") && !message.isEmpty())
            r.Corps = Refus(r.Statut, DansLangue(langue, [&] { return Traduire(message); })).Corps;
    }
    Envoyer(request, socket, r);
    return true;
}

TServeurWeb::TReponse TServeurWeb::Connexion(const QHttpServerRequest &request)
{
    const QString langue = LangueWeb(request.query().queryItemValue(QStringLiteral("langue")));
    auto page = [&](int statut, const QString &message) {
        return TReponse{statut, "text/html; charset=utf-8",
                        PageConnexion(langue, DansLangue(langue, [&] { return Traduire(message); })), {}};
    };
    // A form posted from another site is refused (the browser names its origin).
    const QByteArray origine = Entete(request, "Origin");
    if (!origine.isEmpty() && origine != "null" && QUrl(QString::fromLatin1(origine)).authority() != QString::fromLatin1(Entete(request, "Host")))
        return page(403, QStringLiteral("Formulaire refusé : il ne vient pas de cette page."));
    QByteArray corps = request.body();
    corps.replace('+', ' ');
    const QUrlQuery champs(QString::fromUtf8(corps));
    const QString login = champs.queryItemValue(QStringLiteral("login"), QUrl::FullyDecoded);
    const QString mdp = champs.queryItemValue(QStringLiteral("motdepasse"), QUrl::FullyDecoded);
    if (login.trimmed().isEmpty() || mdp.isEmpty())
        return page(401, QStringLiteral("Identifiant ou mot de passe incorrect."));

    auto data = std::make_unique<TData1>();
    data->Terminer = [] {}; // a lost server ends this session only, never the server
    try {
        const TParametresConnexion &p = FOptions.Connexion;
        data->Connecter(p.Serveur, p.Base, p.AuthWindows, p.Utilisateur, p.MotDePasse);
        // P_Connexion runs outside any transaction (autocommit): refusals and their
        // slowing down are the server's.
        data->OuvrirSession(login, mdp);
    } catch (const EBaseDonnees &e) {
        const bool refus = CodeErreur(e) >= 50000;
        return page(refus ? 401 : 503, refus ? e.MessageServeur() : MessageErreur(e));
    } catch (const std::exception &e) {
        return page(503, MessageErreur(e)); // a server that is not trusted, among others
    }
    if (!data->ADroit(QString::fromLatin1(DROIT)))
        return page(403, QStringLiteral("Ce compte n'a pas accès au tableau de bord."));
    if (data->DoitChangerMdp)
        return page(403, QStringLiteral("Choisissez d'abord votre mot de passe personnel dans le programme."));
    // Every statement planned for its own values: the dashboard's statements are prepared
    // once per session, and the server's generic plan for their optional filters (":p2 = ''
    // OR ...") joins every production row to each file of the period (minutes on ten
    // years, where the plan for the values takes milliseconds).
    // From now on this session only reads.
    data->Executer(QStringLiteral("SET plan_cache_mode = force_custom_plan; SET default_transaction_read_only = on"));
    const QString nom = data->NomComplet;
    const QByteArray jeton = FSessions.Ajouter(std::move(data), login.trimmed(), nom);
    TReponse r{303, "text/plain; charset=utf-8", QByteArray(), {}};
    r.Entetes << qMakePair(QByteArray("Location"), QByteArray("/?langue=") + langue.toLatin1())
              << qMakePair(QByteArray("Set-Cookie"),
                           QByteArray(COOKIE) + '=' + jeton + "; Path=/; HttpOnly; Secure; SameSite=Strict");
    return r;
}

TServeurWeb::TReponse TServeurWeb::Get(const QHttpServerRequest &request, QTcpSocket *socket, bool &flux)
{
    const QString chemin = request.url().path();
    const QString langue = LangueWeb(request.query().queryItemValue(QStringLiteral("langue")));
    if (chemin == QLatin1String("/connexion"))
        return {200, "text/html; charset=utf-8", PageConnexion(langue, QString()), {}};
    if (chemin == QLatin1String("/style.css"))
        return {200, "text/css; charset=utf-8", Ressource(QStringLiteral("style.css")), {}};

    const QByteArray jeton = ValeurCookie(Entete(request, "Cookie"), COOKIE);
    // The event stream alone does not keep a session alive.
    const bool evenements = chemin == QLatin1String("/api/evenements");
    TSessionWeb *session = FSessions.Trouver(jeton, !evenements);
    if (chemin == QLatin1String("/deconnexion")) {
        FSessions.Fermer(jeton);
        Diffuser({});
        TReponse r{303, "text/plain; charset=utf-8", QByteArray(), {}};
        r.Entetes << qMakePair(QByteArray("Location"), QByteArray("/connexion?langue=") + langue.toLatin1())
                  << qMakePair(QByteArray("Set-Cookie"),
                               QByteArray(COOKIE) + "=; Path=/; Max-Age=0; HttpOnly; Secure; SameSite=Strict");
        return r;
    }
    if (!session) {
        if (chemin == QLatin1String("/")) {
            TReponse r{303, "text/plain; charset=utf-8", QByteArray(), {}};
            r.Entetes << qMakePair(QByteArray("Location"), QByteArray("/connexion?langue=") + langue.toLatin1());
            return r;
        }
        return Refus(401, QStringLiteral("Session absente ou expirée : connectez-vous."));
    }
    if (chemin == QLatin1String("/"))
        return {200, "text/html; charset=utf-8", Ressource(QStringLiteral("tableau.html")), {}};
    if (chemin == QLatin1String("/tableau.js"))
        return {200, "text/javascript; charset=utf-8", Ressource(QStringLiteral("tableau.js")), {}};
    if (evenements) {
        // A bounded number of open pages: each holds a connection for as long as it is open.
        Diffuser({});
        if (FFlux.size() >= 256)
            return Refus(503, QStringLiteral("Trop de pages ouvertes sur ce serveur : réessayez plus tard."));
        OuvrirFlux(request, socket, jeton);
        flux = true;
        return {};
    }
    if (chemin.startsWith(QLatin1String("/api/")))
        return Api(chemin, request, *session, jeton);
    return Refus(404, QStringLiteral("Page introuvable."));
}

TServeurWeb::TReponse TServeurWeb::Api(const QString &chemin, const QHttpServerRequest &request, TSessionWeb &session,
                                       const QByteArray &jeton)
{
    TData1 &data = *session.Data;
    const QUrlQuery q = request.query();
    const QString langue = LangueWeb(q.queryItemValue(QStringLiteral("langue")));
    try {
        // The right is checked again at every call: taking it away ends the session.
        if (!data.Valeur(QStringLiteral("SELECT dbo.F_A_Droit(:p0)"), {QString::fromLatin1(DROIT)}).toBool()) {
            FSessions.Fermer(jeton);
            return Refus(403, QStringLiteral("Ce compte n'a plus accès au tableau de bord."));
        }
        const QDate aujourdhui = data.Valeur(QStringLiteral("SELECT CURRENT_DATE")).toDate();
        if (chemin == QLatin1String("/api/session")) {
            QJsonArray produits;
            for (const TProduit &p : data.Produits)
                produits << p.Code;
            return Json(200, {{QStringLiteral("login"), session.Login},
                              {QStringLiteral("nom"), session.NomComplet},
                              {QStringLiteral("aujourdhui"), Date(aujourdhui)},
                              {QStringLiteral("produits"), produits}});
        }
        if (chemin == QLatin1String("/api/textes"))
            return Json(200, TextesTableau(langue));
        TFiltreTableauBord filtre;
        const QString refus = FiltreDepuisRequete(q, aujourdhui, filtre);
        if (!refus.isEmpty())
            return Refus(400, refus);
        if (chemin == QLatin1String("/api/tableau")) {
            QStringList codes;
            for (const TProduit &p : data.Produits)
                codes << p.Code;
            return Json(200, JsonTableau(filtre, LireChiffresTableauBord(filtre, codes, Lecteur(data))));
        }
        if (chemin == QLatin1String("/api/dossiers")) {
            const TJeuDonnees j = std::move(*data.Ouvrir(RequeteDerniersDossiers(), filtre.Parametres()));
            return Json(200, {{QStringLiteral("dossiers"),
                               DansLangue(langue, [&] { return JsonLignes(j, {QStringLiteral("poste"), QStringLiteral("statut_libelle")}); })}});
        }
        if (chemin == QLatin1String("/api/alertes")) {
            const TJeuDonnees j = std::move(*data.Ouvrir(RequeteAlertesPeriode(), {Date(filtre.Du), Date(filtre.Au)}));
            return Json(200, {{QStringLiteral("alertes"),
                               DansLangue(langue, [&] { return JsonLignes(j, {QStringLiteral("categorie"), QStringLiteral("message")}); })}});
        }
        if (chemin == QLatin1String("/api/evolution.svg")) {
            const bool parMois = q.queryItemValue(QStringLiteral("periode")) == QLatin1String("M");
            const TJeuDonnees j = std::move(*data.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Casse_Evolution(:p0, :p1, :p2)"),
                                                         {Date(filtre.Du), Date(filtre.Au),
                                                          parMois ? QStringLiteral("M") : QStringLiteral("J")}));
            const QByteArray svg = DansLangue(langue, [&] {
                return SvgEvolution(j, parMois,
                                    {Traduire(QStringLiteral("Casse mouleuse L1 (%)")), Traduire(QStringLiteral("Casse mouleuse L2 (%)")),
                                     Traduire(QStringLiteral("Casse séchoir 1 (%)")), Traduire(QStringLiteral("Casse séchoir 2 (%)"))});
            });
            return {200, "image/svg+xml; charset=utf-8", svg, {}};
        }
    } catch (const EBaseDonnees &e) {
        if (e.nature() == EBaseDonnees::ServeurParti) {
            FSessions.Fermer(jeton);
            return Refus(503, QStringLiteral("Connexion au serveur perdue : reconnectez-vous."));
        }
        return Refus(500, MessageErreur(e));
    }
    return Refus(404, QStringLiteral("Page introuvable."));
}

void TServeurWeb::OuvrirFlux(const QHttpServerRequest &request, QTcpSocket *socket, const QByteArray &jeton)
{
    TFlux f;
    f.Repondeur = std::make_unique<QHttpServerResponder>(makeResponder(request, socket));
    f.Socket = socket;
    f.Jeton = jeton;
    f.Repondeur->writeStatusLine(QHttpServerResponder::StatusCode::Ok);
    for (const auto &e : ENTETES_SECURITE)
        f.Repondeur->writeHeader(e.first, e.second);
    f.Repondeur->writeHeader("Content-Type", "text/event-stream; charset=utf-8");
    f.Repondeur->writeHeader("Connection", "close");
    // The body runs until the stream ends; the browser reconnects after a second.
    f.Repondeur->writeBody(QByteArray("retry: 1000\n\n"));
    FFlux.push_back(std::move(f));
}

void TServeurWeb::Diffuser(const QStringList &tables)
{
    QByteArray message = ": veille\n\n";
    if (!tables.isEmpty()) {
        QJsonObject o{{QStringLiteral("tables"), QJsonArray::fromStringList(tables)}};
        message = "event: changement\ndata: " + QJsonDocument(o).toJson(QJsonDocument::Compact) + "\n\n";
    }
    for (auto it = FFlux.begin(); it != FFlux.end();) {
        if (!it->Socket || it->Socket->state() != QAbstractSocket::ConnectedState) {
            it = FFlux.erase(it);
            continue;
        }
        if (!FSessions.Trouver(it->Jeton, false)) {
            it->Socket->write("event: fin\ndata: session\n\n");
            it->Socket->disconnectFromHost();
            it = FFlux.erase(it);
            continue;
        }
        it->Socket->write(message);
        ++it;
    }
}
