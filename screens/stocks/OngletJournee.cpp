// Tab "Saisie de 06h00": the stock day, one panel per active product with its five
// inputs and its display recomputed at every keystroke, and the save product by product.
#include "base/DatesLangue.h"
#include "base/Erreurs.h"
#include "core/LimitesSaisie.h"
#include "data/U_Data1.h"
#include "screens/stocks/AffichageJour.h"
#include "screens/stocks/DispositionPanneaux.h"
#include "screens/stocks/PanneauTitre.h"
#include "screens/stocks/RequetesStocks.h"
#include "screens/stocks/U_Stocks.h"
#include "ui/Apparence.h"
#include "ui/Controles.h"
#include "ui/EditeursChamps.h"
#include "ui/Messages.h"
#include "base/U_Langue.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor BLEU(0x1F, 0x6F, 0xB2);
const QColor SECTION(0x50, 0x3E, 0x2C);

std::optional<int> Entier(const TEditeurNombre *e)
{
    const QVariant v = e->Valeur();
    return v.isNull() ? std::nullopt : std::optional<int>(int(v.toLongLong()));
}

QVariant Sql(const std::optional<int> &v) { return v ? QVariant(*v) : QVariant(); }

void Colorer(QLabel *l, const QColor &c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

void Montrer(QLabel *l, const TTexteColore &t)
{
    l->setText(Traduire(t.Texte));
    l->setFont(PoliceUI(t.Petit ? 8.5 : 10, !t.Petit));
    Colorer(l, t.Couleur);
}

// Value label of a figure, right-aligned.
QLabel *Valeur()
{
    QLabel *l = Libelle(QString(), 10, true);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(90);
    return l;
}

} // namespace

void TF_Stocks::ConstruireJournee()
{
    QWidget *contenu = NouvelOnglet(QStringLiteral("JOURNEE"), QStringLiteral("Saisie de 06h00"));
    auto *vertical = static_cast<QVBoxLayout *>(contenu->layout());

    QVBoxLayout *corps = nullptr;
    QWidget *entete = PanneauTitre(QStringLiteral("Saisie quotidienne de 06h00"), &corps);
    auto *ligne = new QHBoxLayout;
    ligne->setSpacing(10);
    ligne->addWidget(Libelle(QStringLiteral("Journée du"), 11));
    auto *date = new TEditeurDate;
    date->setFont(PoliceUI(11));
    date->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    date->setFixedSize(150, 34);
    date->setAlignment(Qt::AlignCenter);
    E_Journee = date;
    SansMolette(E_Journee);
    ligne->addWidget(E_Journee);
    L_Inventaire = Libelle(QString(), 11, true, &BLEU);
    ligne->addWidget(L_Inventaire);
    ligne->addStretch(1);
    B_SaveJour = Bouton(entete, QStringLiteral("Enregistrer la journée"), 190, [this] { EnregistrerJournee(); },
                        QStringLiteral("enregistrer"));
    DefinirBoutonDefaut(B_SaveJour);
    ligne->addWidget(B_SaveJour);
    corps->addLayout(ligne);
    const QColor gris = CouleurGrise();
    QLabel *note = Libelle(QStringLiteral("Palettes complètes. Les palettes transférées du dépilage et les chargements "
                                          "camions sont repris automatiquement (aucune double saisie)."),
                           9.5, false, &gris);
    note->setWordWrap(true);
    corps->addWidget(note);
    vertical->addWidget(entete);
    connect(E_Journee, &QDateEdit::dateChanged, this, [this] { JourneeChangee(); });

    auto *rangee = new QWidget;
    auto *panneaux = new TDispositionPanneaux(rangee);
    const QVector<TProduit> produits = Data1() ? Data1()->Produits : QVector<TProduit>();
    Jour.resize(produits.size());
    for (int i = 0; i < produits.size(); ++i) {
        Jour[i].ProduitId = produits.at(i).Id;
        Jour[i].Code = produits.at(i).Code;
        panneaux->addWidget(PanneauProduit(rangee, Jour[i]));
    }
    vertical->addWidget(rangee);
    vertical->addStretch(1);

    // Enter in a figure goes to the next editable field of the tab; the observation keeps
    // Enter for itself, so that it never presses "Enregistrer la journée" by accident.
    for (TJour &j : Jour)
        for (QWidget *e : {static_cast<QWidget *>(j.Declasses), static_cast<QWidget *>(j.Casses),
                           static_cast<QWidget *>(j.InvConf), static_cast<QWidget *>(j.Inv2c),
                           static_cast<QWidget *>(j.InvRec)})
            ActiverChampSuivantEditeur(e);
    for (int i = 0; i < Jour.size(); ++i) {
        TJour &j = Jour[i];
        for (QLineEdit *e : {static_cast<QLineEdit *>(j.Declasses), static_cast<QLineEdit *>(j.Casses),
                             static_cast<QLineEdit *>(j.InvConf), static_cast<QLineEdit *>(j.Inv2c),
                             static_cast<QLineEdit *>(j.InvRec), j.Obs})
            connect(e, &QLineEdit::textChanged, this, [this, i] { SaisieChangee(Jour[i]); });
    }
}

