#pragma once
// A loopback TCP relay to another loopback port, switched on and off by the test:
// stands for a server that stops answering and comes back.
#include <QtGlobal>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class TRelaisTcp {
public:
    explicit TRelaisTcp(quint16 cible) : FCible(cible)
    {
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
    static sockaddr_in Adresse(quint16 port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return a;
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
            const int serveur = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a = Adresse(FCible);
            if (::connect(serveur, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
                ::close(client);
                ::close(serveur);
                continue;
            }
            FTuyaux.emplace_back([this, client, serveur] { Relayer(client, serveur); });
        }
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
};
