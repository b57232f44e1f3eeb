# A plant's network played inside network namespaces of the run's own (sourced by the test
# and the benchmark of the plant's network): a bridge in a namespace of its own joins the
# server host and the workstation hosts, each a namespace with a veth link to the bridge.
# Addresses are the run's own choice, in 10.231.0.0/24, and exist only inside these
# namespaces: nothing is routed out of them.
#
# usine_creer PREFIXE HOTE=ADRESSE...   creates PREFIXE-pont and one namespace per host
# usine_supprimer PREFIXE               removes every namespace of the prefix
# usine_exec PREFIXE HOTE commande...   runs a command on a host
# usine_lien PREFIXE HOTE up|down       raises or cuts a host's link (its end on the bridge)

usine_creer() {
  local p="$1"; shift
  ip netns add "$p-pont"
  ip netns exec "$p-pont" ip link set lo up
  ip netns exec "$p-pont" ip link add pont0 type bridge
  ip netns exec "$p-pont" ip link set pont0 up
  local h adresse
  for def in "$@"; do
    h="${def%%=*}"; adresse="${def#*=}"
    ip netns add "$p-$h"
    ip netns exec "$p-$h" ip link set lo up
    ip link add "u$h" netns "$p-$h" type veth peer name "b$h" netns "$p-pont"
    ip netns exec "$p-pont" ip link set "b$h" master pont0
    ip netns exec "$p-pont" ip link set "b$h" up
    ip netns exec "$p-$h" ip addr add "$adresse/24" dev "u$h"
    ip netns exec "$p-$h" ip link set "u$h" up
  done
}

usine_supprimer() {
  local p="$1" ns
  for ns in $(ip netns list | awk '{print $1}' | grep "^$p-"); do
    ip netns pids "$ns" 2>/dev/null | xargs -r kill -9 2>/dev/null
    ip netns del "$ns"
  done
}

usine_exec() {
  local p="$1" h="$2"; shift 2
  ip netns exec "$p-$h" "$@"
}

usine_lien() {
  ip netns exec "$1-pont" ip link set "b$2" "$3"
}
