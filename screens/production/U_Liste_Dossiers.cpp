#include "screens/production/U_Liste_Dossiers.h"
#include "cadre/Ecrans.h"
#include "base/Erreurs.h"
#include "data/U_Data1.h"
#include "core/Contexte.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"
#include "ui/Messages.h"
#include "core/Requete.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>

namespace {
const QString STATUTS_CHEF = QStringLiteral("#CHEF");
// Opening parameters of the main window's three commands.
const QString PARAM_CHEF = QStringLiteral("CHEF");
const QString PARAM_DIRECTION = QStringLiteral("DIRECTION");
const int JOURS_LISTE = 30;
const int JOURS_DIRECTION = 365;

const QStringList LIBELLES_POSTES = {QStringLiteral("Tous"), QStringLiteral("Matin"), QStringLiteral("Après-midi"),
                                     QStringLiteral("Nuit")};
const QStringList LIBELLES_STATUTS = {
    QStringLiteral("Tous"),        QStringLiteral("À traiter (chef de poste)"),   QStringLiteral("En cours"),
    QStringLiteral("À contrôler"), QStringLiteral("Validé par le chef de poste"), QStringLiteral("Transmis à la Direction"),
    QStringLiteral("À corriger"),  QStringLiteral("Validé par la Direction"),     QStringLiteral("Réouvert")};
} // namespace

TF_Liste_Dossiers::TF_Liste_Dossiers(QWidget *AOwner) : TF_ListeBase(AOwner) {}

const QStringList &TF_Liste_Dossiers::ValeursPostes()
{
    static const QStringList v = {QString(), QStringLiteral("M"), QStringLiteral("A"), QStringLiteral("N")};
    return v;
}

const QStringList &TF_Liste_Dossiers::ValeursStatuts()
{
    static const QStringList v = {QString(),
                                  STATUTS_CHEF,
                                  QStringLiteral("DRAFT"),
                                  QStringLiteral("READY"),
                                  QStringLiteral("CHEF_VALIDATED"),
                                  QStringLiteral("SUBMITTED"),
                                  QStringLiteral("RETURNED"),
                                  QStringLiteral("VALIDATED_DIRECTION"),
                                  QStringLiteral("REOPENED")};
    return v;
}

const QStringList &TF_Liste_Dossiers::Colonnes()
{
    static const QStringList c = {
        QStringLiteral("id|N°"),
        QStringLiteral("date_operationnelle|Date|D"),
        QStringLiteral("poste|Poste||T"),
        QStringLiteral("equipe|Équipe"),
        QStringLiteral("rotation_code|Rotation"),
        QStringLiteral("statut_libelle|Statut||TL=170"),
        QStringLiteral("produit_l1|Produit L1"),
        QStringLiteral("piles_l1|Piles L1|N0|S"),
        QStringLiteral("casse_mouleuse_l1|Casse moul. L1|P|M"),
        QStringLiteral("casse_sechoir_1|Casse séch. 1|P|M"),
        QStringLiteral("produit_l2|Produit L2"),
        QStringLiteral("piles_l2|Piles L2|N0|S"),
        QStringLiteral("casse_mouleuse_l2|Casse moul. L2|P|M"),
        QStringLiteral("casse_sechoir_2|Casse séch. 2|P|M"),
        QStringLiteral("palettes|Palettes dépilées|N0|S"),
        QStringLiteral("briques_depilees|Briques dépilées|N0|S"),
        QStringLiteral("wagons_four1|Wagons F1|N0|S"),
        QStringLiteral("tonnage_four1|Tonnage F1|N3|S"),
        QStringLiteral("wagons_four2|Wagons F2|N0|S"),
        QStringLiteral("tonnage_four2|Tonnage F2|N3|S"),
        QStringLiteral("wagons_total|Wagons total|N0|S"),
        QStringLiteral("briques_total|Briques total|N0|S"),
        QStringLiteral("tonnage_total|Tonnage total|N3|S"),
        QStringLiteral("valide_chef_par_nom|Validé chef par"),
        QStringLiteral("valide_direction_par_nom|Validé Direction par"),
        QStringLiteral("nb_reouvertures|Réouv.|N0")};
    return c;
}

// The files of a period, of one shift or all (empty value), of one status, of the
// statuses a shift chief still has to act on ("#CHEF") or all (empty value); newest
// date first, shifts in code order. The texts are fixed: the filters travel as parameters.
// A filter left open adds no condition on the rows (its parameter is only compared with
// itself), so that each combination of filters keeps a plan of its own instead of one plan
// for "this shift or any" that suits neither.
QString TF_Liste_Dossiers::TexteRequete(const QString &poste, const QString &statut)
{
    QString sql = QStringLiteral("SELECT * FROM dbo.V_Dossiers WHERE date_operationnelle BETWEEN :p0 AND :p1 ");
    sql += poste.isEmpty() ? QStringLiteral("AND CAST(:p2 AS text) = :p2 ") : QStringLiteral("AND poste_code = :p2 ");
    if (statut == STATUTS_CHEF)
        sql += QStringLiteral("AND statut IN ('DRAFT', 'READY', 'CHEF_VALIDATED', 'RETURNED', 'REOPENED') "
                              "AND CAST(:p3 AS text) = :p3 ");
    else
        sql += statut.isEmpty() ? QStringLiteral("AND CAST(:p3 AS text) = :p3 ") : QStringLiteral("AND statut = :p3 ");
    return sql + QStringLiteral("ORDER BY date_operationnelle DESC, poste_code");
}

