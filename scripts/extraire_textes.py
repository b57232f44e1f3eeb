#!/usr/bin/env python3
"""Lists the French interface texts found in the sources, one per line.

Run from the repository root:
    python3 scripts/extraire_textes.py                      every candidate text
    python3 scripts/extraire_textes.py --manquants T1 T2    only those absent from the tables
    python3 scripts/extraire_textes.py --origine            each text followed by its first file
    python3 scripts/extraire_textes.py --plateformes        texts naming a platform the product
                                                            does not use (exit status 1 if any)

Candidates: C++ string literals of the interface folders (adjacent literals joined),
and the texts of the server's messages in sql/ (RAISE statements and the message
fragments built around values). SQL statements, identifiers, codes, file and resource
paths, object names, style sheets and format-only strings are left out. Texts holding
placeholders are also listed as their fixed fragments, since the translator replaces
known phrases inside composed texts.
"""
import argparse
import os
import re
import sys

# Folders read, in the order the translation work follows.
ORDRE_CPP = [
    "app/CommandesRuban.cpp", "app/Ruban.cpp", "app", "cadre", "core", "connection",
    "ui/Messages.cpp", "ui/Dialogue.cpp", "screens/production", "screens/stocks",
    "screens/reports", "screens/admin", "screens", "ui", "base", "zip", "packages", "data",
    "selftest", "web",
]
DOSSIER_SQL = "sql"
# Console tools and files whose texts never reach a window.
FICHIERS_EXCLUS = {"app/ormizan_admin.cpp", "app/ormizan_web.cpp", "web/OptionsWeb.cpp", "cadre/Theme.cpp", "base/Version.h"}

MOTS_SQL = re.compile(
    r"^\s*(SELECT|INSERT\s+INTO|UPDATE\s+\w|DELETE\s+FROM|WITH\s|CALL\s|CREATE\s|ALTER\s|DROP\s|"
    r"SET\s|BEGIN|COMMIT|ROLLBACK|LISTEN\s|UNLISTEN|NOTIFY\s|GRANT\s|REVOKE\s|EXECUTE\s|DO\s|"
    r"SHOW\s|RESET\s|TRUNCATE\s|VALUES\s|FROM\s|WHERE\s|ORDER\s+BY|GROUP\s+BY|LEFT\s+JOIN|JOIN\s|"
    r"AND\s|OR\s|LIMIT\s|RETURNING\s|ON\s+CONFLICT|CASE\s|COPY\s|ANALYZE|VACUUM|DECLARE\s|"
    r"SAVEPOINT|RELEASE\s|pg_|host=|dbname=|user=|port=)",
    re.I,
)
PLACEHOLDER = re.compile(r"%(?:L?\d+|[sdnif])")
EXTENSIONS = re.compile(
    r"\.(svg|png|jpg|jpeg|ico|ini|sql|txt|pdf|xlsx|json|csv|zip|exe|dll|so|qrc|html?|log|"
    r"dump|bak|cpp|h|py|sh|md|xml|ttf|conf|pem|crt|key|tmp|lock|dat|bin|gz|sig)$",
    re.I,
)
# A literal handed straight to the translator or to a caption is shown, even a
# single lower-case word.
AFFICHE = re.compile(r"\b(Traduire|TraduireFormat|Info|Erreur|Attention|Confirmer|setText|setWindowTitle|"
                     r"addTab|addItem|setToolTip|setPlaceholderText|setTitle|DefinirLigne|Etat|Note)\s*\(\s*"
                     r"(QStringLiteral\s*\(|QString::fromUtf8\s*\(|tr\s*\()?\s*$")
ARABE = re.compile(r"[\u0600-\u06FF]")
POLICES = {"Segoe UI", "Noto Sans", "Noto Sans Arabic", "DejaVu Sans", "Liberation Sans", "Arial"}
ANGLAIS = re.compile(r"\b(the|was|not|found|of|with|for|user|expired|failure|Provider|denied|terminating|"
                     r"overflow|truncated|duplicate|Violation|Cannot|Could|Invalid|timeout|data|does|"
                     r"TEMPLATE|ENCODING|General)\b")
# Platforms and libraries QUELTA ORMIZAN does not use: no text a user, an administrator
# or the self-test journal reads may send them looking for these.
PLATEFORMES = re.compile(r"SQL\s*Server|Service\s*Broker|FireDAC|\bVCL\b|DevExpress|FastReport|\bIndy\b|"
                         r"WinINet|\bWindows\b|MSSQL|T-SQL|\bODBC\b|Named\s*Pipes|\bDelphi\b", re.I)
