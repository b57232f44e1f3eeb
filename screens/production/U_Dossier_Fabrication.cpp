// Moulding tabs of the production file: the product segments of a line (start of shift,
// then one per die change), their entry, the server's results and the cancellation.
#include "base/Erreurs.h"
#include "core/LimitesSaisie.h"
#include "data/U_Data1.h"
#include "screens/production/U_Dossier.h"
#include "screens/production/U_Dossier_Requetes.h"
#include "screens/production/U_Dossier_Outils.h"
#include "ui/Apparence.h"
#include "ui/Controles.h"
#include "ui/Dialogue.h"
#include "ui/EditeursChamps.h"
#include "ui/Messages.h"
#include "ui/VerificationLigne.h"
#include "base/U_Langue.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

using namespace Dossier;

QWidget *TF_Dossier::ConstruireFabrication(int n)
{
    TFab &F = Fab[n - 1];
    QVBoxLayout *page = nullptr;
    QWidget *onglet = PageDefilante(page);
    QVBoxLayout *corps = nullptr;
    page->addWidget(PanneauSection(QStringLiteral("Fabrication - Ligne ") + QString::number(n), corps));
    corps->addWidget(Note(QStringLiteral("Valeurs du poste pour chaque produit (compteurs remis à zéro à chaque poste)")));

    auto *choix = new QHBoxLayout;
    choix->addWidget(Texte(QStringLiteral("Produit affiché"), true));
    F.Segment = new QComboBox;
    F.Segment->setFont(PoliceUI(10));
    F.Segment->setMinimumWidth(280);
    choix->addWidget(F.Segment);
    F.B_Filiere = Bouton(nullptr, QStringLiteral("Changement de filière"), 0, [this, n] { ChangementFiliere(n); },
                         QStringLiteral("filiere"));
    F.B_AnnulerSeg = Bouton(nullptr, QStringLiteral("Annuler ce produit"), 0, [this, n] { AnnulerSegment(n); },
                            QStringLiteral("annuler"));
    choix->addWidget(F.B_Filiere);
    choix->addWidget(F.B_AnnulerSeg);
    choix->addStretch();
    corps->addLayout(choix);
    F.L_Chrono = Texte(QString(), true, Bleu());
    F.L_Chrono->setWordWrap(true);
    corps->addWidget(F.L_Chrono);

    auto *colonnes = new QHBoxLayout;
    colonnes->setSpacing(24);
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(12);
    g->setVerticalSpacing(8);
    int ligne = 0;
    auto champ = [&](const QString &libelle, QWidget *editeur, QWidget *apres = nullptr) {
        QLabel *l = Texte(libelle);
        g->addWidget(l, ligne, 0);
        g->addWidget(editeur, ligne, 1, Qt::AlignLeft);
        if (apres)
            g->addWidget(apres, ligne, 2);
        ++ligne;
        return l;
    };
    F.Produit = new QComboBox;
    F.Produit->setMinimumWidth(130);
    if (TData1 *d = Data1())
        for (const TProduit &p : d->Produits)
            F.Produit->addItem(p.Code, p.Id);
    F.Produit->setCurrentIndex(-1);
    champ(QStringLiteral("Produit"), F.Produit);
    F.Heure = new TEditeurHeure;
    F.Heure->setFixedWidth(130);
    F.L_Heure = champ(QStringLiteral("Heure du changement de filière"), F.Heure);
    F.Piles = Entier(QStringLiteral("Nombre de piles fabriquées"), MaxSaisie("NB_PILES"));
    champ(QStringLiteral("Nombre de piles fabriquées"), F.Piles);
    F.Mouleuse = Entier(QStringLiteral("Compteur de moulage (s)"), MaxSaisie("COMPTEUR_MOULEUSE"));
    F.L_Heures = Texte(QString(), false, Gris());
    champ(QStringLiteral("Compteur de moulage (s)"), F.Mouleuse, F.L_Heures);
    F.Claies = Entier(QStringLiteral("Claies chargées dans le séchoir"), MaxSaisie("CLAIES_CHARGEES"));
    champ(QStringLiteral("Claies chargées dans le séchoir"), F.Claies);
    F.Coupeur = Entier(QStringLiteral("Nombre de coupes"), MaxSaisie("COMPTEUR_COUPEUR"));
    champ(QStringLiteral("Nombre de coupes"), F.Coupeur);
    F.Butee = Entier(QStringLiteral("Mouvements de butée"), MaxSaisie("COMPTEUR_BUTEE"));
    champ(QStringLiteral("Mouvements de butée"), F.Butee);
    F.Obs = new QLineEdit;
    F.Obs->setMaxLength(MaxSaisie("OBSERVATION"));
    F.Obs->setMinimumWidth(300);
    g->addWidget(Texte(QStringLiteral("Observation")), ligne, 0);
    g->addWidget(F.Obs, ligne, 1, 1, 2);
    g->setColumnStretch(2, 1);
    colonnes->addLayout(g, 3);

    // The server's results, beside the inputs.
    auto *resultats = new QFrame;
    resultats->setObjectName(QStringLiteral("resultats"));
    resultats->setStyleSheet(QStringLiteral("QFrame#resultats{background:#f6f8fb;border:1px solid #e3e8ef;border-radius:6px}"));
    auto *r = new QGridLayout(resultats);
    r->setContentsMargins(14, 10, 14, 10);
    r->setVerticalSpacing(8);
    r->addWidget(Texte(QStringLiteral("Résultats calculés par le serveur"), true, QColor(80, 62, 44), 11), 0, 0, 1, 2);
    int rl = 1;
    auto resultat = [&](const QString &libelle, int taille = 10) {
        r->addWidget(Texte(libelle), rl, 0);
        QLabel *v = Texte(QStringLiteral("-"), true, QColor(40, 40, 40), taille);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        r->addWidget(v, rl++, 1);
        return v;
    };
    F.R_QTheo = resultat(QStringLiteral("Quantité théorique (coupes)"));
    F.R_QCharge = resultat(QStringLiteral("Quantité chargée (séchoir)"));
    F.R_Casse = resultat(QStringLiteral("Casse au moulage"), 14);
    F.R_Heures = resultat(QStringLiteral("Durée de fonctionnement"));
    F.R_Ref = resultat(QStringLiteral("Référence utilisée"));
    F.R_Anomalie = Texte(QString(), true, Rouge());
    F.R_Anomalie->setWordWrap(true);
    r->addWidget(F.R_Anomalie, rl++, 0, 1, 2);
    r->setRowStretch(rl, 1);
    r->setColumnStretch(1, 1);
    colonnes->addWidget(resultats, 2);
    corps->addLayout(colonnes);

    auto *bas = new QHBoxLayout;
    F.B_Save = Bouton(nullptr, QStringLiteral("Enregistrer fabrication ligne ") + QString::number(n), 0,
                      [this, n] { EnregistrerFabrication(n); }, QStringLiteral("enregistrer"));
    bas->addWidget(F.B_Save);
    F.L_Etat = Texte(QStringLiteral("Non saisi"), true, Gris());
    bas->addWidget(F.L_Etat, 1);
    corps->addLayout(bas);
    page->addStretch();

    connect(F.Segment, &QComboBox::activated, this, [this, n](int i) { ChoisirSegment(n, i); });
    for (QWidget *w : std::initializer_list<QWidget *>{F.Produit, F.Heure, F.Piles, F.Mouleuse, F.Claies, F.Coupeur,
                                                       F.Butee, F.Obs})
        SuivreModifications(w, [this, n] { MarquerFab(n); });
    connect(F.Mouleuse, &QLineEdit::textChanged, this, [this, n] { AfficherHeuresCompteur(n); });
    BrancherClavier({F.Produit, F.Heure, F.Piles, F.Mouleuse, F.Claies, F.Coupeur, F.Butee, F.Obs}, F.B_Save);
    return onglet;
}

