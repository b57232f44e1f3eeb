/* Runs an assembled server script the way the client's installer does: batches
 * separated by lines holding only GO (any case), each sent with one PQexec (simple
 * protocol), optionally only between a start marker and an end marker. The
 * placeholder of the fixed hash text is replaced by ORMIZAN_TEXTE_HACHAGE (single
 * quotes doubled); ORMIZAN_MDP_ADMIN, when set, becomes the connection's setting
 * ormizan.mdp_admin_initial (bound parameter) before the first batch.
 *
 * Usage: script_ormizan CONNINFO SCRIPT [START_MARKER [END_MARKER]]
 * Build: gcc -O1 -o script_ormizan script_ormizan.c -I$(pg_config --includedir) -lpq
 */
#include <ctype.h>
#include <libpq-fe.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

static const char *const JETON = "@@TEXTE_HACHAGE@@";

static char *lire_fichier(const char *chemin)
{
    FILE *f = fopen(chemin, "rb");
    if (!f) { perror(chemin); exit(2); }
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fseek(f, 0, SEEK_SET);
    char *s = malloc((size_t)n + 1);
    if (fread(s, 1, (size_t)n, f) != (size_t)n) { perror(chemin); exit(2); }
    s[n] = 0;
    fclose(f);
    if ((unsigned char)s[0] == 0xEF && (unsigned char)s[1] == 0xBB && (unsigned char)s[2] == 0xBF)
        memmove(s, s + 3, (size_t)n - 2);
    return s;
}

/* Trimmed copy of a line (blanks, tabs, CR). */
static char *rogner(const char *debut, size_t n)
{
    while (n && isspace((unsigned char)*debut)) { debut++; n--; }
    while (n && isspace((unsigned char)debut[n - 1])) n--;
    char *r = malloc(n + 1);
    memcpy(r, debut, n);
    r[n] = 0;
    return r;
}

static int commence_par(const char *texte, const char *prefixe)
{
    return strncasecmp(texte, prefixe, strlen(prefixe)) == 0;
}

/* Batch text with the placeholder replaced by the hash text, quotes doubled. */
static char *substituer(const char *lot, const char *texte)
{
    size_t nq = 0;
    for (const char *p = texte; *p; p++) nq += (*p == '\'') ? 2 : 1;
    size_t cap = strlen(lot) + 1, occ = 0;
    for (const char *p = strstr(lot, JETON); p; p = strstr(p + 1, JETON)) occ++;
    cap += occ * nq;
    char *r = malloc(cap), *w = r;
    const char *p = lot, *q;
    while ((q = strstr(p, JETON))) {
        memcpy(w, p, (size_t)(q - p)); w += q - p;
        for (const char *t = texte; *t; t++) { *w++ = *t; if (*t == '\'') *w++ = '\''; }
        p = q + strlen(JETON);
    }
    strcpy(w, p);
    return r;
}

static void executer(PGconn *cx, const char *lot, int numero)
{
    const char *texte = getenv("ORMIZAN_TEXTE_HACHAGE");
    char *envoye = strstr(lot, JETON) ? (texte ? substituer(lot, texte) : NULL) : strdup(lot);
    if (!envoye) { fprintf(stderr, "ORMIZAN_TEXTE_HACHAGE manquant (lot %d)\n", numero); exit(1); }
    PGresult *res = PQexec(cx, envoye);
    ExecStatusType st = PQresultStatus(res);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const char *etat = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        fprintf(stderr, "Lot %d en erreur [%s] : %s--- lot :\n%.400s\n", numero, etat ? etat : "?",
                PQerrorMessage(cx), lot);
        exit(1);
    }
    PQclear(res);
    free(envoye);
}

int main(int argc, char **argv)
{
    if (argc < 3) { fprintf(stderr, "usage: %s CONNINFO SCRIPT [DEBUT [FIN]]\n", argv[0]); return 2; }
    const char *debut = argc > 3 ? argv[3] : NULL, *fin = argc > 4 ? argv[4] : NULL;
    char *script = lire_fichier(argv[2]);
    PGconn *cx = PQconnectdb(argv[1]);
    if (PQstatus(cx) != CONNECTION_OK) { fprintf(stderr, "%s", PQerrorMessage(cx)); return 1; }
    PQsetNoticeProcessor(cx, NULL, NULL);

    const char *mdp = getenv("ORMIZAN_MDP_ADMIN");
    if (mdp) {
        const char *valeurs[1] = { mdp };
        PGresult *r = PQexecParams(cx, "SELECT set_config('ormizan.mdp_admin_initial', $1, false)",
                                   1, NULL, valeurs, NULL, NULL, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) { fprintf(stderr, "%s", PQerrorMessage(cx)); return 1; }
        PQclear(r);
    }

    size_t cap = strlen(script) + 1, n = 0;
    char *lot = malloc(cap + 2);
    lot[0] = 0;
    int lecture = debut == NULL, numero = 0;
    for (char *p = script; *p;) {
        char *ligne = p, *eol = strchr(p, '\n');
        size_t lg = eol ? (size_t)(eol - p) : strlen(p);
        char *t = rogner(ligne, lg);
        p = eol ? eol + 1 : p + lg;
        if (!lecture) {
            lecture = commence_par(t, debut);
            free(t);
            continue;
        }
        if (fin && commence_par(t, fin)) { free(t); break; }
        if (strcasecmp(t, "GO") == 0) {
            char *u = rogner(lot, n);
            if (*u) executer(cx, lot, ++numero);
            free(u);
            n = 0; lot[0] = 0;
        } else {
            memcpy(lot + n, ligne, lg);
            n += lg;
            lot[n++] = '\n';
            lot[n] = 0;
        }
        free(t);
    }
    char *u = rogner(lot, n);
    if (*u) executer(cx, lot, ++numero);
    free(u);
    if (!lecture) { fprintf(stderr, "Marqueur de début introuvable : %s\n", debut); return 1; }
    PQfinish(cx);
    return 0;
}
