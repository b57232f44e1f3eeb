#include "screens/admin/U_Utilisateurs.h"
#include "core/LimitesSaisie.h"
#include "screens/admin/OutilsAdmin.h"
#include "ui/Apparence.h"
#include "ui/Application.h"
#include "ui/Controles.h"
#include "ui/Dialogue.h"
#include "ui/Grille.h"
#include "ui/VerificationLigne.h"
#include "ui/GrilleColonnes.h"
#include "core/Requete.h"
#include "base/U_Langue.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// ------------------------------------------------------------------ statements

namespace {

// Profiles in id order, for the profile list and the account dialog.
const QString SQL_ROLES = QStringLiteral("SELECT id, libelle FROM dbo.roles ORDER BY id");

// Accounts with their profile and latest log-in (the view never exposes the password).
const QString SQL_UTILISATEURS = QStringLiteral("SELECT * FROM dbo.V_Utilisateurs ORDER BY role_id, login");

// Every right of the system in catalogue order, with whether profile :p0 holds it.
const QString SQL_DROITS_PROFIL = QStringLiteral(
    "SELECT d.code, d.module, d.libelle, CASE WHEN rd.id IS NULL THEN 0 ELSE 1 END AS accorde "
    "FROM dbo.droits d LEFT JOIN dbo.role_droits rd ON rd.droit_code = d.code AND rd.role_id = :p0 "
    "ORDER BY d.ordre");

// Grants (:p2 true) or withdraws a right of a profile; the server refuses withdrawing
// the users' administration from one's own profile.
const QString SQL_DROIT_ROLE = QStringLiteral("SELECT dbo.P_Admin_Droit_Role(:p0, :p1, :p2)");

// Creates (:p0 Null) or updates an account; an empty password keeps the stored one.
const QString SQL_ENREGISTRER = QStringLiteral(
    "SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(:p0, :p1, :p2, :p3, :p4, :p5)");

const QStringList COLONNES = {
    QStringLiteral("login|Identifiant||L=110"),
    QStringLiteral("nom_complet|Nom complet||L=200"),
    QStringLiteral("role_libelle|Profil||TL=150"),
    QStringLiteral("actif|Actif||L=60"),
    QStringLiteral("doit_changer_mdp|Mdp à changer||L=100"),
    QStringLiteral("derniere_connexion|Dernière connexion|DT|L=140"),
    QStringLiteral("date_cr|Créé le|DT|L=130"),
};

const int HAUTEUR_DROIT = 22;
const int PROFIL_PAR_DEFAUT = 3;

} // namespace

// ------------------------------------------------------------------ building

void TF_Utilisateurs::Construire()
{
    setWindowTitle(QStringLiteral("Utilisateurs et droits"));
    CreerFiltres(false, 0);
    B_Nouveau = AjouterBoutonFiltre(QStringLiteral("Nouvel utilisateur"), QStringLiteral("ajouter"), 0,
                                    [this] { NouvelUtilisateur(); });
    B_Modifier = AjouterBoutonFiltre(QStringLiteral("Modifier"), QStringLiteral("modifier"), 0,
                                     [this] { ModifierUtilisateur(); });
    AjouterBoutonsExport();

    CreerPanneauDroits();
    Q = RequeteEcran(this, SQL_UTILISATEURS);
    V = CreerGrille(P_Corps, Q);
    SansPied(V);
    connect(V, &QAbstractItemView::doubleClicked, this, [this] { ModifierUtilisateur(); });

    Ecouter({QStringLiteral("utilisateurs")}, Q);
    EcouterAction({QStringLiteral("role_droits")}, [this] { ChargerDroits(); });
}

