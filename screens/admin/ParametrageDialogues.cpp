#include "screens/admin/ParametrageDialogues.h"
#include "core/LimitesSaisie.h"
#include "ui/Dialogue.h"

#include <QTime>

// ------------------------------------------------------------------ statements

namespace {

// Name and leader of a production team.
const QString SQL_EQUIPE = QStringLiteral("SELECT dbo.P_Admin_Modifier_Equipe(:p0, :p1, :p2)");

// The four teams of a rotation of a calendar that applies to no production file yet.
const QString SQL_ROTATION = QStringLiteral("SELECT dbo.P_Admin_Modifier_Rotation(:p0, :p1, :p2, :p3, :p4, :p5)");

// Start and end of a shift ("hh:mm").
const QString SQL_POSTE = QStringLiteral("SELECT dbo.P_Admin_Modifier_Poste(:p0, :p1, :p2)");

// Label and active flag of a piece of equipment.
const QString SQL_EQUIPEMENT = QStringLiteral("SELECT dbo.P_Admin_Modifier_Equipement(:p0, :p1, :p2)");

// Value of a technical parameter (a new key is created).
const QString SQL_PARAMETRE = QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre(:p0, :p1)");

// Teams offered in the rotation dialog.
const QString SQL_EQUIPES = QStringLiteral("SELECT id, code FROM dbo.equipes ORDER BY code");

// A new calendar from its date of effect, a copy of the one in force at that date.
const QString SQL_NOUVEAU_CALENDRIER = QStringLiteral("SELECT * FROM dbo.P_Admin_Nouveau_Calendrier(:p0, :p1, :p2, :p3)");

const int LARGEUR = 460;

QString Heure(const QVariant &v) { return v.toTime().toString(QStringLiteral("HH:mm")); }

using TResultat = std::optional<TEcriture>;

TResultat Equipe(const TLigneCapturee &l)
{
    QVector<TChamp> c = {Limite(Champ(QStringLiteral("Nom"), gcTexte, l.Valeur(QStringLiteral("nom")), true), MaxSaisie("NOM_EQUIPE")),
                         Limite(Champ(QStringLiteral("Chef d'équipe"), gcTexte, l.Valeur(QStringLiteral("chef_equipe"))), MaxSaisie("CHEF_EQUIPE"))};
    if (!Dialogue(QStringLiteral("Équipe ") + l.Valeur(QStringLiteral("code")).toString(), c, QString(), LARGEUR))
        return {};
    return TEcriture{SQL_EQUIPE, {l.Valeur(QStringLiteral("id")), c.at(0).Valeur, c.at(1).Valeur}};
}

TResultat Rotation(const TLigneCapturee &l)
{
    PJeuDonnees equipes = Data1()->Ouvrir(SQL_EQUIPES);
    QStringList libelles;
    QVariantList ids;
    for (int i = 0; i < equipes->NbLignes(); ++i) {
        libelles << QStringLiteral("Équipe ") + equipes->Valeur(i, 1).toString();
        ids << equipes->Valeur(i, 0);
    }
    const char *const positions[][2] = {{"Matin", "equipe_matin_id"},
                                        {"Après-midi", "equipe_apres_midi_id"},
                                        {"Nuit", "equipe_nuit_id"},
                                        {"Repos", "equipe_repos_id"}};
    QVector<TChamp> c;
    for (const auto &p : positions)
        c << ChampListe(QString::fromUtf8(p[0]), libelles, ids, l.Valeur(QString::fromLatin1(p[1])));
    const QString code = l.Valeur(QStringLiteral("code")).toString();
    if (!Dialogue(QStringLiteral("Rotation ") + code, c,
                  QStringLiteral("Les quatre équipes doivent être différentes.\nSeul un calendrier qui ne s'applique "
                                 "encore à aucun dossier peut être modifié ; sinon, créez un nouveau calendrier daté."),
                  LARGEUR))
        return {};
    return TEcriture{SQL_ROTATION, {l.Valeur(QStringLiteral("calendrier_id")), code, c.at(0).Valeur, c.at(1).Valeur,
                                    c.at(2).Valeur, c.at(3).Valeur}};
}

TResultat Poste(const TLigneCapturee &l)
{
    QVector<TChamp> c = {Champ(QStringLiteral("Heure de début"), gcHeure, l.Valeur(QStringLiteral("heure_debut")), true),
                         Champ(QStringLiteral("Heure de fin"), gcHeure, l.Valeur(QStringLiteral("heure_fin")), true)};
    if (!Dialogue(QStringLiteral("Poste ") + l.Valeur(QStringLiteral("libelle")).toString(), c,
                  QStringLiteral("Attention : les horaires déterminent l'affectation automatique des saisies au poste."),
                  LARGEUR))
        return {};
    return TEcriture{SQL_POSTE, {l.Valeur(QStringLiteral("id")), Heure(c.at(0).Valeur), Heure(c.at(1).Valeur)}};
}

TResultat Equipement(const TLigneCapturee &l)
{
    QVector<TChamp> c = {Limite(Champ(QStringLiteral("Libellé"), gcTexte, l.Valeur(QStringLiteral("libelle")), true), MaxSaisie("LIBELLE_EQUIPEMENT")),
                         Champ(QStringLiteral("Actif"), gcCase, l.Valeur(QStringLiteral("actif")))};
    if (!Dialogue(QStringLiteral("Équipement"), c, QString(), LARGEUR))
        return {};
    return TEcriture{SQL_EQUIPEMENT, {l.Valeur(QStringLiteral("id")), c.at(0).Valeur, c.at(1).Valeur.toBool()}};
}

TResultat Parametre(const TLigneCapturee &l)
{
    const QString cle = l.Valeur(QStringLiteral("cle")).toString();
    QVector<TChamp> c = {Limite(Champ(QStringLiteral("Valeur"), gcTexte, l.Valeur(QStringLiteral("valeur")), true), MaxSaisie("VALEUR_PARAMETRE"))};
    const QString note = l.Valeur(QStringLiteral("description")).toString() + QLatin1Char('\n')
                         + QStringLiteral("Format des dates : AAAA-MM-JJ.");
    if (!Dialogue(QStringLiteral("Paramètre ") + cle, c, note, LARGEUR))
        return {};
    return TEcriture{SQL_PARAMETRE, {cle, c.at(0).Valeur}};
}

} // namespace

