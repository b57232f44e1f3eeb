// "Historique" tab of the production file: the status history and every recorded change
// of the file's entries with their old and new values.
#include "data/U_Data1.h"
#include "screens/production/U_Dossier.h"
#include "screens/production/U_Dossier_Requetes.h"
#include "screens/production/U_Dossier_Outils.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"
#include "core/Requete.h"

#include <QVBoxLayout>

using namespace Dossier;

namespace {
const QStringList COLONNES_HISTO = {QStringLiteral("date_action|Date|DT"),        QStringLiteral("action|Action||T"),
                                    QStringLiteral("ancien_statut|Ancien statut||T"), QStringLiteral("nouveau_statut|Nouveau statut||T"),
                                    QStringLiteral("utilisateur|Utilisateur"),    QStringLiteral("commentaire|Commentaire")};
const QStringList COLONNES_AUDIT = {QStringLiteral("date_action|Date|DT"),     QStringLiteral("utilisateur|Utilisateur"),
                                    QStringLiteral("rubrique|Rubrique||T"),    QStringLiteral("action_libelle|Action||T"),
                                    QStringLiteral("modifications|Modifications"), QStringLiteral("poste_travail|Ordinateur")};
} // namespace

QWidget *TF_Dossier::ConstruireHistorique()
{
    QVBoxLayout *page = nullptr;
    QWidget *onglet = PageDefilante(page);
    QVBoxLayout *corps = nullptr;
    page->addWidget(PanneauSection(QStringLiteral("Historique des statuts"), corps), 1);
    Q_Histo = new TRequete(this);
    V_Histo = GrillePanneau(corps, Q_Histo, 180);
    page->addWidget(PanneauSection(QStringLiteral("Saisies et corrections (anciennes et nouvelles valeurs)"), corps), 2);
    Q_Audit = new TRequete(this);
    V_Audit = GrillePanneau(corps, Q_Audit, 300);
    return onglet;
}

// Status changes and the readable journal of the file's entries (the file row's own
// changes are left out: the status history shows them), newest first.
void TF_Dossier::ChargerHistorique()
{
    const int id = FId;
    Q_Histo->DefinirChargeur([id] {
        return *Data1()->Ouvrir(DossierSql::Historique(),
                                {id});
    });
    Q_Audit->DefinirChargeur([id] {
        return *Data1()->Ouvrir(DossierSql::Journal(),
                                {id});
    });
    Q_Histo->Ouvrir();
    Q_Audit->Ouvrir();
    PreparerColonnes(V_Histo, COLONNES_HISTO);
    LargeurColonne(V_Histo, QStringLiteral("commentaire"), 330);
    PreparerColonnes(V_Audit, COLONNES_AUDIT);
    LargeurColonne(V_Audit, QStringLiteral("modifications"), 560);
}
