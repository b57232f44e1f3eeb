// Demonstration history and self-test database on copies of the installed template:
// a month generated through the server's procedures must be exactly what those
// procedures produce (file statuses and their history, computed figures, stock chain,
// journal authors), without any unexpected refusal; the same seed gives the same
// history; the self-test database holds what the self-test expects; the production
// database and databases already used are refused.
#include "BaseTest.h"
#include "base/Deploiement.h"
#include "base/Erreurs.h"
#include "demo/BaseAutoTest.h"
#include "demo/Generateur.h"
#include "demo/PreparationBase.h"

#include <QtTest>

namespace {

const QString BaseMois = QStringLiteral("ORMIZAN_ESSAI_DEMO");

TParametresConnexion Serveur()
{
    return {QStringLiteral("."), QString(), false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()};
}

TOptionsDemo Options(int jours, quint64 graine, const QDate &fin = QDate())
{
    TOptionsDemo o;
    o.jours = jours;
    o.graine = graine;
    o.fin = fin;
    o.mdpAdmin = Deploiement::MotDePasseAdminInitial();
    o.mdpComptes = QStringLiteral("essai-demo");
    return o;
}

QString Refus(const TBilanAppels &b)
{
    QStringList l;
    for (const TRefus &r : b.detailInattendus)
        l << QStringLiteral("%1 [%2] %3 (%4)").arg(r.procedure, r.etat, r.message, r.contexte);
    return l.join(QLatin1Char('\n'));
}

// Number read by a query on `d` (0 when NULL).
qint64 Nombre(TData1 &d, const QString &sql, const TParametres &p = {})
{
    return d.Valeur(sql, p).toLongLong();
}

// Digest of the business content of a database: independent of entry times, and of
// the order in which the accounts' calls interleaved (rows sorted by content; the
// history of each file in its own order).
QString Empreinte(const QString &base)
{
    TData1 d;
    ConnecterTest(d, base);
    return d.Valeur(QStringLiteral(
                        "SELECT md5(concat_ws('|',"
                        " (SELECT string_agg(x, ';' ORDER BY x) FROM (SELECT concat_ws(',', d.date_operationnelle, d.poste_id, d.equipe_id,"
                        "   d.statut, f.ligne, f.ordre, f.heure_changement, f.produit_id, f.nb_piles, f.compteur_mouleuse_sec,"
                        "   f.nb_claies_chargees, f.compteur_coupeur, f.compteur_butee, f.annule) x"
                        "   FROM dbo.fabrication f JOIN dbo.dossiers_production d ON d.id = f.dossier_id) t),"
                        " (SELECT string_agg(x, ';' ORDER BY x) FROM (SELECT concat_ws(',', d.date_operationnelle, d.poste_id, s.four,"
                        "   s.produit_id, s.nb_wagons, s.op_guid, s.annule) x"
                        "   FROM dbo.sorties_fours s JOIN dbo.dossiers_production d ON d.id = s.dossier_id) t),"
                        " (SELECT string_agg(x, ';' ORDER BY x) FROM (SELECT concat_ws(',', d.date_operationnelle, d.poste_id, p.ligne,"
                        "   p.produit_id, p.nb_palettes, p.nb_palettes_recycler) x"
                        "   FROM dbo.depilage p JOIN dbo.dossiers_production d ON d.id = p.dossier_id) t),"
                        " (SELECT string_agg(x, ';' ORDER BY x) FROM (SELECT concat_ws(',', date_heure, produit_id, nb_palettes, camion,"
                        "   commentaire, annule) x FROM dbo.expeditions) t),"
                        " (SELECT string_agg(concat_ws(',', date_operationnelle, produit_id, nb_declasses_2c, nb_casses, inv_conforme,"
                        "   inv_2c, inv_recyclage, theo_conforme, theo_2c, theo_recyclage), ';' ORDER BY date_operationnelle, produit_id)"
                        "   FROM dbo.stock_journees),"
                        " (SELECT string_agg(concat_ws(',', d.date_operationnelle, d.poste_id, v.action, v.nouveau_statut, v.utilisateur_id),"
                        "   ';' ORDER BY d.date_operationnelle, d.poste_id, v.id)"
                        "   FROM dbo.validations v JOIN dbo.dossiers_production d ON d.id = v.dossier_id)))"))
        .toString();
}

} // namespace