void TF_Dossier::ChoisirSegment(int n, int i)
{
    TFab &f = Fab[n - 1];
    if (i < 0 || i >= f.Ordres.size())
        return;
    const int voulu = f.Ordres.at(i);
    if (voulu == f.Ordre && !f.Modifie)
        return;
    if (FabNonEnregistree(n)) {
        // The selector shows again the segment being typed until the user decides.
        auto remettre = [&] { f.Segment->setCurrentIndex(f.Ordre > 0 ? int(f.Ordres.indexOf(f.Ordre)) : -1); };
        switch (DemanderEnregistrement(Traduire(QStringLiteral("Fabrication ligne ")) + QString::number(n)
                                       + Traduire(QStringLiteral(" : le produit affiché contient des modifications non "
                                                                 "enregistrées."))
                                       + QStringLiteral("\n\n") + Traduire(QStringLiteral("Les enregistrer ?")))) {
        case TChoixSaisie::Annuler: remettre(); return;
        case TChoixSaisie::Enregistrer:
            if (!EnregistrerFabrication(n)) {
                remettre();
                return;
            }
            break;
        case TChoixSaisie::NePasEnregistrer: break;
        }
    }
    Protege([&] {
        // By segment number: a save has rebuilt the selector meanwhile.
        if (f.Ordres.contains(voulu))
            f.Ordre = voulu;
        f.Modifie = false;
        TDrapeau chargement(FChargement);
        f.Segment->setCurrentIndex(int(f.Ordres.indexOf(f.Ordre)));
        ChargerSegment(n);
        AppliquerDroits();
    });
}