void TF_Liste_Dossiers::Construire()
{
    setWindowTitle(QStringLiteral("Liste des dossiers"));
    CreerFiltres(true, JOURS_LISTE);
    C_Poste = AjouterListe(QStringLiteral("Poste"), LIBELLES_POSTES, 0);
    C_Statut = AjouterListe(QStringLiteral("Statut"), LIBELLES_STATUTS, 0);
    B_Ouvrir = AjouterBoutonFiltre(QStringLiteral("Ouvrir"), QStringLiteral("ouvrir"), 100, [this] { OuvrirSelection(); });
    AjouterBoutonsExport();

    Q = new TRequete(this, [this] { return Charger(); });
    V = CreerGrille(P_Corps, Q);
    G = V->Grille();
    V->DefinirChampCle(QStringLiteral("id"));
    connect(V, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { OuvrirLigne(V->Modele()->LigneSource(index)); });

    Ecouter({QStringLiteral("dossiers_production"), QStringLiteral("fabrication"), QStringLiteral("sechage"),
             QStringLiteral("depilage"), QStringLiteral("sorties_fours")},
            Q);
}

void TF_Liste_Dossiers::Initialiser(const QVariant &AParam)
{
    FParam = AParam;
    const QDate aujourdhui = AujourdhuiUI();
    const QString param = AParam.isNull() ? QString() : AParam.toString().trimmed().toUpper();
    E_Du->setDate(aujourdhui.addDays(-(param == PARAM_DIRECTION ? JOURS_DIRECTION : JOURS_LISTE)));
    E_Au->setDate(aujourdhui);
    C_Poste->setCurrentIndex(0);
    int statut = 0;
    if (param == PARAM_CHEF)
        statut = int(ValeursStatuts().indexOf(STATUTS_CHEF));
    else if (param == PARAM_DIRECTION)
        statut = int(ValeursStatuts().indexOf(QStringLiteral("SUBMITTED")));
    C_Statut->setCurrentIndex(statut);
    FInitialise = true;
    Rafraichir();
}

QString TF_Liste_Dossiers::PosteChoisi() const { return ValeursPostes().value(C_Poste->currentIndex()); }

QString TF_Liste_Dossiers::StatutChoisi() const { return ValeursStatuts().value(C_Statut->currentIndex()); }

TJeuDonnees TF_Liste_Dossiers::Charger()
{
    const QString poste = PosteChoisi(), statut = StatutChoisi();
    PJeuDonnees r = Data1()->Ouvrir(TexteRequete(poste, statut), {DuSQL(), AuSQL(), poste, statut});
    return std::move(*r);
}

void TF_Liste_Dossiers::Rafraichir()
{
    // The grid keeps the selected file (by its id) across the reload.
    QElapsedTimer chrono;
    chrono.start();
    Q->Ouvrir();
    const qint64 ouverture = chrono.restart();
    PreparerColonnes(V, Colonnes());
    const qint64 colonnes = chrono.elapsed();
    if (ModeAutoTest() && ServicesPrincipal().JournalAutoTest) {
        ServicesPrincipal().JournalAutoTest(QStringLiteral("PROFIL   Liste Open %1 ms").arg(ouverture));
        ServicesPrincipal().JournalAutoTest(QStringLiteral("PROFIL   Liste Colonnes %1 ms").arg(colonnes));
    }
}

int TF_Liste_Dossiers::DossierCourant() const
{
    const int ligne = V ? V->LigneCourante() : -1;
    if (ligne < 0 || ligne >= Q->Jeu().NbLignes())
        return 0;
    return VarEntier(Q->Jeu().Valeur(ligne, QStringLiteral("id")), 0);
}

void TF_Liste_Dossiers::OuvrirSelection() { OuvrirLigne(V->LigneCourante()); }

void TF_Liste_Dossiers::OuvrirLigne(int ligneSource)
{
    if (ligneSource < 0 || ligneSource >= Q->Jeu().NbLignes())
        return;
    const int id = VarEntier(Q->Jeu().Valeur(ligneSource, QStringLiteral("id")), 0);
    const auto ouvrir = ServicesPrincipal().OuvrirDossier;
    if (id <= 0 || !ouvrir)
        return;
    try {
        ouvrir(id);
    } catch (const std::exception &e) {
        Erreur(MessageErreur(e));
    }
}
