#include "packages/MiseAJourSite.h"
#include "base/Deploiement.h"
#include "base/Erreurs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <curl/curl.h>

namespace {

constexpr long DELAI_MS = 8000;

void InitialiserCurl()
{
    static const bool fait = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    Q_UNUSED(fait);
}

// One configured request: user agent, time-outs, HTTPS only, no cache, no prompt. The
// certificate of the site and its name are always checked (libcurl's defaults, never
// switched off); an extra authority file only adds to the system's store.
struct TRequete {
    CURL *c = nullptr;
    curl_slist *entetes = nullptr;
    QByteArray url, autorite;
    TRequete(const TSiteMiseAJour &site, const QString &adresse)
    {
        InitialiserCurl();
        c = curl_easy_init();
        if (!c)
            return;
        url = adresse.toUtf8();
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_setopt(c, CURLOPT_USERAGENT, "QUELTA-ORMIZAN");
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, DELAI_MS);
        // Receive time-out: no byte for 8 s ends the transfer.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, DELAI_MS / 1000);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
        entetes = curl_slist_append(entetes, "Cache-Control: no-cache, no-store");
        entetes = curl_slist_append(entetes, "Pragma: no-cache");
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, entetes);
        if (!site.Autorite.isEmpty()) {
            autorite = site.Autorite.toUtf8();
            curl_easy_setopt(c, CURLOPT_CAINFO, autorite.constData());
        }
    }
    ~TRequete()
    {
        if (c)
            curl_easy_cleanup(c);
        curl_slist_free_all(entetes);
    }
};

size_t EcrireMemoire(char *p, size_t taille, size_t n, void *u)
{
    auto *b = static_cast<std::pair<QByteArray *, qint64> *>(u);
    if (b->first->size() + qint64(taille * n) > b->second)
        return 0;
    b->first->append(p, qsizetype(taille * n));
    return taille * n;
}

struct TEtatTelechargement {
    QFile *fichier = nullptr;
    PJeton jeton;
    const TProgresTelechargement *progres = nullptr;
    qint64 recu = 0;
    qint64 total = 0;
    QElapsedTimer dernier;
    bool annule = false;
    bool ecriture = false;
};

size_t EcrireFichier(char *p, size_t taille, size_t n, void *u)
{
    auto *e = static_cast<TEtatTelechargement *>(u);
    if (e->jeton && e->jeton->Annule()) {
        e->annule = true;
        return 0;
    }
    const qint64 t = qint64(taille * n);
    if (e->fichier->write(p, t) != t) {
        e->ecriture = true;
        return 0;
    }
    e->recu += t;
    return taille * n;
}

int Progression(void *u, curl_off_t total, curl_off_t, curl_off_t, curl_off_t)
{
    auto *e = static_cast<TEtatTelechargement *>(u);
    if (e->jeton && e->jeton->Annule()) {
        e->annule = true;
        return 1;
    }
    if (total > 0)
        e->total = total;
    if (*e->progres && (!e->dernier.isValid() || e->dernier.elapsed() >= 100)) {
        e->dernier.start();
        (*e->progres)(e->total, e->recu);
    }
    return 0;
}

QString MessageEchec(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_HTTP_RETURNED_ERROR:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("Le site QUELTA SOFT ne répond pas.");
    default:
        return QStringLiteral("Le téléchargement a été interrompu.");
    }
}

QString Sans(const QString &adresse) { return adresse.endsWith(QLatin1Char('/')) ? adresse.chopped(1) : adresse; }

} // namespace

QString TSiteMiseAJour::UrlVersion() const { return Sans(Adresse) + QStringLiteral("/LOGICIEL/Version.txt"); }
QString TSiteMiseAJour::UrlFichier() const { return Sans(Adresse) + QStringLiteral("/LOGICIEL/") + Fichier; }
QString TSiteMiseAJour::UrlSignature() const { return UrlFichier() + QStringLiteral(".sig"); }

TSiteMiseAJour TSiteMiseAJour::Deploiement()
{
    TSiteMiseAJour s;
    s.Adresse = Deploiement::Valeur(QStringLiteral("MISE_A_JOUR"), QStringLiteral("Serveur"));
    s.Fichier = Deploiement::Valeur(QStringLiteral("MISE_A_JOUR"), QStringLiteral("Fichier"));
    if (s.Fichier.isEmpty())
        s.Fichier = QStringLiteral("QUELTA_ORMIZAN");
    s.Autorite = Deploiement::Valeur(QStringLiteral("MISE_A_JOUR"), QStringLiteral("AutoriteCertification"));
    return s;
}