void TF_Utilisateurs::CreerPanneauDroits()
{
    QWidget *panneau = Panneau(P_Corps, TAlignement::Droite, Qt::white, 620);
    Panneau(P_Corps, TAlignement::Droite, CouleurFond(), 8); // gap between the grid and the panel
    auto *d = new QVBoxLayout(panneau);
    d->setContentsMargins(16, 12, 16, 12);
    d->setSpacing(10);

    auto *titre = new QLabel(QStringLiteral("Droits par profil"), panneau);
    titre->setFont(PoliceUI(12, true));
    d->addWidget(titre);

    auto *ligne = new QHBoxLayout;
    auto *profil = new QLabel(QStringLiteral("Profil"), panneau);
    profil->setFont(PoliceUI(11));
    C_Role = new QComboBox(panneau);
    C_Role->setFont(PoliceUI(11));
    C_Role->setMinimumWidth(260);
    ligne->addWidget(profil);
    ligne->addWidget(C_Role);
    ligne->addStretch(1);
    d->addLayout(ligne);

    L_Droits = new QListWidget(panneau);
    L_Droits->setUniformItemSizes(true);
    d->addWidget(L_Droits, 1);

    auto *note = new QLabel(QStringLiteral("Les changements de droits s'appliquent à la prochaine connexion."), panneau);
    note->setWordWrap(true);
    QPalette p = note->palette();
    p.setColor(QPalette::WindowText, CouleurGrise());
    note->setPalette(p);
    d->addWidget(note);

    connect(C_Role, &QComboBox::currentIndexChanged, this, [this] {
        if (!FChargementDroits)
            ExecuterProtege([this] { ChargerDroits(); });
    });
    connect(L_Droits, &QListWidget::itemChanged, this, &TF_Utilisateurs::DroitCoche);
}

// ------------------------------------------------------------------ data

void TF_Utilisateurs::Initialiser(const QVariant &AParam)
{
    FParam = AParam;
    PJeuDonnees roles = Data1()->Ouvrir(SQL_ROLES);
    FRoles.clear();
    FRolesLib.clear();
    FChargementDroits = true;
    C_Role->clear();
    for (int i = 0; i < roles->NbLignes(); ++i) {
        FRoles << roles->Valeur(i, 0).toInt();
        FRolesLib << roles->Valeur(i, 1).toString();
        C_Role->addItem(Traduire(FRolesLib.last()));
    }
    C_Role->setCurrentIndex(FRoles.isEmpty() ? -1 : 0);
    FChargementDroits = false;
    Rafraichir();
    FInitialise = true;
}

void TF_Utilisateurs::Rafraichir()
{
    Q->Ouvrir();
    PreparerColonnes(V, COLONNES);
    ChargerDroits();
}

TGrille *TF_Utilisateurs::GrilleExport() { return V ? V->Grille() : nullptr; }

int TF_Utilisateurs::RoleChoisi() const
{
    const int i = C_Role ? C_Role->currentIndex() : -1;
    return i >= 0 && i < FRoles.size() ? FRoles.at(i) : 0;
}

void TF_Utilisateurs::ChargerDroits()
{
    const int role = RoleChoisi();
    PJeuDonnees r = role > 0 ? Data1()->Ouvrir(SQL_DROITS_PROFIL, {role}) : PJeuDonnees(new TJeuDonnees);
    FChargementDroits = true;
    L_Droits->clear();
    FDroits.clear();
    for (int i = 0; i < r->NbLignes(); ++i) {
        FDroits << r->Valeur(i, QStringLiteral("code")).toString();
        auto *item = new QListWidgetItem(Traduire(r->Valeur(i, QStringLiteral("module")).toString())
                                         + QStringLiteral(" - ")
                                         + Traduire(r->Valeur(i, QStringLiteral("libelle")).toString()));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(r->Valeur(i, QStringLiteral("accorde")).toInt() == 1 ? Qt::Checked : Qt::Unchecked);
        item->setSizeHint(QSize(0, HAUTEUR_DROIT));
        L_Droits->addItem(item);
    }
    FChargementDroits = false;
}

// ------------------------------------------------------------------ changes