QWidget *TF_Stocks::PanneauProduit(QWidget *parent, TJour &j)
{
    QVBoxLayout *corps = nullptr;
    QWidget *p = PanneauTitre(QStringLiteral("Produit ") + j.Code, &corps);
    p->setParent(parent);
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(12);
    g->setVerticalSpacing(6);
    int r = 0;
    // One row: the caption over two columns, the control in the third.
    auto ligne = [&](const QString &libelle, auto *controle, Qt::Alignment alignement = {}) {
        g->addWidget(Libelle(libelle), r, 0, 1, 2);
        g->addWidget(controle, r++, 2, alignement);
        return controle;
    };
    auto saisie = [&](const QString &libelle, const char *limite) {
        auto *e = new TEditeurNombre(false, 0, MaxSaisie(limite));
        e->Libelle = libelle + QStringLiteral(" (") + j.Code + QLatin1Char(')');
        e->setAlignment(Qt::AlignCenter);
        e->setFixedSize(110, 28);
        e->setFont(PoliceUI(10));
        return ligne(libelle, e, Qt::AlignRight);
    };
    j.Declasses = saisie(QStringLiteral("Palettes déclassées en 2e choix"), "DECLASSES_2C");
    j.Casses = saisie(QStringLiteral("Palettes déclarées en casse"), "CASSES");
    j.InvConf = saisie(QStringLiteral("Inventaire physique : stock conforme"), "INV_CONFORME");
    j.Inv2c = saisie(QStringLiteral("Inventaire physique : 2e choix"), "INV_2C");
    j.InvRec = saisie(QStringLiteral("Inventaire physique : attente recyclage"), "INV_RECYCLAGE");
    g->addWidget(Libelle(QStringLiteral("Observation")), r, 0);
    j.Obs = new QLineEdit;
    j.Obs->setMaxLength(MaxSaisie("OBSERVATION"));
    j.Obs->setFixedHeight(28);
    g->addWidget(j.Obs, r++, 1, 1, 2);

    g->addWidget(Libelle(QStringLiteral("Repris automatiquement"), 10, true, &SECTION), r++, 0, 1, 3);
    auto flux = [&](const QString &libelle) { return ligne(libelle, Valeur()); };
    j.R_Prec = flux(QStringLiteral("Stock précédent (conf. / 2e ch. / recycl.)"));
    j.R_Transferes = flux(QStringLiteral("Transférées depuis le dépilage"));
    j.R_Charges = flux(QStringLiteral("Chargées sur camion"));
    j.R_Sorties2c = flux(QStringLiteral("Sorties du stock 2e choix"));
    j.R_ARecycler = flux(QStringLiteral("Déclarées à recycler (dépilage)"));
    j.R_Recycles = flux(QStringLiteral("Effectivement recyclées"));

    QLabel *theo = Libelle(QStringLiteral("Stock théorique"), 9.5, true, &SECTION);
    QLabel *ecart = Libelle(QStringLiteral("Écart (physique - théorique)"), 9.5, true, &SECTION);
    theo->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    ecart->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    g->addWidget(theo, r, 1);
    g->addWidget(ecart, r++, 2);
    auto calcul = [&](const QString &libelle, QLabel *&t, QLabel **e) {
        t = Valeur();
        g->addWidget(Libelle(libelle), r, 0);
        g->addWidget(t, r, 1);
        if (e) {
            *e = Valeur();
            g->addWidget(*e, r, 2);
        }
        ++r;
    };
    calcul(QStringLiteral("Conforme"), j.R_TheoConf, &j.R_EcartConf);
    calcul(QStringLiteral("2e choix"), j.R_Theo2c, &j.R_Ecart2c);
    calcul(QStringLiteral("Attente recyclage"), j.R_TheoRec, &j.R_EcartRec);
    calcul(QStringLiteral("Cumul des casses"), j.R_Cumul, nullptr);
    j.L_Etat = Libelle(QString(), 9.5, true);
    g->addWidget(j.L_Etat, r++, 0, 1, 3);
    g->setColumnStretch(0, 1);
    corps->addLayout(g);
    // The panel follows its content: the captions in the language shown and the figures
    // filled in after the build ("inventaire non saisi" is wider than any figure).
    p->setMinimumWidth(470);
    return p;
}

