#!/usr/bin/env bash
# Regenerates the guide's pictures (resources/guide/GUIDE_<NOM>.jpg, 1000 pixels wide)
# from the program's real screens: a demonstration database in a throwaway local server,
# the screens opened with each profile under a virtual display, then the list of the
# pictures written and of those still missing. The resource list guide.qrc is rewritten.
#
# Usage: scripts/captures_guide.sh [build folder]
#   ORMIZAN_LOCAL_DIR   local server folder to reuse (kept afterwards); default: a new
#                       temporary one, removed at the end
#   CAPTURES_JOURS      days of demonstration history (default 90)
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$racine/build}"
guide="$racine/resources/guide"
jours="${CAPTURES_JOURS:-90}"
base=ORMIZAN_GUIDE

command -v xvfb-run >/dev/null || { echo "xvfb-run manquant (paquet xvfb)" >&2; exit 1; }
cmake --build "$build" -j2 --target ormizan-admin captures_guide >/dev/null

admin="$build/app/ormizan-admin"
sortie="$(mktemp -d /tmp/ormizan-captures-XXXXXX)"
if [ -z "${ORMIZAN_LOCAL_DIR:-}" ]; then
    export ORMIZAN_LOCAL_DIR="$(mktemp -d /tmp/ormizan-guide-XXXXXX)"
    chmod 755 "$ORMIZAN_LOCAL_DIR"
    trap '"$admin" local stop --supprimer >/dev/null 2>&1 || true; rm -rf "$sortie"' EXIT
else
    trap 'rm -rf "$sortie"' EXIT
fi
"$admin" local start --rapide >/dev/null
"$admin" demo --base "$base" --jours "$jours" --si-vide >/dev/null

# The login window shows the executable's name: the tool runs under the program's name.
mkdir -p "$sortie/bin"
cp "$build/tests/screens/aide/captures_guide" "$sortie/bin/ormizan"
xvfb-run -a -s '-screen 0 1280x800x24' "$sortie/bin/ormizan" "$base" "$sortie" >/dev/null

# The pictures the chapters name, in the chapters' order.
mapfile -t noms < <(python3 - "$racine/screens/aide/ChapitresGuide.cpp" <<'PY'
import re, sys
texte = open(sys.argv[1], encoding="utf-8").read()
table = texte[texte.index("TABLE[]"):texte.index("ECRANS[]")]
vus = []
for groupe in re.findall(r'"([a-z0-9_,]+)"\}', table):
    for nom in groupe.split(","):
        if nom not in vus:
            vus.append(nom)
print("\n".join(vus))
PY
)

manquantes=0
for nom in "${noms[@]}"; do
    fichier="GUIDE_${nom^^}.jpg"
    if [ -f "$sortie/$fichier" ]; then
        cp "$sortie/$fichier" "$guide/$fichier"
        printf '%-48s %6d octets\n' "$fichier" "$(stat -c %s "$guide/$fichier")"
    elif [ -f "$guide/$fichier" ]; then
        echo "$fichier : non refaite, l'ancienne image est gardée" >&2
    else
        echo "$fichier : MANQUANTE" >&2
        manquantes=$((manquantes + 1))
    fi
done

# Resource list: the texts, then every picture present.
{
    echo '<!DOCTYPE RCC>'
    echo '<RCC version="1.0">'
    echo '<qresource prefix="/guide">'
    echo '  <file>chapitres_fr.txt</file>'
    echo '  <file>chapitres_ar.txt</file>'
    for nom in "${noms[@]}"; do
        [ -f "$guide/GUIDE_${nom^^}.jpg" ] && echo "  <file>GUIDE_${nom^^}.jpg</file>"
    done
    echo '</qresource>'
    echo '</RCC>'
} > "$guide/guide.qrc"
echo "${#noms[@]} images attendues, $manquantes manquante(s) ; total $(du -ch "$guide"/GUIDE_*.jpg 2>/dev/null | tail -1 | cut -f1)"
[ "$manquantes" -eq 0 ]
