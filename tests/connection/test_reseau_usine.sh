#!/usr/bin/env bash
# The whole plant on one machine: a server host and workstation hosts, each a network
# namespace of the test's own, joined by a bridge (tests/outils/reseau_usine.sh). The server
# is made with the command the README gives a plant; workstation A (poste_usine) logs in
# over verified TLS, is seen by workstation B through live refresh, survives a ten-second
# cut of its link, and finds the server with the scan; a host outside the allowed networks
# is refused; a server that changed its certificate is refused; the traffic captured on the
# bridge holds neither a password nor a figure typed on A.
# Usage: test_reseau_usine.sh ORMIZAN_ADMIN POSTE_USINE
set -uo pipefail
admin="$1"
poste="$2"
if [ "$(id -u)" -ne 0 ] || ! command -v ip >/dev/null || ! command -v tcpdump >/dev/null; then
  echo "Essai du réseau de l'usine ignoré : il faut root, ip et tcpdump."
  exit 77
fi
. "$(dirname "$0")/../outils/reseau_usine.sh"

P="oz$$"
D="$(mktemp -d /tmp/ormizan-usine-XXXXXX)"
chmod 755 "$D"
SERVEUR=10.231.0.1
BASE=ORMIZAN_USINE
capture_pid=""
fin() {
  [ -n "$capture_pid" ] && kill "$capture_pid" 2>/dev/null
  usine_exec "$P" srv env ORMIZAN_LOCAL_DIR="$D/serveur" "$admin" local stop --supprimer >/dev/null 2>&1
  usine_supprimer "$P"
  rm -rf "$D"
}
trap fin EXIT
echecs=0
echec() { echo "ÉCHEC : $*"; echecs=$((echecs + 1)); }
ok() { echo "OK     $*"; }

# The plant: the server, two workstations in the allowed network (10.231.0.0/26), and a
# host of the same link outside it.
usine_creer "$P" srv=$SERVEUR pa=10.231.0.2 pb=10.231.0.3 px=10.231.0.66
srv() { usine_exec "$P" srv env ORMIZAN_LOCAL_DIR="$D/serveur" "$@"; }

srv "$admin" reseau activer --adresse $SERVEUR --autoriser 10.231.0.0/26 >"$D/activer.txt" 2>&1 \
  || { cat "$D/activer.txt"; echo "ÉCHEC : reseau activer"; exit 1; }
empreinte="$(sed -n "s/^Empreinte SHA-256 de l'autorité : //p" "$D/activer.txt")"
[ -n "$empreinte" ] || { cat "$D/activer.txt"; echo "ÉCHEC : aucune empreinte affichée"; exit 1; }
ok "serveur de l'usine sur $SERVEUR:5432, empreinte $empreinte"
srv "$admin" demo --selftest --base $BASE >"$D/base.txt" 2>&1 || { tail -20 "$D/base.txt"; echo "ÉCHEC : base de l'usine"; exit 1; }

# The traffic of the plant's link, as anyone on it could capture it.
usine_exec "$P" pont tcpdump -i pont0 -U -s 0 -w "$D/capture.pcap" tcp port 5432 >/dev/null 2>&1 &
capture_pid=$!
sleep 1

# Workstations A and B.
mkdir -p "$D/xdg" && chmod 700 "$D/xdg"
export XDG_RUNTIME_DIR="$D/xdg" QT_QPA_PLATFORM=offscreen ORMIZAN_USINE_SERVEUR=$SERVEUR ORMIZAN_USINE_BASE=$BASE ORMIZAN_USINE_PREFIXE="$P"
export ORMIZAN_USINE_EMPREINTE="$empreinte" ORMIZAN_USINE_MEMOIRE_B="$D/memoire_b.xml"
if usine_exec "$P" pa env ORMIZAN_USINE_ROLE=a ORMIZAN_MEMOIRE="$D/memoire_a.xml" "$poste" >"$D/poste_a.txt" 2>&1; then
  ok "poste A : TLS vérifié, rafraîchissement vers B, coupure de 10 s, sessions chiffrées, scan"
else
  cat "$D/poste_a.txt"
  echec "poste A"
fi
grep -E "^(PASS|FAIL|QINFO)" "$D/poste_a.txt"

# A host outside the allowed networks, even with the right authority, is refused.
sortie="$(usine_exec "$P" px env PGPASSWORD=x PGCONNECT_TIMEOUT=5 psql \
  "host=$SERVEUR port=5432 user=sam dbname=$BASE sslmode=verify-full sslrootcert=$D/serveur/tls/autorite.crt" -c 'SELECT 1' 2>&1)"
if echo "$sortie" | grep -q 'no pg_hba.conf entry for host "10.231.0.66"'; then
  ok "hôte hors des réseaux autorisés refusé"
else
  echec "hôte hors réseau : $sortie"
fi
# Nor does the network accept a connection without TLS, from an allowed host.
sortie="$(usine_exec "$P" pb env PGPASSWORD=x PGCONNECT_TIMEOUT=5 psql "host=$SERVEUR port=5432 user=sam dbname=$BASE sslmode=disable" -c 'SELECT 1' 2>&1)"
if echo "$sortie" | grep -q 'no encryption'; then
  ok "connexion non chiffrée refusée"
else
  echec "connexion non chiffrée : $sortie"
fi

# The capture: TLS from the first packets on, no password, no typed figure.
kill "$capture_pid" 2>/dev/null; wait "$capture_pid" 2>/dev/null; capture_pid=""
paquets="$(tcpdump -r "$D/capture.pcap" 2>/dev/null | wc -l)"
if [ "$paquets" -lt 50 ]; then
  echec "capture presque vide ($paquets paquets)"
elif ! LC_ALL=C grep -q -a -P '\x04\xd2\x16\x2f' "$D/capture.pcap"; then
  echec "capture sans demande de chiffrement (SSLRequest)"
else
  ini="$(dirname "$0")/../../resources/deploiement.ini"
  mdp_sql="$(sed -n 's/^MotDePasse=//p' "$ini" | head -1)"     # [SQL]: the software's login
  mdp_chef="$(sed -n 's/^chef=//p' "$ini" | head -1)"          # [SELFTEST]: the chief's account
  for secret in "$mdp_sql" "$mdp_chef" 27351; do
    [ -n "$secret" ] || continue
    if LC_ALL=C grep -q -a -F "$secret" "$D/capture.pcap"; then
      echec "la capture contient « $secret » en clair"
    fi
  done
  ok "capture de $paquets paquets : ni mot de passe ni chiffre saisi en clair"
fi

# The server's certificate changes (another authority): the workstation that approved the
# first one refuses it.
srv "$admin" local stop >/dev/null 2>&1
mv "$D/serveur/tls" "$D/serveur/tls.ancien"
srv "$admin" reseau activer --adresse $SERVEUR --autoriser 10.231.0.0/26 >"$D/activer2.txt" 2>&1 || { cat "$D/activer2.txt"; echec "réactivation"; }
sortie="$(usine_exec "$P" pa env ORMIZAN_USINE_ROLE=refus ORMIZAN_MEMOIRE="$D/memoire_a.xml" "$poste" 2>/dev/null)"
code=$?
if [ $code -eq 0 ] && echo "$sortie" | grep -q "^REFUSÉ .*certificat"; then
  ok "serveur présentant un autre certificat refusé : ${sortie#REFUSÉ }"
else
  echec "autre certificat ($code) : $sortie"
fi

[ $echecs -eq 0 ] && echo "Réseau de l'usine : tout est conforme." || echo "Réseau de l'usine : $echecs échec(s)."
exit $((echecs > 0))
