#!/usr/bin/env bash
# Regenerates the guide's pictures (resources/guide/GUIDE_<NOM>.jpg, 1000 pixels wide)
# from the program's real screens in a throwaway local server under a virtual display,
# then lists the pictures written and those still missing. The resource list guide.qrc
# is rewritten.
#   default      a demonstration database (a few months of history) and the screens
#                opened with each demonstration profile by the capture tool
#   --autotest   the self-test's own captures ("ormizan -selftest -captures" on its
#                database), named as the pictures are (Dossier_Chef_FAB1 -> GUIDE_DOSSIER_CHEF_FAB1)
#
# Usage: scripts/captures_guide.sh [--autotest] [build folder]
#   ORMIZAN_LOCAL_DIR   local server folder to reuse (kept afterwards); default: a new
#                       temporary one, removed at the end
#   CAPTURES_JOURS      days of demonstration history (default 90)
set -euo pipefail
source_images=demo
if [ "${1:-}" = "--autotest" ]; then
    source_images=autotest
    shift
fi
racine="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$racine/build}"
guide="$racine/resources/guide"
jours="${CAPTURES_JOURS:-90}"
base=ORMIZAN_GUIDE

command -v xvfb-run >/dev/null || { echo "xvfb-run manquant (paquet xvfb)" >&2; exit 1; }
cmake --build "$build" -j2 --target ormizan ormizan-admin captures_guide >/dev/null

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

# The login window shows the executable's name: both tools run under the program's name.
mkdir -p "$sortie/bin"
if [ "$source_images" = autotest ]; then
    "$admin" demo --selftest --remplacer >/dev/null
    cp "$build/app/ormizan" "$sortie/bin/ormizan"
    # The exit code is the self-test's number of failures: the pictures are taken anyway.
    if ! (cd "$sortie/bin" && timeout 1800 xvfb-run -a -s '-screen 0 1366x768x24' ./ormizan -selftest -serveur=. \
        -base=ORMIZAN_TEST -captures >/dev/null 2>&1); then
        echo "auto-test : $(tail -1 "$sortie/bin/ormizan_selftest.log" 2>/dev/null)" >&2
    fi
    # The first capture of each name (the self-test takes some screens again later, in
    # other languages), scaled to the guide's width by the capture tool.
    cp "$build/tests/screens/aide/captures_guide" "$sortie/bin/conversion"
    for nom in "${noms[@]}"; do
        premiere="$(ls "$sortie/bin" | grep -i "^ormizan_capture_[0-9]*_${nom}\.png$" | sort -t_ -k3,3n | head -1 || true)"
        if [ -n "$premiere" ]; then
            QT_QPA_PLATFORM=offscreen "$sortie/bin/conversion" --convertir "$sortie/bin/$premiere" \
                "$sortie/GUIDE_${nom^^}.jpg" 2>/dev/null || true
        fi
    done
else
    "$admin" demo --base "$base" --jours "$jours" --si-vide >/dev/null
    cp "$build/tests/screens/aide/captures_guide" "$sortie/bin/ormizan"
    xvfb-run -a -s '-screen 0 1280x800x24' "$sortie/bin/ormizan" "$base" "$sortie" >/dev/null
fi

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
