#include "demo/Generateur.h"
#include "data/Erreurs.h"
#include "demo/Hasard.h"
#include "demo/Usine.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QMap>
#include <QDateTime>
#include <memory>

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

QString Texte(const char *t) { return QString::fromUtf8(t); }
template <size_t N> QString Tirer(THasard &h, const char *const (&liste)[N]) { return Texte(liste[h.Entier(0, int(N) - 1)]); }

// Operation identifier drawn from the seed, so that a history is rebuilt identically.
QString Guid(THasard &h)
{
    quint64 a = h.Suivant(), b = h.Suivant();
    a = (a & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL; // version 4
    b = (b & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL; // variant 10
    const QString x = QStringLiteral("%1%2").arg(a, 16, 16, QLatin1Char('0')).arg(b, 16, 16, QLatin1Char('0'));
    return x.left(8) + QLatin1Char('-') + x.mid(8, 4) + QLatin1Char('-') + x.mid(12, 4) + QLatin1Char('-') + x.mid(16, 4)
           + QLatin1Char('-') + x.mid(20);
}

QString Immatriculation(THasard &h)
{
    static const int wilayas[] = {16, 9, 35, 10, 15, 26, 44, 2};
    return QStringLiteral("%1-%2%3-%4")
        .arg(h.Entier(1, 99999), 5, 10, QLatin1Char('0'))
        .arg(h.Entier(1, 3))
        .arg(h.Entier(5, 25), 2, 10, QLatin1Char('0'))
        .arg(wilayas[h.Entier(0, 7)], 2, 10, QLatin1Char('0'));
}

QVariant Ou(const QString &t) { return t.isEmpty() ? QVariant() : QVariant(t); }
QVariant Compte(int n) { return n < 0 ? QVariant() : QVariant(n); }

// New rotations of the calendar introduced during the period (forward rotation, every
// team works each shift in turn): morning, afternoon, night, rest team ids.
const int NouvellesRotations[4][4] = {{1, 2, 3, 4}, {4, 1, 2, 3}, {3, 4, 1, 2}, {2, 3, 4, 1}};

struct TDossierDemo {
    int id = 0;
    QDate jour;
    int indexPoste = 0;                 // 0 M, 1 A, 2 N
    bool avertissements = false;
    int aCorriger = 0;                  // what management asked to correct: 1 or 2 a line, 0 a kiln exit
    TMoulageLigne lignes[2];
    QVector<int> sorties;               // exits in force, with what they hold
    QVector<TSortieFour> detailSorties;
    QDate valideLe;                     // validated by management on that day
};

enum class ECorrection { Retour, Reouverture };

class TGenerateur {
public:
    TGenerateur(const TParametresConnexion &p, const QString &base, const TOptionsDemo &o, TBilanDemo &b)
        : P(p), Base(base), O(o), B(b), Racine(o.graine)
    {
    }

    void Generer(const TSuiviDemo &suivi);

private:
    void Preparer();
    void CreerComptes();
    TReferenceUsine ReferenceDu(int produitId, const QDate &jour) const;
    void Evenements(const QDate &jour);
    void Direction(const QDate &jour, THasard &h);
    void Corriger(const QDate &jour, TSessionDemo &chef, THasard &h);
    void Poste(const QDate &jour, int indexPoste, TSessionDemo &chef, TSessionDemo &four, THasard &h, bool valider);
    void SaisirMoulage(TDossierDemo &d, int ligne, TSessionDemo &chef, THasard &h);
    void Mouvements(const QDate &jour, QTime debut, TSessionDemo &chef, THasard &h, const QHash<int, int> &transferes,
                    int indexPoste);
    void Stocks(const QDate &jour, TSessionDemo &chef, THasard &h, bool ouverture);
    void ValiderEtTransmettre(TDossierDemo &d, TSessionDemo &chef, THasard &h, const QString &commentaire);
    // Collects every call still travelling, on every account (before a step that depends
    // on what another account wrote).
    void ViderTout();
    QStringList Equipes(const QDate &jour);
    void Contexte(const QDate &jour, const QString &etape) { B.appels.contexte = jour.toString(Qt::ISODate) + QLatin1Char(' ') + etape; }

    const TParametresConnexion P;
    const QString Base;
    const TOptionsDemo O;
    TBilanDemo &B;
    THasard Racine;

    std::unique_ptr<TSessionDemo> FAdmin;
    QHash<QChar, std::shared_ptr<TSessionDemo>> FChefs, FFours;
    QVector<std::shared_ptr<TSessionDemo>> FDirection;
    QTime FDebuts[3];
    const QString FCodesPostes[3] = {QStringLiteral("M"), QStringLiteral("A"), QStringLiteral("N")};
    QMap<int, QMap<QDate, TReferenceUsine>> FReferences; // versions per product
    std::unique_ptr<TUsine> FUsine;
    QHash<int, TDossierDemo> FDossiers;
    QVector<int> FTransmis;                       // waiting for management
    QVector<QPair<int, ECorrection>> FACorriger;  // returned or reopened
    QVector<int> FValides;
};

QStringList TGenerateur::Equipes(const QDate &jour)
{
    const TReponse r = FAdmin->Lire(
        QStringLiteral("SELECT equipe_matin, equipe_apres_midi, equipe_nuit FROM dbo.F_Planning_Jour(:p0)"), {jour});
    if (r.NbLignes() == 0)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Aucun calendrier de rotation en vigueur le %1.").arg(jour.toString(Qt::ISODate)));
    return r.lignes.first();
}

TReferenceUsine TGenerateur::ReferenceDu(int produitId, const QDate &jour) const
{
    const QMap<QDate, TReferenceUsine> &v = FReferences.value(produitId);
    auto it = v.upperBound(jour);
    Q_ASSERT(it != v.begin());
    return (--it).value();
}

void TGenerateur::Preparer()
{
    B.appels.contexte = QStringLiteral("préparation");
    FAdmin = std::make_unique<TSessionDemo>(P, Base, &B.appels);
    FAdmin->OuvrirSession(QStringLiteral("admin"), O.mdpAdmin, O.mdpComptes);

    // The history ends before the current operational date of the server's clock, so that
    // every date and time it carries is already past.
    const QDate aujourdhui = QDate::fromString(
        FAdmin->Lire(QStringLiteral("SELECT date_operationnelle FROM dbo.F_Contexte_Poste(dbo.F_Maintenant())")).lignes.value(0).value(0),
        Qt::ISODate);
    B.fin = O.fin.isValid() ? O.fin : aujourdhui.addDays(-1);
    if (!aujourdhui.isValid() || B.fin >= aujourdhui)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("L'historique doit se terminer avant la journée en cours du serveur (%1).")
                                            .arg(aujourdhui.toString(Qt::ISODate)));
    if (O.jours < 1 || O.jours > JoursDemoMax)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Nombre de jours invalide (1 à %1).").arg(JoursDemoMax));
    B.debut = B.fin.addDays(1 - O.jours);

    const TReponse postes = FAdmin->Lire(QStringLiteral("SELECT code, heure_debut FROM dbo.postes ORDER BY ordre"));
    for (int i = 0; i < postes.NbLignes(); ++i)
        for (int k = 0; k < 3; ++k)
            if (postes.lignes.at(i).at(0).trimmed() == FCodesPostes[k])
                FDebuts[k] = QTime::fromString(postes.lignes.at(i).at(1), QStringLiteral("HH:mm:ss"));

    // Stock follow-up from the first day of the history.
    FAdmin->Appeler(QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('DATE_DEBUT_STOCKS', :p0)"),
                    {B.debut.toString(Qt::ISODate)});

    // Products and their reference versions; a product without a reference in force on
    // the first day gets one with the values of its earliest version.
    const TReponse refs = FAdmin->Lire(QStringLiteral(
        "SELECT r.produit_id, p.code, r.date_effet, r.pieces_par_coupe, r.pieces_par_claie, r.pieces_par_butee,"
        " r.pieces_par_palette, r.briques_par_wagon, r.piles_par_wagon, r.poids_brique_kg"
        " FROM dbo.references_production r JOIN dbo.produits p ON p.id = r.produit_id"
        " WHERE p.actif ORDER BY p.code, r.date_effet"));
    QVector<int> produits;
    for (int i = 0; i < refs.NbLignes(); ++i) {
        const QStringList &l = refs.lignes.at(i);
        TReferenceUsine r;
        r.produitId = l.at(0).toInt();
        r.code = l.at(1);
        r.piecesParCoupe = l.at(3).toInt();
        r.piecesParClaie = l.at(4).toInt();
        r.piecesParButee = l.at(5).toInt();
        r.piecesParPalette = l.at(6).toInt();
        r.briquesParWagon = l.at(7).toInt();
        r.pilesParWagon = l.at(8).toInt();
        r.poidsBriqueKg = l.at(9).toDouble();
        FReferences[r.produitId].insert(QDate::fromString(l.at(2), Qt::ISODate), r);
        if (!produits.contains(r.produitId))
            produits << r.produitId;
    }
    if (produits.isEmpty())
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Aucun produit actif avec une référence de calcul."));
    for (int p : produits) {
        QMap<QDate, TReferenceUsine> &v = FReferences[p];
        if (v.firstKey() > B.debut) {
            const TReferenceUsine r = v.first();
            FAdmin->Appeler(QStringLiteral("SELECT dbo.P_Admin_Ajouter_Reference(:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9)"),
                            {p, B.debut, r.piecesParCoupe, r.piecesParClaie, r.piecesParButee, r.piecesParPalette,
                             r.briquesParWagon, r.pilesParWagon, r.poidsBriqueKg,
                             QStringLiteral("Reprise de l'historique de production antérieur")});
            v.insert(B.debut, r);
        }
    }

    // One new reference (a new palletising plan of the second product) and one new
    // rotation calendar during the period, after every version already recorded.
    if (O.jours >= 3) {
        const int produit = produits.value(1, produits.first());
        const QDate apres = FReferences.value(produit).lastKey().addDays(1);
        const QDate jour = qMax(B.debut.addDays(O.jours * 3 / 5), apres);
        if (jour <= B.fin && jour > B.debut)
            B.jourReference = jour;
        B.jourCalendrier = B.debut.addDays(qMax(1, O.jours * 2 / 5));
        if (B.jourCalendrier == B.jourReference)
            B.jourCalendrier = B.jourCalendrier.addDays(-1);
        if (B.jourCalendrier <= B.debut)
            B.jourCalendrier = QDate();
    }

    CreerComptes();

    // Lines 1 and 2 start on the first two products.
    QVector<TReferenceUsine> enVigueur;
    for (int p : produits)
        enVigueur << ReferenceDu(p, B.debut);
    FUsine = std::make_unique<TUsine>(enVigueur, produits.first(), produits.value(1, produits.first()));
}

void TGenerateur::CreerComptes()
{
    // Team leaders first (the administrator's settings), then the accounts, each of
    // which logs in once and chooses its password as the first log-in requires.
    for (const TCompteDemo &c : ComptesDemo()) {
        if (c.role == 3)
            FAdmin->Appeler(QStringLiteral("SELECT dbo.P_Admin_Modifier_Equipe(:p0, :p1, :p2)"),
                            {c.equipe - 'A' + 1, QStringLiteral("Équipe %1").arg(QLatin1Char(c.equipe)), Texte(c.nom)});
    }
    for (const TCompteDemo &c : ComptesDemo()) {
        const TReponse r = FAdmin->Appeler(QStringLiteral("SELECT id FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, :p0, :p1, :p2, true, :p3)"),
                                           {Texte(c.login), Texte(c.nom), c.role, O.mdpComptes});
        if (!r.ok)
            throw EOrmizan(EOrmizan::BaseDonnees, QStringLiteral("Création du compte « %1 » refusée : %2").arg(Texte(c.login), r.message));
        auto s = std::make_shared<TSessionDemo>(P, Base, &B.appels);
        s->OuvrirSession(Texte(c.login), O.mdpComptes, O.mdpComptes);
        if (c.role == 3)
            FChefs.insert(QLatin1Char(c.equipe), s);
        else if (c.role == 2)
            FFours.insert(QLatin1Char(c.equipe), s);
        else
            FDirection << s;
    }
}

void TGenerateur::Evenements(const QDate &jour)
{
    if (jour == B.jourCalendrier) {
        Contexte(jour, QStringLiteral("nouveau calendrier"));
        const TReponse r = FAdmin->Appeler(QStringLiteral("SELECT id FROM dbo.P_Admin_Nouveau_Calendrier(:p0, :p0, 3, :p1)"),
                                           {jour, QStringLiteral("Passage aux rotations de 3 jours (nouvel accord d'organisation du travail)")});
        if (r.ok) {
            for (int k = 0; k < 4; ++k)
                FAdmin->Appeler(QStringLiteral("SELECT dbo.P_Admin_Modifier_Rotation(:p0, :p1, :p2, :p3, :p4, :p5)"),
                                {r.Entier(QStringLiteral("id")), QStringLiteral("R%1").arg(k + 1), NouvellesRotations[k][0],
                                 NouvellesRotations[k][1], NouvellesRotations[k][2], NouvellesRotations[k][3]});
        }
    }
    if (jour == B.jourReference) {
        Contexte(jour, QStringLiteral("nouvelle référence"));
        const QVector<int> produits = FUsine->Produits();
        TReferenceUsine r = ReferenceDu(produits.value(1, produits.first()), jour);
        r.piecesParPalette = r.piecesParPalette + qMax(1, r.piecesParPalette / 23);
        const TReponse rep = FAdmin->Appeler(
            QStringLiteral("SELECT dbo.P_Admin_Ajouter_Reference(:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9)"),
            {r.produitId, jour, r.piecesParCoupe, r.piecesParClaie, r.piecesParButee, r.piecesParPalette, r.briquesParWagon,
             r.pilesParWagon, r.poidsBriqueKg,
             QStringLiteral("Nouveau plan de palettisation : %1 briques par palette").arg(r.piecesParPalette)});
        if (rep.ok) {
            FReferences[r.produitId].insert(jour, r);
            FUsine->ChangerReference(r);
        }
    }
}

void TGenerateur::ValiderEtTransmettre(TDossierDemo &d, TSessionDemo &chef, THasard &h, const QString &commentaire)
{
    // A chief who forgets to confirm the warnings is stopped by the server, then confirms.
    if (d.avertissements && h.Chance(0.3))
        chef.Envoyer(QStringLiteral("SELECT dbo.P_Valider_Chef(:p0, :p1, false)"), {d.id, Ou(commentaire)},
                     QStringLiteral("50005"));
    chef.Envoyer(QStringLiteral("SELECT dbo.P_Valider_Chef(:p0, :p1, :p2)"), {d.id, Ou(commentaire), d.avertissements});
    const int id = d.id;
    chef.Envoyer(QStringLiteral("SELECT dbo.P_Transmettre_Direction(:p0)"), {id}, QString(), [this, id](const TReponse &r) {
        if (r.ok)
            FTransmis << id;
    });
}

void TGenerateur::ViderTout()
{
    FAdmin->Vider();
    for (const auto &s : std::as_const(FChefs))
        s->Vider();
    for (const auto &s : std::as_const(FFours))
        s->Vider();
    for (const auto &s : std::as_const(FDirection))
        s->Vider();
}

void TGenerateur::Direction(const QDate &jour, THasard &h)
{
    Contexte(jour, QStringLiteral("direction"));
    TSessionDemo &dir = *FDirection.at(h.Chance(0.7) ? 0 : FDirection.size() - 1);
    // In file order: the chiefs' answers arrive account by account, in no fixed order.
    QVector<int> transmis = FTransmis;
    std::sort(transmis.begin(), transmis.end());
    FTransmis.clear();
    for (int id : transmis) {
        TDossierDemo &d = FDossiers[id];
        if (h.Chance(0.025)) {
            const int ligne = h.Entier(1, 2);
            const bool four = !d.sorties.isEmpty() && h.Chance(0.4);
            const QString section = four ? QStringLiteral("FOURS") : QStringLiteral("FABRICATION_L%1").arg(ligne);
            const QString texte = four ? QStringLiteral("Nombre de wagons à vérifier avec le registre des fours")
                                       : QStringLiteral("Compteur de butée de la ligne %1 à vérifier (casse séchoir)").arg(ligne);
            d.aCorriger = four ? 0 : ligne;
            dir.Envoyer(QStringLiteral("SELECT dbo.P_Retourner_Correction(:p0, :p1, :p2)"), {id, texte, section}, QString(),
                        [this, id](const TReponse &r) {
                            if (r.ok) {
                                ++B.retours;
                                FACorriger << qMakePair(id, ECorrection::Retour);
                            }
                        });
            continue;
        }
        dir.Envoyer(QStringLiteral("SELECT dbo.P_Valider_Direction(:p0, :p1)"),
                    {id, h.Chance(0.2) ? QVariant(QStringLiteral("Validé")) : QVariant()}, QString(),
                    [this, id, jour](const TReponse &r) {
                        const auto it = FDossiers.find(id);
                        if (r.ok && it != FDossiers.end()) {
                            ++B.validesDirection;
                            it->valideLe = jour;
                            FValides << id;
                        }
                    });
    }
    dir.Vider();
    // Now and then a validated file is reopened to correct a kiln exit.
    if (h.Chance(1.0 / 40)) {
        for (int id : FValides) {
            TDossierDemo &d = FDossiers[id];
            if (d.valideLe.daysTo(jour) >= 2 && d.valideLe.daysTo(jour) <= 10 && !d.sorties.isEmpty()) {
                if (FDirection.first()->Appeler(QStringLiteral("SELECT dbo.P_Reouvrir_Dossier(:p0, :p1)"),
                                                {id, QStringLiteral("Correction du nombre de wagons demandée après contrôle du registre des fours")})
                        .ok) {
                    ++B.reouvertures;
                    FValides.removeOne(id);
                    FACorriger << qMakePair(id, ECorrection::Reouverture);
                    d.aCorriger = 0;
                }
                break;
            }
        }
    }
    // Files validated long ago leave the memory of the generator.
    for (int i = int(FValides.size()) - 1; i >= 0; --i) {
        const int id = FValides.at(i);
        if (FDossiers.value(id).valideLe.daysTo(jour) > 12) {
            FValides.remove(i);
            FDossiers.remove(id);
        }
    }
}

void TGenerateur::Corriger(const QDate &jour, TSessionDemo &chef, THasard &h)
{
    const auto liste = FACorriger;
    FACorriger.clear();
    for (const auto &c : liste) {
        TDossierDemo &d = FDossiers[c.first];
        Contexte(jour, QStringLiteral("correction du dossier du %1 %2").arg(d.jour.toString(Qt::ISODate), FCodesPostes[d.indexPoste]));
        if (d.aCorriger == 0) {
            const int k = h.Entier(0, int(d.sorties.size()) - 1);
            TSortieFour &s = d.detailSorties[k];
            s.nbWagons = s.nbWagons > 1 && h.Chance(0.5) ? s.nbWagons - 1 : s.nbWagons + 1;
            chef.Envoyer(QStringLiteral("SELECT id FROM dbo.P_Modifier_Sortie_Four(:p0, :p1, :p2)"),
                         {d.sorties.at(k), s.produitId, s.nbWagons});
        } else {
            const int ligne = d.aCorriger;
            TSegmentMoulage &s = d.lignes[ligne - 1].segments.first();
            const TReferenceUsine r = ReferenceDu(s.produitId, d.jour);
            // The stop movements are counted again on the recorded sorting.
            s.compteurButee = int(s.claiesDechargees * r.piecesParClaie * h.Entre(0.975, 0.99) / r.piecesParButee);
            s.anomalieSechoir = s.claiesDechargees == 0;
            chef.Envoyer(QStringLiteral("SELECT id FROM dbo.P_Enregistrer_Fabrication(:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, 1, NULL)"),
                         {d.id, ligne, s.produitId, s.nbPiles, s.compteurMouleuseSec, s.nbClaiesChargees, s.compteurCoupeur,
                          s.compteurButee, Ou(s.observation)});
        }
        ValiderEtTransmettre(d, chef, h,
                             c.second == ECorrection::Retour ? QStringLiteral("Corrections demandées effectuées")
                                                             : QStringLiteral("Sortie du four corrigée après réouverture"));
    }
}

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
    d.avertissements = d.lignes[0].AvecAvertissement() || d.lignes[1].AvecAvertissement();

    // Kiln exits (the kiln operator of the team), then unstacking of what they gave.
    QHash<int, int> transferes;
    for (int n = 1; n <= 2; ++n) {
        const QVector<TSortieFour> sorties = FUsine->Cuire(h, n);
        if (sorties.isEmpty())
            d.avertissements = true; // no exit and no unstacking: warnings to confirm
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
        if (d.avertissements)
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

void TGenerateur::Generer(const TSuiviDemo &suivi)
{
    QElapsedTimer chrono;
    chrono.start();
    Preparer();
    B.jours = O.jours;
    for (int i = 0; i < O.jours; ++i) {
        const QDate jour = B.debut.addDays(i);
        THasard h = Racine.Branche(quint64(i) + 1);
        // Everything of the day before is recorded before the morning's work.
        ViderTout();
        Evenements(jour);
        const QStringList equipes = Equipes(jour);
        TSessionDemo &chefMatin = *FChefs.value(equipes.at(0).at(0));
        // 06:00: the morning chief counts the stocks of the day that just ended; then
        // management handles the files transmitted, and the chief corrects what came back.
        if (i > 0)
            Stocks(jour.addDays(-1), chefMatin, h, i == 1);
        Direction(jour, h);
        chefMatin.Vider();
        Corriger(jour, chefMatin, h);
        for (int k = 0; k < 3; ++k) {
            const QChar equipe = equipes.at(k).at(0);
            // The last night file of the history is still being checked.
            Poste(jour, k, *FChefs.value(equipe), *FFours.value(equipe), h, !(i == O.jours - 1 && k == 2));
        }
        if (suivi)
            suivi(i + 1, O.jours, jour);
    }
    // The count of the last day, taken this morning.
    ViderTout();
    THasard h = Racine.Branche(quint64(O.jours) + 1);
    const QStringList equipes = Equipes(B.fin.addDays(1));
    Stocks(B.fin, *FChefs.value(equipes.at(0).at(0)), h, O.jours == 1);
    ViderTout();
    B.dureeMs = chrono.elapsed();
}

} // namespace

const QVector<TCompteDemo> &ComptesDemo()
{
    static const QVector<TCompteDemo> comptes = {
        {"chef.a", "Karim Benali", 3, 'A'},       {"chef.b", "Yacine Haddad", 3, 'B'},
        {"chef.c", "Samir Bouzid", 3, 'C'},       {"chef.d", "Nadir Mansouri", 3, 'D'},
        {"four.a", "Rachid Aït Ahmed", 2, 'A'},   {"four.b", "Hocine Ferhat", 2, 'B'},
        {"four.c", "Mehdi Saadi", 2, 'C'},        {"four.d", "Amine Khelifi", 2, 'D'},
        {"direction", "Mourad Belkacem", 4, 0},   {"dir.production", "Leïla Hamidi", 4, 0},
    };
    return comptes;
}

TBilanDemo GenererDemo(const TParametresConnexion &p, const QString &base, const TOptionsDemo &options, const TSuiviDemo &suivi)
{
    TBilanDemo bilan;
    TGenerateur g(p, base, options, bilan);
    g.Generer(suivi);
    return bilan;
}
