#include "screens/admin/ParametrageDialogues.h"
#include "data/U_Data1.h"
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

void Equipe(const TJeuDonnees &j, int l)
{
    QVector<TChamp> c = {Limite(Champ(QStringLiteral("Nom"), gcTexte, j.Valeur(l, QStringLiteral("nom")), true), 100),
                         Limite(Champ(QStringLiteral("Chef d'équipe"), gcTexte, j.Valeur(l, QStringLiteral("chef_equipe"))), 100)};
    if (Dialogue(QStringLiteral("Équipe ") + j.Valeur(l, QStringLiteral("code")).toString(), c, QString(), LARGEUR))
        Data1()->Executer(SQL_EQUIPE, {j.Valeur(l, QStringLiteral("id")), c.at(0).Valeur, c.at(1).Valeur});
}

void Rotation(const TJeuDonnees &j, int l)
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
        c << ChampListe(QString::fromUtf8(p[0]), libelles, ids, j.Valeur(l, QString::fromLatin1(p[1])));
    const QString code = j.Valeur(l, QStringLiteral("code")).toString();
    if (Dialogue(QStringLiteral("Rotation ") + code, c,
                 QStringLiteral("Les quatre équipes doivent être différentes.\nSeul un calendrier qui ne s'applique "
                                "encore à aucun dossier peut être modifié ; sinon, créez un nouveau calendrier daté."),
                 LARGEUR))
        Data1()->Executer(SQL_ROTATION, {j.Valeur(l, QStringLiteral("calendrier_id")), code, c.at(0).Valeur,
                                         c.at(1).Valeur, c.at(2).Valeur, c.at(3).Valeur});
}

void Poste(const TJeuDonnees &j, int l)
{
    QVector<TChamp> c = {Champ(QStringLiteral("Heure de début"), gcHeure, j.Valeur(l, QStringLiteral("heure_debut")), true),
                         Champ(QStringLiteral("Heure de fin"), gcHeure, j.Valeur(l, QStringLiteral("heure_fin")), true)};
    if (Dialogue(QStringLiteral("Poste ") + j.Valeur(l, QStringLiteral("libelle")).toString(), c,
                 QStringLiteral("Attention : les horaires déterminent l'affectation automatique des saisies au poste."),
                 LARGEUR))
        Data1()->Executer(SQL_POSTE, {j.Valeur(l, QStringLiteral("id")), Heure(c.at(0).Valeur), Heure(c.at(1).Valeur)});
}

void Equipement(const TJeuDonnees &j, int l)
{
    QVector<TChamp> c = {Limite(Champ(QStringLiteral("Libellé"), gcTexte, j.Valeur(l, QStringLiteral("libelle")), true), 50),
                         Champ(QStringLiteral("Actif"), gcCase, j.Valeur(l, QStringLiteral("actif")))};
    if (Dialogue(QStringLiteral("Équipement"), c, QString(), LARGEUR))
        Data1()->Executer(SQL_EQUIPEMENT, {j.Valeur(l, QStringLiteral("id")), c.at(0).Valeur, c.at(1).Valeur.toBool()});
}

void Parametre(const TJeuDonnees &j, int l)
{
    const QString cle = j.Valeur(l, QStringLiteral("cle")).toString();
    QVector<TChamp> c = {Limite(Champ(QStringLiteral("Valeur"), gcTexte, j.Valeur(l, QStringLiteral("valeur")), true), 200)};
    const QString note = j.Valeur(l, QStringLiteral("description")).toString() + QLatin1Char('\n')
                         + QStringLiteral("Format des dates : AAAA-MM-JJ.");
    if (Dialogue(QStringLiteral("Paramètre ") + cle, c, note, LARGEUR))
        Data1()->Executer(SQL_PARAMETRE, {cle, c.at(0).Valeur});
}

} // namespace

void ModifierLigneParametrage(TNumeroOnglet onglet, const TJeuDonnees &jeu, int ligne)
{
    switch (onglet) {
    case ongEquipes: Equipe(jeu, ligne); break;
    case ongCalendriers: Rotation(jeu, ligne); break;
    case ongPostes: Poste(jeu, ligne); break;
    case ongEquipements: Equipement(jeu, ligne); break;
    case ongParametres: Parametre(jeu, ligne); break;
    case NB_ONGLETS: break;
    }
}

bool CreerCalendrierRotation()
{
    const QDate dans7 = AujourdhuiServeur().addDays(7);
    TChamp duree = Champ(QStringLiteral("Durée de chaque rotation (jours)"), gcEntier, 2, true);
    duree.Min = 1;
    duree.Max = 30;
    QVector<TChamp> c = {Champ(QStringLiteral("Date d'effet (premier jour du nouveau calendrier)"), gcDate, dans7, true),
                         Champ(QStringLiteral("Date de référence (premier jour de la rotation R1)"), gcDate, dans7, true),
                         duree, Limite(Champ(QStringLiteral("Motif du changement"), gcMemo, QVariant(), true), 300)};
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
