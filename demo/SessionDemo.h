#pragma once
// The accounts that write the demonstration history: one server connection and one
// user session per account, every write a call of the server's procedures, and the
// record of what the server refused (expected refusals, which a real user meets too,
// and unexpected ones, which the generator reports).
#include "data/PipelinePg.h"
#include "data/U_Data1.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <deque>
#include <functional>

// Answer of the server to one call.
struct TReponse {
    bool ok = false;
    QString etat;       // SQLSTATE of a refusal ("50004"...), empty on success
    QString message;    // the server's message of a refusal
    QStringList colonnes;
    QVector<QStringList> lignes; // values as text, empty for NULL

    int NbLignes() const { return int(lignes.size()); }
    QString Texte(const QString &colonne, int ligne = 0) const;
    int Entier(const QString &colonne, int ligne = 0) const;
};

// A refusal nobody planned.
struct TRefus {
    QString procedure;
    QString etat;
    QString message;
    QString contexte;   // what the generator was doing (date, shift, step)
};

// Calls and refusals of a whole generation.
struct TBilanAppels {
    qint64 appels = 0;
    qint64 refusAttendus = 0;
    qint64 inattendus = 0;              // refusals not planned, and planned refusals that did not come
    QVector<TRefus> detailInattendus;   // the first ones, for the report
    QMap<QString, qint64> parProcedure; // calls per procedure
    QString contexte;

    void Inattendu(const TRefus &r);
};

class TSessionDemo {
public:
    TSessionDemo(const TParametresConnexion &p, const QString &base, TBilanAppels *bilan);
    ~TSessionDemo();
    TSessionDemo(const TSessionDemo &) = delete;
    TSessionDemo &operator=(const TSessionDemo &) = delete;

    // Logs the account in (P_Connexion). When the server asks for a new password at this
    // first log-in, the user chooses `nouveauMdp` (P_Changer_Mot_De_Passe). Throws EOrmizan
    // with the server's message when the log-in is refused.
    void OuvrirSession(const QString &login, const QString &mdp, const QString &nouveauMdp);

    // Calls a procedure (":p0"... parameters) and waits for its answer. `refusAttendu`
    // names the SQLSTATE of a refusal the caller plans (e.g. "50005"); any other outcome
    // is counted unexpected.
    TReponse Appeler(const QString &sql, const QVariantList &params = {}, const QString &refusAttendu = QString());
    // The same without waiting: the calls of one account run one after the other, each in
    // its own transaction, while the next ones travel (TPipelinePg). `suite` receives
    // the answer when it is collected (Vider, or the next Appeler of this account).
    using TSuite = std::function<void(const TReponse &)>;
    void Envoyer(const QString &sql, const QVariantList &params = {}, const QString &refusAttendu = QString(),
                 TSuite suite = {});
    // Collects every answer still travelling.
    void Vider();
    // A read of reference data; throws on error.
    TReponse Lire(const QString &sql, const QVariantList &params = {});

    int UserId() const { return FUserId; }
    QString Login() const { return FLogin; }

private:
    struct TEnAttente {
        QString procedure;
        QString contexte;
        QString refusAttendu;
        TSuite suite;
    };
    void Compter(const TEnAttente &a, const TReponse &r);
    TPipelinePg FPipeline;
    TBilanAppels *FBilan;
    std::deque<TEnAttente> FAttente;
    int FUserId = 0;
    QString FLogin;
};
