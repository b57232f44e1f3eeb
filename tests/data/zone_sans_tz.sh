#!/bin/sh
# Runs a test with TZ unset and the system's zone file replaced by zone $1 (as a plant's
# workstation set to that zone has it), in a mount namespace of its own: the machine's own
# zone is never touched. Needs root and unshare; skipped (code 77) otherwise.
zone="/usr/share/zoneinfo/$1"
shift
if [ "$(id -u)" != 0 ] || [ ! -f "$zone" ] || ! command -v unshare >/dev/null 2>&1; then
  echo "zone $zone : essai sans espace de montage privé, ignoré"
  exit 77
fi
unset TZ
exec unshare --mount --propagation private sh -c 'mount --bind "$0" /etc/localtime || exit 77; exec "$@"' "$zone" "$@"