TABLES = ["resources/traduction/table_ar.txt", "resources/traduction/table_ar_programme.txt"]
FORMAT_DATE = re.compile(r"^[dMyhHmszaAPtT:/\-.,' ]+$")


def lire(chemin):
    with open(chemin, encoding="utf-8", errors="replace") as f:
        return f.read()


def fichiers(dossier, extensions):
    if os.path.isfile(dossier):
        return [dossier]
    res = []
    for racine, reps, noms in os.walk(dossier):
        reps.sort()
        for n in sorted(noms):
            if n.endswith(extensions):
                res.append(os.path.join(racine, n))
    return res


ECHAPPEMENTS = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"', "'": "'", "0": "\0", "?": "?"}


def decoder(brut):
    """Decodes the escapes of a C++ literal's body."""
    sortie, i = [], 0
    while i < len(brut):
        c = brut[i]
        if c == "\\" and i + 1 < len(brut):
            s = brut[i + 1]
            if s in "uU":
                n = 4 if s == "u" else 8
                try:
                    sortie.append(chr(int(brut[i + 2:i + 2 + n], 16)))
                except ValueError:
                    pass
                i += 2 + n
                continue
            if s == "x":
                m = re.match(r"[0-9a-fA-F]+", brut[i + 2:])
                if m:
                    sortie.append(chr(int(m.group(0), 16)))
                    i += 2 + len(m.group(0))
                    continue
            sortie.append(ECHAPPEMENTS.get(s, s))
            i += 2
            continue
        sortie.append(c)
        i += 1
    return "".join(sortie)


def literaux_cpp(texte):
    """Yields (literal, text before it) for each C++ string literal, adjacent ones joined."""
    i, n = 0, len(texte)
    courant, avant, fin_prec = None, "", -1
    while i < n:
        c = texte[i]
        if texte.startswith("//", i):
            j = texte.find("\n", i)
            i = n if j < 0 else j
            continue
        if texte.startswith("/*", i):
            j = texte.find("*/", i + 2)
            i = n if j < 0 else j + 2
            continue
        if c == "'":
            m = re.match(r"'(\\.|[^'\\])*'", texte[i:])
            i += len(m.group(0)) if m else 1
            continue
        m = re.match(r'(u8|u|U|L)?R"([^(\s]*)\(', texte[i:])
        if m and (i == 0 or not (texte[i - 1].isalnum() or texte[i - 1] == "_")):
            fin = texte.find(")" + m.group(2) + '"', i + len(m.group(0)))
            if fin < 0:
                break
            corps = texte[i + len(m.group(0)):fin]
            i = fin + len(m.group(2)) + 2
            continue  # raw literals hold SQL or style sheets, never user texts
        if c == '"':
            j = i + 1
            while j < n and texte[j] != '"':
                j += 2 if texte[j] == "\\" else 1
            corps = decoder(texte[i + 1:j])
            debut = i
            while debut > 0 and texte[debut - 1] in "u8UL":
                debut -= 1
            i = j + 1
            if courant is not None and texte[fin_prec:debut].strip() == "":
                courant += corps
                fin_prec = i
                continue
            if courant is not None:
                yield courant, avant
            courant, avant, fin_prec = corps, texte[max(0, debut - 200):debut], i
            continue
        i += 1
    if courant is not None:
        yield courant, avant