void TF_Utilisateurs::DroitCoche(QListWidgetItem *item)
{
    if (FChargementDroits)
        return;
    const int i = L_Droits->row(item);
    if (i < 0 || i >= FDroits.size())
        return;
    const int role = RoleChoisi();
    const QString code = FDroits.at(i);
    const bool accorde = item->checkState() == Qt::Checked;
    const bool fait = ExecuterProtege([&] { Data1()->Executer(SQL_DROIT_ROLE, {role, code, accorde}); });
    // A refusal puts the stored state back (once the check list's own signal is over).
    if (!fait)
        QMetaObject::invokeMethod(this, [this] { ExecuterProtege([this] { ChargerDroits(); }); }, Qt::QueuedConnection);
}

void TF_Utilisateurs::NouvelUtilisateur() { EditerUtilisateur(TLigneCapturee()); }

void TF_Utilisateurs::ModifierUtilisateur()
{
    const int ligne = LigneFocalisee(V);
    if (ligne >= 0)
        EditerUtilisateur(TLigneCapturee(Q->Jeu(), ligne, {QStringLiteral("id")},
                                         {QStringLiteral("login"), QStringLiteral("nom_complet"),
                                          QStringLiteral("role_id"), QStringLiteral("actif")}));
}

// The account dialog (an empty row: a new account). The account edited is the one
// captured when the dialog opened, whatever the grid shows when it closes. The password
// typed lives only in the dialog's fields and the call's parameters: it is never shown
// again nor kept.
void TF_Utilisateurs::EditerUtilisateur(const TLigneCapturee &compte)
{
    const bool nouveau = compte.Vide();
    QVariantList ids;
    for (int id : FRoles)
        ids << id;
    auto valeur = [&](const char *champ, const QVariant &defaut) {
        return nouveau ? defaut : compte.Valeur(QString::fromLatin1(champ));
    };
    QVector<TChamp> champs = {
        Limite(Champ(QStringLiteral("Identifiant"), gcTexte, valeur("login", QVariant()), true), MaxSaisie("LOGIN")),
        Limite(Champ(QStringLiteral("Nom complet"), gcTexte, valeur("nom_complet", QVariant()), true), MaxSaisie("NOM_COMPLET")),
        ChampListe(QStringLiteral("Profil"), FRolesLib, ids, valeur("role_id", PROFIL_PAR_DEFAUT)),
        Champ(QStringLiteral("Compte actif"), gcCase, valeur("actif", true)),
        Champ(nouveau ? QStringLiteral("Mot de passe initial") : QStringLiteral("Nouveau mot de passe"), gcMotDePasse,
              QVariant(), nouveau),
    };
    const QString titre = nouveau ? QStringLiteral("Nouvel utilisateur") : QStringLiteral("Modifier l'utilisateur");
    const QString note = nouveau
        ? QStringLiteral("L'utilisateur devra changer son mot de passe à la première connexion.")
        : QStringLiteral("Laisser le mot de passe vide pour le conserver. Un nouveau mot de passe devra être changé "
                         "à la prochaine connexion.");
    if (!Dialogue(titre, champs, note, 460))
        return;
    const TParametres parametres = {compte.Cle(), champs.at(0).Valeur, champs.at(1).Valeur, champs.at(2).Valeur,
                                    champs.at(3).Valeur.toBool(), champs.at(4).Valeur.toString()};
    champs[4].Valeur.clear();
    // The account as it stands now on the server: gone or changed meanwhile is told first.
    bool valable = nouveau;
    if (!nouveau)
        ExecuterProtege([&] {
            Q->Ouvrir();
            valable = LigneToujoursValable(compte, Q->Jeu());
        });
    if (valable)
        ExecuterProtege([&] { Data1()->Ouvrir(SQL_ENREGISTRER, parametres); });
    // Accepted or refused, the grid and the rights show the stored state.
    Recharger();
}
