#!/usr/bin/env python3
"""Tests of scripts/extraire_textes.py on a small source tree built for each case."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "extraire_textes.py")

CPP = textwrap.dedent(r'''
    // Commentaire "Texte dans un commentaire"
    void Ecran() {
        Titre->setText(QStringLiteral("Ouvrir le dossier"));
        Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Lire(:p0)"));
        AfficherEcran(QStringLiteral("TF_Dossier"), QStringLiteral("Liste des dossiers"));
        setObjectName(QStringLiteral("Panneau principal"));
        QIcon(QStringLiteral(":/icones/ICO_DOSSIER.svg"));
        const QStringList c = {QStringLiteral("palettes|Palettes dépilées|N0|S"), QStringLiteral("code|Code")};
        Erreur(QStringLiteral("Le champ « %1 » est vide.").arg(nom));
        Info(QStringLiteral("Première partie, "
                            "seconde partie."));
        Libelle->setText(Traduire(QStringLiteral("palettes")));
        const QString code = QStringLiteral("EN_COURS");
        const QString date = QStringLiteral("dd/MM/yyyy HH:mm");
        const QString cle = ini.Valeur(SERVEUR, QStringLiteral("Langue"));
        Info(QStringLiteral("Sauvegarde : ") + f + QStringLiteral("\r\nQue faire : réessayez."));
        const QString t = QStringLiteral("Déjà traduit / تمت الترجمة");
    }
''')

SQL = textwrap.dedent('''
    CREATE OR REPLACE FUNCTION dbo.P_X(v int) RETURNS void LANGUAGE plpgsql AS $$
    BEGIN
        -- 'Texte en commentaire'
        IF v < 0 THEN
            RAISE EXCEPTION USING ERRCODE = '50004', MESSAGE = 'Quantité négative interdite.';
        END IF;
        IF v > 9 THEN
            RAISE EXCEPTION USING ERRCODE = '50004',
                MESSAGE = 'Quantité (' || v || ') supérieure à l''attendu.';
        END IF;
        RAISE NOTICE 'Installation terminée sur %', v;
        EXECUTE format('ALTER TABLE dbo.x OWNER TO %I', 'proprietaire');
        PERFORM 1 FROM dbo.statuts s WHERE s.code = 'EN_COURS';
    END;
    $$;
''')


class ExtraireTextes(unittest.TestCase):
    def setUp(self):
        self.dossier = tempfile.TemporaryDirectory()
        racine = self.dossier.name
        for d in ("screens/production", "sql/cree", "ui"):
            os.makedirs(os.path.join(racine, d))
        with open(os.path.join(racine, "screens/production/Ecran.cpp"), "w", encoding="utf-8") as f:
            f.write(CPP)
        with open(os.path.join(racine, "sql/cree/100_x.sql"), "w", encoding="utf-8") as f:
            f.write(SQL)

    def tearDown(self):
        self.dossier.cleanup()

    def lancer(self, *args, cwd=None):
        r = subprocess.run([sys.executable, SCRIPT, *args], cwd=cwd or self.dossier.name,
                           capture_output=True, text=True, encoding="utf-8")
        return r.returncode, r.stdout.splitlines(), r.stderr

    def test_textes_affiches_et_exclus(self):
        rc, lignes, err = self.lancer()
        self.assertEqual(rc, 0, err)
        attendus = [
            "Ouvrir le dossier", "Liste des dossiers", "Palettes dépilées", "Code",
            "Le champ « %1 » est vide.", "Le champ «", "» est vide.",
            "Première partie, seconde partie.", "palettes", "Sauvegarde :", "Que faire : réessayez.",
            "Quantité négative interdite.", "Quantité (", ") supérieure à l'attendu.",
        ]
        for t in attendus:
            self.assertIn(t, lignes)
        exclus = [
            "Texte dans un commentaire", "SELECT * FROM dbo.P_Lire(:p0)", "TF_Dossier", "Panneau principal",
            ":/icones/ICO_DOSSIER.svg", "palettes|Palettes dépilées|N0|S", "EN_COURS", "dd/MM/yyyy HH:mm",
            "Langue", "Déjà traduit / تمت الترجمة", "Texte en commentaire", "Installation terminée sur %",
            "ALTER TABLE dbo.x OWNER TO %I", "proprietaire",
        ]
        for t in exclus:
            self.assertNotIn(t, lignes)
        self.assertEqual(len(lignes), len(set(lignes)), "doublons")

    def test_manquants_selon_les_tables(self):
        table = os.path.join(self.dossier.name, "table.txt")
        with open(table, "w", encoding="utf-8") as f:
            f.write("# en-tête\n#\n"
                    "  Ouvrir le dossier  |فتح الملف\n"
                    "# Liste des dossiers|قائمة\n"
                    "Document PDF (*.pdf)|*.pdf|ملف PDF (*.pdf)|*.pdf\n"
                    "Le champ «|الحقل «\n")
        autre = os.path.join(self.dossier.name, "autre.txt")
        with open(autre, "w", encoding="utf-8") as f:
            f.write("Code|الرمز\n")
        rc, lignes, err = self.lancer("--manquants", table, autre)
        self.assertEqual(rc, 0, err)
        self.assertNotIn("Ouvrir le dossier", lignes)
        self.assertNotIn("Le champ «", lignes)
        self.assertNotIn("Code", lignes)
        self.assertIn("Liste des dossiers", lignes)  # a commented line translates nothing
        self.assertIn("» est vide.", lignes)

    def test_plateformes_etrangeres(self):
        rc, lignes, err = self.lancer("--plateformes")
        self.assertEqual((rc, lignes), (0, []), err)
        racine = self.dossier.name
        os.makedirs(os.path.join(racine, "selftest"))
        os.makedirs(os.path.join(racine, "resources/traduction"))
        with open(os.path.join(racine, "selftest/Scenario.cpp"), "w", encoding="utf-8") as f:
            f.write(textwrap.dedent(r'''
                void S() {
                    Ecrire(QStringLiteral("OK     Temps réel (Service Broker) : %1 ms").arg(t));
                    Erreur(QStringLiteral("Le serveur PostgreSQL ne répond pas."));
                    if (m.contains(QLatin1String("[SQL Server]"))) {}
                    QStringDecoder d("Windows-1252");
                }
            '''))
        with open(os.path.join(racine, "resources/traduction/table_ar.txt"), "w", encoding="utf-8") as f:
            f.write("# Windows dans un commentaire|x\nAuthentification Windows|مصادقة Windows\nOui|نعم\n")
        with open(os.path.join(racine, "sql/cree/200_y.sql"), "w", encoding="utf-8") as f:
            f.write("DO $$ BEGIN RAISE EXCEPTION USING MESSAGE = 'Compte SQL Server refusé.'; END $$;\n")
        rc, lignes, err = self.lancer("--plateformes")
        self.assertEqual(rc, 1, err)
        fautes = sorted(l.split("\t")[0] for l in lignes)
        self.assertEqual(fautes, sorted(["OK     Temps réel (Service Broker) : %1 ms",
                                         "OK     Temps réel (Service Broker) :",
                                         "Authentification Windows|مصادقة Windows",
                                         "Compte SQL Server refusé."]))
        self.assertTrue(all("\t" in l for l in lignes))

    def test_refuse_hors_de_la_racine(self):
        with tempfile.TemporaryDirectory() as ailleurs:
            rc, lignes, err = self.lancer(cwd=ailleurs)
        self.assertNotEqual(rc, 0)
        self.assertEqual(lignes, [])
        self.assertIn("racine", err)


if __name__ == "__main__":
    unittest.main()
