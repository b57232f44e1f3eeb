#include "data/Proprietaire.h"
#include "base/Deploiement.h"
#include "data/AdresseServeur.h"
#include "base/Erreurs.h"
#include "data/RequetePg.h"
#include "data/ServeurLocal.h"

#include <QScopeGuard>
#include <libpq-fe.h>

namespace {

// Runs `sql`; a refusal of the server is reported with `explication` before its own text.
void Exiger(PGconn *c, const QByteArray &sql, const QString &explication, const QList<QByteArray> &params = {})
{
    try {
        ValeurPg(c, sql, params);
    } catch (const EBaseDonnees &e) {
        throw EOrmizan(EOrmizan::Autre, explication + QStringLiteral("\n") + e.MessageServeur());
    }
}

// Makes sure the owner role exists, that the connection's role may act as it and that
// the software's login may not.
void PreparerRole(PGconn *c, const QString &login)
{
    const QString proprietaire = Deploiement::RoleProprietaire();
    const QString moi = ValeurPg(c, "SELECT current_user");
    if (proprietaire.trimmed().isEmpty() || proprietaire.compare(login, Qt::CaseInsensitive) == 0)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Le rôle propriétaire des bases (réglage de déploiement [SQL] "
                                                       "Proprietaire) doit être distinct du compte SQL du logiciel."));
    if (moi == login)
        throw EOrmizan(EOrmizan::Autre,
                       QStringLiteral("Sur ce serveur, l'installation et la mise à jour se font avec un rôle d'administration "
                                      "(ormizan-admin --user ROLE), pas avec le compte SQL du logiciel « %1 » : ce rôle doit "
                                      "pouvoir créer des rôles, ou être déjà membre du rôle propriétaire « %2 ».")
                           .arg(login, proprietaire));
    const QByteArray p = proprietaire.toUtf8();
    const QByteArray ident = IdentifiantPg(c, proprietaire);
    if (ValeurPg(c, "SELECT count(*) FROM pg_roles WHERE rolname = $1", {p}) == QLatin1String("0"))
        Exiger(c, "CREATE ROLE " + ident + " NOLOGIN",
               QStringLiteral("Le rôle propriétaire « %1 » n'existe pas et le rôle « %2 » ne peut pas le créer "
                              "(droit CREATEROLE requis).")
                   .arg(proprietaire, moi));
    if (ValeurPg(c, "SELECT pg_has_role(current_user, $1, 'USAGE')", {p}) != QLatin1String("t"))
        Exiger(c, "GRANT " + ident + " TO " + IdentifiantPg(c, moi),
               QStringLiteral("Le rôle « %1 » ne peut pas agir comme le rôle propriétaire « %2 » (il doit en être "
                              "membre, ou pouvoir créer des rôles).")
                   .arg(moi, proprietaire));
    if (ValeurPg(c, "SELECT pg_has_role($1, 'pg_read_all_stats', 'USAGE')", {p}) != QLatin1String("t"))
        Exiger(c, "GRANT pg_read_all_stats TO " + ident,
               QStringLiteral("Le rôle propriétaire « %1 » doit pouvoir lire l'état des connexions "
                              "(GRANT pg_read_all_stats TO %1, par un superutilisateur).")
                   .arg(proprietaire));
    const QByteArray l = login.toUtf8();
    if (ValeurPg(c, "SELECT count(*) FROM pg_roles WHERE rolname = $1", {l}) == QLatin1String("0"))
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Le compte SQL du logiciel « %1 » n'existe pas sur ce serveur.").arg(login));
    if (ValeurPg(c, "SELECT pg_has_role($1, $2, 'USAGE')", {l, p}) == QLatin1String("t"))
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Le compte SQL du logiciel « %1 » peut agir comme le rôle propriétaire "
                                                       "« %2 » : retirez-lui ce rôle (REVOKE %2 FROM %1).")
                                            .arg(login, proprietaire));
}

} // namespace

QString LoginLogiciel(const TParametresConnexion &p)
{
    if (AnalyserServeur(p.Serveur).local && !p.Utilisateur.isEmpty())
        return p.Utilisateur;
    return Deploiement::UtilisateurSql();
}