class TestDemo : public QObject {
    Q_OBJECT

    TBilanDemo FMois;
    qint64 FJournalAvant = 0; // last journal row of the template, before the generation
    TData1 FBase;

private Q_SLOTS:
    void initTestCase()
    {
        CloneModele(BaseMois);
        {
            TData1 d;
            ConnecterTest(d, BaseMois);
            FJournalAvant = Nombre(d, QStringLiteral("SELECT coalesce(max(id), 0) FROM dbo.journal_audit"));
        }
        FMois = GenererDemo(Serveur(), BaseMois, Options(31, 7));
        ConnecterTest(FBase, BaseMois);
    }

    void moisSansRefusInattendu()
    {
        QVERIFY2(FMois.appels.inattendus == 0, qPrintable(Refus(FMois.appels)));
        QVERIFY(FMois.appels.appels > 31 * 40);
        // The history ends the day before the server's current operational date.
        const QDate aujourdhui = FBase.Valeur(QStringLiteral("SELECT date_operationnelle FROM dbo.F_Contexte_Poste(dbo.F_Maintenant())")).toDate();
        QCOMPARE(FMois.fin, aujourdhui.addDays(-1));
        QCOMPARE(FMois.debut, FMois.fin.addDays(-30));
        // The events of a generation happened.
        QVERIFY(FMois.jourCalendrier.isValid() && FMois.jourReference.isValid());
        QVERIFY(FMois.retours > 0 || FMois.reouvertures > 0 || FMois.changementsFiliere > 0);
    }

    // A year whose corrections include one where the recount of the stop movements clears
    // the file's only warning: the chief's validation then goes through at once, as the
    // server says, instead of being expected to stop on warnings that are gone.
    void anneeSansRefusInattendu()
    {
        const QString base = QStringLiteral("ORMIZAN_ESSAI_ANNEE");
        CloneModele(base);
        const TBilanDemo b = GenererDemo(Serveur(), base, Options(365, 1, QDate(2026, 12, 15)));
        QVERIFY2(b.appels.inattendus == 0, qPrintable(Refus(b.appels)));
        QVERIFY(b.retours > 0);
    }

