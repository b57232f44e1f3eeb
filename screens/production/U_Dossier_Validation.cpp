// "Contrôle et validation" tab of the production file: the control list, the buttons of
// the validation circuit with their dialogs, and the comments of the file.
#include "base/Erreurs.h"
#include "core/LimitesSaisie.h"
#include "data/U_Data1.h"
#include "screens/production/U_Dossier.h"
#include "screens/production/U_Dossier_Requetes.h"
#include "screens/production/U_Dossier_Outils.h"
#include "ui/Controles.h"
#include "ui/Dialogue.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"
#include "ui/Messages.h"
#include "core/Requete.h"
#include "base/U_Langue.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Dossier;

namespace {

const QStringList COLONNES_CONTROLE = {QStringLiteral("rubrique|Rubrique||T"), QStringLiteral("niveau|Niveau||T"),
                                       QStringLiteral("message|Message")};
const QStringList COLONNES_COMMENTAIRES = {QStringLiteral("date_commentaire|Date|DT"), QStringLiteral("type|Type||T"),
                                           QStringLiteral("section|Rubrique||T"), QStringLiteral("texte|Commentaire"),
                                           QStringLiteral("auteur|Auteur")};

void ProblemeRechargement(const QString &probleme)
{
    if (!probleme.isEmpty())
        Erreur(QStringLiteral("L'action est enregistrée sur le serveur, mais l'écran n'a pas pu être rechargé :\n")
               + probleme + QStringLiteral("\n\nFermez puis rouvrez le dossier pour voir son état."));
}

} // namespace

QWidget *TF_Dossier::ConstruireControle()
{
    QVBoxLayout *page = nullptr;
    QWidget *onglet = PageDefilante(page);
    QVBoxLayout *corps = nullptr;

    page->addWidget(PanneauSection(QStringLiteral("Liste de contrôle du dossier"), corps), 2);
    Q_Controle = new TRequete(this);
    V_Controle = GrillePanneau(corps, Q_Controle, 170);

    page->addWidget(PanneauSection(QStringLiteral("Circuit de validation"), corps));
    auto *rang = new QWidget;
    auto *h = new QHBoxLayout(rang);
    h->setContentsMargins(0, 0, 0, 0);
    B_ValiderChef = Bouton(nullptr, QStringLiteral("Valider le dossier"), 0, [this] { ValiderChef(); }, QStringLiteral("valider"));
    B_Transmettre = Bouton(nullptr, QStringLiteral("Transmettre à la Direction"), 0, [this] { Transmettre(); },
                           QStringLiteral("transmettre"));
    B_ValiderDir = Bouton(nullptr, QStringLiteral("Validation définitive"), 0, [this] { ValiderDirection(); },
                          QStringLiteral("valider"));
    B_Retourner = Bouton(nullptr, QStringLiteral("Retourner pour correction"), 0, [this] { RetournerCorrection(); },
                         QStringLiteral("retour"));
    B_Reouvrir = Bouton(nullptr, QStringLiteral("Réouvrir le dossier"), 0, [this] { Reouvrir(); }, QStringLiteral("reouvrir"));
    B_Observation = Bouton(nullptr, QStringLiteral("Ajouter une observation"), 0, [this] { AjouterObservation(); },
                           QStringLiteral("commentaire"));
    for (QPushButton *b : {B_ValiderChef, B_Transmettre, B_ValiderDir, B_Retourner, B_Reouvrir, B_Observation})
        h->addWidget(b);
    h->addStretch();
    corps->addWidget(rang);

    page->addWidget(PanneauSection(QStringLiteral("Commentaires et demandes de correction"), corps), 2);
    Q_Commentaires = new TRequete(this);
    V_Commentaires = GrillePanneau(corps, Q_Commentaires, 170);
    return onglet;
}

// Which circuit buttons are offered, and in which order, from the rights and the status.
void TF_Dossier::AppliquerBoutonsCircuit()
{
    TData1 *d = Data1();
    auto droit = [d](const char *c) { return d && d->ADroit(QString::fromLatin1(c)); };
    const QString s = FStatut;
    B_ValiderChef->setVisible(droit("VALIDATION_CHEF")
                              && (s == QLatin1String("DRAFT") || s == QLatin1String("READY")
                                  || s == QLatin1String("RETURNED") || s == QLatin1String("REOPENED")));
    B_Transmettre->setVisible(droit("VALIDATION_CHEF") && s == QLatin1String("CHEF_VALIDATED"));
    B_ValiderDir->setVisible(droit("VALIDATION_DIRECTION") && s == QLatin1String("SUBMITTED"));
    B_Retourner->setVisible(droit("VALIDATION_DIRECTION") && s == QLatin1String("SUBMITTED"));
    B_Reouvrir->setVisible(droit("REOUVERTURE") && s == QLatin1String("VALIDATED_DIRECTION"));
    B_Observation->setVisible(true);

    QList<QPushButton *> ordre = {B_ValiderChef, B_Transmettre, B_ValiderDir, B_Retourner, B_Reouvrir, B_Observation};
    if (!B_Transmettre->isHidden() && B_ValiderChef->isHidden())
        ordre.move(ordre.indexOf(B_Transmettre), 0);
    if (!B_Reouvrir->isHidden() && B_Retourner->isHidden())
        ordre.move(ordre.indexOf(B_Reouvrir), 0);
    auto *h = static_cast<QHBoxLayout *>(B_ValiderChef->parentWidget()->layout());
    for (QPushButton *b : ordre)
        h->removeWidget(b);
    for (int i = 0; i < ordre.size(); ++i)
        h->insertWidget(i, ordre.at(i));
}

