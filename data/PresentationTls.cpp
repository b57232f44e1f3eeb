#include "data/PresentationTls.h"

#include <QDeadlineTimer>

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

template <typename T, void (*F)(T *)> struct TLibere {
    void operator()(T *p) const { F(p); }
};
using PCertificat = std::unique_ptr<X509, TLibere<X509, X509_free>>;
using PContexte = std::unique_ptr<SSL_CTX, TLibere<SSL_CTX, SSL_CTX_free>>;
using PSsl = std::unique_ptr<SSL, TLibere<SSL, SSL_free>>;
using PMagasin = std::unique_ptr<X509_STORE, TLibere<X509_STORE, X509_STORE_free>>;
using PVerification = std::unique_ptr<X509_STORE_CTX, TLibere<X509_STORE_CTX, X509_STORE_CTX_free>>;

void LibererPile(STACK_OF(X509) *p) { sk_X509_pop_free(p, X509_free); }
using PPile = std::unique_ptr<STACK_OF(X509), TLibere<STACK_OF(X509), LibererPile>>;

// The PostgreSQL protocol's SSLRequest: length 8, then the code 1234 5679.
const unsigned char DEMANDE_SSL[8] = {0, 0, 0, 8, 0x04, 0xd2, 0x16, 0x2f};

// SIGPIPE is held back for the calling thread while TLS writes to a server that may have
// closed first (it would end the program), and one raised meanwhile is discarded, as libpq
// does around its own writes.
class TSansSigpipe {
public:
    TSansSigpipe()
    {
        sigset_t s;
        sigemptyset(&s);
        sigaddset(&s, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &s, &FAncien);
        sigset_t attente;
        sigpending(&attente);
        FDejaEnAttente = sigismember(&attente, SIGPIPE) == 1;
    }
    ~TSansSigpipe()
    {
        sigset_t attente;
        sigpending(&attente);
        if (!FDejaEnAttente && sigismember(&attente, SIGPIPE) == 1) {
            sigset_t s;
            sigemptyset(&s);
            sigaddset(&s, SIGPIPE);
            const timespec aucun{0, 0};
            sigtimedwait(&s, nullptr, &aucun);
        }
        pthread_sigmask(SIG_SETMASK, &FAncien, nullptr);
    }

private:
    sigset_t FAncien;
    bool FDejaEnAttente = false;
};