void TF_Dossier::AfficherHeuresCompteur(int n)
{
    TFab &F = Fab[n - 1];
    const QVariant s = F.Mouleuse->Valeur();
    const bool rtl = LangueCourante() == QLatin1String("AR") || LangueCourante() == QLatin1String("FA");
    F.L_Heures->setText(s.isNull() ? QString()
                                   : QStringLiteral("= ") + TexteHeures(s)
                                         + (rtl ? QStringLiteral(" \u0633\u0627\u0639\u0629") : QStringLiteral(" h")));
}

// The line's segments in force, in segment order; then the segment shown.
void TF_Dossier::ChargerLigne(int n)
{
    TFab &F = Fab[n - 1];
    PJeuDonnees r = Data1()->Ouvrir(DossierSql::Segments(),
                                    {FId, n});
    F.Ordres.clear();
    F.Ids.clear();
    F.Segment->clear();
    QStringList chrono;
    for (int i = 0; i < r->NbLignes(); ++i) {
        const int ordre = r->Valeur(i, 1).toInt();
        const QString produit = r->Valeur(i, 2).toString(), heure = r->Valeur(i, 3).toString();
        F.Ordres << ordre;
        F.Ids << r->Valeur(i, 0).toInt();
        F.Segment->addItem(ordre == 1 ? produit + Traduire(QStringLiteral(" - début de poste"))
                                      : produit + Traduire(QStringLiteral(" - changement à ")) + heure);
        chrono << (i == 0 ? produit : produit + QStringLiteral(" (") + heure + QLatin1Char(')'));
    }
    F.L_Chrono->setText(Traduire(QStringLiteral("Changement de filière dans ce poste : "))
                        + chrono.join(QStringLiteral("   >   ")));
    F.L_Chrono->setVisible(F.Ordres.size() >= 2);
    if (F.Ordres.isEmpty())
        F.Ordre = 1;
    else if (F.Ordre <= 0 || !F.Ordres.contains(F.Ordre))
        F.Ordre = F.Ordres.last();
    F.Segment->setCurrentIndex(int(F.Ordres.indexOf(F.Ordre)));
    F.Modifie = false;
    ChargerSegment(n);
}

void TF_Dossier::ViderFab(int n)
{
    TFab &F = Fab[n - 1];
    F.Produit->setCurrentIndex(-1);
    F.Heure->clear();
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{F.Piles, F.Mouleuse, F.Claies, F.Coupeur, F.Butee, F.Obs})
        e->clear();
    for (QLabel *l : {F.R_QTheo, F.R_QCharge, F.R_Casse, F.R_Heures, F.R_Ref})
        l->setText(QStringLiteral("-"));
    F.R_Anomalie->clear();
    F.L_Heures->clear();
}

