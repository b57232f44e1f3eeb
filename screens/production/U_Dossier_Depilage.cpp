// Unstacking tab of the production file: the two unstacking lines side by side, pallets
// unstacked and to recycle per product, bricks read from the server.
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
#include <QPushButton>
#include <QVBoxLayout>

using namespace Dossier;

QWidget *TF_Dossier::ConstruireDepilage()
{
    QVBoxLayout *page = nullptr;
    QWidget *onglet = PageDefilante(page);
    auto *cote = new QHBoxLayout;
    cote->setSpacing(12);
    const QVector<TProduit> produits = Data1() ? Data1()->Produits : QVector<TProduit>();
    for (int n = 1; n <= 2; ++n) {
        TDep &D = Dep[n - 1];
        QVBoxLayout *corps = nullptr;
        cote->addWidget(PanneauSection(QStringLiteral("Ligne de dépilage ") + QString::number(n), corps), 1);
        corps->addWidget(Note(QStringLiteral("Palettes complètes. Transférées = dépilées - à recycler.")));
        auto *g = new QGridLayout;
        g->setHorizontalSpacing(14);
        g->setVerticalSpacing(8);
        g->addWidget(Texte(QStringLiteral("Dépilées"), true, QColor(80, 62, 44)), 0, 1);
        g->addWidget(Texte(QStringLiteral("dont à recycler"), true, QColor(80, 62, 44)), 0, 2);
        QList<QWidget *> champs;
        int ligne = 1;
        for (const TProduit &p : produits) {
            g->addWidget(Texte(p.Code, true), ligne, 0);
            TEditeurNombre *pal = Entier(QStringLiteral("Dépilées ") + p.Code, MaxSaisie("PALETTES_DEPILEES")),
                           *rec = Entier(QStringLiteral("dont à recycler ") + p.Code, MaxSaisie("PALETTES_RECYCLER"));
            pal->setFixedWidth(100);
            rec->setFixedWidth(100);
            D.Palettes << pal;
            D.Recycler << rec;
            champs << pal << rec;
            g->addWidget(pal, ligne, 1);
            g->addWidget(rec, ligne, 2);
            QLabel *b = Texte(QStringLiteral("-"), false, Gris());
            D.R_Briques << b;
            g->addWidget(b, ligne, 3);
            SuivreModifications(pal, [this, n] { MarquerDep(n); });
            SuivreModifications(rec, [this, n] { MarquerDep(n); });
            ++ligne;
        }
        g->setColumnStretch(3, 1);
        corps->addLayout(g);
        auto *total = new QHBoxLayout;
        total->addWidget(Texte(QStringLiteral("Total briques dépilées"), true));
        D.R_Total = Texte(QStringLiteral("-"), true, QColor(40, 40, 40), 12);
        total->addWidget(D.R_Total, 1);
        corps->addLayout(total);
        D.B_Save = Bouton(nullptr, QStringLiteral("Enregistrer dépilage ligne ") + QString::number(n), 0,
                          [this, n] { EnregistrerDepilage(n); }, QStringLiteral("enregistrer"));
        corps->addWidget(D.B_Save, 0, Qt::AlignLeft);
        D.L_Etat = Texte(QStringLiteral("Non saisi"), true, Gris());
        D.L_Etat->setWordWrap(true);
        corps->addWidget(D.L_Etat);
        corps->addStretch();
        BrancherClavier(champs, D.B_Save);
    }
    page->addLayout(cote);
    page->addStretch();
    return onglet;
}

// The line's records, most recently changed first.
void TF_Dossier::ChargerDepilage(int n)
{
    TDep &D = Dep[n - 1];
    PJeuDonnees r = Data1()->Ouvrir(DossierSql::Depilage(),
                                    {FId, n});
    const QVector<TProduit> produits = Data1()->Produits;
    for (int k = 0; k < D.Palettes.size(); ++k) {
        D.Palettes.at(k)->clear();
        D.Recycler.at(k)->clear();
        D.R_Briques.at(k)->setText(QStringLiteral("-"));
    }
    qlonglong total = 0;
    for (int i = 0; i < r->NbLignes(); ++i) {
        auto v = [&](const char *c) { return r->Valeur(i, QString::fromLatin1(c)); };
        total += v("nb_briques").toLongLong();
        for (int k = 0; k < produits.size() && k < D.Palettes.size(); ++k) {
            if (produits.at(k).Id != v("produit_id").toInt())
                continue;
            D.Palettes.at(k)->DefinirValeur(v("nb_palettes"));
            D.Recycler.at(k)->DefinirValeur(v("nb_palettes_recycler"));
            D.R_Briques.at(k)->setText(Remplir(Traduire(QStringLiteral("%s transférées")), {TexteEntier(v("palettes_transferees"))})
                                       + QStringLiteral("\n= ") + TexteEntier(v("nb_briques"))
                                       + Traduire(QStringLiteral(" briques")));
        }
    }
    D.R_Total->setText(r->NbLignes() == 0 ? QStringLiteral("-")
                                          : TexteEntier(total) + Traduire(QStringLiteral(" briques")));
    if (r->NbLignes() == 0)
        Etat(D.L_Etat, QStringLiteral("Non saisi"), Gris());
    else
        EtatEnregistre(D.L_Etat, r->Valeur(0, QStringLiteral("saisi_le")), r->Valeur(0, QStringLiteral("saisi_par_nom")),
                       r->Valeur(0, QStringLiteral("modifie_le")), r->Valeur(0, QStringLiteral("modifie_par_nom")));
    D.Modifie = false;
}

bool TF_Dossier::EnregistrerDepilage(int n)
{
    TDep &D = Dep[n - 1];
    const QVector<TProduit> produits = Data1()->Produits;
    QList<TEditeurNombre *> nombres;
    for (int k = 0; k < D.Palettes.size(); ++k)
        nombres << D.Palettes.at(k) << D.Recycler.at(k);
    if (!VerifierLimites(nombres))
        return false;
    bool une = false;
    for (TEditeurNombre *e : D.Palettes)
        une = une || !e->Valeur().isNull();
    if (!une) {
        Attention(Traduire(QStringLiteral("Dépilage ligne ")) + QString::number(n)
                  + Traduire(QStringLiteral(" : saisir le nombre de palettes (0 si aucune).")));
        return false;
    }
    try {
        TBoutonOccupe occupe(D.B_Save);
        for (int k = 0; k < D.Palettes.size() && k < produits.size(); ++k) {
            const QVariant palettes = D.Palettes.at(k)->Valeur();
            if (palettes.isNull())
                continue;
            const QVariant recycler = D.Recycler.at(k)->Valeur();
            Data1()->Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Depilage(:p0, :p1, :p2, :p3, :p4)"),
                            {FId, n, produits.at(k).Id, palettes, recycler.isNull() ? QVariant(0) : recycler});
        }
        D.Modifie = false;
        {
            TDrapeau chargement(FChargement);
            ChargerDepilage(n);
        }
        ChargerPartiesEntete();
    } catch (const std::exception &e) {
        Erreur(MessageErreur(e));
        return false;
    }
    return true;
}
