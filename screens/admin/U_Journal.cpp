#include "screens/admin/U_Journal.h"
#include "screens/admin/OutilsAdmin.h"
#include "ui/Apparence.h"
#include "ui/Controles.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"
#include "core/Requete.h"
#include "base/U_Langue.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>

// ------------------------------------------------------------------ statements

namespace {

// The :p4 most recent journal lines from day :p0 to the whole of day :p1, of table :p2
// and action :p3 (an empty text: every table, every action).
const QString SQL_JOURNAL = QStringLiteral(
    "SELECT * FROM dbo.V_Journal_Audit WHERE date_action >= CAST(:p0 AS date) AND date_action < CAST(:p1 AS date) + 1"
    " AND (:p2 = '' OR table_nom = :p2) AND (:p3 = '' OR action = :p3) ORDER BY id DESC LIMIT :p4");

const QStringList COLONNES = {
    QStringLiteral("date_action|Date|DT|L=135"),
    QStringLiteral("utilisateur|Utilisateur||L=150"),
    QStringLiteral("poste_travail|Ordinateur||L=110"),
    QStringLiteral("rubrique|Rubrique||TL=150"),
    QStringLiteral("action_libelle|Action||TL=120"),
    QStringLiteral("dossier_id|Dossier n°||L=75"),
    QStringLiteral("modifications|Modifications||L=620"),
};

struct TChoix {
    const char *libelle;
    const char *valeur;
};

const TChoix RUBRIQUES[] = {
    {"Toutes", ""},
    {"Fabrication", "fabrication"},
    {"Séchage", "sechage"},
    {"Dépilage", "depilage"},
    {"Sorties fours", "sorties_fours"},
    {"Dossiers", "dossiers_production"},
    {"Utilisateurs", "utilisateurs"},
    {"Références", "references_production"},
    {"Commentaires", "commentaires"},
};

// "Modification" also lists cancellations, which are updates.
const TChoix ACTIONS[] = {
    {"Toutes", ""},
    {"Création", "INSERT"},
    {"Modification", "UPDATE"},
    {"Suppression", "DELETE"},
    {"Connexion", "CONNEXION"},
    {"Échec de connexion", "ECHEC_CONNEXION"},
    {"Connexion bloquée", "CONNEXION_BLOQUEE"},
    {"Déconnexion", "DECONNEXION"},
    {"Réouverture", "REOUVERTURE"},
};

// Every table whose changes are journalled: a change in any of them adds lines.
const QStringList TABLES_SUIVIES = {
    QStringLiteral("fabrication"),        QStringLiteral("sechage"),
    QStringLiteral("depilage"),           QStringLiteral("sorties_fours"),
    QStringLiteral("dossiers_production"), QStringLiteral("commentaires"),
    QStringLiteral("utilisateurs"),       QStringLiteral("role_droits"),
    QStringLiteral("references_production"), QStringLiteral("equipes"),
    QStringLiteral("rotations"),          QStringLiteral("postes"),
    QStringLiteral("parametres"),         QStringLiteral("produits"),
    QStringLiteral("equipements"),        QStringLiteral("expeditions"),
    QStringLiteral("sorties_deuxieme_choix"), QStringLiteral("recyclages"),
    QStringLiteral("stock_journees"),     QStringLiteral("calendriers_rotation"),
};

template <size_t N> QStringList Libelles(const TChoix (&choix)[N])
{
    QStringList l;
    for (const TChoix &c : choix)
        l << QString::fromUtf8(c.libelle);
    return l;
}

template <size_t N> QString Valeur(const TChoix (&choix)[N], const QComboBox *liste)
{
    const int i = liste ? liste->currentIndex() : -1;
    return i >= 0 && i < int(N) ? QString::fromLatin1(choix[i].valeur) : QString(QLatin1String(""));
}

} // namespace