// The control list of the file, as the server computes it.
void TF_Dossier::ChargerControle()
{
    const int id = FId;
    Q_Controle->DefinirChargeur([id] {
        return *Data1()->Ouvrir(
            DossierSql::Controle(), {id});
    });
    Q_Controle->Ouvrir();
    PreparerColonnes(V_Controle, COLONNES_CONTROLE);
    LargeurColonne(V_Controle, QStringLiteral("rubrique"), 200);
    LargeurColonne(V_Controle, QStringLiteral("niveau"), 130);
    LargeurColonne(V_Controle, QStringLiteral("message"), 580);
}

// The file's comments with their author, newest first.
void TF_Dossier::ChargerCommentaires()
{
    const int id = FId;
    Q_Commentaires->DefinirChargeur([id] {
        return *Data1()->Ouvrir(DossierSql::Commentaires(),
                                {id});
    });
    Q_Commentaires->Ouvrir();
    PreparerColonnes(V_Commentaires, COLONNES_COMMENTAIRES);
    LargeurColonne(V_Commentaires, QStringLiteral("texte"), 480);
}

int TF_Dossier::NbCommentaires()
{
    if (!FGrillesAJour && FId > 0) {
        TDrapeau chargement(FChargement);
        ChargerGrilles();
    }
    return Q_Commentaires->Jeu().NbLignes();
}

// ---------------------------------------------------------------- circuit

void TF_Dossier::ValiderChef()
{
    bool nonEnregistre = false;
    for (int n = 1; n <= 2; ++n)
        nonEnregistre = nonEnregistre || FabNonEnregistree(n) || Sec[n - 1].Modifie || Dep[n - 1].Modifie;
    if (nonEnregistre) {
        Attention(QStringLiteral("Des rubriques contiennent des modifications non enregistrées. Enregistrez-les avant de valider."));
        return;
    }
    QString bloquants, avertissements;
    if (!Protege([&] {
            ChargerControle();
            const TJeuDonnees &j = Q_Controle->Jeu();
            for (int i = 0; i < j.NbLignes(); ++i) {
                const QString niveau = j.Valeur(i, QStringLiteral("niveau")).toString();
                const QString ligne = QStringLiteral("\n - ") + j.Valeur(i, QStringLiteral("rubrique")).toString()
                                      + QStringLiteral(" : ") + j.Valeur(i, QStringLiteral("message")).toString();
                if (niveau == QLatin1String("BLOQUANT"))
                    bloquants += ligne;
                else if (niveau == QLatin1String("AVERTISSEMENT"))
                    avertissements += ligne;
            }
        }))
        return;
    if (!bloquants.isEmpty()) {
        Attention(QStringLiteral("Validation impossible, rubriques obligatoires manquantes :") + bloquants);
        return;
    }
    bool confirme = false;
    if (!avertissements.isEmpty()) {
        if (!Confirmer(QStringLiteral("Points à vérifier :") + avertissements + QStringLiteral("\n\n")
                       + QStringLiteral("Confirmez-vous la validation malgré ces avertissements ?")))
            return;
        confirme = true;
    }
    QVector<TChamp> champs = {Limite(Champ(QStringLiteral("Commentaire (facultatif)"), gcMemo), MaxSaisie("COMMENTAIRE"))};
    if (!Dialogue(QStringLiteral("Validation du dossier par le chef de poste"), champs, QString(), 460))
        return;
    if (!Protege([&] {
            Data1()->Executer(QStringLiteral("SELECT dbo.P_Valider_Chef(:p0, :p1, :p2)"),
                              {FId, champs.at(0).Valeur, confirme ? 1 : 0});
        }))
        return;
    // Validated on the server whatever the reload says.
    ProblemeRechargement(RechargerApresAction());
    if (Confirmer(Traduire(QStringLiteral("Dossier validé.")) + QStringLiteral("\n\n")
                  + Traduire(QStringLiteral("Le transmettre maintenant à la Direction ?"))))
        Transmission(true);
}

