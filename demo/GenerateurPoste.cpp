// What one shift records in the demonstration history: moulding with die changes and
// typing mistakes, dryer exits, kiln exits, unstacking, loadings, second-choice exits,
// recycling, and the 06:00 stock counts.
#include "demo/GenerateurInterne.h"

#include <QDateTime>

namespace DemoInterne {
namespace {

const char *const Camions[] = {"Client : SARL Bâtir Plus", "Client : EURL Matériaux du Centre",
                               "Client : Entreprise Hamdani BTP", "Client : SPA Cosider (chantier)",
                               "Client : Promotion immobilière El Feth", "Client : quincaillerie Benaïssa"};
const char *const Destinations2c[] = {"Vente sur place (particuliers)", "Chantier Cité 300 logements",
                                      "Entreprise Bâtiment Nord", "Autoconstruction - lotissement Est",
                                      "Clôtures agricoles - coopérative"};
const char *const Observations[] = {"Visite du responsable qualité : contrôle dimensionnel conforme",
                                    "Humidité de l'argile élevée après les pluies : surveiller le séchage",
                                    "Nettoyage de la filière en fin de poste",
                                    "Contrôle de la température du four 1 : conforme à la courbe",
                                    "Formation d'un nouvel opérateur au poste de coupe"};

template <size_t N> QString Tirer(THasard &h, const char *const (&liste)[N]) { return Texte(liste[h.Entier(0, int(N) - 1)]); }

} // namespace

void TGenerateur::SaisirMoulage(TDossierDemo &d, int ligne, TSessionDemo &chef, THasard &h)
{
    const TMoulageLigne &m = d.lignes[ligne - 1];
    const QString sql = QStringLiteral(
        "SELECT id FROM dbo.P_Enregistrer_Fabrication(:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10)");
    auto parametres = [&](const TSegmentMoulage &s, const QVariant &ordre, const QVariant &heure) {
        return QVariantList{d.id, ligne, s.produitId, s.nbPiles, s.compteurMouleuseSec, s.nbClaiesChargees,
                            s.compteurCoupeur, s.compteurButee, Ou(s.observation), ordre, heure};
    };
    if (m.saisieErronee) {
        // The chief first types a die change that did not happen, cancels it, then
        // corrects the start-of-shift product with the counts of the whole shift.
        const TSegmentMoulage &s = m.segments.first();
        const double part = double(m.compteurErrone) / qMax(1, s.compteurMouleuseSec);
        auto partie = [&](double f) {
            TSegmentMoulage x = s;
            x.compteurMouleuseSec = int(s.compteurMouleuseSec * f);
            x.nbPiles = int(s.nbPiles * f);
            x.nbClaiesChargees = int(s.nbClaiesChargees * f);
            x.compteurCoupeur = int(s.compteurCoupeur * f);
            x.compteurButee = int(s.compteurButee * f);
            x.observation.clear();
            return x;
        };
        chef.Envoyer(sql, parametres(partie(1.0 - part), 1, QVariant()));
        TSegmentMoulage faux = partie(part);
        faux.produitId = m.produitErrone;
        const QTime heure = FDebuts[d.indexPoste].addSecs(h.Entier(12, 84) * 300);
        const TReponse r = chef.Appeler(sql, parametres(faux, QVariant(), heure));
        if (r.ok) {
            chef.Envoyer(QStringLiteral("SELECT dbo.P_Annuler_Fabrication(:p0, :p1)"),
                         {r.Entier(QStringLiteral("id")),
                          QStringLiteral("Changement de filière saisi par erreur : la ligne n'a pas changé de produit")});
            ++B.annulationsFabrication;
        }
        chef.Envoyer(sql, parametres(s, 1, QVariant()));
        return;
    }
    for (const TSegmentMoulage &s : m.segments) {
        if (s.ordre == 1) {
            chef.Envoyer(sql, parametres(s, 1, QVariant()));
        } else {
            chef.Envoyer(sql, parametres(s, QVariant(), s.heureChangement));
            ++B.changementsFiliere;
        }
    }
}

void TGenerateur::Poste(const QDate &jour, int indexPoste, TSessionDemo &chef, TSessionDemo &four, THasard &h, bool valider)
{
    const QString code = FCodesPostes[indexPoste];
    const QTime debut = FDebuts[indexPoste];
    Contexte(jour, QStringLiteral("poste ") + code);
    const TReponse r = chef.Appeler(QStringLiteral("SELECT id FROM dbo.P_Ouvrir_Dossier(:p0, :p1)"), {jour, code});
    if (!r.ok || r.NbLignes() == 0)
        return;
    ++B.dossiers;
    TDossierDemo &d = FDossiers[r.Entier(QStringLiteral("id"))];
    d.id = r.Entier(QStringLiteral("id"));
    d.jour = jour;
    d.indexPoste = indexPoste;

    // Moulding (the chief), then the dryer exits of each line's products.
    for (int ligne = 1; ligne <= 2; ++ligne) {
        d.lignes[ligne - 1] = FUsine->Mouler(h, ligne, debut);
        SaisirMoulage(d, ligne, chef, h);
    }
    for (int ligne = 1; ligne <= 2; ++ligne)
        for (const TSegmentMoulage &s : d.lignes[ligne - 1].segments)
            chef.Envoyer(QStringLiteral("SELECT id FROM dbo.P_Enregistrer_Sechage(:p0, :p1, :p2, :p3, :p4)"),
                         {d.id, ligne, s.produitId, s.claiesDechargees,
                          s.anomalieSechoir && s.claiesDechargees > 0 ? QVariant(QStringLiteral("Compteur de butée à contrôler"))
                                                                      : QVariant()});

    // Kiln exits (the kiln operator of the team), then unstacking of what they gave.
    QHash<int, int> transferes;
    for (int n = 1; n <= 2; ++n) {
        const QVector<TSortieFour> sorties = FUsine->Cuire(h, n);
        if (sorties.isEmpty())
            d.sansSortie = true; // no exit and no unstacking: warnings to confirm
        for (const TSortieFour &s : sorties) {
            const QString guid = Guid(h);
            const QString sql = QStringLiteral("SELECT id FROM dbo.P_Ajouter_Sortie_Four(:p0, :p1, :p2, :p3, :p4)");
            const int dossier = d.id;
            auto retenir = [this, dossier](const TReponse &r) {
                const auto it = FDossiers.find(dossier);
                if (r.ok && it != FDossiers.end())
                    it->sorties << r.Entier(QStringLiteral("id"));
            };
            ++B.sortiesFours;
            d.detailSorties << s;
            if (h.Chance(0.01)) {
                // A wrong number of cars typed, then corrected.
                const TReponse e = four.Appeler(sql, {d.id, n, s.produitId, s.nbWagons + 1, guid});
                retenir(e);
                if (e.ok)
                    four.Envoyer(QStringLiteral("SELECT id FROM dbo.P_Modifier_Sortie_Four(:p0, :p1, :p2)"),
                                 {e.Entier(QStringLiteral("id")), s.produitId, s.nbWagons});
            } else {
                four.Envoyer(sql, {d.id, n, s.produitId, s.nbWagons, guid}, QString(), retenir);
            }
            // A network retry sends the same operation again: the server answers with the same exit.
            if (h.Chance(0.005))
                four.Envoyer(sql, {d.id, n, s.produitId, s.nbWagons, guid});
            // A double click typed the exit twice: the copy is cancelled.
            if (h.Chance(0.015)) {
                const TReponse x = four.Appeler(sql, {d.id, n, s.produitId, s.nbWagons, Guid(h)});
                if (x.ok) {
                    four.Envoyer(QStringLiteral("SELECT dbo.P_Annuler_Sortie_Four(:p0, :p1)"),
                                 {x.Entier(QStringLiteral("id")), QStringLiteral("Saisie en double")});
                    ++B.annulationsSortiesFours;
                }
            }
        }
        for (const TDepilageProduit &dp : FUsine->Depiler(h, sorties)) {
            // The stocks follow what is sent; a refusal is reported, and the generation fails.
            chef.Envoyer(QStringLiteral("SELECT id FROM dbo.P_Enregistrer_Depilage(:p0, :p1, :p2, :p3, :p4)"),
                         {d.id, n, dp.produitId, dp.nbPalettes, dp.nbPalettesRecycler});
            TStockProduit &st = FUsine->Stock(dp.produitId);
            st.transferes += dp.nbPalettes - dp.nbPalettesRecycler;
            st.aRecycler += dp.nbPalettesRecycler;
            transferes[dp.produitId] += dp.nbPalettes - dp.nbPalettesRecycler;
        }
    }
    if (h.Chance(0.03))
        chef.Envoyer(QStringLiteral("SELECT dbo.P_Ajouter_Commentaire(:p0, :p1, NULL)"), {d.id, Tirer(h, Observations)});

    Mouvements(jour, debut, chef, h, transferes, indexPoste);

    if (valider) {
        // The control list reads the kiln exits: they must be recorded first.
        four.Vider();
        Contexte(jour, QStringLiteral("validation du poste ") + code);
        QString commentaire;
        if (d.Avertissements())
            commentaire = QStringLiteral("Avertissements vérifiés sur place");
        else if (h.Chance(0.1))
            commentaire = QStringLiteral("RAS");
        ValiderEtTransmettre(d, chef, h, commentaire);
    }
}

void TGenerateur::Mouvements(const QDate &jour, QTime debut, TSessionDemo &chef, THasard &h, const QHash<int, int> &transferes,
                             int indexPoste)
{
    const QString sql = QStringLiteral("SELECT mouvement_id FROM dbo.P_Ajouter_Mouvement_Stock(:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7)");
    auto instant = [&] {
        return QDateTime(jour, debut, Qt::UTC).addSecs(h.Entier(5, 470) * 60);
    };
    // Fewer trucks at night and on Fridays.
    double rythme = indexPoste == 2 ? 0.4 : 1.0;
    if (jour.dayOfWeek() == Qt::Friday)
        rythme *= 0.35;
    for (int p : FUsine->Produits()) {
        TStockProduit &s = FUsine->Stock(p);
        const TReferenceUsine r = ReferenceDu(p, jour);
        const int camion = r.PalettesParCamion();
        const int cible = camion * 25;
        const double prevu = (transferes.value(p) * h.Entre(0.75, 1.2) + (s.ConformeDisponible() - cible) * 0.1) * rythme;
        int camions = qBound(0, int(prevu / camion + h.Reel()), 20);
        while (camions-- > 0) {
            const int nb = camion - h.Entier(0, 3);
            if (nb <= 0 || nb > s.ConformeDisponible() - 5)
                break;
            const QVariant commentaire = h.Chance(0.2) ? QVariant(Tirer(h, Camions)) : QVariant();
            const QDateTime quand = instant();
            const QString plaque = Immatriculation(h);
            chef.Envoyer(sql, {QStringLiteral("EXP"), quand, p, nb, plaque, QVariant(), commentaire, Guid(h)});
            s.charges += nb;
            ++B.chargements;
            // A loading typed twice: the copy is cancelled.
            if (h.Chance(0.01)) {
                const TReponse x = chef.Appeler(sql, {QStringLiteral("EXP"), quand, p, nb, plaque, QVariant(), commentaire, Guid(h)});
                if (x.ok) {
                    chef.Envoyer(QStringLiteral("SELECT dbo.P_Annuler_Mouvement_Stock('EXP', :p0, :p1)"),
                                 {x.Entier(QStringLiteral("mouvement_id")), QStringLiteral("Chargement saisi en double")});
                    ++B.mouvementsAnnules;
                }
            }
        }
        if (indexPoste != 2 && s.DeuxiemeChoixDisponible() >= 25 && h.Chance(0.2)) {
            const int nb = qMin(s.DeuxiemeChoixDisponible(), h.Entier(15, 60));
            chef.Envoyer(sql, {QStringLiteral("2C"), instant(), p, nb, Tirer(h, Destinations2c),
                               QStringLiteral("BL2C-%1-%2").arg(jour.toString(QStringLiteral("yyMMdd"))).arg(h.Entier(1, 9)),
                               QVariant(), Guid(h)});
            s.sorties2c += nb;
            ++B.sorties2c;
        }
        if (indexPoste == 0 && s.RecyclageDisponible() >= 20 && h.Chance(0.25)) {
            const int nb = h.Entier(10, s.RecyclageDisponible());
            const QVariant reference = h.Chance(0.3) ? QVariant(QStringLiteral("Broyage lot %1").arg(jour.toString(QStringLiteral("yyMMdd"))))
                                                     : QVariant();
            chef.Envoyer(sql, {QStringLiteral("REC"), instant(), p, nb, QVariant(), reference, QStringLiteral("Broyage en chamotte"),
                               Guid(h)});
            s.recycles += nb;
            ++B.recyclages;
        }
    }
}

void TGenerateur::Stocks(const QDate &jour, TSessionDemo &chef, THasard &h, bool ouverture)
{
    Contexte(jour, QStringLiteral("stocks de 06h00"));
    for (const TComptageStock &c : FUsine->Compter(h, ouverture)) {
        chef.Envoyer(QStringLiteral("SELECT id FROM dbo.P_Enregistrer_Stock_Journee(:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7)"),
                     {jour, c.produitId, c.declasses, c.casses, Compte(c.invConforme), Compte(c.inv2c), Compte(c.invRecyclage),
                      Ou(c.observation)});
        ++B.journeesStock;
        B.ecartsVoulus += c.ecartsVoulus;
    }
}

} // namespace DemoInterne
