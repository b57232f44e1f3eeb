#pragma once
// Opening a libpq connection with a deadline, and the classification of a failed
// opening by the connection's state and the server's SQLSTATE, never by the wording
// of a message (servers and clients may speak French or any other language).
#include "base/Erreurs.h"

#include <QString>

typedef struct pg_conn PGconn;

// Opens a connection from libpq keyword/value arrays (null-terminated), waiting at
// most `delaiSecondes` for the server. Returns the open connection (owned by the
// caller) or throws the classified EBaseDonnees; `pendantTls`, when given, then tells
// whether the attempt failed while TLS was being set up (the server had answered).
PGconn *ConnecterPg(const char *const *cles, const char *const *valeurs, int delaiSecondes, bool *pendantTls = nullptr);

// What a failed opening means, from the message libpq gave in verbose mode (which
// carries the server's SQLSTATE) and whether the server asked for a password that
// was not supplied. `delaiEcoule` is set when the deadline ended the attempt.
struct TEchecConnexion {
    QString EtatSql;          // SQLSTATE ("08001" when the server never answered)
    QString Message;          // message for the user (without SQLSTATE and source location)
    EBaseDonnees::Nature Nature = EBaseDonnees::ServeurParti;
};
TEchecConnexion ClasserEchecConnexion(const QString &messageVerbeux, bool motDePasseManquant, bool delaiEcoule);
