#include "data/ReglagesRole.h"
#include "base/Erreurs.h"
#include "data/RequetePg.h"

#include <libpq-fe.h>

const char *const SQL_REGLAGES_ROLE =
    "SELECT r.reglage FROM pg_db_role_setting s CROSS JOIN LATERAL unnest(s.setconfig) WITH ORDINALITY AS r (reglage, n) "
    "WHERE s.setrole = (SELECT a.oid FROM pg_roles a WHERE a.rolname = $1) "
    "AND s.setdatabase IN (0, (SELECT d.oid FROM pg_database d WHERE d.datname = current_database())) "
    "ORDER BY s.setdatabase, r.n";

QStringList ReglagesRole(PGconn *c, const QString &role)
{
    const QString texte = ValeurPg(c, QByteArray("SELECT string_agg(x.reglage, E'\\n') FROM (") + SQL_REGLAGES_ROLE + ") x",
                                   {role.toUtf8()});
    return texte.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void EffacerReglagesRole(PGconn *c, const QString &role)
{
    const QStringList reglages = ReglagesRole(c, role);
    if (reglages.isEmpty())
        return;
    const QByteArray ident = IdentifiantPg(c, role);
    const QByteArray base = IdentifiantPg(c, ValeurPg(c, "SELECT current_database()"));
    try {
        ExecuterPg(c, "ALTER ROLE " + ident + " IN DATABASE " + base + " RESET ALL");
        ExecuterPg(c, "ALTER ROLE " + ident + " RESET ALL");
    } catch (const EBaseDonnees &e) {
        throw EOrmizan(EOrmizan::Autre,
                       QStringLiteral("Le compte SQL du logiciel « %1 » porte sur ce serveur des réglages qui empêchent les "
                                      "postes de se connecter (%2), et le rôle d'installation ne peut pas les retirer : un "
                                      "administrateur du serveur doit exécuter ALTER ROLE %1 RESET ALL et ALTER ROLE %1 IN "
                                      "DATABASE … RESET ALL.\n%3")
                           .arg(role, reglages.join(QStringLiteral(", ")), e.MessageServeur()));
    }
}

QString MessageReglagesRole(const QString &role, const QString &base, const QStringList &reglages)
{
    return QStringLiteral("Connexion refusée : le compte SQL du logiciel « %1 » porte sur ce serveur un réglage qui lui a été "
                          "attaché (%2) et qui peut empêcher les postes de travailler. Demandez à l'administrateur de le "
                          "retirer : « ormizan-admin upgrade » sur la base « %3 », ou ALTER ROLE %1 RESET ALL et ALTER ROLE %1 "
                          "IN DATABASE « %3 » RESET ALL.")
        .arg(role, reglages.join(QStringLiteral(", ")), base);
}
