#!/usr/bin/env bash
# Installs the Debian 12 packages that QUELTA ORMIZAN needs to build, run and test,
# only when some are missing (quick when everything is already there).
set -euo pipefail

PAQUETS=(
  # build
  cmake ninja-build g++ ccache pkg-config
  # libraries
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-charts-dev qt6-svg-dev
  libpq-dev zlib1g-dev libcurl4-openssl-dev libssl-dev libxlsxwriter-dev
  # the dashboard's web server (Qt HTTP Server needs the WebSockets module's files)
  qt6-httpserver-dev qt6-websockets-dev
  # database server (the local default server ".")
  postgresql-15 postgresql-client-15
  # fonts with Arabic glyphs
  fonts-dejavu-core fonts-noto-core
  # tests: ZIP peers, fuzzing, screens without a display
  zip unzip p7zip-full libarchive-tools clang libclang-rt-14-dev xvfb xauth
  # tests of printed reports: text and pictures of PDF pages
  poppler-utils
  # tests: local HTTPS update site (its own certificate authority)
  python3 openssl
  # tests: the plant's network in namespaces of the run's own, and a capture of its traffic
  iproute2 tcpdump
  # tests: the web dashboard in a real headless browser
  chromium chromium-driver
)

manquants=()
for p in "${PAQUETS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    manquants+=("$p")
  fi
done
[ ${#manquants[@]} -eq 0 ] && exit 0

echo "Installation des paquets manquants : ${manquants[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
# The server package must not start Debian's own cluster for us: we manage ours.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${manquants[@]}"
