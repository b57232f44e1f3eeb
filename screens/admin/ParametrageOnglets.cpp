#include "screens/admin/ParametrageOnglets.h"

const QVector<TOngletParametrage> &OngletsParametrage()
{
    static const QVector<TOngletParametrage> onglets = {
        // Production teams and their leaders.
        {QStringLiteral("Équipes"), QStringLiteral("SELECT id, code, nom, chef_equipe FROM dbo.equipes ORDER BY code"),
         {QStringLiteral("code|Équipe||L=80"), QStringLiteral("nom|Nom||TL=200"),
          QStringLiteral("chef_equipe|Chef d'équipe||TL=240")},
         {QStringLiteral("equipes")},
         QStringLiteral("id"),
         {QStringLiteral("id")},
         {QStringLiteral("nom"), QStringLiteral("chef_equipe")}},
        // Every rotation of every dated calendar, under a heading naming the calendar,
        // its date of effect, whether it is in force today and its reason.
        {QStringLiteral("Calendrier des rotations"),
         QStringLiteral("SELECT calendrier_id, 'Calendrier du ' || to_char(date_effet, 'DD/MM/YYYY')"
                        " || CASE WHEN en_vigueur THEN '  (en vigueur)' ELSE '' END || '  -  ' || coalesce(motif, '')"
                        " AS calendrier, date_effet, date_reference, duree_jours, code, ordre,"
                        " equipe_matin AS matin, equipe_apres_midi AS apres_midi, equipe_nuit AS nuit,"
                        " equipe_repos AS repos, equipe_matin_id, equipe_apres_midi_id, equipe_nuit_id, equipe_repos_id,"
                        " cree_par_nom, cree_le"
                        " FROM dbo.V_Calendriers_Rotation ORDER BY date_effet DESC, ordre"),
         {QStringLiteral("calendrier|Calendrier||G"), QStringLiteral("code|Rotation||L=80"),
          QStringLiteral("matin|Matin 06h-14h||L=120"), QStringLiteral("apres_midi|Après-midi 14h-22h||L=140"),
          QStringLiteral("nuit|Nuit 22h-06h||L=120"), QStringLiteral("repos|Repos||L=90"),
          QStringLiteral("date_reference|Date de référence (R1)|D"), QStringLiteral("duree_jours|Jours par rotation|N0"),
          QStringLiteral("cree_par_nom|Créé par"), QStringLiteral("cree_le|Créé le|DT")},
         {QStringLiteral("rotations"), QStringLiteral("calendriers_rotation"), QStringLiteral("equipes")},
         QString(),
         {QStringLiteral("calendrier_id"), QStringLiteral("code")},
         {QStringLiteral("equipe_matin_id"), QStringLiteral("equipe_apres_midi_id"), QStringLiteral("equipe_nuit_id"),
          QStringLiteral("equipe_repos_id")}},
        // Shift times.
        {QStringLiteral("Horaires des postes"),
         QStringLiteral("SELECT id, code, libelle, heure_debut, heure_fin FROM dbo.postes ORDER BY ordre"),
         {QStringLiteral("code|Code||L=60"), QStringLiteral("libelle|Poste||TL=140"),
          QStringLiteral("heure_debut|Début|H|L=90"), QStringLiteral("heure_fin|Fin|H|L=90")},
         {QStringLiteral("postes")},
         QStringLiteral("id"),
         {QStringLiteral("id")},
         {QStringLiteral("heure_debut"), QStringLiteral("heure_fin")}},
        // Moulding lines, dryers, kilns and unstacking lines.
        {QStringLiteral("Équipements"),
         QStringLiteral("SELECT id, type, numero, libelle, ligne_associee, actif FROM dbo.equipements ORDER BY type, numero"),
         {QStringLiteral("type|Type||TL=100"), QStringLiteral("numero|N°||L=50"), QStringLiteral("libelle|Libellé||TL=220"),
          QStringLiteral("ligne_associee|Ligne associée||L=110"), QStringLiteral("actif|Actif||L=60")},
         {QStringLiteral("equipements")},
         QStringLiteral("id"),
         {QStringLiteral("id")},
         {QStringLiteral("libelle"), QStringLiteral("actif")}},
        // Technical parameters.
        {QStringLiteral("Paramètres"), QStringLiteral("SELECT cle, valeur, description FROM dbo.parametres ORDER BY cle"),
         {QStringLiteral("cle|Paramètre||L=200"), QStringLiteral("valeur|Valeur||L=200"),
          QStringLiteral("description|Description||TL=400")},
         {QStringLiteral("parametres")},
         QStringLiteral("cle"),
         {QStringLiteral("cle")},
         {QStringLiteral("valeur")}},
    };
    return onglets;
}