QStringList TF_Stocks::SectionsNonEnregistrees() const
{
    QStringList s;
    for (const TJour &j : Jour)
        if (j.Modifie)
            s << QStringLiteral("Saisie de 06h00 : produit ") + j.Code;
    return s;
}

void TF_Stocks::JourneeChangee()
{
    if (FChargement)
        return;
    const QDate voulue = Journee();
    auto montrer = [this](const QDate &d) {
        TGardeChargement garde(FChargement);
        E_Journee->setDate(d);
    };
    if (FJourneeChargee.isValid() && voulue != FJourneeChargee && !SectionsNonEnregistrees().isEmpty()) {
        // The day typed stays in the field until the user decides; its save is for that day.
        montrer(FJourneeChargee);
        QString texte = Traduire(QStringLiteral("La saisie de 06h00 de la journée du %1 contient des modifications non "
                                                "enregistrées :"))
                            .arg(FJourneeChargee.toString(QStringLiteral("dd/MM/yyyy")));
        for (const QString &s : SectionsNonEnregistrees())
            texte += QStringLiteral("\n - ") + Traduire(s);
        texte += QStringLiteral("\n\n") + Traduire(QStringLiteral("Les enregistrer ?"));
        switch (DemanderEnregistrement(texte)) {
        case TChoixSaisie::Annuler: return;
        case TChoixSaisie::Enregistrer:
            if (!EnregistrerJournee())
                return;
            break;
        case TChoixSaisie::NePasEnregistrer: break;
        }
        montrer(voulue);
    }
    // Another stock day: every product back to its stored state.
    for (TJour &j : Jour)
        j.Modifie = false;
    try {
        ChargerJournee();
    } catch (const std::exception &e) {
        Erreur(MessageErreur(e));
    }
}

void TF_Stocks::ChargerJournee()
{
    const QDate jour = Journee();
    if (!jour.isValid())
        return;
    TGardeChargement garde(FChargement);
    FJourneeChargee = jour;
    // (the day's name goes through the translator like the rest of the title)
    const QDate inventaire = jour.addDays(1);
    L_Inventaire->setText(Traduire(QStringLiteral("Inventaire physique du %1 à 06h00"))
                              .arg(DateEnLangue(inventaire, QStringLiteral("dddd dd/MM/yyyy"))));
    for (TJour &j : Jour)
        ChargerProduit(j);
}

void TF_Stocks::ChargerProduit(TJour &j)
{
    PJeuDonnees r = Data1()->Ouvrir(RequetesStocks::JourProduit, {j.ProduitId, DateSQL(Journee())});
    auto n = [&](const char *champ) { return VarEntier(r->Valeur(0, QString::fromLatin1(champ)), 0); };
    j.PrecConf = n("pc");
    j.Prec2c = n("p2");
    j.PrecRec = n("pr");
    j.PrecCasses = n("pk");
    j.Transferes = n("transferes_depilage");
    j.ARecycler = n("recycler_depilage");
    j.Charges = n("charges_camion");
    j.Sorties2c = n("sorties_2c");
    j.Recycles = n("recycles");
    if (!j.Modifie) {
        auto remplir = [&](TEditeurNombre *e, const char *champ) {
            const QVariant v = r->Valeur(0, QString::fromLatin1(champ));
            e->setText(v.isNull() ? QString() : QString::number(v.toLongLong()));
        };
        remplir(j.Declasses, "nb_declasses_2c");
        remplir(j.Casses, "nb_casses");
        remplir(j.InvConf, "inv_conforme");
        remplir(j.Inv2c, "inv_2c");
        remplir(j.InvRec, "inv_recyclage");
        j.Obs->setText(r->Valeur(0, QStringLiteral("observation")).toString());
        if (r->Valeur(0, QStringLiteral("id")).isNull()) {
            j.L_Etat->setText(Traduire(QStringLiteral("Journée non saisie")));
            Colorer(j.L_Etat, CouleurGriseEtat());
        } else {
            j.L_Etat->setText(Traduire(QStringLiteral("Enregistré le %1 par %2"))
                                  .arg(r->Valeur(0, QStringLiteral("le")).toDateTime().toString(QStringLiteral("dd/MM HH:mm")),
                                       r->Valeur(0, QStringLiteral("par")).toString()));
            Colorer(j.L_Etat, CouleurVerte());
        }
    }
    AfficherProduit(j);
}

