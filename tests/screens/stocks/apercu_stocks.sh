#!/usr/bin/env bash
# Pictures of the stocks screen for review, with two and then five active products, on a
# month of demonstration history in a throwaway local server.
# Usage: tests/screens/stocks/apercu_stocks.sh [build folder] [output folder]
set -euo pipefail
racine="$(cd "$(dirname "$0")/../../.." && pwd)"
build="${1:-$racine/build}"
sortie="${2:-/tmp/apercu_stocks}"
export ORMIZAN_LOCAL_DIR="$(mktemp -d /tmp/ormizan-apercu-XXXXXX)"
chmod 755 "$ORMIZAN_LOCAL_DIR"
admin="$build/app/ormizan-admin"
trap '"$admin" local stop --supprimer >/dev/null 2>&1 || true' EXIT
"$admin" local start --rapide >/dev/null
"$admin" demo --base ORMIZAN_APERCU_STOCKS --jours 30 >/dev/null
apercu=(xvfb-run -a -s '-screen 0 1920x1080x24' "$build/tests/screens/stocks/apercu_stocks" ORMIZAN_APERCU_STOCKS chef.a demo "$sortie")
"${apercu[@]}" 2produits
# No procedure adds a product (products are installation data): three more are added by the
# cluster's superuser over its private socket, shown with no stock day yet.
port="$(ls -a "$ORMIZAN_LOCAL_DIR/socket" | sed -n 's/^\.s\.PGSQL\.\([0-9]*\)$/\1/p' | head -1)"
psql -q -h "$ORMIZAN_LOCAL_DIR/socket" -p "$port" -U postgres -d ORMIZAN_APERCU_STOCKS -v ON_ERROR_STOP=1 <<'SQL'
INSERT INTO dbo.produits (id, code, designation, actif) VALUES
    (3, 'B15', 'Brique B15', true), (4, 'C20', 'Hourdis C20', true), (5, 'P08', 'Plâtrière P08', true);
SQL
"${apercu[@]}" 5produits
echo "Images : $sortie"
