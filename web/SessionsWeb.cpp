#include "web/SessionsWeb.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRandomGenerator>

TSessionWeb::~TSessionWeb()
{
    if (!Data)
        return;
    try {
        Data->Executer(QStringLiteral("SET default_transaction_read_only = off"));
        Data->FermerSession();
    } catch (...) {
        // the server ends the session with the connection
    }
}

TSessionsWeb::TSessionsWeb(qint64 inactiviteMs, int maximum) : FInactiviteMs(inactiviteMs), FMaximum(maximum)
{
    Horloge = [] {
        static QElapsedTimer t;
        if (!t.isValid())
            t.start();
        return t.elapsed();
    };
}

QByteArray TSessionsWeb::Cle(const QByteArray &jeton) { return QCryptographicHash::hash(jeton, QCryptographicHash::Sha256); }

QByteArray TSessionsWeb::Ajouter(std::unique_ptr<TData1> data, const QString &login, const QString &nom)
{
    Purger();
    while (FSessions.size() >= FMaximum) {
        auto plusVieille = FSessions.begin();
        for (auto it = FSessions.begin(); it != FSessions.end(); ++it)
            if (it.value()->DerniereUtilisation < plusVieille.value()->DerniereUtilisation)
                plusVieille = it;
        FSessions.erase(plusVieille);
    }
    quint32 alea[8];
    QRandomGenerator::system()->fillRange(alea);
    const QByteArray jeton = QByteArray(reinterpret_cast<const char *>(alea), sizeof alea)
                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    auto s = std::make_shared<TSessionWeb>();
    s->Data = std::move(data);
    s->Login = login;
    s->NomComplet = nom;
    s->DerniereUtilisation = Horloge();
    FSessions.insert(Cle(jeton), s);
    return jeton;
}

TSessionWeb *TSessionsWeb::Trouver(const QByteArray &jeton, bool utilisation)
{
    if (jeton.size() != 43)
        return nullptr;
    auto it = FSessions.find(Cle(jeton));
    if (it == FSessions.end())
        return nullptr;
    const qint64 maintenant = Horloge();
    if (maintenant - it.value()->DerniereUtilisation > FInactiviteMs) {
        FSessions.erase(it);
        return nullptr;
    }
    if (utilisation)
        it.value()->DerniereUtilisation = maintenant;
    return it.value().get();
}

void TSessionsWeb::Fermer(const QByteArray &jeton) { FSessions.remove(Cle(jeton)); }

void TSessionsWeb::Purger()
{
    const qint64 maintenant = Horloge();
    for (auto it = FSessions.begin(); it != FSessions.end();)
        it = maintenant - it.value()->DerniereUtilisation > FInactiviteMs ? FSessions.erase(it) : std::next(it);
}

QByteArray ValeurCookie(const QByteArray &entete, const QByteArray &nom)
{
    for (const QByteArray &morceau : entete.split(';')) {
        const QByteArray m = morceau.trimmed();
        if (m.startsWith(nom + '='))
            return m.mid(nom.size() + 1);
    }
    return QByteArray();
}
