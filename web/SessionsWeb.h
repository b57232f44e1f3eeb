#pragma once
// The browsers' sessions: a random token carried by the cookie, the account's own server
// session (its data module, opened by P_Connexion, read-only afterwards) and the time of
// its last use. A session unused for the inactivity delay is closed at its next sight
// (and by Purger); only the token's digest is kept.
#include "data/U_Data1.h"

#include <QByteArray>
#include <QHash>
#include <functional>
#include <memory>

struct TSessionWeb {
    // Closes the account's server session (writes are allowed again for that alone).
    ~TSessionWeb();
    std::unique_ptr<TData1> Data;
    QString Login;
    QString NomComplet;
    qint64 DerniereUtilisation = 0;
};

class TSessionsWeb {
public:
    explicit TSessionsWeb(qint64 inactiviteMs, int maximum = 64);

    // Keeps the session and returns its token (the cookie's value); the oldest session
    // is closed first when the maximum is reached.
    QByteArray Ajouter(std::unique_ptr<TData1> data, const QString &login, const QString &nom);
    // The live session of a token, its use recorded when `utilisation`; null for an
    // unknown, malformed or expired token (an expired one is closed now).
    TSessionWeb *Trouver(const QByteArray &jeton, bool utilisation = true);
    void Fermer(const QByteArray &jeton);
    void Purger();
    int Nombre() const { return int(FSessions.size()); }

    // Monotonic milliseconds; replaceable by tests.
    std::function<qint64()> Horloge;

private:
    static QByteArray Cle(const QByteArray &jeton);
    qint64 FInactiviteMs;
    int FMaximum;
    QHash<QByteArray, std::shared_ptr<TSessionWeb>> FSessions;
};

// The value of cookie `nom` in a Cookie header ("" when absent).
QByteArray ValeurCookie(const QByteArray &entete, const QByteArray &nom);
