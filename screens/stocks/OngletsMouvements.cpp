// The three movement tabs (truck loadings, second-choice exits, effective recycling),
// built by one routine: the entry panel with its operation identifier, and the list of
// recorded movements with their cancellation.
#include "base/Erreurs.h"
#include "core/LimitesSaisie.h"
#include "data/U_Data1.h"
#include "screens/stocks/EditeurDateHeure.h"
#include "screens/stocks/PanneauTitre.h"
#include "screens/stocks/RequetesStocks.h"
#include "screens/stocks/U_Stocks.h"
#include "ui/Apparence.h"
#include "ui/Controles.h"
#include "ui/Dialogue.h"
#include "ui/EditeursChamps.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"
#include "ui/GrilleParties.h"
#include "ui/Messages.h"
#include "ui/VerificationLigne.h"
#include "core/Requete.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString EXP = QStringLiteral("EXP");
const QString DEUXIEME_CHOIX = QStringLiteral("2C");
const QString REC = QStringLiteral("REC");
const QString CODES[3] = {EXP, DEUXIEME_CHOIX, REC};

QStringList Colonnes(const QString &code)
{
    const QStringList debut = {"date_heure|Date et heure|DT", "date_operationnelle|Journée|D", "produit|Produit",
                               "nb_palettes|Palettes|N0|S"};
    if (code == EXP)
        return debut
               + QStringList{"camion_ou_destination|Camion", "commentaire|Commentaire||L=180", "saisi_par_nom|Saisi par",
                             "etat|État||L=160"};
    if (code == DEUXIEME_CHOIX)
        return debut
               + QStringList{"camion_ou_destination|Destination", "reference|Référence", "commentaire|Commentaire||L=160",
                             "saisi_par_nom|Saisi par", "etat|État||L=160"};
    return debut
           + QStringList{"reference|Référence", "commentaire|Commentaire||L=180", "saisi_par_nom|Responsable",
                         "etat|État||L=160"};
}

QDateEdit *BoiteDate()
{
    auto *e = new QDateEdit;
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setFont(PoliceUI(11));
    e->setAlignment(Qt::AlignCenter);
    e->setFixedSize(150, 34);
    return e;
}

QVariant TexteOuNull(const QLineEdit *e)
{
    if (!e)
        return QVariant();
    const QString t = e->text().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

} // namespace

