#pragma once
// The HTTPS server of the dashboard. Anyone may read the log-in page and its style
// sheet; everything else needs a session opened through the log-in form by an account
// holding TABLEAU_BORD, whose server session then reads the dashboard's statements in
// read-only transactions. After the form, only GET is answered. Open pages are told of
// changes through Server-Sent Events fed by the change listener.
#include "web/OptionsWeb.h"
#include "web/SessionsWeb.h"

#include <QAbstractHttpServer>
#include <QPointer>
#include <QVector>
#include <memory>

class QHttpServerResponder;
class QTcpSocket;
class QTimer;

class TServeurWeb : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit TServeurWeb(const TOptionsWeb &options, QObject *parent = nullptr);
    ~TServeurWeb() override;

    // Loads the certificate and key, then listens; returns the French reason of a
    // failure, empty on success.
    QString Demarrer();
    // Tells every open page which tables changed (one event per delivery pass) and ends
    // the streams whose session is over.
    void Diffuser(const QStringList &tables);

    TSessionsWeb &Sessions() { return FSessions; }
    int FluxOuverts() const;

    static constexpr const char *COOKIE = "ormizan_session";
    static constexpr const char *DROIT = "TABLEAU_BORD";

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct TReponse {
        int Statut = 200;
        QByteArray Type;
        QByteArray Corps;
        QList<QPair<QByteArray, QByteArray>> Entetes;
    };
    struct TFlux {
        std::unique_ptr<QHttpServerResponder> Repondeur;
        QPointer<QTcpSocket> Socket;
        QByteArray Jeton;
    };
    void Envoyer(const QHttpServerRequest &request, QTcpSocket *socket, const TReponse &r);
    TReponse Get(const QHttpServerRequest &request, QTcpSocket *socket, bool &flux);
    TReponse Connexion(const QHttpServerRequest &request);
    TReponse Api(const QString &chemin, const QHttpServerRequest &request, TSessionWeb &session, const QByteArray &jeton);
    void OuvrirFlux(const QHttpServerRequest &request, QTcpSocket *socket, const QByteArray &jeton);
    static TReponse Json(int statut, const QJsonObject &o);
    static TReponse Refus(int statut, const QString &message);

    TOptionsWeb FOptions;
    TSessionsWeb FSessions;
    std::vector<TFlux> FFlux;
    QTimer *FVeille = nullptr;
};
