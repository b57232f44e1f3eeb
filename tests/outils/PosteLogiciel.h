#pragma once
// A workstation that holds only the software's SQL login and password, on a raw
// connection of its own (the statements travel as the program sends them, extended
// protocol): every answer is kept, errors included, so that tests can try what a hostile
// holder of the shared login would.
#include "base/Deploiement.h"
#include "data/U_Data1.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <libpq-fe.h>

// What the server answered: the SQLSTATE ("" on success), its message, the first value.
struct TReponsePg {
    QString etat;
    QString message;
    QString valeur;
    bool ok() const { return etat.isEmpty(); }
};

class TPosteLogiciel {
public:
    explicit TPosteLogiciel(const QString &base)
        : c(OuvrirConnexionPg({QStringLiteral("."), base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()},
                              base, 60000))
    {
        PQsetNoticeProcessor(c, [](void *, const char *) {}, nullptr);
    }
    ~TPosteLogiciel() { PQfinish(c); }
    TPosteLogiciel(const TPosteLogiciel &) = delete;
    TPosteLogiciel &operator=(const TPosteLogiciel &) = delete;

    TReponsePg Exec(const QByteArray &sql, const QList<QByteArray> &params = {})
    {
        QList<const char *> v;
        for (const QByteArray &p : params)
            v << (p.isNull() ? nullptr : p.constData());
        PGresult *r = PQexecParams(c, sql.constData(), int(v.size()), nullptr, v.constData(), nullptr, nullptr, 0);
        TReponsePg rep;
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            rep.etat = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE));
            rep.message = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        } else if (st == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0)) {
            rep.valeur = QString::fromUtf8(PQgetvalue(r, 0, 0));
        }
        PQclear(r);
        return rep;
    }

    // Log-in as the program does it (P_Connexion called alone).
    TReponsePg Connexion(const QString &login, const QString &mdp)
    {
        return Exec("CALL dbo.P_Connexion($1, $2, 'essai', NULL, NULL, NULL, NULL, NULL, NULL)", {login.toUtf8(), mdp.toUtf8()});
    }
    // Id of the session user, "" when none.
    QString Utilisateur() { return Exec("SELECT dbo.F_User_Id()").valeur; }

private:
    PGconn *c;
};