void TF_Dossier::Transmettre() { Transmission(true); }

// The action's outcome and the reload that follows are told apart: once the server has
// committed, a failing reload is a reload problem, never the action's failure.
QString TF_Dossier::RechargerApresAction()
{
    try {
        ChargerPartiesEntete();
        return QString();
    } catch (const std::exception &e) {
        try {
            AppliquerDroits();
        } catch (...) {
        }
        return MessageErreur(e);
    }
}


void TF_Dossier::Transmission(bool informer)
{
    if (!Protege([this] {
            Data1()->Executer(QStringLiteral("SELECT dbo.P_Transmettre_Direction(:p0, :p1)"), {FId, QVariant()});
        }))
        return;
    // The screen shows the locked file first; the success, then any reload problem.
    const QString probleme = RechargerApresAction();
    if (informer)
        Info(QStringLiteral("Dossier transmis à la Direction. Il est verrouillé jusqu'à sa validation ou son retour pour "
                            "correction."));
    ProblemeRechargement(probleme);
}

void TF_Dossier::ValiderDirection()
{
    QVector<TChamp> champs = {Limite(Champ(QStringLiteral("Commentaire (facultatif)"), gcMemo), MaxSaisie("COMMENTAIRE"))};
    if (!Dialogue(QStringLiteral("Validation définitive par la Direction"), champs,
                  QStringLiteral("Le dossier sera officiellement validé et verrouillé contre toute modification."), 460))
        return;
    if (Protege([&] {
            Data1()->Executer(QStringLiteral("SELECT dbo.P_Valider_Direction(:p0, :p1)"), {FId, champs.at(0).Valeur});
        }))
        ProblemeRechargement(RechargerApresAction());
}

void TF_Dossier::RetournerCorrection()
{
    const QStringList libelles = {QStringLiteral("Toutes"),    QStringLiteral("Fabrication ligne 1"),
                                  QStringLiteral("Fabrication ligne 2"), QStringLiteral("Séchoir 1"),
                                  QStringLiteral("Séchoir 2"), QStringLiteral("Dépilage"),
                                  QStringLiteral("Sorties des fours")};
    const QVariantList valeurs = {QString(), QStringLiteral("FABRICATION_L1"), QStringLiteral("FABRICATION_L2"),
                                  QStringLiteral("SECHOIR_1"), QStringLiteral("SECHOIR_2"), QStringLiteral("DEPILAGE"),
                                  QStringLiteral("FOURS")};
    QVector<TChamp> champs = {ChampListe(QStringLiteral("Rubrique concernée"), libelles, valeurs, QString()),
                              Limite(Champ(QStringLiteral("Corrections demandées"), gcMemo, QVariant(), true), MaxSaisie("COMMENTAIRE"))};
    if (!Dialogue(QStringLiteral("Retourner le dossier pour correction"), champs,
                  QStringLiteral("Le commentaire est obligatoire : il sera affiché au chef de poste."), 500))
        return;
    const QString section = champs.at(0).Valeur.toString();
    if (Protege([&] {
            Data1()->Executer(QStringLiteral("SELECT dbo.P_Retourner_Correction(:p0, :p1, :p2)"),
                              {FId, champs.at(1).Valeur, section.isEmpty() ? QVariant() : QVariant(section)});
        }))
        ProblemeRechargement(RechargerApresAction());
}

void TF_Dossier::Reouvrir()
{
    QVector<TChamp> champs = {Limite(Champ(QStringLiteral("Motif de la réouverture"), gcMemo, QVariant(), true), MaxSaisie("MOTIF_REOUVERTURE"))};
    if (!Dialogue(QStringLiteral("Réouvrir un dossier validé"), champs,
                  QStringLiteral("La réouverture est inscrite dans le journal d'audit. Le dossier devra repasser par "
                                 "tout le circuit de validation."),
                  500))
        return;
    if (Protege([&] { Data1()->Executer(QStringLiteral("SELECT dbo.P_Reouvrir_Dossier(:p0, :p1)"), {FId, champs.at(0).Valeur}); }))
        ProblemeRechargement(RechargerApresAction());
}

void TF_Dossier::AjouterObservation()
{
    QVector<TChamp> champs = {Limite(Champ(QStringLiteral("Observation"), gcMemo, QVariant(), true), MaxSaisie("COMMENTAIRE"))};
    if (!Dialogue(QStringLiteral("Ajouter une observation au dossier"), champs, QString(), 460))
        return;
    Protege([&] {
        Data1()->Executer(QStringLiteral("SELECT dbo.P_Ajouter_Commentaire(:p0, :p1, :p2)"),
                          {FId, champs.at(0).Valeur, QVariant()});
        ChargerControle();
        ChargerCommentaires();
    });
}