def est_affichable(t, affiche=False):
    """True when a literal looks like a text a user reads; affiche: handed straight to a
    caption or to the translator, so even a single lower-case word counts."""
    s = t.strip()
    if not s or not re.search(r"[A-Za-zÀ-ÿ]", s):
        return False
    if re.search(r"[\u0600-\u06FF]", s):
        return False
    if MOTS_SQL.match(s) or re.search(r"\bdbo\.|:p\d|:p%|:p$|\$\d|::\w|\bFROM\s+\w|=\s*'|"
                                      r"\b(CASE|WHEN|THEN|END|SELECT|AS)\b", s):
        return False
    sans = PLACEHOLDER.sub("", s)
    if not re.search(r"[A-Za-zÀ-ÿ]{2,}", sans):
        return False
    if FORMAT_DATE.match(s) and not re.search(r"[a-z]{3,}", re.sub(r"y{2,4}|d{3,4}", "", s)):
        return False
    if re.match(r"^\[[\w#]+\]$", s) or re.search(r"&[PNRLCDTAF]\b", s) or "RPage" in s:
        return False  # report expression tokens, spreadsheet header codes
    marque = PLACEHOLDER.sub("", s).replace("©", "").strip()
    if re.match(r"^[A-Z0-9][A-Z0-9 .+-]*$", marque) and " " in marque and not re.search(r"\bCONFIG\b", s):
        return False  # brand names and codes written in capitals
    if re.search(r"[░▒▓│┤═╬]", s) or re.match(r"^[\w.]+\s*=\s*\S*$|^[A-Z][\w-]+:\s", s):
        return False  # code pages, configuration lines, protocol headers
    if s in POLICES or ANGLAIS.search(s) and not re.search(r"[à-ÿ]", s):
        return False  # font names, English needles of server errors
    if "\\" in s or s.startswith((":/", "qrc:", "http", "file:", "#", "QT_", "--")) \
            or re.match(r"^-\w", s):
        return False
    if re.search(r"[{};]\s*$|^\s*[\w-]+\s*:\s*[^ ].*;", s) or "px" in s and ":" in s:
        return False
    if " " not in s:
        if "/" in s or EXTENSIONS.search(s) or re.match(r"^[A-Za-z]+-\d+$", s) or "_" in s or "." in s.rstrip(".") or "=" in s:
            return False
        mot = re.sub(r"[^A-Za-zÀ-ÿ]", "", s)
        if not mot:
            return False
        if mot.isupper() and len(mot) > 1:
            return False  # codes such as TOUS, FOURS
        if mot.islower() and not re.search(r"[à-ÿ]", mot) and not s.endswith(":") and not affiche:
            return False  # lower-case identifiers, icon names
        if re.search(r"[a-zà-ÿ][A-Z]|^[A-Z]{2}[a-z]", mot):
            return False  # CamelCase class and function names
    else:
        if EXTENSIONS.search(s) and "/" in s and " " not in s.split("/")[-1]:
            return False
        if re.match(r"^[\w.%-]+(\s+[\w.%-]+)*$", s) and re.search(r"_\w", s) and not re.search(r"[à-ÿ]", s):
            return False  # lists of identifiers
    return True


def legende_colonne(t):
    """A grid column declaration "field|Caption|format|flags" shows its caption."""
    m = re.match(r"^[a-z_0-9]+\|([^|]+)(\|.*)?$", t)
    return m.group(1) if m else t


def fragments(t):
    """The fixed parts of a text holding placeholders, trimmed, in order."""
    res = []
    for p in PLACEHOLDER.split(t):
        p = p.strip()
        if p and re.search(r"[A-Za-zÀ-ÿ]{2,}", p):
            res.append(p)
    return res


def candidats_cpp(chemin):
    for lit, avant in literaux_cpp(lire(chemin)):
        if re.search(r"(setObjectName|setProperty|setStyleSheet|QIcon|Icone\w*|ClasseEcranNommee|"
                     r"AfficherEcran|OuvrirDossier|Valeur|ChampExiste|FindField|Droits?|"
                     r"QRegularExpression|Journal\w*|CapturerMessage|Parametre\w*|value|setValue|"
                     r"contains|startsWith|endsWith|compare|indexOf|QFont|QColor|fromString|"
                     r"toString|FieldByName|Colonne\w*|Ouvrir\w*|Executer\w*)\s*\(\s*"
                     r"(QStringLiteral\s*\(|QLatin1String\s*\(|QString::fromLatin1\s*\(|QString\s*\()?\s*$",
                     avant):
            continue
        # Keys of the configuration files: Valeur(section, "Cle"), Entier(...), Ecrire(...).
        if re.search(r"\b(Valeur|Entier|Ecrire|Booleen|value|setValue)\s*\([^();]*(\([^()]*\))?[^();]*,\s*"
                     r"(QStringLiteral\s*\(|QLatin1String\s*\()?\s*$", avant):
            continue
        if re.search(r"return\s+(QStringLiteral\s*\()?\s*$", avant) and re.match(r"^E?[A-Z]\w*$", lit) \
                and re.search(r"NomClasse|typeid|dynamic_cast", avant):
            continue  # class names reported to the self-test journal
        yield lit, bool(AFFICHE.search(avant))


def literaux_sql(texte):
    """Yields (literal, offset) for each SQL string literal outside comments."""
    i, n = 0, len(texte)
    while i < n:
        if texte.startswith("--", i):
            j = texte.find("\n", i)
            i = n if j < 0 else j
            continue
        if texte.startswith("/*", i):
            j = texte.find("*/", i + 2)
            i = n if j < 0 else j + 2
            continue
        if texte[i] == "'":
            j, morceaux = i + 1, []
            while j < n:
                if texte[j] == "'":
                    if j + 1 < n and texte[j + 1] == "'":
                        morceaux.append("'")
                        j += 2
                        continue
                    break
                morceaux.append(texte[j])
                j += 1
            yield "".join(morceaux), i
            i = j + 1
            continue
        if texte[i] == '"':
            j = texte.find('"', i + 1)
            i = n if j < 0 else j + 1
            continue
        i += 1