// One segment's record from V_Fabrication, or empty fields when it has none.
void TF_Dossier::ChargerSegment(int n)
{
    TFab &F = Fab[n - 1];
    const bool changement = F.Ordre != 1;
    F.Heure->setVisible(changement);
    F.L_Heure->setVisible(changement);
    PJeuDonnees r = Data1()->Ouvrir(
        DossierSql::Segment(),
        {FId, n, F.Ordre});
    ViderFab(n);
    if (r->NbLignes() == 0) {
        Etat(F.L_Etat, QStringLiteral("Non saisi"), Gris());
        return;
    }
    auto v = [&](const char *c) { return r->Valeur(0, QString::fromLatin1(c)); };
    ChoisirProduit(F.Produit, v("produit_id").toInt());
    F.Heure->DefinirValeur(v("heure_changement"));
    F.Piles->DefinirValeur(v("nb_piles"));
    F.Mouleuse->DefinirValeur(v("compteur_mouleuse_sec"));
    F.Claies->DefinirValeur(v("nb_claies_chargees"));
    F.Coupeur->DefinirValeur(v("compteur_coupeur"));
    F.Butee->DefinirValeur(v("compteur_butee"));
    F.Obs->setText(v("observation").toString());
    AfficherHeuresCompteur(n);
    const QString pieces = Traduire(QStringLiteral(" pièces"));
    F.R_QTheo->setText(TexteEntier(v("q_theorique")) + pieces);
    F.R_QCharge->setText(TexteEntier(v("q_chargee")) + pieces);
    F.R_Casse->setText(v("casse_mouleuse_pct").isNull() ? Traduire(QStringLiteral("non calculée"))
                                                        : TexteDecimal3(v("casse_mouleuse_pct")) + QStringLiteral(" %"));
    F.R_Heures->setText(TexteHeures(v("compteur_mouleuse_sec")) + QStringLiteral(" h"));
    F.R_Ref->setText(TexteEntier(v("ref_pieces_par_coupe")) + Traduire(QStringLiteral(" pcs/coupe, "))
                     + TexteEntier(v("ref_pieces_par_claie")) + Traduire(QStringLiteral(" pcs/claie")));
    F.R_Anomalie->setText(Traduire(v("anomalie_mouleuse").toString()));
    EtatEnregistre(F.L_Etat, v("saisi_le"), v("saisi_par_nom"), v("modifie_le"), v("modifie_par_nom"));
}

bool TF_Dossier::EnregistrerFabrication(int n)
{
    TFab &F = Fab[n - 1];
    if (!VerifierLimites({F.Piles, F.Mouleuse, F.Claies, F.Coupeur, F.Butee}))
        return false;
    const QVariant piles = F.Piles->Valeur(), compteur = F.Mouleuse->Valeur(), claies = F.Claies->Valeur(),
                   coupes = F.Coupeur->Valeur(), butee = F.Butee->Valeur();
    if (F.Produit->currentIndex() < 0 || piles.isNull() || compteur.isNull() || claies.isNull() || coupes.isNull()
        || butee.isNull()) {
        Attention(Traduire(QStringLiteral("Fabrication ligne ")) + QString::number(n)
                  + Traduire(QStringLiteral(" : tous les champs sont obligatoires (saisir 0 si la ligne était à l'arrêt).")));
        return false;
    }
    const QVariant heure = F.Heure->Valeur();
    if (F.Ordre != 1 && heure.isNull()) {
        Attention(QStringLiteral("Changement de filière : saisir l'heure du changement de produit."));
        return false;
    }
    QString anomalie;
    try {
        TBoutonOccupe occupe(F.B_Save);
        const QString obs = F.Obs->text().trimmed();
        PJeuDonnees r = Data1()->Ouvrir(
            QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Fabrication(:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10)"),
            {FId, n, F.Produit->currentData(), piles, compteur, claies, coupes, butee,
             obs.isEmpty() ? QVariant() : QVariant(obs), F.Ordre > 0 ? QVariant(F.Ordre) : QVariant(),
             F.Ordre == 1 ? QVariant() : QVariant(heure.toTime().toString(QStringLiteral("HH:mm")))});
        if (r->NbLignes() > 0) {
            F.Ordre = r->Valeur(0, QStringLiteral("ordre")).toInt();
            anomalie = r->Valeur(0, QStringLiteral("anomalie_mouleuse")).toString();
        }
        RechargerLigne(n);
    } catch (const std::exception &e) {
        Erreur(MessageErreur(e));
        return false;
    }
    if (!anomalie.isEmpty())
        Attention(QStringLiteral("Enregistré, mais une anomalie est signalée :") + QStringLiteral("\n\n") + anomalie);
    return true;
}

