#pragma once
// The change listener: a connection of its own that LISTENs to the server's change
// channel. Every notification names a table and carries the stamp it just got in EV, so a
// wake-up costs no query: each table whose stamp moved past the last one seen is handed, in
// numbered passes, to every receiver implementing IRefreshable (the open screens and the
// main window), on the thread that owns the listener (the interface thread). A
// notification without a stamp (a database deployed by an earlier version, a table
// dropped) makes it read the stamps table EV once instead. Stamps only move forward, so a
// read and the notifications it overlaps never deliver one commit twice. When its
// connection dies it reconnects in the background, LISTENs again and delivers one full
// pass, so that nothing changed meanwhile is missed.
#include "core/EcouteurChangements.h"
#include "core/IRefreshable.h"
#include "data/U_Data1.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <set>

class QSocketNotifier;
class QTimer;

class TDATA_EV : public QObject, public IEcouteurChangements {
    Q_OBJECT
public:
    // Opens the listener's connection to `p.Base`, LISTENs and reads every stamp.
    // Throws (EBaseDonnees) when it cannot: the program then runs without live refresh.
    explicit TDATA_EV(const TParametresConnexion &p, QObject *parent = nullptr);
    ~TDATA_EV() override;

    // Channel the server notifies on every change of EV.
    static constexpr const char *CANAL = "ormizan_ev";

    int Passe() const override { return FPasse; }

    // After the data module reconnected or switched database: on another database (or
    // while the listener is down) reconnect and deliver a full pass; otherwise read the
    // stamps once. Posted, so it is safe to call from connection handlers.
    void Reprendre(const TParametresConnexion &p);

    // Reads every stamp again (creation; after a reconnection).
    void LoadStamps();

    // Receivers of a pass (the interface layer gives the open forms); each is asked for
    // IRefreshable when its turn comes, and one that died meanwhile is skipped.
    std::function<QList<QObject *>()> Destinataires;

    bool Ecoute() const { return FConn != nullptr; }
    QString RaisonArret() const { return FRaison; }
    int LecturesEV() const { return FLectures; }      // reads of EV since creation
    int DelaiReconnexionMs = 1000;                    // pause between reconnection attempts

Q_SIGNALS:
    // The listener stopped (connection lost, with the reason) or listens again.
    void EtatChange(bool ecoute, const QString &raison);
    // A pass is over (tables delivered, in order).
    void PasseLivree(int passe, const QStringList &tables);
    // A receiver failed to refresh for a table (the others were still told).
    void RafraichissementEchoue(const QString &table, const QString &message);

protected:
    bool event(QEvent *e) override; // the posted delivery of a pass

private:
    void Brancher(PGconn *c);
    void Perdu(const QString &raison);
    void Lire();                 // socket readable: notifications and results
    void Alerte();               // read EV (once, or once more after the read on its way)
    void Resultat(struct pg_result *r);
    // A table seen with a stamp: waits for the next pass when the stamp moved forward (or
    // whatever it is, in a full pass).
    void Noter(const QString &table, const QByteArray &stamp, bool pleine);
    void Poster();
    void Livrer();
    void PlanifierReconnexion();
    void Reconnecter();

    TParametresConnexion FParametres;
    PGconn *FConn = nullptr;
    QSocketNotifier *FLecture = nullptr;
    QTimer *FReprise = nullptr;
    bool FInAlert = false;       // a read of EV is on its way
    bool FAlertPending = false;  // another wake-up arrived meanwhile
    bool FPassePleine = false;   // next read delivers every table (after a reconnection)
    bool FInNotify = false;      // a pass is running
    bool FPosted = false;        // a delivery is posted
    bool FEnReconnexion = false;
    std::set<QString> FPending;  // tables waiting for the next pass, in alphabetical order
    QHash<QString, QByteArray> FStamps; // fixed-width text: later stamps compare greater
    int FPasse = 0;
    int FLectures = 0;
    QString FRaison;
    struct TJeton;
    std::shared_ptr<TJeton> FJeton; // lets a background reconnection find this listener alive
};
