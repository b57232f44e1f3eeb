#!/usr/bin/env python3
"""Tests of scripts/verifier_table.py: each kind of faulty line is reported with its
line number, sound lines (filters, %s, trimmed sides, comments) are not, and the
program's own tables pass the check."""

import os
import sys
import tempfile
import unittest

RACINE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(RACINE, 'scripts'))
import verifier_table  # noqa: E402


def verifier_textes(*textes):
    """Writes each text to a temporary table and checks them in order."""
    with tempfile.TemporaryDirectory() as dossier:
        chemins = []
        for i, texte in enumerate(textes):
            chemin = os.path.join(dossier, f't{i}.txt')
            with open(chemin, 'w', encoding='utf-8') as f:
                f.write(texte)
            chemins.append(chemin)
        problemes, comptes = verifier_table.verifier(chemins)
        nom = {c: os.path.basename(c) for c in chemins}
        for c in chemins:
            problemes = [p.replace(c, nom[c]) for p in problemes]
        return problemes, [(nom[c], n, d) for c, n, d in comptes]


class TestVerifierTable(unittest.TestCase):
    def test_lignes_fautives(self):
        # (line, expected start of the report); each table has a header comment on line 1
        cas = [
            ('Sans separateur', 'pas de séparateur'),
            ('Vide|   ', 'côté vide'),
            ('  |إلغاء', 'côté vide'),
            ('Oui|Yes', 'côté arabe sans lettre arabe'),
            ('نعم|نعم', 'lettre arabe dans le côté français'),
            ('Document PDF (*.pdf)|*.pdf', 'pas de séparateur'),
            ('Document PDF (*.pdf)|*.pdf|ملف PDF (*.pdf)', 'filtre de fichiers sans ses quatre parties'),
            ('Enregistré le %s par %s|سُجِّل في %s', 'nombre de « %s » différent'),
        ]
        for ligne, attendu in cas:
            with self.subTest(ligne=ligne):
                problemes, comptes = verifier_textes('# en-tête\n' + ligne + '\n')
                self.assertEqual(len(problemes), 1, problemes)
                self.assertTrue(problemes[0].startswith('t0.txt:2: ' + attendu), problemes[0])

    def test_lignes_saines(self):
        texte = ('# commentaire|sans effet\n'
                 '\n'
                 'Annuler|إلغاء\n'
                 '  Oui  |  نعم  \n'
                 'Accès refusé : le droit|تم رفض الوصول: الصلاحية\n'
                 'Inventaire physique du %s à 06h00|الجرد الفعلي ليوم %s على الساعة 06:00\n'
                 'Classeur Excel (*.xlsx)|*.xlsx|مصنف Excel (*.xlsx)|*.xlsx\n'
                 'Annuler|إلغاء\n')
        problemes, comptes = verifier_textes(texte)
        self.assertEqual(problemes, [])
        self.assertEqual(comptes, [('t0.txt', 6, 5)])

    def test_repetition_contradictoire(self):
        # within one table, and between the two tables (the later line wins in the program)
        problemes, _ = verifier_textes('Annuler|إلغاء\nOui|نعم\nAnnuler|ألغِ\n', 'Oui|أجل\nNon|لا\n')
        self.assertEqual(len(problemes), 2, problemes)
        self.assertTrue(problemes[0].startswith('t0.txt:3: « Annuler » déjà traduit autrement en t0.txt:1'))
        self.assertTrue(problemes[1].startswith('t1.txt:1: « Oui » déjà traduit autrement en t0.txt:2'))

    def test_tables_du_programme(self):
        dossier = os.path.join(RACINE, 'resources', 'traduction')
        chemins = [os.path.join(dossier, n) for n in ('table_ar.txt', 'table_ar_programme.txt')]
        problemes, comptes = verifier_table.verifier(chemins)
        self.assertEqual(problemes, [])
        self.assertGreater(comptes[0][1], 600)
        self.assertEqual(comptes[0][1], comptes[0][2])  # listed texts: each once


if __name__ == '__main__':
    unittest.main()
