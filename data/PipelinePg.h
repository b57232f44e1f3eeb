#pragma once
// A connection of its own that sends statements ahead of their answers (libpq pipeline
// mode), for bulk writers such as the demonstration history: the next statements travel
// while the server runs the first ones. Same parameters as the data module (":p0"...,
// bound by order of first use) and the same errors (EBaseDonnees with the SQLSTATE and
// the server's message, see ErreurPg).
#include "data/U_Data1.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <deque>

// Rows of one statement, every value as text (NULL as an empty text).
struct TLignesPg {
    QStringList colonnes;
    QVector<QStringList> lignes;
};

class TPipelinePg {
public:
    // Opens a connection like OuvrirConnexionPg (without statement time-out); throws
    // EBaseDonnees.
    TPipelinePg(const TParametresConnexion &p, const QString &base);
    // Answers still travelling are dropped, then the connection is closed.
    ~TPipelinePg();
    TPipelinePg(const TPipelinePg &) = delete;
    TPipelinePg &operator=(const TPipelinePg &) = delete;

    // Sends one statement (":pN" parameters) without waiting for its answer; enters
    // pipeline mode when needed. Each synchronisation point closes the statements sent
    // since the previous one: they form one transaction (unless they open their own),
    // and after a failure the server skips the rest of that group.
    void Envoyer(const QString &sql, const QVariantList &params = {});
    // Sends a synchronisation point.
    void Synchroniser();
    // Statement sent, then its synchronisation point: a statement that stands alone.
    void EnvoyerSeul(const QString &sql, const QVariantList &params = {});
    // Answer of the oldest statement not yet collected (a synchronisation point is sent
    // first when none follows it). A refusal of the server is thrown as EBaseDonnees with
    // its SQLSTATE, and the pipeline goes on with the next answer; a statement skipped
    // after a failure of its group is thrown with the SQLSTATE "25P02". A lost connection
    // (nature ServeurParti) leaves the pipeline unusable.
    TLignesPg Recevoir();
    // Statements sent and not yet collected.
    int EnAttente() const { return FNbInstructions; }

    // Leaves pipeline mode; every answer must have been collected.
    void QuitterPipeline();
    // Runs one statement outside pipeline mode (left first, see QuitterPipeline) and
    // returns its rows; throws EBaseDonnees.
    TLignesPg Executer(const QString &sql, const QVariantList &params = {});

private:
    enum class Attendu { Instruction, Synchro };
    void Verifier() const;
    [[noreturn]] void Perdre(const EBaseDonnees &e);
    void RecevoirSynchro();
    PGconn *FConn = nullptr;
    std::deque<Attendu> FAttendus; // in the order the server answers
    int FNbInstructions = 0;
    bool FSynchroDue = false;      // statements sent since the last synchronisation point
    bool FPerdue = false;
};