QString TraduireModifications(const QString &modifications)
{
    if (LangueCourante() == QLatin1String("FR"))
        return modifications;
    static const QString separateur = QStringLiteral("   |   ");
    static const QString fleche = QStringLiteral(" → ");
    static const QString deuxPoints = QStringLiteral(" : ");
    QStringList parties = modifications.split(separateur);
    for (QString &p : parties) {
        const qsizetype i = p.indexOf(deuxPoints);
        const QString libelle = i < 0 ? QString() : p.left(i);
        QStringList valeurs = (i < 0 ? p : p.mid(i + deuxPoints.size())).split(fleche);
        for (QString &v : valeurs)
            v = TraduireSiConnu(v);
        p = (i < 0 ? QString() : Traduire(libelle) + deuxPoints) + valeurs.join(fleche);
    }
    return parties.join(separateur);
}

QString TexteDetailJournal(const QDateTime &date, const QString &utilisateur, const QString &rubrique,
                           const QString &action, const QString &modifications)
{
    QString modifs = TraduireModifications(modifications);
    modifs.replace(QStringLiteral("   |   "), QStringLiteral("\n"));
    return date.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral("  -  ") + utilisateur
           + QLatin1Char('\n') + Traduire(rubrique) + QStringLiteral(" - ") + Traduire(action) + QStringLiteral("\n\n") + modifs;
}

// ------------------------------------------------------------------ building

void TF_Journal::Construire()
{
    setWindowTitle(QStringLiteral("Journal d'activité"));
    CreerFiltres(true, 7);
    C_Table = AjouterListe(QStringLiteral("Rubrique"), Libelles(RUBRIQUES), 150);
    C_Action = AjouterListe(QStringLiteral("Action"), Libelles(ACTIONS), 150);
    AjouterBoutonsExport();

    QWidget *bande = Panneau(P_Corps, TAlignement::Bas, CouleurFond(), 150);
    (new TDispositionAlignee(bande))->setContentsMargins(0, 8, 0, 0);
    M_Detail = new QPlainTextEdit(bande);
    M_Detail->setReadOnly(true);
    M_Detail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Aligner(M_Detail, TAlignement::Client);

    Q = RequeteEcran(this, SQL_JOURNAL, [this] { return Parametres(); });
    V = CreerGrille(P_Corps, Q);
    V->Modele()->DefinirAffichage(QStringLiteral("modifications"), TraduireModifications);
    SansPied(V);
    connect(V->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { AfficherDetail(); });
    connect(Q, &TRequete::Chargee, this, [this] { AfficherDetail(); });

    Ecouter(TABLES_SUIVIES, Q);
}

void TF_Journal::Initialiser(const QVariant &AParam)
{
    FParam = AParam;
    FInitialise = true;
    Rafraichir();
}

void TF_Journal::Rafraichir()
{
    Q->Ouvrir();
    PreparerColonnes(V, COLONNES);
    AfficherDetail();
}

TGrille *TF_Journal::GrilleExport() { return V ? V->Grille() : nullptr; }

QString TF_Journal::Sql() { return SQL_JOURNAL; }

QVariantList TF_Journal::Parametres() const { return {DuSQL(), AuSQL(), TableChoisie(), ActionChoisie(), LIGNES_MAX}; }

QString TF_Journal::TableChoisie() const { return Valeur(RUBRIQUES, C_Table); }

QString TF_Journal::ActionChoisie() const { return Valeur(ACTIONS, C_Action); }

void TF_Journal::AfficherDetail()
{
    const int ligne = LigneFocalisee(V);
    if (ligne < 0) {
        M_Detail->clear();
        return;
    }
    const TJeuDonnees &j = Q->Jeu();
    auto texte = [&](const char *champ) { return j.Valeur(ligne, QString::fromLatin1(champ)).toString(); };
    M_Detail->setPlainText(TexteDetailJournal(j.Valeur(ligne, QStringLiteral("date_action")).toDateTime(),
                                              texte("utilisateur"), texte("rubrique"), texte("action_libelle"),
                                              texte("modifications")));
}
