// Dryer tabs of the production file: one row per active product, the racks unloaded
// typed, the racks loaded and every quantity and rate read from the server.
#include "base/Erreurs.h"
#include "core/LimitesSaisie.h"
#include "data/U_Data1.h"
#include "screens/production/U_Dossier.h"
#include "screens/production/U_Dossier_Requetes.h"
#include "screens/production/U_Dossier_Outils.h"
#include "ui/Controles.h"
#include "ui/EditeursChamps.h"
#include "ui/Messages.h"
#include "base/U_Langue.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

using namespace Dossier;

namespace {
const QVector<TProduit> &ProduitsSession()
{
    static const QVector<TProduit> aucun;
    return Data1() ? Data1()->Produits : aucun;
}
} // namespace

QWidget *TF_Dossier::ConstruireSechage(int n)
{
    TSec &S = Sec[n - 1];
    QVBoxLayout *page = nullptr;
    QWidget *onglet = PageDefilante(page);
    QVBoxLayout *corps = nullptr;
    page->addWidget(PanneauSection(Traduire(QStringLiteral("Séchoir ")) + QString::number(n)
                                       + Traduire(QStringLiteral("  (associé à la ligne ")) + QString::number(n)
                                       + QLatin1Char(')'),
                                   corps));
    corps->addWidget(Note(Traduire(QStringLiteral("Une ligne par produit. Claies chargées et butée sont reprises de la "
                                                  "fabrication ligne "))
                          + QString::number(n) + Traduire(QStringLiteral(" (même produit)."))));
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(18);
    g->setVerticalSpacing(6);
    const QStringList titres = {QStringLiteral("Produit"), QStringLiteral("Claies chargées"),
                                QStringLiteral("Claies déchargées"), QStringLiteral("Qté sortie séchoir"),
                                QStringLiteral("Qté après tri (butée)"), QStringLiteral("Casse sortie séchoir")};
    for (int c = 0; c < titres.size(); ++c)
        g->addWidget(Texte(titres.at(c), true, QColor(80, 62, 44)), 0, c);
    int ligne = 1;
    QList<QWidget *> champs;
    for (const TProduit &p : ProduitsSession()) {
        g->addWidget(Texte(p.Code, true), ligne, 0);
        auto resultat = [&](int colonne) {
            QLabel *l = Texte(QStringLiteral("-"));
            g->addWidget(l, ligne, colonne);
            return l;
        };
        S.R_Chargees << resultat(1);
        TEditeurNombre *e = Entier(QStringLiteral("Claies déchargées ") + p.Code, MaxSaisie("CLAIES_DECHARGEES"));
        S.Claies << e;
        champs << e;
        g->addWidget(e, ligne, 2);
        S.R_QSortie << resultat(3);
        S.R_QTri << resultat(4);
        S.R_Casse << resultat(5);
        QLabel *a = Texte(QString(), true, Rouge());
        a->setWordWrap(true);
        a->hide();
        S.R_Anomalie << a;
        g->addWidget(a, ligne + 1, 1, 1, 5);
        ligne += 2;
        SuivreModifications(e, [this, n] { MarquerSec(n); });
    }
    g->setColumnStretch(6, 1);
    corps->addLayout(g);
    auto *obs = new QHBoxLayout;
    obs->addWidget(Texte(QStringLiteral("Observation")));
    S.Obs = new QLineEdit;
    S.Obs->setMaxLength(MaxSaisie("OBSERVATION"));
    obs->addWidget(S.Obs, 1);
    corps->addLayout(obs);
    SuivreModifications(S.Obs, [this, n] { MarquerSec(n); });
    champs << S.Obs;
    auto *bas = new QHBoxLayout;
    S.B_Save = Bouton(nullptr, QStringLiteral("Enregistrer séchoir ") + QString::number(n), 0,
                      [this, n] { EnregistrerSechage(n); }, QStringLiteral("enregistrer"));
    bas->addWidget(S.B_Save);
    S.L_Etat = Texte(QStringLiteral("Non saisi"), true, Gris());
    bas->addWidget(S.L_Etat, 1);
    corps->addLayout(bas);
    page->addStretch();
    BrancherClavier(champs, S.B_Save);
    return onglet;
}

// Every active product with its record of the dryer (when any) and the racks loaded by the
// line's moulding of that product, most recently changed first.
void TF_Dossier::ChargerSechoir(int n)
{
    TSec &S = Sec[n - 1];
    PJeuDonnees r = Data1()->Ouvrir(DossierSql::Sechoir(),
        {FId, n});
    const QVector<TProduit> &produits = ProduitsSession();
    S.Dechargees = QVector<QVariant>(S.Claies.size());
    S.Observations = QVector<QString>(S.Claies.size());
    S.Recents.clear();
    for (int k = 0; k < produits.size() && k < S.Claies.size(); ++k) {
        S.Claies.at(k)->clear();
        for (QLabel *l : {S.R_Chargees.at(k), S.R_QSortie.at(k), S.R_QTri.at(k), S.R_Casse.at(k)})
            l->setText(QStringLiteral("-"));
        S.R_Anomalie.at(k)->clear();
        S.R_Anomalie.at(k)->hide();
    }
    // Rows come most recently changed first: shown from the oldest, the most recent last.
    int recent = -1;
    for (int i = r->NbLignes() - 1; i >= 0; --i) {
        const int k = IndexProduit(r->Valeur(i, QStringLiteral("produit_id")).toInt());
        if (k < 0 || k >= S.Claies.size())
            continue;
        S.R_Chargees.at(k)->setText(TexteEntier(r->Valeur(i, QStringLiteral("claies_fab"))));
        if (r->Valeur(i, QStringLiteral("sechage_id")).isNull())
            continue;
        AfficherSechage(n, k, *r, i);
        recent = i;
    }
    if (recent >= 0)
        EtatSechage(n, *r, recent);
    else
        Etat(S.L_Etat, QStringLiteral("Non saisi"), Gris());
    AfficherObservationSechoir(n);
    S.Modifie = false;
}

