#!/usr/bin/env python3
"""Checks the built-in Arabic translation tables.

Usage: scripts/verifier_table.py [table ...]
Without arguments, checks resources/traduction/table_ar.txt then
resources/traduction/table_ar_programme.txt (relative to the repository).

Each table line is "French|Arabic": the last "|" separates the sides, except on
lines holding "*." (file filters "Document PDF (*.pdf)|*.pdf|ملف PDF (*.pdf)|*.pdf")
where the second "|" does. Lines starting with "#" and blank lines are ignored;
both sides are trimmed, as the translator reads them.

Reported: lines without separator, empty sides, a filter line without its four
parts, an Arabic side holding no Arabic letter, a "%s" count differing between the
sides, a French text repeated with a different Arabic (within one table or between
the tables: the later one wins), plus the number of entries per table.
Exit status 1 when anything is reported, 0 otherwise.
"""

import os
import re
import sys

ARABE = re.compile('[\u0600-\u06FF\u0750-\u077F\uFB50-\uFDFF\uFE70-\uFEFF]')


def decouper(ligne):
    """Splits one table line into (French, Arabic) as the translator does;
    None when the line has no separator."""
    if '*.' in ligne:
        parties = ligne.split('|')
        if len(parties) < 3:
            return None
        return '|'.join(parties[:2]).strip(), '|'.join(parties[2:]).strip()
    if '|' not in ligne:
        return None
    francais, arabe = ligne.rsplit('|', 1)
    return francais.strip(), arabe.strip()


def lire(chemin, problemes):
    """Reads one table; returns the list of (line number, French, Arabic) and
    appends every format problem found to `problemes`."""
    entrees = []
    with open(chemin, encoding='utf-8') as f:
        texte = f.read()
    if texte.startswith('\ufeff'):
        problemes.append(f'{chemin}:1: marque d\'ordre des octets (BOM) en tête')
    for numero, ligne in enumerate(texte.splitlines(), 1):
        ou = f'{chemin}:{numero}'
        if not ligne.strip() or ligne.lstrip().startswith('#'):
            continue
        cotes = decouper(ligne)
        if cotes is None:
            problemes.append(f'{ou}: pas de séparateur « | » : {ligne!r}')
            continue
        francais, arabe = cotes
        if not francais or not arabe:
            problemes.append(f'{ou}: côté vide : {ligne!r}')
            continue
        if '*.' in ligne and ligne.count('|') != 3:
            problemes.append(f'{ou}: filtre de fichiers sans ses quatre parties : {ligne!r}')
        if not ARABE.search(arabe):
            problemes.append(f'{ou}: côté arabe sans lettre arabe : {arabe!r}')
        if ARABE.search(francais):
            problemes.append(f'{ou}: lettre arabe dans le côté français : {francais!r}')
        if francais.count('%s') != arabe.count('%s'):
            problemes.append(f'{ou}: nombre de « %s » différent entre les côtés : {ligne!r}')
        entrees.append((numero, francais, arabe))
    return entrees


def verifier(chemins):
    """Checks the tables in reading order; returns (problems, counts)."""
    problemes = []
    comptes = []
    vus = {}  # French -> (place, Arabic) of its last occurrence so far
    for chemin in chemins:
        entrees = lire(chemin, problemes)
        comptes.append((chemin, len(entrees), len({f for _, f, _ in entrees})))
        for numero, francais, arabe in entrees:
            ou = f'{chemin}:{numero}'
            if francais in vus and vus[francais][1] != arabe:
                avant, arabe_avant = vus[francais]
                problemes.append(f'{ou}: « {francais} » déjà traduit autrement en {avant} '
                                 f'({arabe_avant} / {arabe})')
            vus[francais] = (ou, arabe)
    return problemes, comptes


def main(arguments):
    if arguments:
        chemins = arguments
    else:
        racine = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        dossier = os.path.join(racine, 'resources', 'traduction')
        chemins = [os.path.join(dossier, n) for n in ('table_ar.txt', 'table_ar_programme.txt')]
    problemes, comptes = verifier(chemins)
    for p in problemes:
        print(p)
    for chemin, n, distincts in comptes:
        print(f'{chemin}: {n} entrées ({distincts} textes français distincts)')
    print(f'{len(problemes)} problème(s)')
    return 1 if problemes else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