std::optional<TEcriture> DialogueLigneParametrage(TNumeroOnglet onglet, const TLigneCapturee &ligne)
{
    switch (onglet) {
    case ongEquipes: return Equipe(ligne);
    case ongCalendriers: return Rotation(ligne);
    case ongPostes: return Poste(ligne);
    case ongEquipements: return Equipement(ligne);
    case ongParametres: return Parametre(ligne);
    case NB_ONGLETS: break;
    }
    return {};
}

bool CreerCalendrierRotation()
{
    const QDate dans7 = AujourdhuiServeur().addDays(7);
    TChamp duree = Champ(QStringLiteral("Durée de chaque rotation (jours)"), gcEntier, 2, true);
    duree.Min = LimiteSaisie("DUREE_ROTATION").Min;
    duree.Max = LimiteSaisie("DUREE_ROTATION").Max;
    QVector<TChamp> c = {Champ(QStringLiteral("Date d'effet (premier jour du nouveau calendrier)"), gcDate, dans7, true),
                         Champ(QStringLiteral("Date de référence (premier jour de la rotation R1)"), gcDate, dans7, true),
                         duree, Limite(Champ(QStringLiteral("Motif du changement"), gcMemo, QVariant(), true), MaxSaisie("MOTIF_CALENDRIER"))};
    if (!Dialogue(QStringLiteral("Nouveau calendrier des rotations"), c,
                  QStringLiteral("Les dossiers déjà créés gardent leur équipe ; l'ancien calendrier reste dans "
                                 "l'historique. Modifiez ensuite les rotations du nouveau calendrier (double-clic sur "
                                 "une ligne)."),
                  520))
        return false;
    Data1()->Ouvrir(SQL_NOUVEAU_CALENDRIER,
                    {DateSQL(c.at(0).Valeur.toDate()), DateSQL(c.at(1).Valeur.toDate()), c.at(2).Valeur, c.at(3).Valeur});
    return true;
}