TInfoSite LireVersionTexte(const QByteArray &texte, const QString &fichier)
{
    TInfoSite r;
    QStringDecoder cp1252("Windows-1252");
    const QString t = cp1252.isValid() ? QString(cp1252(texte)) : QString::fromLatin1(texte);
    const QString prefixe = fichier + QLatin1Char(' ');
    for (const QString &brute : t.split(QLatin1Char('\n'))) {
        const QString ligne = brute.trimmed();
        if (!ligne.startsWith(prefixe, Qt::CaseInsensitive))
            continue;
        const QStringList parties = ligne.split(QLatin1Char(' '));
        if (parties.size() < 3)
            return r;
        r.Date = parties.at(1);
        r.Version = parties.at(2);
        r.Lu = true;
        return r;
    }
    return r;
}

bool VersionPlusRecente(const QString &a, const QString &b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const qlonglong x = i < pa.size() ? pa.at(i).trimmed().toLongLong() : 0;
        const qlonglong y = i < pb.size() ? pb.at(i).trimmed().toLongLong() : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

QByteArray TelechargerPetit(const TSiteMiseAJour &site, const QString &url, qint64 maximum)
{
    TRequete q(site, url);
    if (!q.c)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Connexion Internet indisponible."));
    QByteArray corps;
    std::pair<QByteArray *, qint64> cible{&corps, maximum};
    curl_easy_setopt(q.c, CURLOPT_WRITEFUNCTION, EcrireMemoire);
    curl_easy_setopt(q.c, CURLOPT_WRITEDATA, &cible);
    const CURLcode r = curl_easy_perform(q.c);
    if (r != CURLE_OK)
        throw EOrmizan(EOrmizan::Autre, MessageEchec(r));
    return corps;
}

TInfoSite LireInfoSite(const TSiteMiseAJour &site)
{
    try {
        return LireVersionTexte(TelechargerPetit(site, site.UrlVersion(), 1 << 20), site.Fichier);
    } catch (...) {
        return {};
    }
}

TResultatTelechargement Telecharger(const TSiteMiseAJour &site, const QString &url, const QString &destination,
                                    const PJeton &jeton, const TProgresTelechargement &progres)
{
    TResultatTelechargement r;
    TRequete q(site, url);
    if (!q.c) {
        r.Message = QStringLiteral("Connexion Internet indisponible.");
        return r;
    }
    QFile f(destination);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        r.Message = QStringLiteral("Impossible de créer le fichier %1.").arg(destination);
        return r;
    }
    TEtatTelechargement e;
    e.fichier = &f;
    e.jeton = jeton;
    e.progres = &progres;
    curl_easy_setopt(q.c, CURLOPT_WRITEFUNCTION, EcrireFichier);
    curl_easy_setopt(q.c, CURLOPT_WRITEDATA, &e);
    curl_easy_setopt(q.c, CURLOPT_XFERINFOFUNCTION, Progression);
    curl_easy_setopt(q.c, CURLOPT_XFERINFODATA, &e);
    curl_easy_setopt(q.c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(q.c, CURLOPT_BUFFERSIZE, 65536L);
    const CURLcode code = curl_easy_perform(q.c);
    f.close();
    curl_off_t annonce = -1;
    curl_easy_getinfo(q.c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &annonce);
    if (progres)
        progres(annonce > 0 ? annonce : e.total, e.recu);
    r.Octets = e.recu;
    if (e.annule) {
        r.Message = QStringLiteral("Téléchargement annulé.");
    } else if (code == CURLE_PARTIAL_FILE || (code == CURLE_OK && annonce > 0 && annonce != e.recu)) {
        r.Message = QStringLiteral("Le fichier téléchargé est incomplet.");
    } else if (code != CURLE_OK) {
        r.Message = e.recu > 0 || code == CURLE_RECV_ERROR || code == CURLE_WRITE_ERROR
                        ? QStringLiteral("Le téléchargement a été interrompu.")
                        : MessageEchec(code);
    } else {
        r.Ok = true;
    }
    return r;
}
