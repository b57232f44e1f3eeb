#!/usr/bin/env bash
# Upgrade of a real version-6 database (as databases of that version are in the field:
# every object belonging to the software's login) by the program's own upgrade, then
# checks of the result and a comparison of the whole schema with a freshly installed
# database (the run's template).
# Usage: lancer_maj_v6.sh ORMIZAN_ADMIN
set -euo pipefail
admin="$1"
ici="$(cd "$(dirname "$0")" && pwd)"
base="ORMIZAN_MAJ_V6"
cd "$ici"
psql_logiciel() { "$admin" psql -X -q -v ON_ERROR_STOP=1 "$@"; }
psql_proprietaire() { "$admin" psql --proprietaire -X -q -v ON_ERROR_STOP=1 "$@"; }
nettoyer() { psql_proprietaire --base postgres -c "DROP DATABASE IF EXISTS \"$base\" WITH (FORCE)" >/dev/null 2>&1 || true; }
trap nettoyer EXIT
nettoyer
# The database is created by the owner role (the software's login creates none) and left
# open to the login, which then builds the old schema as it did in the field.
psql_proprietaire --base postgres -c "CREATE DATABASE \"$base\" TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'" >/dev/null
psql_proprietaire --base postgres -c "GRANT CREATE, TEMPORARY ON DATABASE \"$base\" TO \"$(psql_logiciel --base postgres -tA -c 'SELECT current_user')\"" >/dev/null
pg_restore --no-owner --no-acl -f - base_v6.dump | psql_logiciel --base "$base" -1 >/dev/null
# Logins written by older versions: case, blanks and invisible characters around them,
# two accounts that the normalised form would merge, one login of blanks only.
psql_logiciel --base "$base" -c "INSERT INTO dbo.utilisateurs (login, nom_complet, role_id, mot_de_passe, actif)
  VALUES ('Chef.A ', 'Chef A ancien', 3, 'x', false), (E'\\u00A0chef.a', 'Chef A', 3, 'x', true),
         ('  ', 'Sans identifiant', 3, 'x', false), ('DIR.B', 'Direction B', 4, 'x', true)" >/dev/null
"$admin" upgrade --base "$base"
psql_proprietaire --base "$base" -f test_maj_v6.sql
diff -u <(psql_logiciel --base ORMIZAN_MODELE -A -t -f ../outils/description_base.sql) \
        <(psql_logiciel --base "$base" -A -t -f ../outils/description_base.sql)
echo "Mise à jour de la version 6 : conforme à une base neuve."
