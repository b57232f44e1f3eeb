#!/usr/bin/env bash
# Live refresh across the plant's network: a server host and a workstation host in network
# namespaces of the bench's own (tests/outils/reseau_usine.sh), the server made as a plant's
# (TLS only from the network), bench_data_ev run on the workstation against it: a change
# committed until RefreshFor runs on the other program, against a bare NOTIFY round trip
# over the same link and TLS (goal: median ratio at most 5). A bare NOTIFY writes nothing,
# while the change waits for its commit to reach the disk: a second run, with commits that
# do not wait for the disk, shows what the link and the listener alone cost.
# Usage: bench_reseau_usine.sh BUILD_FOLDER [changes]
set -uo pipefail
build="$1"
n="${2:-200}"
racine="$(cd "$(dirname "$0")/../.." && pwd)"
admin="$build/app/ormizan-admin"
if [ "$(id -u)" -ne 0 ] || ! command -v ip >/dev/null; then
  echo "Mesure du réseau de l'usine ignorée : il faut root et ip."
  exit 0
fi
. "$racine/tests/outils/reseau_usine.sh"
P="ozb$$"
D="$(mktemp -d /tmp/ormizan-bench-usine-XXXXXX)"
chmod 755 "$D"
fin() {
  usine_exec "$P" srv env ORMIZAN_LOCAL_DIR="$D/serveur" "$admin" local stop --supprimer >/dev/null 2>&1
  usine_supprimer "$P"
  rm -rf "$D"
}
trap fin EXIT
usine_creer "$P" srv=10.231.0.1 pa=10.231.0.2
srv() { usine_exec "$P" srv env ORMIZAN_LOCAL_DIR="$D/serveur" "$@"; }
srv "$admin" reseau activer --adresse 10.231.0.1 --autoriser 10.231.0.0/24 >/dev/null || exit 1
srv "$admin" install --base BENCH_USINE >/dev/null || exit 1
# The workstation approves the plant's authority once, from the file the administrator gives.
cp "$D/serveur/tls/autorite.crt" "$D/autorite.crt"
poste() { usine_exec "$P" pa env ORMIZAN_MEMOIRE="$D/memoire.xml" "$@"; }
poste "$admin" version --server 10.231.0.1 --base BENCH_USINE --autorite "$D/autorite.crt" >/dev/null || exit 1
echo "Lien de l'usine (espaces de noms, pont, TLS vérifié) :"
poste env ORMIZAN_BENCH_SERVEUR=10.231.0.1 ORMIZAN_BENCH_BASE=BENCH_USINE "$build/bench/data/bench_data_ev" "$n" 0 || exit 1
srv "$admin" psql --proprietaire --base BENCH_USINE -X -q -c 'ALTER DATABASE "BENCH_USINE" SET synchronous_commit = off' || exit 1
echo "Même lien, validations sans attente du disque :"
poste env ORMIZAN_BENCH_SERVEUR=10.231.0.1 ORMIZAN_BENCH_BASE=BENCH_USINE "$build/bench/data/bench_data_ev" "$n" 0