void TF_Stocks::AfficherProduit(TJour &j)
{
    TFluxJour f;
    f.PrecConf = j.PrecConf;
    f.Prec2c = j.Prec2c;
    f.PrecRec = j.PrecRec;
    f.PrecCasses = j.PrecCasses;
    f.Transferes = j.Transferes;
    f.ARecycler = j.ARecycler;
    f.Charges = j.Charges;
    f.Sorties2c = j.Sorties2c;
    f.Recycles = j.Recycles;
    TSaisieJour s;
    s.Declasses = Entier(j.Declasses);
    s.Casses = Entier(j.Casses);
    s.InvConf = Entier(j.InvConf);
    s.Inv2c = Entier(j.Inv2c);
    s.InvRec = Entier(j.InvRec);
    const TTheoriques t = CalculerTheoriques(f, s);

    j.R_Prec->setText(TextePrecedent(f));
    j.R_Transferes->setText(TexteFlux(f.Transferes, true));
    j.R_Charges->setText(TexteFlux(f.Charges, false));
    j.R_Sorties2c->setText(TexteFlux(f.Sorties2c, false));
    j.R_ARecycler->setText(TexteFlux(f.ARecycler, true));
    j.R_Recycles->setText(TexteFlux(f.Recycles, false));
    Montrer(j.R_TheoConf, TexteTheorique(t.Conforme));
    Montrer(j.R_Theo2c, TexteTheorique(t.DeuxiemeChoix));
    Montrer(j.R_TheoRec, TexteTheorique(t.Recyclage));
    Montrer(j.R_Cumul, {Palettes(t.Cumul), CouleurSombre(), false});
    Montrer(j.R_EcartConf, TexteEcart(s.InvConf, t.Conforme));
    Montrer(j.R_Ecart2c, TexteEcart(s.Inv2c, t.DeuxiemeChoix));
    Montrer(j.R_EcartRec, TexteEcart(s.InvRec, t.Recyclage));
}

void TF_Stocks::SaisieChangee(TJour &j)
{
    if (FChargement)
        return;
    j.Modifie = true;
    j.L_Etat->setText(Traduire(QStringLiteral("Modifications non enregistrées")));
    Colorer(j.L_Etat, CouleurOrange());
    AfficherProduit(j);
}

bool TF_Stocks::EnregistrerJournee()
{
    const QDate jour = Journee();
    if (!jour.isValid())
        return false;
    QList<TEditeurNombre *> nombres;
    for (TJour &j : Jour)
        nombres << j.Declasses << j.Casses << j.InvConf << j.Inv2c << j.InvRec;
    if (!VerifierLimites(nombres))
        return false;
    B_SaveJour->setEnabled(false);
    bool refus = false;
    for (TJour &j : Jour) {
        try {
            const QString obs = j.Obs->text().trimmed();
            Data1()->Valeur(RequetesStocks::EnregistrerJour,
                            {DateSQL(jour), j.ProduitId, Entier(j.Declasses).value_or(0), Entier(j.Casses).value_or(0),
                             Sql(Entier(j.InvConf)), Sql(Entier(j.Inv2c)), Sql(Entier(j.InvRec)),
                             obs.isEmpty() ? QVariant() : QVariant(obs)});
            j.Modifie = false; // saved: shows the stored state again
        } catch (const std::exception &e) {
            // The products already saved stay saved; this one and the next keep their input.
            Erreur(MessageErreur(e));
            refus = true;
            break;
        }
    }
    try {
        ChargerJournee();
        ChargerStockCourant();
        if (!refus && Data1()->Ouvrir(RequetesStocks::AlerteJour, {DateSQL(jour)})->NbLignes() > 0)
            Info(QStringLiteral("Journée enregistrée. Des écarts d'inventaire ou des stocks négatifs sont signalés : ils "
                                "restent dans l'historique des alertes (onglet Stocks et écarts)."));
    } catch (const std::exception &e) {
        Erreur(MessageErreur(e));
    }
    B_SaveJour->setEnabled(true);
    return !refus;
}
