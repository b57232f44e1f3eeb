/* Log-in through libpq's extended protocol, exactly as the client calls it: untyped
 * parameters, CALL outside any transaction block. Checks the returned row, the session
 * user, and that a refused log-in keeps its journal row although the call fails.
 * Expects a freshly installed database whose admin password is "admin".
 *
 * Usage: connexion_libpq CONNINFO   (exit code 0 = success)
 * Build: gcc -o connexion_libpq connexion_libpq.c -I$(pg_config --includedir) -lpq
 */
#include <libpq-fe.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char *const CALL_CONNEXION =
    "CALL dbo.P_Connexion($1, $2, $3, NULL, NULL, NULL, NULL, NULL, NULL)";

static int echecs = 0;

static void verifier(int condition, const char *quoi)
{
    printf("%s %s\n", condition ? "OK   " : "ECHEC", quoi);
    if (!condition) echecs++;
}

static PGresult *executer(PGconn *cx, const char *sql, int n, const char *const *valeurs)
{
    return PQexecParams(cx, sql, n, NULL, valeurs, NULL, NULL, 0);
}

/* First value of a one-row query, "" for NULL; the caller frees it. */
static char *valeur(PGconn *cx, const char *sql, int n, const char *const *valeurs)
{
    PGresult *r = executer(cx, sql, n, valeurs);
    char *v = strdup(PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? PQgetvalue(r, 0, 0) : "?");
    PQclear(r);
    return v;
}

static int egal(char *obtenu, const char *attendu)
{
    int ok = strcmp(obtenu, attendu) == 0;
    if (!ok) printf("      obtenu \"%s\", attendu \"%s\"\n", obtenu, attendu);
    free(obtenu);
    return ok;
}

static void connexion_refusee(PGconn *cx, const char *login, const char *mdp, const char *id_journal)
{
    const char *const q[1] = { login };
    const char *compter = "SELECT count(*) FROM dbo.journal_audit WHERE action = 'ECHEC_CONNEXION' AND nouvelles_valeurs = $1";
    char *avant = valeur(cx, compter, 1, q);
    const char *const p[3] = { login, mdp, "essai-libpq" };
    PGresult *r = executer(cx, CALL_CONNEXION, 3, p);
    const char *etat = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    const char *msg = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    verifier(PQresultStatus(r) == PGRES_FATAL_ERROR && etat && strcmp(etat, "50010") == 0
             && msg && strcmp(msg, "Identifiant ou mot de passe incorrect.") == 0,
             "connexion refusée : 50010 et son message");
    PQclear(r);
    char attendu[32];
    snprintf(attendu, sizeof attendu, "%ld", atol(avant) + 1);
    free(avant);
    verifier(egal(valeur(cx, compter, 1, q), attendu), "la ligne ECHEC_CONNEXION survit à l'erreur");
    verifier(egal(valeur(cx, "SELECT coalesce(enregistrement_id, 'NULL') || '|' || coalesce(utilisateur_id::text, 'NULL') "
                             "FROM dbo.journal_audit WHERE action = 'ECHEC_CONNEXION' AND nouvelles_valeurs = $1 "
                             "ORDER BY id DESC LIMIT 1", 1, q), id_journal),
             "compte journalisé (identifiant de l'enregistrement et utilisateur)");
    verifier(egal(valeur(cx, "SELECT coalesce(dbo.F_User_Id()::text, 'NULL')", 0, NULL), "NULL"),
             "plus d'utilisateur de session après un refus");
}

int main(int argc, char **argv)
{
    if (argc < 2) { fprintf(stderr, "usage: %s CONNINFO\n", argv[0]); return 2; }
    PGconn *cx = PQconnectdb(argv[1]);
    if (PQstatus(cx) != CONNECTION_OK) { fprintf(stderr, "%s", PQerrorMessage(cx)); return 2; }

    const char *const p[3] = { "Admin", "admin", "1.0.0" };
    PGresult *r = executer(cx, CALL_CONNEXION, 3, p);
    int ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQnfields(r) == 6;
    if (!ok) printf("      %s", PQerrorMessage(cx));
    verifier(ok, "CALL P_Connexion : une ligne de six colonnes");
    if (ok) {
        const char *noms[6] = { "id", "login", "nom_complet", "role_code", "role_libelle", "doit_changer_mdp" };
        const char *valeurs[6] = { "1", "admin", "Administrateur", "ADMIN", "Administrateur", "t" };
        int bon = 1;
        for (int i = 0; i < 6; i++)
            bon &= strcmp(PQfname(r, i), noms[i]) == 0 && strcmp(PQgetvalue(r, 0, i), valeurs[i]) == 0;
        verifier(bon, "colonnes et valeurs du compte admin");
    }
    PQclear(r);
    verifier(egal(valeur(cx, "SELECT dbo.F_User_Id()", 0, NULL), "1"), "utilisateur de session posé");
    verifier(egal(valeur(cx, "SELECT version_app FROM dbo.connexions ORDER BY id DESC LIMIT 1", 0, NULL), "1.0.0"),
             "version du poste enregistrée dans connexions");

    connexion_refusee(cx, "admin", "ADMIN", "1|1");
    connexion_refusee(cx, "personne", "admin", "NULL|NULL");

    PQfinish(cx);
    printf("%d échec(s)\n", echecs);
    return echecs ? 1 : 0;
}