PGconn *OuvrirConnexionInstallation(const TParametresConnexion &p, const QString &base, int delaiCommandeMs)
{
    const bool local = AnalyserServeur(p.Serveur).local;
    PGconn *c = local ? ServeurLocal::OuvrirAdministration(base) : OuvrirConnexionPg(p, base, delaiCommandeMs);
    auto fermer = qScopeGuard([c] { PQfinish(c); });
    PQsetNoticeProcessor(c, [](void *, const char *) {}, nullptr);
    if (local && delaiCommandeMs > 0)
        ValeurPg(c, "SELECT set_config('statement_timeout', $1, false)", {QByteArray::number(delaiCommandeMs)});
    PreparerRole(c, LoginLogiciel(p));
    fermer.dismiss();
    return c;
}

PGconn *OuvrirConnexionProprietaire(const TParametresConnexion &p, const QString &base, int delaiCommandeMs)
{
    PGconn *c = OuvrirConnexionInstallation(p, base, delaiCommandeMs);
    auto fermer = qScopeGuard([c] { PQfinish(c); });
    ValeurPg(c, "SET ROLE " + IdentProprietaire(c));
    fermer.dismiss();
    return c;
}

QByteArray IdentProprietaire(PGconn *c) { return IdentifiantPg(c, Deploiement::RoleProprietaire()); }

void ActualiserStatistiques(PGconn *c)
{
    // The role only for this transaction: a connection already acting as the owner stays so.
    EnTransactionPg(c, [c] {
        ExecuterPg(c, "SET LOCAL ROLE " + IdentProprietaire(c));
        // The server's shared catalogs are skipped with a warning nobody needs to read.
        ExecuterPg(c, "SET LOCAL client_min_messages = error");
        ExecuterPg(c, "ANALYZE");
    });
}

void TransfererPropriete(PGconn *c)
{
    ValeurPg(c, "SELECT set_config('ormizan.proprietaire', $1, true)", {Deploiement::RoleProprietaire().toUtf8()});
    Exiger(c, R"(
DO $$
DECLARE
    v_proprietaire text := current_setting('ormizan.proprietaire');
    r record;
BEGIN
    FOR r IN
        SELECT 'TABLE' AS genre, format('dbo.%I', c.relname) AS nom, c.relowner AS ancien
          FROM pg_class c
         WHERE c.relnamespace = to_regnamespace('dbo') AND c.relkind IN ('r', 'p', 'v', 'm', 'f')
        UNION ALL
        SELECT 'TYPE', format('dbo.%I', c.relname), c.relowner
          FROM pg_class c
         WHERE c.relnamespace = to_regnamespace('dbo') AND c.relkind = 'c'
        UNION ALL
        SELECT 'SEQUENCE', format('dbo.%I', c.relname), c.relowner
          FROM pg_class c
         WHERE c.relnamespace = to_regnamespace('dbo') AND c.relkind = 'S'
           AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid
                                                       AND d.deptype IN ('a', 'i'))
        UNION ALL
        SELECT 'ROUTINE', p.oid::regprocedure::text, p.proowner FROM pg_proc p WHERE p.pronamespace = to_regnamespace('dbo')
        UNION ALL
        SELECT 'COLLATION', format('dbo.%I', co.collname), co.collowner
          FROM pg_collation co WHERE co.collnamespace = to_regnamespace('dbo')
        UNION ALL
        SELECT 'TYPE', format('dbo.%I', t.typname), t.typowner
          FROM pg_type t
         WHERE t.typnamespace = to_regnamespace('dbo') AND t.typtype IN ('d', 'e')
        UNION ALL
        SELECT 'SCHEMA', 'dbo', n.nspowner FROM pg_namespace n WHERE n.nspname = 'dbo'
        UNION ALL
        SELECT 'DATABASE', format('%I', current_database()), d.datdba FROM pg_database d WHERE d.datname = current_database()
    LOOP
        IF r.ancien <> v_proprietaire::regrole THEN
            IF NOT pg_has_role(current_user, r.ancien, 'USAGE') THEN
                EXECUTE format('GRANT %s TO %I', r.ancien::regrole::text, current_user);
            END IF;
            EXECUTE format('ALTER %s %s OWNER TO %I', r.genre, r.nom, v_proprietaire);
        END IF;
    END LOOP;
END;
$$)",
           QStringLiteral("Les objets de la base ne peuvent pas être confiés au rôle propriétaire « %1 » (le rôle "
                          "d'installation doit pouvoir agir comme leur propriétaire actuel).")
               .arg(Deploiement::RoleProprietaire()));
}