// The dryer's state line from its most recent record, row `i` of `r`.
void TF_Dossier::EtatSechage(int n, const TJeuDonnees &r, int i)
{
    auto v = [&](const char *c) { return r.Valeur(i, QString::fromLatin1(c)); };
    EtatEnregistre(Sec[n - 1].L_Etat, v("saisi_le"), v("saisi_par_nom"), v("modifie_le"), v("modifie_par_nom"));
}

// The dryer's observation: the first one written, most recently changed records first.
void TF_Dossier::AfficherObservationSechoir(int n)
{
    TSec &S = Sec[n - 1];
    QString obs;
    for (int k : std::as_const(S.Recents))
        if (obs.isEmpty())
            obs = S.Observations.value(k);
    S.Obs->setText(obs);
}

// Position of a product among the session's active products, -1 when not there.
int TF_Dossier::IndexProduit(int produitId) const
{
    const QVector<TProduit> &produits = ProduitsSession();
    for (int j = 0; j < produits.size(); ++j)
        if (produits.at(j).Id == produitId)
            return j;
    return -1;
}

// Shows row `i` of `r` (a record of the dryer as V_Sechage gives it) on product `k`'s line
// and keeps what the server holds; rows are shown oldest change first.
void TF_Dossier::AfficherSechage(int n, int k, const TJeuDonnees &r, int i)
{
    TSec &S = Sec[n - 1];
    auto v = [&](const char *c) { return r.Valeur(i, QString::fromLatin1(c)); };
    S.Dechargees[k] = v("nb_claies_dechargees");
    S.Observations[k] = v("observation").toString();
    S.Recents.removeAll(k);
    S.Recents.prepend(k);
    S.Claies.at(k)->DefinirValeur(S.Dechargees.at(k));
    S.R_QSortie.at(k)->setText(TexteEntier(v("q_sortie_sechoir")));
    S.R_QTri.at(k)->setText(TexteEntier(v("q_apres_tri")));
    S.R_Casse.at(k)->setText(v("casse_sechoir_pct").isNull() ? Traduire(QStringLiteral("Non calculable"))
                                                             : TexteDecimal3(v("casse_sechoir_pct")) + QStringLiteral(" %"));
    const QString anomalie = v("anomalie_sechoir").toString();
    S.R_Anomalie.at(k)->setText(Traduire(anomalie));
    S.R_Anomalie.at(k)->setVisible(!anomalie.isEmpty());
}

bool TF_Dossier::EnregistrerSechage(int n)
{
    TSec &S = Sec[n - 1];
    const QVector<TProduit> &produits = ProduitsSession();
    if (!VerifierLimites(QList<TEditeurNombre *>(S.Claies.begin(), S.Claies.end())))
        return false;
    bool une = false;
    for (TEditeurNombre *e : S.Claies)
        une = une || !e->Valeur().isNull();
    if (!une) {
        Attention(Traduire(QStringLiteral("Séchoir ")) + QString::number(n)
                  + Traduire(QStringLiteral(" : saisir les claies déchargées (0 si aucune) pour au moins un produit.")));
        return false;
    }
    QStringList anomalies;
    try {
        TBoutonOccupe occupe(S.B_Save);
        const QString obs = S.Obs->text().trimmed();
        std::vector<std::pair<int, PJeuDonnees>> enregistres; // product position, row the server returned
        for (int k = 0; k < S.Claies.size() && k < produits.size(); ++k) {
            const QVariant claies = S.Claies.at(k)->Valeur();
            if (claies.isNull())
                continue;
            PJeuDonnees r = Data1()->Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Sechage(:p0, :p1, :p2, :p3, :p4)"),
                                            {FId, n, produits.at(k).Id, claies, obs.isEmpty() ? QVariant() : QVariant(obs)});
            if (r->NbLignes() > 0 && !r->Valeur(0, QStringLiteral("anomalie_sechoir")).isNull())
                anomalies << produits.at(k).Code + QStringLiteral(" : ")
                                 + r->Valeur(0, QStringLiteral("anomalie_sechoir")).toString();
            enregistres.emplace_back(k, std::move(r));
        }
        // The rows the server returned are shown as they are; a product left empty shows
        // again what the server holds for it. The last row saved is the most recent one.
        {
            TDrapeau chargement(FChargement);
            for (int k = 0; k < S.Claies.size(); ++k)
                if (S.Claies.at(k)->Valeur().isNull())
                    S.Claies.at(k)->DefinirValeur(S.Dechargees.value(k));
            for (const auto &[k, r] : enregistres)
                if (r->NbLignes() > 0) {
                    AfficherSechage(n, k, *r, 0);
                    EtatSechage(n, *r, 0);
                }
            AfficherObservationSechoir(n);
        }
        S.Modifie = false;
        ChargerPartiesEntete();
    } catch (const std::exception &e) {
        Erreur(MessageErreur(e));
        return false;
    }
    if (!anomalies.isEmpty())
        Attention(QStringLiteral("Enregistré, mais une anomalie est signalée :") + QLatin1Char('\n')
                  + anomalies.join(QLatin1Char('\n')));
    return true;
}