void TF_Stocks::ConstruireMouvement(int AIndex, const QString &ACaption, const QString &ATitre, const QString &ATexte,
                                    const QString &AReference, const QString &ABouton, const QString &AIcone)
{
    TMvt &m = Mvt[AIndex];
    m.Code = CODES[AIndex];
    QWidget *contenu = NouvelOnglet(m.Code, ACaption);
    auto *vertical = static_cast<QVBoxLayout *>(contenu->layout());

    // Entry panel: Enter goes from field to field and, from the last one, presses its button.
    QVBoxLayout *corps = nullptr;
    QWidget *saisie = PanneauTitre(ATitre, &corps);
    saisie->setProperty("formeOrmizan", true);
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(14);
    g->setVerticalSpacing(4);
    int colonne = 0;
    auto champ = [&](const QString &libelle, QWidget *editeur, int largeur) {
        g->addWidget(Libelle(libelle), 0, colonne);
        editeur->setFont(PoliceUI(10.5));
        editeur->setFixedHeight(32);
        if (largeur > 0)
            editeur->setFixedWidth(largeur);
        else
            editeur->setMinimumWidth(160);
        g->addWidget(editeur, 1, colonne++);
    };
    m.E_Date = new TEditeurDateHeure;
    champ(QStringLiteral("Date et heure"), m.E_Date, 180);
    m.C_Produit = new QComboBox;
    if (Data1())
        for (const TProduit &p : Data1()->Produits)
            m.C_Produit->addItem(p.Code, p.Id);
    champ(QStringLiteral("Produit"), m.C_Produit, 110);
    m.E_Nb = new TEditeurNombre(false, 0, MaxSaisie("PALETTES_MOUVEMENT"));
    m.E_Nb->Libelle = QStringLiteral("Nombre de palettes");
    m.E_Nb->setAlignment(Qt::AlignCenter);
    champ(QStringLiteral("Nombre de palettes"), m.E_Nb, 140);
    if (!ATexte.isEmpty()) {
        m.E_Texte = new QLineEdit;
        m.E_Texte->setMaxLength(MaxSaisie(AIndex == 0 ? "CAMION" : "DESTINATION"));
        champ(ATexte, m.E_Texte, 190);
    }
    if (!AReference.isEmpty()) {
        m.E_Ref = new QLineEdit;
        m.E_Ref->setMaxLength(MaxSaisie("REFERENCE_MOUVEMENT"));
        champ(AReference, m.E_Ref, 190);
    }
    m.E_Comm = new QLineEdit;
    m.E_Comm->setMaxLength(MaxSaisie("COMMENTAIRE_MOUVEMENT"));
    champ(QStringLiteral("Commentaire"), m.E_Comm, 0);
    g->setColumnStretch(colonne - 1, 1);
    m.B_Save = Bouton(saisie, ABouton, 200, [this, AIndex] { AjouterMouvement(AIndex); }, AIcone);
    DefinirBoutonDefaut(m.B_Save);
    g->addWidget(m.B_Save, 1, colonne);
    corps->addLayout(g);
    vertical->addWidget(saisie);
    ActiverChampSuivant(saisie);
    m.Guid = NouveauGuid();

    // List of recorded movements.
    QWidget *liste = PanneauTitre(QStringLiteral("Mouvements enregistrés"), &corps);
    auto *filtres = new QHBoxLayout;
    filtres->setSpacing(8);
    m.E_Du = BoiteDate();
    m.E_Au = BoiteDate();
    filtres->addWidget(Libelle(QStringLiteral("Du"), 11));
    filtres->addWidget(m.E_Du);
    filtres->addSpacing(16);
    filtres->addWidget(Libelle(QStringLiteral("au"), 11));
    filtres->addWidget(m.E_Au);
    filtres->addStretch(1);
    m.B_Annuler = Bouton(liste, QStringLiteral("Annuler le mouvement"), 190, [this, AIndex] { AnnulerMouvement(AIndex); },
                         QStringLiteral("annuler"));
    filtres->addWidget(m.B_Annuler);
    corps->addLayout(filtres);
    auto *support = new QWidget;
    support->setMinimumHeight(320);
    corps->addWidget(support, 1);
    vertical->addWidget(liste, 1);

    m.Q = new TRequete(this, [this, AIndex] {
        const TMvt &mv = Mvt[AIndex];
        // From one operational day before "Du": a loading at 03:00 on that morning belongs to the day before.
        return *Data1()->Ouvrir(RequetesStocks::ListeMouvements,
                                {mv.Code, DateSQL(mv.E_Du->date().addDays(-1)), DateSQL(mv.E_Au->date())});
    });
    m.G = CreerGrille(support, m.Q);
    m.G->DefinirChampCle(QStringLiteral("mouvement_id"));
    m.G->Grille()->BoiteGroupes()->hide();
    for (QDateEdit *d : {m.E_Du, m.E_Au})
        connect(d, &QDateEdit::dateChanged, this, [this, AIndex] {
            if (FChargement)
                return;
            try {
                ChargerListe(Mvt[AIndex]);
            } catch (const std::exception &e) {
                Erreur(MessageErreur(e));
            }
        });
}

void TF_Stocks::ChargerListe(TMvt &m)
{
    m.Q->Ouvrir();
    PreparerColonnes(m.G, Colonnes(m.Code));
}

// Ready for a new movement: now as date and time, a product chosen.
void TF_Stocks::PreparerMouvement(TMvt &m)
{
    m.E_Date->DefinirValeur(Maintenant());
    if (m.C_Produit->currentIndex() < 0 && m.C_Produit->count() > 0)
        m.C_Produit->setCurrentIndex(0);
}