    void dossiersParPosteAvecLEquipeDuCalendrier()
    {
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.dossiers_production")), qint64(93));
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(DISTINCT date_operationnelle) FROM dbo.dossiers_production"
                                              " WHERE date_operationnelle BETWEEN :p0 AND :p1"),
                        {FMois.debut, FMois.fin}),
                 qint64(31));
        // Team of each file = the rotation calendar's team of its shift (the new calendar included).
        QCOMPARE(Nombre(FBase, QStringLiteral(
                                   "SELECT count(*) FROM dbo.dossiers_production d JOIN dbo.postes p ON p.id = d.poste_id"
                                   " JOIN dbo.equipes e ON e.id = d.equipe_id CROSS JOIN LATERAL dbo.F_Planning_Jour(d.date_operationnelle) j"
                                   " WHERE e.code <> CASE p.code WHEN 'M' THEN j.equipe_matin WHEN 'A' THEN j.equipe_apres_midi ELSE j.equipe_nuit END")),
                 qint64(0));
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.calendriers_rotation WHERE date_effet = :p0"),
                        {FMois.jourCalendrier}),
                 qint64(1));
        // Entries are typed by the chief and the kiln operator of the team on duty.
        QCOMPARE(Nombre(FBase, QStringLiteral(
                                   "SELECT count(*) FROM (SELECT dossier_id, saisi_par FROM dbo.fabrication UNION ALL"
                                   " SELECT dossier_id, saisi_par FROM dbo.sechage UNION ALL SELECT dossier_id, saisi_par FROM dbo.depilage) x"
                                   " JOIN dbo.dossiers_production d ON d.id = x.dossier_id JOIN dbo.equipes e ON e.id = d.equipe_id"
                                   " JOIN dbo.utilisateurs u ON u.id = x.saisi_par WHERE u.login <> 'chef.' || lower(e.code)")),
                 qint64(0));
        QCOMPARE(Nombre(FBase, QStringLiteral(
                                   "SELECT count(*) FROM dbo.sorties_fours s JOIN dbo.dossiers_production d ON d.id = s.dossier_id"
                                   " JOIN dbo.equipes e ON e.id = d.equipe_id JOIN dbo.utilisateurs u ON u.id = s.saisi_par"
                                   " WHERE u.login <> 'four.' || lower(e.code)")),
                 qint64(0));
    }

    void circuitDeValidation()
    {
        // Each file's status is the end of its history, and each history row starts where
        // the previous one ended.
        QCOMPARE(Nombre(FBase, QStringLiteral(
                                   "SELECT count(*) FROM dbo.dossiers_production d WHERE d.statut <>"
                                   " (SELECT v.nouveau_statut FROM dbo.validations v WHERE v.dossier_id = d.id ORDER BY v.id DESC LIMIT 1)")),
                 qint64(0));
        QCOMPARE(Nombre(FBase, QStringLiteral(
                                   "SELECT count(*) FROM (SELECT v.*, lag(v.nouveau_statut) OVER (PARTITION BY v.dossier_id ORDER BY v.id) AS avant,"
                                   " row_number() OVER (PARTITION BY v.dossier_id ORDER BY v.id) AS n FROM dbo.validations v) x"
                                   " WHERE (x.n = 1 AND (x.action <> 'CREATION' OR x.ancien_statut IS NOT NULL OR x.nouveau_statut <> 'DRAFT'))"
                                   "    OR (x.n > 1 AND x.ancien_statut IS DISTINCT FROM x.avant)")),
                 qint64(0));
        // Only the transitions of the circuit, each by the role it belongs to.
        QCOMPARE(Nombre(FBase, QStringLiteral(
                                   "SELECT count(*) FROM dbo.validations v JOIN dbo.utilisateurs u ON u.id = v.utilisateur_id"
                                   " JOIN dbo.roles r ON r.id = u.role_id WHERE (v.action, coalesce(v.ancien_statut, '-'), v.nouveau_statut, r.code) NOT IN ("
                                   " ('CREATION', '-', 'DRAFT', 'CHEF_POSTE'),"
                                   " ('AUTO', 'DRAFT', 'READY', 'CHEF_POSTE'), ('AUTO', 'DRAFT', 'READY', 'OPERATEUR_FOUR'),"
                                   " ('AUTO', 'READY', 'DRAFT', 'CHEF_POSTE'), ('AUTO', 'READY', 'DRAFT', 'OPERATEUR_FOUR'),"
                                   " ('VALIDATION_CHEF', 'READY', 'CHEF_VALIDATED', 'CHEF_POSTE'),"
                                   " ('VALIDATION_CHEF', 'RETURNED', 'CHEF_VALIDATED', 'CHEF_POSTE'),"
                                   " ('VALIDATION_CHEF', 'REOPENED', 'CHEF_VALIDATED', 'CHEF_POSTE'),"
                                   " ('TRANSMISSION', 'CHEF_VALIDATED', 'SUBMITTED', 'CHEF_POSTE'),"
                                   " ('VALIDATION_DIRECTION', 'SUBMITTED', 'VALIDATED_DIRECTION', 'DIRECTION'),"
                                   " ('RETOUR_CORRECTION', 'SUBMITTED', 'RETURNED', 'DIRECTION'),"
                                   " ('REOUVERTURE', 'VALIDATED_DIRECTION', 'REOPENED', 'DIRECTION'))")),
                 qint64(0));
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.validations WHERE utilisateur_id IS NULL")), qint64(0));
        // What the generator reports is what the server recorded.
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.validations WHERE action = 'RETOUR_CORRECTION'")),
                 qint64(FMois.retours));
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.validations WHERE action = 'REOUVERTURE'")),
                 qint64(FMois.reouvertures));
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.validations WHERE action = 'VALIDATION_DIRECTION'")),
                 qint64(FMois.validesDirection));
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.commentaires WHERE type = 'CORRECTION'")), qint64(FMois.retours));
        // Most files are validated by management; the last ones are still on their way.
        QVERIFY(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.dossiers_production WHERE statut = 'VALIDATED_DIRECTION'")) >= 85);
        QCOMPARE(FBase.Valeur(QStringLiteral("SELECT d.statut IN ('READY', 'DRAFT') FROM dbo.dossiers_production d"
                                             " JOIN dbo.postes p ON p.id = d.poste_id WHERE d.date_operationnelle = :p0 AND p.code = 'N'"),
                              {FMois.fin})
                     .toBool(),
                 true);
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.dossiers_production WHERE statut = 'VALIDATED_DIRECTION'"
                                              " AND (valide_chef_par IS NULL OR valide_direction_par IS NULL)")),
                 qint64(0));
        // No file went past the chief with a blocking item.
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.dossiers_production d CROSS JOIN LATERAL dbo.F_Controle_Dossier(d.id) c"
                                              " WHERE d.statut IN ('CHEF_VALIDATED', 'SUBMITTED', 'VALIDATED_DIRECTION') AND c.niveau = 'BLOQUANT'")),
                 qint64(0));
    }

    void chiffresSelonLaReferenceEnVigueur()
    {
        // Every computed record used the reference in force at its file's date (the new
        // reference from its date on) and the server's formulas.
        QCOMPARE(Nombre(FBase, QStringLiteral(
                                   "SELECT count(*) FROM dbo.fabrication f JOIN dbo.dossiers_production d ON d.id = f.dossier_id"
                                   " CROSS JOIN LATERAL dbo.F_Reference(f.produit_id, d.date_operationnelle) r"
                                   " WHERE f.reference_id <> r.id OR f.q_theorique <> f.compteur_coupeur * r.pieces_par_coupe"
                                   "    OR f.q_chargee <> f.nb_claies_chargees * r.pieces_par_claie")),
                 qint64(0));
        QCOMPARE(Nombre(FBase, QStringLiteral(
                                   "SELECT count(*) FROM dbo.depilage x JOIN dbo.dossiers_production d ON d.id = x.dossier_id"
                                   " CROSS JOIN LATERAL dbo.F_Reference(x.produit_id, d.date_operationnelle) r"
                                   " WHERE x.reference_id <> r.id OR x.nb_briques <> x.nb_palettes * r.pieces_par_palette")),
                 qint64(0));
        QCOMPARE(Nombre(FBase, QStringLiteral(
                                   "SELECT count(*) FROM dbo.sorties_fours s JOIN dbo.dossiers_production d ON d.id = s.dossier_id"
                                   " CROSS JOIN LATERAL dbo.F_Reference(s.produit_id, d.date_operationnelle) r"
                                   " WHERE s.reference_id <> r.id OR s.tonnage <> s.nb_wagons * r.tonnage_wagon")),
                 qint64(0));
        QVERIFY(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.depilage x JOIN dbo.references_production r ON r.id = x.reference_id"
                                             " WHERE r.date_effet = :p0"),
                       {FMois.jourReference})
                > 0);
        // Moulding counters close to but never above one shift; breakage of a few percent.
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM (SELECT dossier_id, ligne, sum(compteur_mouleuse_sec) s"
                                              " FROM dbo.fabrication WHERE NOT annule GROUP BY 1, 2) x WHERE x.s > 28800")),
                 qint64(0));
        const double moyenne = FBase.Valeur(QStringLiteral("SELECT avg(s) FROM (SELECT sum(compteur_mouleuse_sec) s FROM dbo.fabrication"
                                                            " WHERE NOT annule GROUP BY dossier_id, ligne) x")).toDouble();
        QVERIFY2(moyenne > 26000, qPrintable(QString::number(moyenne)));
        const double casse = FBase.Valeur(QStringLiteral("SELECT 100.0 * sum(q_theorique - q_chargee) / sum(q_theorique) FROM dbo.fabrication"
                                                          " WHERE NOT annule AND anomalie_mouleuse IS NULL")).toDouble();
        QVERIFY2(casse > 1.0 && casse < 5.0, qPrintable(QString::number(casse)));
        const double sechoir = FBase.Valeur(QStringLiteral("SELECT 100.0 * sum(q_sortie_sechoir - q_apres_tri) / sum(q_sortie_sechoir)"
                                                            " FROM dbo.sechage WHERE anomalie_sechoir IS NULL")).toDouble();
        QVERIFY2(sechoir > 0.3 && sechoir < 5.0, qPrintable(QString::number(sechoir)));
        // Several kiln exits per shift and kiln.
        QVERIFY(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.sorties_fours WHERE NOT annule")) > 93 * 2);
    }

    void chaineDesStocks()
    {
        const qint64 produits = Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.produits WHERE actif"));
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.stock_journees WHERE date_operationnelle BETWEEN :p0 AND :p1"),
                        {FMois.debut, FMois.fin}),
                 31 * produits);
        // Each day recomputed here from the day before and the day's own records.
        QCOMPARE(Nombre(FBase, QStringLiteral(
                                   "WITH j AS (SELECT s.*, lag(coalesce(s.inv_conforme, s.theo_conforme), 1, 0) OVER w AS pc,"
                                   "   lag(coalesce(s.inv_2c, s.theo_2c), 1, 0) OVER w AS p2, lag(coalesce(s.inv_recyclage, s.theo_recyclage), 1, 0) OVER w AS pr,"
                                   "   lag(s.cumul_casses, 1, 0) OVER w AS pk"
                                   "   FROM dbo.stock_journees s WINDOW w AS (PARTITION BY s.produit_id ORDER BY s.date_operationnelle)),"
                                   " f AS (SELECT j.id,"
                                   "   (SELECT coalesce(sum(x.palettes_transferees), 0) FROM dbo.depilage x JOIN dbo.dossiers_production d ON d.id = x.dossier_id"
                                   "     WHERE x.produit_id = j.produit_id AND d.date_operationnelle = j.date_operationnelle) AS dep,"
                                   "   (SELECT coalesce(sum(x.nb_palettes_recycler), 0) FROM dbo.depilage x JOIN dbo.dossiers_production d ON d.id = x.dossier_id"
                                   "     WHERE x.produit_id = j.produit_id AND d.date_operationnelle = j.date_operationnelle) AS rec_dep,"
                                   "   (SELECT coalesce(sum(e.nb_palettes), 0) FROM dbo.expeditions e WHERE NOT e.annule AND e.produit_id = j.produit_id"
                                   "     AND e.date_operationnelle = j.date_operationnelle) AS exp,"
                                   "   (SELECT coalesce(sum(e.nb_palettes), 0) FROM dbo.sorties_deuxieme_choix e WHERE NOT e.annule AND e.produit_id = j.produit_id"
                                   "     AND e.date_operationnelle = j.date_operationnelle) AS s2c,"
                                   "   (SELECT coalesce(sum(e.nb_palettes), 0) FROM dbo.recyclages e WHERE NOT e.annule AND e.produit_id = j.produit_id"
                                   "     AND e.date_operationnelle = j.date_operationnelle) AS rec FROM j)"
                                   " SELECT count(*) FROM j JOIN f ON f.id = j.id WHERE"
                                   " j.prec_conforme <> j.pc OR j.prec_2c <> j.p2 OR j.prec_recyclage <> j.pr OR j.prec_cumul_casses <> j.pk"
                                   " OR j.transferes_depilage <> f.dep OR j.recycler_depilage <> f.rec_dep OR j.charges_camion <> f.exp"
                                   " OR j.sorties_2c <> f.s2c OR j.recycles <> f.rec"
                                   " OR j.theo_conforme <> j.pc + f.dep - f.exp - j.nb_declasses_2c - j.nb_casses"
                                   " OR j.theo_2c <> j.p2 + j.nb_declasses_2c - f.s2c OR j.theo_recyclage <> j.pr + f.rec_dep - f.rec"
                                   " OR j.cumul_casses <> j.pk + j.nb_casses"
                                   " OR j.ecart_conforme IS DISTINCT FROM j.inv_conforme - j.theo_conforme"
                                   " OR j.ecart_2c IS DISTINCT FROM j.inv_2c - j.theo_2c"
                                   " OR j.ecart_recyclage IS DISTINCT FROM j.inv_recyclage - j.theo_recyclage")),
                 qint64(0));
        // Never a negative theoretical stock; the only gaps are the ones the counts meant.
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.stock_journees WHERE theo_conforme < 0 OR theo_2c < 0 OR theo_recyclage < 0")),
                 qint64(0));
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.V_Alertes_Stock")), qint64(FMois.ecartsVoulus));
        QVERIFY(FMois.ecartsVoulus >= 3); // at least the opening inventory
        QVERIFY(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.expeditions WHERE NOT annule")) > 31 * 5);
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.expeditions WHERE NOT annule")), qint64(FMois.chargements));
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT (SELECT count(*) FROM dbo.expeditions WHERE annule)"
                                              " + (SELECT count(*) FROM dbo.sorties_deuxieme_choix WHERE annule)"
                                              " + (SELECT count(*) FROM dbo.recyclages WHERE annule)")),
                 qint64(FMois.mouvementsAnnules));
    }

    void journalDesAuteurs()
    {
        // Everything written during the generation was written by a session user: nothing
        // reached the tables except through a logged-in procedure call.
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.journal_audit WHERE id > :p0 AND utilisateur_id IS NULL"),
                        {FJournalAvant}),
                 qint64(0));
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.journal_audit WHERE id > :p0 AND action IN ('ECHEC_CONNEXION', 'DELETE')"),
                        {FJournalAvant}),
                 qint64(0));
        // Each table is written by the roles whose procedures write it.
        QCOMPARE(Nombre(FBase, QStringLiteral(
                                   "SELECT count(*) FROM dbo.journal_audit j JOIN dbo.utilisateurs u ON u.id = j.utilisateur_id"
                                   " JOIN dbo.roles r ON r.id = u.role_id WHERE j.id > :p0 AND j.action IN ('INSERT', 'UPDATE') AND NOT ("
                                   " (j.table_nom IN ('fabrication', 'sechage', 'depilage', 'stock_journees', 'expeditions',"
                                   "   'sorties_deuxieme_choix', 'recyclages') AND r.code = 'CHEF_POSTE')"
                                   " OR (j.table_nom = 'sorties_fours' AND r.code IN ('CHEF_POSTE', 'OPERATEUR_FOUR'))"
                                   " OR (j.table_nom = 'dossiers_production' AND r.code IN ('CHEF_POSTE', 'OPERATEUR_FOUR', 'DIRECTION'))"
                                   " OR (j.table_nom = 'commentaires' AND r.code IN ('CHEF_POSTE', 'DIRECTION'))"
                                   " OR (j.table_nom IN ('references_production', 'calendriers_rotation', 'rotations', 'parametres', 'equipes')"
                                   "   AND r.code = 'ADMIN')"
                                   " OR (j.table_nom = 'utilisateurs' AND (r.code = 'ADMIN' OR j.enregistrement_id = u.id::text))"
                                   " OR (j.table_nom = 'stock_journees' AND r.code IN ('CHEF_POSTE', 'ADMIN')))"),
                        {FJournalAvant}),
                 qint64(0));
        // One creation row per record, by the user the record names.
        for (const char *table : {"fabrication", "sechage", "depilage", "sorties_fours", "expeditions", "sorties_deuxieme_choix",
                                  "recyclages", "stock_journees"}) {
            const QString t = QString::fromLatin1(table);
            QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.%1 x LEFT JOIN dbo.journal_audit j ON j.table_nom = '%1'"
                                                  " AND j.action = 'INSERT' AND j.enregistrement_id = x.id::text"
                                                  " WHERE j.utilisateur_id IS DISTINCT FROM x.saisi_par").arg(t)),
                     qint64(0));
            QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.journal_audit WHERE id > :p0 AND table_nom = '%1'"
                                                  " AND action = 'INSERT'").arg(t),
                            {FJournalAvant}),
                     Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.%1").arg(t)));
        }
        // Each account logged in once, after changing its first password.
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.journal_audit WHERE id > :p0 AND action = 'CONNEXION'"),
                        {FJournalAvant}),
                 qint64(ComptesDemo().size() + 1));
        QCOMPARE(Nombre(FBase, QStringLiteral("SELECT count(*) FROM dbo.utilisateurs WHERE doit_changer_mdp")), qint64(0));
    }

    void recalculDuServeurNeChangeRien()
    {
        // The server's own full recalculation of the stock chain finds nothing to change.
        const QString etat = QStringLiteral(
            "SELECT md5(string_agg(concat_ws(',', id, prec_conforme, prec_2c, prec_recyclage, prec_cumul_casses, transferes_depilage,"
            " recycler_depilage, charges_camion, sorties_2c, recycles, theo_conforme, theo_2c, theo_recyclage, cumul_casses,"
            " ecart_conforme, ecart_2c, ecart_recyclage), ';' ORDER BY id)) FROM dbo.stock_journees");
        const QString avant = FBase.Valeur(etat).toString();
        TData1 proprietaire; // an internal building block: the owner role's alone
        ConnecterProprietaire(proprietaire, BaseMois);
        proprietaire.Executer(QStringLiteral("SELECT dbo.P_Recalculer_Stocks()"));
        QCOMPARE(FBase.Valeur(etat).toString(), avant);
    }

    void memeGraineMemeHistoire()
    {
        const QDate fin = FMois.fin;
        for (const char *b : {"ORMIZAN_ESSAI_GRAINE_A", "ORMIZAN_ESSAI_GRAINE_B", "ORMIZAN_ESSAI_GRAINE_C"})
            CloneModele(QString::fromLatin1(b));
        const TBilanDemo a = GenererDemo(Serveur(), QStringLiteral("ORMIZAN_ESSAI_GRAINE_A"), Options(5, 3, fin));
        const TBilanDemo b = GenererDemo(Serveur(), QStringLiteral("ORMIZAN_ESSAI_GRAINE_B"), Options(5, 3, fin));
        const TBilanDemo c = GenererDemo(Serveur(), QStringLiteral("ORMIZAN_ESSAI_GRAINE_C"), Options(5, 4, fin));
        QVERIFY2(a.appels.inattendus + b.appels.inattendus + c.appels.inattendus == 0, qPrintable(Refus(a.appels) + Refus(c.appels)));
        QCOMPARE(a.appels.appels, b.appels.appels);
        QCOMPARE(Empreinte(QStringLiteral("ORMIZAN_ESSAI_GRAINE_A")), Empreinte(QStringLiteral("ORMIZAN_ESSAI_GRAINE_B")));
        QVERIFY(Empreinte(QStringLiteral("ORMIZAN_ESSAI_GRAINE_A")) != Empreinte(QStringLiteral("ORMIZAN_ESSAI_GRAINE_C")));
    }

    void baseDeProductionEtBaseUtiliseeRefusees_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("refusee");
        QTest::newRow("production") << "ORMIZAN" << true;
        QTest::newRow("minuscules") << "ormizan" << true;
        QTest::newRow("espaces") << " Ormizan " << true;
        QTest::newRow("essai") << "ORMIZAN_TEST" << false;
        QTest::newRow("démonstration") << "ORMIZAN_DEMO" << false;
    }
    void baseDeProductionEtBaseUtiliseeRefusees()
    {
        QFETCH(QString, base);
        QFETCH(bool, refusee);
        bool refus = false;
        try {
            RefuserBaseProduction(base);
        } catch (const EOrmizan &e) {
            refus = e.Message().contains(QLatin1String("ORMIZAN"));
        }
        QCOMPARE(refus, refusee);
    }

    void etatsDesBases()
    {
        const QString neuve = QStringLiteral("ORMIZAN_ESSAI_DEMO_NEUVE");
        CloneModele(neuve);
        QCOMPARE(EtatBase(Serveur(), neuve), EEtatBase::Vide);
        QCOMPARE(EtatBase(Serveur(), BaseMois), EEtatBase::Remplie);
        QCOMPARE(EtatBase(Serveur(), QStringLiteral("ORMIZAN_ESSAI_ABSENTE")), EEtatBase::Absente);
        // A used database is never filled again...
        QVERIFY_THROWS_EXCEPTION(EOrmizan, PreparerBaseVide(Serveur(), BaseMois, false, QString()));
        QCOMPARE(EtatBase(Serveur(), BaseMois), EEtatBase::Remplie);
        // ...unless it is recreated; an absent database is installed.
        PreparerBaseVide(Serveur(), QStringLiteral("ORMIZAN_ESSAI_GRAINE_C"), true, QString());
        QCOMPARE(EtatBase(Serveur(), QStringLiteral("ORMIZAN_ESSAI_GRAINE_C")), EEtatBase::Vide);
        // The production name is refused before anything is touched.
        QVERIFY_THROWS_EXCEPTION(EOrmizan, PreparerBaseVide(Serveur(), QStringLiteral("ormizan"), true, QString()));
    }

    void baseAutoTest()
    {
        const QString base = QStringLiteral("ORMIZAN_ESSAI_AUTOTEST");
        CloneModele(base);
        const TBilanAppels b = ConstruireBaseAutoTest(Serveur(), base, Deploiement::MotDePasseAdminInitial());
        QVERIFY2(b.inattendus == 0, qPrintable(Refus(b)));
        // The four test accounts open their session with the self-test passwords, without
        // being asked for a new one.
        const QStringList roles{QStringLiteral("CHEF_POSTE"), QStringLiteral("DIRECTION"), QStringLiteral("OPERATEUR_FOUR"),
                                QStringLiteral("ADMIN")};
        const QStringList logins{QStringLiteral("chef"), QStringLiteral("dir"), QStringLiteral("four"), QStringLiteral("admin")};
        for (int i = 0; i < logins.size(); ++i) {
            TData1 d;
            ConnecterTest(d, base);
            d.OuvrirSession(logins.at(i), Deploiement::Valeur(QStringLiteral("SELFTEST"), logins.at(i)));
            QCOMPARE(d.RoleCode, roles.at(i));
            QVERIFY(!d.DoitChangerMdp);
        }
        TData1 d;
        ConnecterTest(d, base);
        // The morning files in the states the scenarios expect.
        const QString statut = QStringLiteral("SELECT d.statut FROM dbo.dossiers_production d JOIN dbo.postes p ON p.id = d.poste_id"
                                              " WHERE d.date_operationnelle = :p0 AND p.code = 'M'");
        QCOMPARE(d.Valeur(statut, {AutoTest::DossierValide()}).toString(), QStringLiteral("VALIDATED_DIRECTION"));
        QCOMPARE(d.Valeur(statut, {AutoTest::DossierRetourne()}).toString(), QStringLiteral("RETURNED"));
        QCOMPARE(d.Valeur(statut, {AutoTest::DossierTransmis()}).toString(), QStringLiteral("SUBMITTED"));
        QCOMPARE(d.Valeur(statut, {AutoTest::DossierEnCours()}).toString(), QStringLiteral("DRAFT"));
        QCOMPARE(Nombre(d, QStringLiteral("SELECT count(*) FROM dbo.dossiers_production")), qint64(4));
        QCOMPARE(d.Valeur(QStringLiteral("SELECT date_operationnelle FROM dbo.dossiers_production WHERE statut = 'SUBMITTED' ORDER BY id DESC LIMIT 1")).toDate(),
                 AutoTest::DossierTransmis());
        QCOMPARE(Nombre(d, QStringLiteral("SELECT count(*) FROM dbo.commentaires WHERE type = 'CORRECTION'")), qint64(1));
        QCOMPARE(Nombre(d, QStringLiteral("SELECT count(*) FROM dbo.fabrication WHERE ordre = 2")), qint64(1));
        QCOMPARE(Nombre(d, QStringLiteral("SELECT count(*) FROM dbo.produits WHERE actif AND code IN ('B08', 'B12')")), qint64(2));
        // Stock days of every day from the 22nd to the 29th for both products, with
        // movements of every kind, one loading cancelled, and never a negative stock.
        QCOMPARE(Nombre(d, QStringLiteral("SELECT count(*) FROM dbo.stock_journees WHERE date_operationnelle BETWEEN :p0 AND :p1"),
                        {AutoTest::PremierJourStock(), AutoTest::DernierJourStock()}),
                 qint64(16));
        QCOMPARE(Nombre(d, QStringLiteral("SELECT count(DISTINCT type_mouvement) FROM dbo.V_Mouvements_Stock"
                                          " WHERE date_operationnelle BETWEEN '2026-10-23' AND '2026-10-29'")),
                 qint64(5));
        QCOMPARE(Nombre(d, QStringLiteral("SELECT count(*) FROM dbo.expeditions WHERE annule")), qint64(1));
        QCOMPARE(Nombre(d, QStringLiteral("SELECT count(*) FROM dbo.V_Alertes_Stock WHERE message LIKE 'Stock théorique négatif%'")), qint64(0));
        QVERIFY(Nombre(d, QStringLiteral("SELECT count(*) FROM dbo.V_Alertes_Stock WHERE date_operationnelle = '2026-10-27'")) > 0);
    }
};

QTEST_GUILESS_MAIN(TestDemo)
#include "test_demo.moc"