// After a save or a cancellation: the line, its dryer (racks loaded and stop movements
// come from the line) unless being typed, and the header parts.
void TF_Dossier::RechargerLigne(int n)
{
    Fab[n - 1].Modifie = false;
    {
        TDrapeau chargement(FChargement);
        ChargerLigne(n);
        if (!Sec[n - 1].Modifie)
            ChargerSechoir(n);
    }
    ChargerPartiesEntete();
}

void TF_Dossier::ChangementFiliere(int n)
{
    TFab &F = Fab[n - 1];
    if (FabNonEnregistree(n)) {
        Attention(QStringLiteral("Enregistrez d'abord le produit en cours de saisie."));
        return;
    }
    Protege([&] {
        const int dernier = VarEntier(
            Data1()->Valeur(QStringLiteral("SELECT produit_id FROM dbo.V_Fabrication WHERE dossier_id = :p0 AND ligne = :p1 "
                                           "ORDER BY ordre DESC LIMIT 1"),
                            {FId, n}),
            0);
        TDrapeau chargement(FChargement);
        F.Ordre = 0;
        ViderFab(n);
        for (int i = 0; i < F.Produit->count(); ++i)
            if (F.Produit->itemData(i).toInt() != dernier) {
                F.Produit->setCurrentIndex(i);
                break;
            }
        F.Heure->DefinirValeur(MaintenantServeur().time());
        F.Heure->setVisible(true);
        F.L_Heure->setVisible(true);
        F.Segment->setCurrentIndex(-1);
        Etat(F.L_Etat, QStringLiteral("Nouveau produit (changement de filière) : saisir puis enregistrer"), Orange());
        AppliquerDroits();
    });
    F.Piles->setFocus();
}

void TF_Dossier::AnnulerSegment(int n)
{
    TFab &F = Fab[n - 1];
    const int i = int(F.Ordres.indexOf(F.Ordre));
    if (i < 0 || i >= F.Ids.size())
        return;
    // The segment is the record shown now, by its id: the line may be reloaded while
    // the reason is typed (another workstation's change), the selector then holds others.
    const QStringList suivis = {QStringLiteral("produit"), QStringLiteral("heure")};
    TLigneCapturee segment;
    if (!Protege([&] {
            segment = TLigneCapturee::Chercher(*Data1()->Ouvrir(DossierSql::Segments(), {FId, n}), QStringLiteral("id"),
                                               F.Ids.at(i), suivis);
        }))
        return;
    if (segment.Vide()) { // cancelled meanwhile: told, and the line shown as it is now
        LigneToujoursValable(segment, TJeuDonnees());
        Protege([&] { RechargerLigne(n); });
        return;
    }
    QVector<TChamp> champs = {Limite(Champ(QStringLiteral("Motif de l'annulation"), gcMemo, QVariant(), true), MaxSaisie("MOTIF_ANNULATION"))};
    if (!Dialogue(Traduire(QStringLiteral("Annuler le produit ")) + F.Segment->itemText(i) + Traduire(QStringLiteral(" (ligne "))
                      + QString::number(n) + QLatin1Char(')'),
                  champs,
                  QStringLiteral("Le produit n'est pas supprimé : il reste dans l'historique comme annulé, avec le motif."),
                  460))
        return;
    Protege([&] {
        if (LigneToujoursValable(segment, *Data1()->Ouvrir(DossierSql::Segments(), {FId, n}))) {
            Data1()->Executer(QStringLiteral("SELECT dbo.P_Annuler_Fabrication(:p0, :p1)"),
                              {segment.Cle(), champs.at(0).Valeur});
            F.Ordre = -1; // the last remaining segment
        }
        RechargerLigne(n);
    });
}