void TF_Stocks::AjouterMouvement(int AIndex)
{
    TMvt &m = Mvt[AIndex];
    if (!VerifierLimites({m.E_Nb}))
        return;
    const QVariant quand = m.E_Date->Valeur();
    const QVariant nb = m.E_Nb->Valeur();
    if (quand.isNull() || m.C_Produit->currentIndex() < 0 || nb.isNull() || nb.toLongLong() < 1) {
        Info(QStringLiteral("Saisir la date, le produit et un nombre de palettes supérieur à zéro."));
        return;
    }
    if (m.Code == DEUXIEME_CHOIX && TexteOuNull(m.E_Texte).isNull()) {
        Info(QStringLiteral("Saisir la destination de la sortie 2e choix."));
        return;
    }
    m.B_Save->setEnabled(false);
    try {
        // Seconds always 00.
        const QString iso = quand.toDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm")) + QStringLiteral(":00");
        Data1()->Valeur(RequetesStocks::AjouterMouvement,
                        {m.Code, iso, m.C_Produit->currentData(), nb, m.Code == REC ? QVariant() : TexteOuNull(m.E_Texte),
                         m.Code == EXP ? QVariant() : TexteOuNull(m.E_Ref), TexteOuNull(m.E_Comm), m.Guid});
        // Accepted: the next movement gets its own identifier.
        m.Guid = NouveauGuid();
        m.E_Nb->clear();
        for (QLineEdit *e : {m.E_Texte, m.E_Ref, m.E_Comm})
            if (e)
                e->clear();
        m.E_Date->DefinirValeur(Maintenant());
        ChargerListe(m);
        ChargerStockCourant();
        m.E_Nb->setFocus();
    } catch (const std::exception &e) {
        // The fields and the identifier stay: sending again cannot create the movement twice.
        Erreur(MessageErreur(e));
    }
    m.B_Save->setEnabled(true);
}

void TF_Stocks::AnnulerMouvement(int AIndex)
{
    TMvt &m = Mvt[AIndex];
    const int ligne = m.G->LigneCourante();
    const TJeuDonnees &jeu = m.Q->Jeu();
    if (ligne < 0 || ligne >= jeu.NbLignes()) {
        Info(QStringLiteral("Sélectionnez un mouvement dans la liste."));
        return;
    }
    // The movement is the row focused now; the list may be reloaded while the reason is typed.
    const TLigneCapturee mouvement(jeu, ligne, {QStringLiteral("mouvement_id")},
                                   {QStringLiteral("produit"), QStringLiteral("nb_palettes"), QStringLiteral("date_heure")});
    if (mouvement.Valeur(QStringLiteral("annule")).toBool()) {
        Info(QStringLiteral("Ce mouvement est déjà annulé."));
        return;
    }
    const QString titre = QStringLiteral("Annuler : ") + mouvement.Valeur(QStringLiteral("produit")).toString()
                          + QStringLiteral(", ") + QString::number(mouvement.Valeur(QStringLiteral("nb_palettes")).toLongLong())
                          + QStringLiteral(" palette(s) du ")
                          + mouvement.Valeur(QStringLiteral("date_heure")).toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    QVector<TChamp> champs = {Limite(Champ(QStringLiteral("Motif de l'annulation"), gcMemo, QVariant(), true), MaxSaisie("MOTIF_ANNULATION"))};
    if (!Dialogue(titre, champs,
                  QStringLiteral("Le mouvement n'est pas supprimé : il reste dans l'historique comme annulé, avec le "
                                 "motif. Les stocks sont recalculés."),
                  460))
        return;
    try {
        ChargerListe(m);
        const int frais = mouvement.Retrouver(m.Q->Jeu());
        if (frais >= 0 && m.Q->Jeu().Valeur(frais, QStringLiteral("annule")).toBool())
            Info(QStringLiteral("Ce mouvement est déjà annulé.")); // cancelled on another workstation meanwhile
        else if (LigneToujoursValable(mouvement, m.Q->Jeu())) {
            Data1()->Executer(RequetesStocks::AnnulerMouvement, {m.Code, mouvement.Cle(), champs.at(0).Valeur});
            ChargerListe(m);
        }
        ChargerStockCourant();
    } catch (const std::exception &e) {
        Erreur(MessageErreur(e));
    }
}
