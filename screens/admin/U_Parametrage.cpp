#include "screens/admin/U_Parametrage.h"
#include "cadre/Theme.h"
#include "screens/admin/OutilsAdmin.h"
#include "screens/admin/ParametrageDialogues.h"
#include "ui/Application.h"
#include "ui/Controles.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"
#include "ui/Messages.h"
#include "ui/VerificationLigne.h"
#include "core/Requete.h"

#include <QPushButton>
#include <QTabWidget>

void TF_Parametrage::Construire()
{
    setWindowTitle(QStringLiteral("Équipes et rotations"));
    CreerFiltres(false, 0);
    B_Modifier = AjouterBoutonFiltre(QStringLiteral("Modifier la ligne sélectionnée"), QStringLiteral("modifier"), 0,
                                     [this] { ModifierLigne(); });
    AjouterBoutonsExport();
    B_Calendrier = AjouterBoutonFiltre(QStringLiteral("Nouveau calendrier"), QStringLiteral("calendrier"), 0,
                                       [this] { NouveauCalendrier(); });

    Pages = new QTabWidget(P_Corps);
    Aligner(Pages, TAlignement::Client);
    const QVector<TOngletParametrage> &onglets = OngletsParametrage();
    for (int i = 0; i < NB_ONGLETS; ++i) {
        const TOngletParametrage &o = onglets.at(i);
        auto *page = new QWidget;
        auto *marges = new TDispositionAlignee(page);
        marges->setContentsMargins(0, 6, 0, 0);
        Pages->addTab(page, o.Titre);
        O[i].Q = RequeteEcran(this, o.Sql);
        O[i].V = CreerGrille(page, O[i].Q);
        if (!o.ChampCle.isEmpty())
            O[i].V->DefinirChampCle(o.ChampCle);
        SansPied(O[i].V);
        SansBoiteGroupes(O[i].V);
        connect(O[i].V, &QAbstractItemView::doubleClicked, this, [this] { ModifierLigne(); });
        Ecouter(o.Tables, O[i].Q);
    }
    ThemeEcran(Pages);
    AjusterOnglets(Pages);
}

void TF_Parametrage::Initialiser(const QVariant &AParam)
{
    FParam = AParam;
    Rafraichir();
    FInitialise = true;
}

void TF_Parametrage::Rafraichir()
{
    const QVector<TOngletParametrage> &onglets = OngletsParametrage();
    for (int i = 0; i < NB_ONGLETS; ++i) {
        O[i].Q->Ouvrir(); // reopened in place: each grid keeps its current row
        PreparerColonnes(O[i].V, onglets.at(i).Colonnes);
    }
    O[ongCalendriers].V->expandAll();
}

TGrille *TF_Parametrage::GrilleExport()
{
    const int i = Pages ? Pages->currentIndex() : -1;
    return i >= 0 && i < NB_ONGLETS ? O[i].V->Grille() : nullptr;
}

void TF_Parametrage::AllerOnglet(int I)
{
    if (I >= 0 && I < NB_ONGLETS)
        Pages->setCurrentIndex(I);
}

void TF_Parametrage::ModifierLigne()
{
    const int i = Pages->currentIndex();
    if (i < 0 || i >= NB_ONGLETS)
        return;
    const int ligne = LigneFocalisee(O[i].V);
    if (ligne < 0) {
        Info(QStringLiteral("Sélectionnez une ligne."));
        return;
    }
    // The dialog works on the row as it is now; the grid may be reloaded while it is open.
    const TOngletParametrage &o = OngletsParametrage().at(i);
    const TLigneCapturee capture(O[i].Q->Jeu(), ligne, o.Cle, o.Suivis);
    ExecuterProtege([&] {
        const std::optional<TEcriture> ecriture = DialogueLigneParametrage(TNumeroOnglet(i), capture);
        if (!ecriture)
            return;
        O[i].Q->Ouvrir();
        if (LigneToujoursValable(capture, O[i].Q->Jeu()))
            Data1()->Executer(ecriture->Sql, ecriture->Parametres);
    });
    // Confirmed, cancelled or refused: the grids show the stored values.
    Recharger();
}

void TF_Parametrage::NouveauCalendrier()
{
    bool cree = false;
    if (!ExecuterProtege([&] { cree = CreerCalendrierRotation(); }) || !cree)
        return;
    AllerOnglet(ongCalendriers);
    Recharger();
}
