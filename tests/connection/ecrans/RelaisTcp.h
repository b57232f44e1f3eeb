#pragma once
// A loopback TCP relay to another loopback port, switched on and off by the test:
// stands for a server that stops answering and comes back. With Tls() it stands for a
// remote PostgreSQL server with TLS: it answers the client's SSLRequest, runs the TLS
// handshake with the certificate given, and relays what it deciphers to the server (which
// sees a plain connection); with SansTls() it answers the SSLRequest 'N', as a server
// without TLS does. It counts what reached it in clear and what it relayed.
#include <QByteArray>
#include <QMutex>
#include <QtGlobal>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class TRelaisTcp {
public:
    explicit TRelaisTcp(quint16 cible) : FCible(cible)
    {
        // A client that leaves first must not end the test when the relay writes to it.
        ::signal(SIGPIPE, SIG_IGN);
        // A free loopback port, kept for later.
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = Adresse(0);
        socklen_t l = sizeof a;
        ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &l);
        Port = ntohs(a.sin_port);
        ::close(s);
    }
    ~TRelaisTcp() { Arreter(); }

    quint16 Port = 0;

    // What the relay saw since it was created (TLS and SansTls modes).
    std::atomic<int> Poignees{0};        // TLS handshakes completed
    std::atomic<int> PoigneesRefusees{0}; // handshakes the client broke off (certificate refused)
    std::atomic<int> EnClair{0};         // clients that sent anything in clear but an SSLRequest
    std::atomic<int> Sessions{0};        // TLS clients whose first bytes were passed to the server

    // New connections are served with TLS, with the server certificate chain and key (PEM).
    void Tls(const QByteArray &chainePem, const QByteArray &clePem)
    {
        QMutexLocker v(&FVerrou);
        FMode = Mode::Tls;
        FContexte = Contexte(chainePem, clePem);
    }
    // New connections are told that the server has no TLS.
    void SansTls()
    {
        QMutexLocker v(&FVerrou);
        FMode = Mode::SansTls;
        FContexte.reset();
    }

    bool Demarrer()
    {
        FEcoute = ::socket(AF_INET, SOCK_STREAM, 0);
        int un = 1;
        ::setsockopt(FEcoute, SOL_SOCKET, SO_REUSEADDR, &un, sizeof un);
        sockaddr_in a = Adresse(Port);
        if (::bind(FEcoute, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(FEcoute, 16) != 0)
            return false;
        FFin = false;
        FAccueil = std::thread([this] { Accueillir(); });
        return true;
    }

    void Arreter()
    {
        FFin = true;
        if (FAccueil.joinable())
            FAccueil.join();
        for (std::thread &t : FTuyaux)
            if (t.joinable())
                t.join();
        FTuyaux.clear();
        if (FEcoute >= 0)
            ::close(FEcoute);
        FEcoute = -1;
    }

private:
    enum class Mode { Clair, Tls, SansTls };
    using PContexte = std::shared_ptr<SSL_CTX>;

    static sockaddr_in Adresse(quint16 port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return a;
    }

    static PContexte Contexte(const QByteArray &chaine, const QByteArray &cle)
    {
        PContexte c(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
        BIO *b = BIO_new_mem_buf(chaine.constData(), int(chaine.size()));
        X509 *x = PEM_read_bio_X509(b, nullptr, nullptr, nullptr);
        SSL_CTX_use_certificate(c.get(), x);
        X509_free(x);
        while ((x = PEM_read_bio_X509(b, nullptr, nullptr, nullptr)))
            SSL_CTX_add_extra_chain_cert(c.get(), x); // the context keeps it
        BIO_free(b);
        b = BIO_new_mem_buf(cle.constData(), int(cle.size()));
        EVP_PKEY *k = PEM_read_bio_PrivateKey(b, nullptr, nullptr, nullptr);
        SSL_CTX_use_PrivateKey(c.get(), k);
        EVP_PKEY_free(k);
        BIO_free(b);
        ERR_clear_error();
        return c;
    }

    int VersServeur()
    {
        const int serveur = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = Adresse(FCible);
        if (::connect(serveur, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(serveur);
            return -1;
        }
        return serveur;
    }

    void Accueillir()
    {
        while (!FFin) {
            pollfd p{FEcoute, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1)
                continue;
            const int client = ::accept(FEcoute, nullptr, nullptr);
            if (client < 0)
                continue;
            Mode mode;
            PContexte contexte;
            {
                QMutexLocker v(&FVerrou);
                mode = FMode;
                contexte = FContexte;
            }
            if (mode != Mode::Clair) {
                FTuyaux.emplace_back([this, client, mode, contexte] { Servir(client, mode, contexte); });
                continue;
            }
            const int serveur = VersServeur();
            if (serveur < 0) {
                ::close(client);
                continue;
            }
            FTuyaux.emplace_back([this, client, serveur] { Relayer(client, serveur); });
        }
    }

    // Reads up to `n` bytes, each part within about `ms`; returns how many came.
    static size_t Lire(int fd, unsigned char *octets, size_t n, int ms)
    {
        size_t total = 0;
        while (total < n) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, ms) != 1)
                break;
            const ssize_t lu = ::read(fd, octets + total, n - total);
            if (lu <= 0)
                break;
            total += size_t(lu);
        }
        return total;
    }

    // One client of the TLS or no-TLS modes.
    void Servir(int client, Mode mode, const PContexte &contexte)
    {
        static const unsigned char demandeSsl[8] = {0, 0, 0, 8, 0x04, 0xd2, 0x16, 0x2f};
        unsigned char debut[8];
        const size_t lus = Lire(client, debut, sizeof debut, 5000);
        if (lus < sizeof debut || std::memcmp(debut, demandeSsl, sizeof debut) != 0) {
            if (lus > 0)
                ++EnClair; // a startup packet (user name, database) sent without TLS
            ::close(client); // else a reachability check that sent nothing
            return;
        }
        if (mode == Mode::SansTls) {
            [[maybe_unused]] const ssize_t e = ::write(client, "N", 1);
            unsigned char suite;
            if (Lire(client, &suite, 1, 1000) > 0)
                ++EnClair; // the client went on in clear after the refusal
            ::close(client);
            return;
        }
        [[maybe_unused]] const ssize_t e = ::write(client, "S", 1);
        SSL *ssl = SSL_new(contexte.get());
        SSL_set_fd(ssl, client);
        timeval cinq{5, 0}, aucun{0, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &cinq, sizeof cinq);
        const bool accepte = SSL_accept(ssl) == 1;
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &aucun, sizeof aucun);
        const int serveur = accepte ? VersServeur() : -1;
        if (!accepte)
            ++PoigneesRefusees;
        else
            ++Poignees;
        char tampon[16384];
        bool relaye = false;
        while (serveur >= 0 && !FFin) {
            pollfd p[2] = {{client, POLLIN, 0}, {serveur, POLLIN, 0}};
            if (SSL_pending(ssl) == 0 && ::poll(p, 2, 50) <= 0)
                continue;
            if (SSL_pending(ssl) > 0 || (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
                const int n = SSL_read(ssl, tampon, sizeof tampon);
                if (n <= 0 || ::write(serveur, tampon, size_t(n)) != n)
                    break;
                if (!relaye)
                    ++Sessions;
                relaye = true;
            }
            if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::read(serveur, tampon, sizeof tampon);
                if (n <= 0 || SSL_write(ssl, tampon, int(n)) != int(n))
                    break;
            }
        }
        if (accepte)
            SSL_shutdown(ssl);
        SSL_free(ssl);
        ::close(client);
        if (serveur >= 0)
            ::close(serveur);
    }

    void Relayer(int a, int b)
    {
        char tampon[16384];
        while (!FFin) {
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0)
                continue;
            bool fini = false;
            for (int i = 0; i < 2 && !fini; ++i)
                if (p[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                    const ssize_t n = ::read(p[i].fd, tampon, sizeof tampon);
                    fini = n <= 0 || ::write(i == 0 ? b : a, tampon, size_t(n)) != n;
                }
            if (fini)
                break;
        }
        ::close(a);
        ::close(b);
    }

    quint16 FCible;
    int FEcoute = -1;
    std::atomic<bool> FFin{false};
    std::thread FAccueil;
    std::vector<std::thread> FTuyaux;
    QMutex FVerrou;
    Mode FMode = Mode::Clair;
    PContexte FContexte;
};
