#include "screens/production/U_Planning.h"
#include "data/U_Data1.h"
#include "ui/Apparence.h"
#include "core/Contexte.h"
#include "ui/Controles.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"
#include "core/Requete.h"

#include <QDateEdit>
#include <QLabel>
#include <QSpinBox>

namespace {
const QColor TEXTE_FILTRE(40, 40, 40);
const int LARGEUR_EQUIPES = 420;
} // namespace

TF_Planning::TF_Planning(QWidget *AOwner) : TF_ListeBase(AOwner) {}

// Days numbered from 0 by generate_series, each passed to F_Planning_Jour: a day before
// every calendar has no planning and no row.
QString TF_Planning::TextePlanning()
{
    return QStringLiteral(
        "SELECT CAST(:p0 AS date) + n.i AS jour, j.rotation_code, j.equipe_matin, j.equipe_apres_midi, "
        "j.equipe_nuit, j.equipe_repos "
        "FROM generate_series(0, CAST(:p1 AS integer) - 1) AS n (i) "
        "CROSS JOIN LATERAL dbo.F_Planning_Jour(CAST(:p0 AS date) + n.i) j "
        "ORDER BY jour");
}

QString TF_Planning::TexteEquipes() { return QStringLiteral("SELECT code, nom, chef_equipe FROM dbo.equipes ORDER BY code"); }

const QStringList &TF_Planning::ColonnesPlanning()
{
    static const QStringList c = {QStringLiteral("jour|Date||L=200"),
                                  QStringLiteral("rotation_code|Rotation||L=80"),
                                  QStringLiteral("equipe_matin|Matin 06h-14h||L=120"),
                                  QStringLiteral("equipe_apres_midi|Après-midi 14h-22h||L=140"),
                                  QStringLiteral("equipe_nuit|Nuit 22h-06h||L=120"),
                                  QStringLiteral("equipe_repos|Repos||L=90")};
    return c;
}

const QStringList &TF_Planning::ColonnesEquipes()
{
    static const QStringList c = {QStringLiteral("code|Équipe||L=70"), QStringLiteral("nom|Nom||TL=130"),
                                  QStringLiteral("chef_equipe|Chef d'équipe||TL=180")};
    return c;
}

void TF_Planning::Construire()
{
    setWindowTitle(QStringLiteral("Planning des équipes"));
    CreerFiltres(false, 0);
    E_Du = AjouterDate(QStringLiteral("À partir du"), AujourdhuiUI());

    QLabel *l = Etiquette(P_Filtres, QStringLiteral("Nombre de jours"), TEXTE_FILTRE, false, 11, 0, 0);
    RetourLigne(l->width() + 8 + 90);
    l->move(FX, FY + 20);
    E_Jours = new QSpinBox(P_Filtres);
    E_Jours->setFont(PoliceUI(11));
    E_Jours->setAlignment(Qt::AlignCenter);
    E_Jours->setRange(JoursMin, JoursMax);
    E_Jours->setValue(JoursDefaut);
    // A number being typed reloads once it is complete (Enter or leaving the field).
    E_Jours->setKeyboardTracking(false);
    E_Jours->setGeometry(l->x() + l->width() + 8, FY + 14, 90, 34);
    connect(E_Jours, &QSpinBox::valueChanged, this, &TF_ListeBase::FiltreChange);
    FX += l->width() + 90 + 34;
    AjouterBoutonsExport();

    // Teams in a band on the right, the planning in the rest.
    QWidget *bande = Panneau(P_Corps, TAlignement::Droite, CouleurFond(), LARGEUR_EQUIPES);
    bande->setContentsMargins(8, 0, 0, 0);
    Q_Equipes = new TRequete(this, [] { return std::move(*Data1()->Ouvrir(TexteEquipes())); });
    V_Equipes = CreerGrille(bande, Q_Equipes);
    G_Equipes = V_Equipes->Grille();
    G_Equipes->DefinirParties(false, false);
    V_Equipes->DefinirChampCle(QStringLiteral("code"));

    Q = new TRequete(this, [this] { return ChargerPlanning(); });
    QWidget *planning = Panneau(P_Corps, TAlignement::Client, CouleurFond(), 0);
    V = CreerGrille(planning, Q);
    G = V->Grille();
    G->DefinirParties(false, false);
    V->DefinirChampCle(QStringLiteral("jour"));
    V->Modele()->DefinirMotifDate(QStringLiteral("jour"), QStringLiteral("dddd dd/MM/yyyy"));

    Ecouter({QStringLiteral("equipes"), QStringLiteral("rotations"), QStringLiteral("postes"), QStringLiteral("parametres")}, Q);
    Ecouter({QStringLiteral("equipes")}, Q_Equipes);
}

void TF_Planning::Initialiser(const QVariant &AParam)
{
    FParam = AParam;
    FInitialise = true;
    Rafraichir();
}

TJeuDonnees TF_Planning::ChargerPlanning()
{
    return std::move(*Data1()->Ouvrir(TextePlanning(), {DuSQL(), E_Jours->value()}));
}

void TF_Planning::Rafraichir()
{
    Q->Ouvrir();
    Q_Equipes->Ouvrir();
    PreparerColonnes(V, ColonnesPlanning());
    PreparerColonnes(V_Equipes, ColonnesEquipes());
}