def candidats_sql(chemin):
    texte = lire(chemin)
    for lit, pos in literaux_sql(texte):
        debut = texte.rfind("\n", 0, max(0, pos - 400))
        contexte = texte[debut + 1:pos]
        # Keep the texts of an error, of a message variable, or of a fixed label.
        instruction = contexte.split(";")[-1]
        message = re.search(r"\bRAISE\s+(EXCEPTION|WARNING)|MESSAGE\s*=|v_\w*(message|msg|texte|motif|avert|detail|libelle)\w*\s*(:=|=)|"
                            r"\bTHEN\s*$|\bELSE\s*$|\|\|\s*$|string_agg\s*\(\s*$|format\s*\(\s*$|"
                            r"concat(_ws)?\s*\(\s*$|\bAS\s+\w+\s*$|,\s*$|\(\s*$|=\s*$",
                            instruction, re.I)
        if not message:
            continue
        if re.search(r"RAISE\s+(NOTICE|WARNING)", instruction, re.I):
            continue
        s = lit.strip()
        if " " not in s and not re.search(r"[À-ÿ]", s):
            if not (s[:1].isupper() and s[1:].islower() and s.isalpha()):
                continue
        if not est_affichable(lit):
            continue
        yield lit


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--manquants", nargs="+", metavar="TABLE",
                    help="print only the texts absent from these translation tables")
    ap.add_argument("--origine", action="store_true", help="print the first file of each text after a tab")
    ap.add_argument("--plateformes", action="store_true",
                    help="print the texts (self-test journal lines and translation tables included) that "
                         "name a platform the product does not use, with their file; exit status 1 if any")
    args = ap.parse_args()
    if not os.path.isdir("sql") or not os.path.isdir("ui"):
        sys.exit("extraire_textes.py : lancer depuis la racine du dépôt.")

    vus, ordre = {}, []

    def ajouter(t, chemin):
        t = t.strip()
        if "\n" in t or "\r" in t:
            for ligne in re.split(r"[\r\n]+", t):
                if est_affichable(ligne):
                    ajouter(ligne, chemin)
            return
        if not t or t in vus or not re.search(r"[A-Za-zÀ-ÿ]{2,}", t):
            return
        vus[t] = chemin
        ordre.append(t)

    def ajouter_texte(t, chemin):
        if re.search(r"\w=|^(OK|ECHEC|INFO|ERREUR|ATTENTION)\s{2,}", t) and not args.plateformes:
            return  # self-test journal lines
        ajouter(t, chemin)
        if "&" in t and not re.search(r"&\w+;", t) and "&&" not in t:
            ajouter(t.replace("&", ""), chemin)
        if PLACEHOLDER.search(t):
            for f in fragments(t):
                if est_affichable(f, True):
                    ajouter(f, chemin)

    deja = set()
    for dossier in ORDRE_CPP:
        if not os.path.exists(dossier):
            continue
        for f in fichiers(dossier, (".cpp", ".h")):
            if f in deja or f in FICHIERS_EXCLUS:
                continue
            deja.add(f)
            for lit, affiche in candidats_cpp(f):
                lit = legende_colonne(lit)
                if est_affichable(lit, affiche):
                    ajouter_texte(lit, f)
    for f in fichiers(DOSSIER_SQL, (".sql",)):
        for lit in candidats_sql(f):
            ajouter_texte(lit, f)

    if args.plateformes:
        for table in TABLES:
            if os.path.exists(table):
                for ligne in lire(table).splitlines():
                    if ligne.strip() and not ligne.lstrip().startswith("#"):
                        ajouter(ligne, table)
        fautes = [t for t in ordre if PLATEFORMES.search(t)]
        for t in fautes:
            print(f"{t}\t{vus[t]}")
        sys.exit(1 if fautes else 0)

    if args.manquants:
        connus = set()
        for table in args.manquants:
            for ligne in lire(table).splitlines():
                if not ligne.strip() or ligne.lstrip().startswith("#"):
                    continue
                if "*." in ligne:
                    parties = ligne.split("|")
                    cle = "|".join(parties[:2]) if len(parties) > 2 else parties[0]
                elif "|" in ligne:
                    cle = ligne.rsplit("|", 1)[0]
                else:
                    continue
                connus.add(cle.strip())
        ordre = [t for t in ordre if t not in connus]

    for t in ordre:
        print(f"{t}\t{vus[t]}" if args.origine else t)


if __name__ == "__main__":
    main()