struct TSocket {
    int fd = -1;
    ~TSocket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Waits until `fd` is ready for `evenements`; false once `fin` has passed.
bool Attendre(int fd, short evenements, const QDeadlineTimer &fin)
{
    for (;;) {
        const qint64 reste = fin.remainingTime();
        if (reste <= 0)
            return false;
        pollfd p{fd, evenements, 0};
        const int n = ::poll(&p, 1, int(qMin<qint64>(reste, 1000)));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

QString TexteSysteme(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

bool EstAdresseIp(const QByteArray &hote)
{
    unsigned char tampon[16];
    return ::inet_pton(AF_INET, hote.constData(), tampon) == 1 || ::inet_pton(AF_INET6, hote.constData(), tampon) == 1;
}

// Non-blocking TCP connection to the first address of `hote` that accepts before `fin`.
int Connecter(const QString &hote, int port, const QDeadlineTimer &fin, QString &erreur)
{
    addrinfo indices{};
    indices.ai_family = AF_UNSPEC;
    indices.ai_socktype = SOCK_STREAM;
    indices.ai_flags = AI_NUMERICSERV;
    addrinfo *adresses = nullptr;
    const QByteArray h = hote.toUtf8(), p = QByteArray::number(port);
    const int r = ::getaddrinfo(h.constData(), p.constData(), &indices, &adresses);
    if (r != 0) {
        erreur = QStringLiteral("adresse « %1 » introuvable : %2").arg(hote, QString::fromLocal8Bit(::gai_strerror(r)));
        return -1;
    }
    int trouve = -1;
    for (addrinfo *a = adresses; a && trouve < 0; a = a->ai_next) {
        const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) {
            erreur = TexteSysteme(errno);
            continue;
        }
        int e = ::connect(s, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (e == EINPROGRESS) {
            socklen_t l = sizeof e;
            if (!Attendre(s, POLLOUT, fin))
                e = ETIMEDOUT;
            else if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &e, &l) != 0)
                e = errno;
        }
        if (e == 0) {
            trouve = s;
        } else {
            erreur = TexteSysteme(e);
            ::close(s);
        }
    }
    ::freeaddrinfo(adresses);
    return trouve;
}

bool Envoyer(int fd, const unsigned char *octets, size_t n, const QDeadlineTimer &fin)
{
    while (n > 0) {
        if (!Attendre(fd, POLLOUT, fin))
            return false;
        const ssize_t e = ::send(fd, octets, n, MSG_NOSIGNAL);
        if (e < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (e > 0) {
            octets += e;
            n -= size_t(e);
        }
    }
    return true;
}

PCertificat Certificat(const QByteArray &der)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(der.constData());
    return PCertificat(d2i_X509(nullptr, &p, long(der.size())));
}

QByteArray Der(X509 *x)
{
    const int n = i2d_X509(x, nullptr);
    if (n <= 0)
        return {};
    QByteArray der(n, '\0');
    unsigned char *p = reinterpret_cast<unsigned char *>(der.data());
    i2d_X509(x, &p);
    return der;
}

} // namespace

TPresentationServeur LirePresentationServeur(const QString &hote, int port, int delaiMs)
{
    TPresentationServeur r;
    const QDeadlineTimer fin(qMax(1, delaiMs));
    TSocket s;
    s.fd = Connecter(hote, port, fin, r.erreur);
    if (s.fd < 0)
        return r;
    char reponse = 0;
    if (!Envoyer(s.fd, DEMANDE_SSL, sizeof DEMANDE_SSL, fin) || !Attendre(s.fd, POLLIN, fin)
        || ::recv(s.fd, &reponse, 1, 0) != 1) {
        r.erreur = QStringLiteral("le serveur n'a pas répondu à la demande de chiffrement");
        return r;
    }
    if (reponse != 'S') {
        r.issue = TPresentationServeur::SansTls; // 'N', or an error of a server that knows no TLS
        return r;
    }
    const TSansSigpipe sansSigpipe;
    const PContexte ctx(SSL_CTX_new(TLS_client_method()));
    if (!ctx) {
        r.erreur = QStringLiteral("bibliothèque TLS indisponible");
        return r;
    }
    SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
    // Nothing is trusted here: the chain is only read, then checked by the caller.
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_NONE, nullptr);
    const PSsl ssl(SSL_new(ctx.get()));
    SSL_set_fd(ssl.get(), s.fd);
    const QByteArray nom = hote.toUtf8();
    if (!EstAdresseIp(nom))
        SSL_set_tlsext_host_name(ssl.get(), nom.constData());
    for (;;) {
        const int n = SSL_connect(ssl.get());
        if (n == 1)
            break;
        const int e = SSL_get_error(ssl.get(), n);
        if ((e == SSL_ERROR_WANT_READ && Attendre(s.fd, POLLIN, fin)) || (e == SSL_ERROR_WANT_WRITE && Attendre(s.fd, POLLOUT, fin)))
            continue;
        r.erreur = QStringLiteral("l'établissement du chiffrement a échoué");
        return r;
    }
    const STACK_OF(X509) *pile = SSL_get_peer_cert_chain(ssl.get());
    for (int i = 0; pile && i < sk_X509_num(pile); ++i)
        r.chaine << Der(sk_X509_value(pile, i));
    r.issue = TPresentationServeur::Chiffre;
    // A clean end of the TLS session: the server sees a client that leaves before logging in.
    SSL_shutdown(ssl.get());
    return r;
}

QByteArray AutoritePresentee(const QList<QByteArray> &chaine)
{
    if (chaine.isEmpty())
        return {};
    const PCertificat x = Certificat(chaine.last());
    return x && X509_self_signed(x.get(), 1) == 1 ? chaine.last() : QByteArray();
}

EEcartChaine VerifierChaine(const QList<QByteArray> &chaine, const QByteArray &autoriteDer, const QString &hote)
{
    const PCertificat autorite = Certificat(autoriteDer);
    const PCertificat serveur = chaine.isEmpty() ? PCertificat() : Certificat(chaine.first());
    if (!autorite || !serveur)
        return EEcartChaine::AutreAutorite;
    const PMagasin magasin(X509_STORE_new());
    const PPile intermediaires(sk_X509_new_null());
    const PVerification v(X509_STORE_CTX_new());
    if (!magasin || !intermediaires || !v || X509_STORE_add_cert(magasin.get(), autorite.get()) != 1)
        return EEcartChaine::AutreAutorite;
    for (qsizetype i = 1; i < chaine.size(); ++i)
        if (PCertificat x = Certificat(chaine.at(i)); x && sk_X509_push(intermediaires.get(), x.get()) > 0)
            x.release();
    if (X509_STORE_CTX_init(v.get(), magasin.get(), serveur.get(), intermediaires.get()) != 1)
        return EEcartChaine::AutreAutorite;
    X509_STORE_CTX_set_purpose(v.get(), X509_PURPOSE_SSL_SERVER);
    X509_VERIFY_PARAM *p = X509_STORE_CTX_get0_param(v.get());
    const QByteArray nom = hote.toUtf8();
    if (EstAdresseIp(nom))
        X509_VERIFY_PARAM_set1_ip_asc(p, nom.constData());
    else
        X509_VERIFY_PARAM_set1_host(p, nom.constData(), size_t(nom.size()));
    if (X509_verify_cert(v.get()) == 1)
        return EEcartChaine::Aucun;
    switch (X509_STORE_CTX_get_error(v.get())) {
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH: return EEcartChaine::AutreNom;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID: return EEcartChaine::HorsValidite;
    default: return EEcartChaine::AutreAutorite;
    }
}
