#include "demo/Usine.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// Cars that a line fills in a full shift at its nominal pace.
constexpr double WagonsParPoste = 4.0;
// The kiln holds about two days of production (six shifts) between moulding and exit.
constexpr double PostesDansLeFour = 6.0;

int Arrondi(double x) { return int(std::lround(x)); }

} // namespace

int TReferenceUsine::PalettesParCamion() const
{
    const double kgParPalette = double(piecesParPalette) * poidsBriqueKg;
    return qMax(1, int(24000.0 / qMax(1.0, kgParPalette)));
}

bool TMoulageLigne::AvecAvertissement() const
{
    for (const TSegmentMoulage &s : segments)
        if (s.anomalieMouleuse || s.anomalieSechoir)
            return true;
    return false;
}

TUsine::TUsine(const QVector<TReferenceUsine> &references, int produitLigne1, int produitLigne2)
{
    for (const TReferenceUsine &r : references) {
        FReferences.insert(r.produitId, r);
        FOrdreProduits << r.produitId;
        FStocks.insert(r.produitId, TStockProduit());
    }
    FProduitLigne[0] = produitLigne1;
    FProduitLigne[1] = produitLigne2;
    // The kilns are already loaded with two days of each line's usual production.
    for (int l = 0; l < 2; ++l)
        FFileFour[l] << TFournee{FProduitLigne[l], PostesDansLeFour * WagonsParPoste * 0.92};
}

const TReferenceUsine &TUsine::Reference(int produitId) const
{
    const auto it = FReferences.constFind(produitId);
    Q_ASSERT(it != FReferences.constEnd());
    return it.value();
}

void TUsine::ChangerReference(const TReferenceUsine &r) { FReferences.insert(r.produitId, r); }

QVector<int> TUsine::Produits() const { return FOrdreProduits; }

TMoulageLigne TUsine::Mouler(THasard &h, int ligne, QTime debut)
{
    TMoulageLigne m;
    const int produit = FProduitLigne[ligne - 1];
    const int autreLigne = FProduitLigne[2 - ligne];

    // Figures of one product moulded during `compteur` seconds.
    auto chiffres = [&](int produitId, int compteur, bool anomalieCoupeur, bool anomalieTri) {
        const TReferenceUsine &r = Reference(produitId);
        TSegmentMoulage s;
        s.produitId = produitId;
        s.compteurMouleuseSec = compteur;
        const double cadence = WagonsParPoste * r.briquesParWagon / (double(r.piecesParCoupe) * DureePosteSec);
        s.compteurCoupeur = Arrondi(compteur * cadence * h.Entre(0.95, 1.04));
        const int theorique = s.compteurCoupeur * r.piecesParCoupe;
        const double casse = h.Triangle(0.008, 0.022, 0.045);
        if (anomalieCoupeur && theorique > 0) {
            // The cutter missed cuts: more pieces loaded than counted.
            s.nbClaiesChargees = int(std::ceil(theorique * h.Entre(1.005, 1.02) / r.piecesParClaie));
            s.anomalieMouleuse = true;
            s.observation = QStringLiteral("Compteur du coupeur à vérifier (coupes manquées)");
        } else {
            s.nbClaiesChargees = int(std::floor(theorique * (1.0 - casse) / r.piecesParClaie));
            s.anomalieMouleuse = theorique == 0;
        }
        const int charge = s.nbClaiesChargees * r.piecesParClaie;
        s.nbPiles = Arrondi(double(charge) * r.pilesParWagon / r.briquesParWagon);
        // Dryer exit: the racks unloaded during the shift follow the racks loaded.
        s.claiesDechargees = Arrondi(s.nbClaiesChargees * h.Entre(0.97, 1.03));
        const int sortie = s.claiesDechargees * r.piecesParClaie;
        const double casseSechoir = h.Triangle(0.005, 0.015, 0.035);
        if (anomalieTri && sortie > 0) {
            s.compteurButee = int(std::ceil(sortie * h.Entre(1.01, 1.03) / r.piecesParButee));
            s.anomalieSechoir = true;
        } else {
            s.compteurButee = int(std::floor(sortie * (1.0 - casseSechoir) / r.piecesParButee));
            s.anomalieSechoir = sortie == 0;
        }
        s.briquesApresTri = qMin(sortie, s.compteurButee * r.piecesParButee);
        return s;
    };

    // A line stopped for the whole shift: nothing moulded, nothing unloaded.
    if (h.Chance(0.003)) {
        TSegmentMoulage s = chiffres(produit, 0, false, false);
        s.observation = QStringLiteral("Ligne à l'arrêt pendant tout le poste (maintenance préventive)");
        m.segments << s;
        return m;
    }

    // Running time: the shift less small stops, sometimes a breakdown.
    int arret = h.Entier(0, 1500);
    QString panne;
    if (h.Chance(0.04)) {
        const int minutes = h.Entier(4, 16) * 10;
        static const char *const causes[] = {"panne de l'extrudeuse", "bourrage au coupeur", "coupure d'électricité",
                                             "manque d'argile au doseur", "réglage de la filière"};
        panne = QStringLiteral("Arrêt de %1 min : %2").arg(minutes).arg(QString::fromUtf8(causes[h.Entier(0, 4)]));
        arret += minutes * 60;
    }
    const int marche = qMax(0, DureePosteSec - arret);
    const bool anomalieCoupeur = h.Chance(0.004);
    const bool anomalieTri = h.Chance(0.003);

    // Die change: rare, more likely when both lines make the same product.
    QVector<int> autres;
    for (int p : FOrdreProduits)
        if (p != produit)
            autres << p;
    bool changement = false;
    int nouveau = 0;
    if (!autres.isEmpty()) {
        const double p = produit == autreLigne ? 0.12 : 0.025;
        changement = h.Chance(p);
        nouveau = autres.at(h.Entier(0, int(autres.size()) - 1));
        // Prefer a product the other line does not make.
        for (int a : autres)
            if (a != autreLigne) {
                nouveau = a;
                break;
            }
    }

    if (changement) {
        const int t = h.Entier(12, 84) * 300; // 1 h to 7 h after the start of the shift
        const int perte = h.Entier(2, 6) * 300;
        const int c1 = qMax(0, int(qint64(marche) * t / DureePosteSec) - perte / 2);
        const int c2 = qMax(0, int(qint64(marche) * (DureePosteSec - t) / DureePosteSec) - perte / 2);
        TSegmentMoulage s1 = chiffres(produit, c1, anomalieCoupeur, false);
        TSegmentMoulage s2 = chiffres(nouveau, c2, false, anomalieTri);
        s2.ordre = 2;
        s2.heureChangement = debut.addSecs(t);
        if (s1.observation.isEmpty())
            s1.observation = panne;
        s2.observation = QStringLiteral("Changement de filière %1 → %2").arg(Reference(produit).code, Reference(nouveau).code);
        m.segments << s1 << s2;
        FProduitLigne[ligne - 1] = nouveau;
    } else {
        TSegmentMoulage s = chiffres(produit, marche, anomalieCoupeur, anomalieTri);
        if (s.observation.isEmpty())
            s.observation = panne;
        m.segments << s;
        // A die change typed by mistake, cancelled then corrected by the chief.
        if (!autres.isEmpty() && marche > 7200 && h.Chance(0.004)) {
            m.saisieErronee = true;
            m.produitErrone = nouveau;
            m.compteurErrone = h.Entier(6, 18) * 300;
        }
    }

    for (const TSegmentMoulage &s : m.segments) {
        const double wagons = double(s.briquesApresTri) / Reference(s.produitId).briquesParWagon;
        QVector<TFournee> &file = FFileFour[ligne - 1];
        if (!file.isEmpty() && file.last().produitId == s.produitId)
            file.last().wagons += wagons;
        else
            file << TFournee{s.produitId, wagons};
    }
    return m;
}

QVector<TSortieFour> TUsine::Cuire(THasard &h, int four)
{
    QVector<TFournee> &file = FFileFour[four - 1];
    QVector<TSortieFour> sorties;
    if (h.Chance(0.006))
        return sorties; // kiln stopped: the cars wait inside
    double total = 0;
    for (const TFournee &f : file)
        total += f.wagons;
    int n = qBound(1, Arrondi(total / PostesDansLeFour + h.Entre(-0.7, 0.7)), 7);
    // Cars in kiln order, one product per car; a remainder below one car of a product
    // followed by another product is lost in the firing.
    QVector<TSortieFour> groupes;
    while (n > 0 && !file.isEmpty()) {
        TFournee &f = file.first();
        const int k = qMin(n, int(std::floor(f.wagons)));
        if (k > 0) {
            if (!groupes.isEmpty() && groupes.last().produitId == f.produitId)
                groupes.last().nbWagons += k;
            else
                groupes << TSortieFour{f.produitId, k};
            f.wagons -= k;
            n -= k;
        }
        if (f.wagons < 1.0) {
            if (file.size() == 1)
                break;
            file.removeFirst();
        }
    }
    // Each group leaves in one to three exits during the shift.
    for (const TSortieFour &g : groupes) {
        int reste = g.nbWagons;
        int parts = g.nbWagons <= 1 ? 1 : h.Entier(1, qMin(3, g.nbWagons));
        while (parts > 0) {
            const int k = parts == 1 ? reste : h.Entier(1, reste - (parts - 1));
            sorties << TSortieFour{g.produitId, k};
            reste -= k;
            --parts;
        }
    }
    return sorties;
}

QVector<TDepilageProduit> TUsine::Depiler(THasard &h, const QVector<TSortieFour> &sorties)
{
    QVector<TDepilageProduit> r;
    for (const TSortieFour &s : sorties) {
        auto it = std::find_if(r.begin(), r.end(), [&](const TDepilageProduit &d) { return d.produitId == s.produitId; });
        if (it == r.end()) {
            r << TDepilageProduit{s.produitId, 0, 0};
            it = r.end() - 1;
        }
        it->nbPalettes += s.nbWagons; // cars for now, turned into pallets below
    }
    for (TDepilageProduit &d : r) {
        const TReferenceUsine &ref = Reference(d.produitId);
        const qint64 briques = qint64(d.nbPalettes) * ref.briquesParWagon;
        d.nbPalettes = int(std::floor(briques * (1.0 - h.Triangle(0.003, 0.01, 0.025)) / ref.piecesParPalette));
        d.nbPalettesRecycler = qMin(d.nbPalettes, Arrondi(d.nbPalettes * h.Triangle(0.0, 0.012, 0.035)));
    }
    return r;
}

QVector<TComptageStock> TUsine::Compter(THasard &h, bool ouverture)
{
    QVector<TComptageStock> r;
    for (int p : FOrdreProduits) {
        TStockProduit &s = FStocks[p];
        TComptageStock c;
        c.produitId = p;
        const int dispo = qMax(0, s.ConformeDisponible());
        c.declasses = h.Chance(0.35) ? h.Entier(1, 4) : 0;
        c.casses = h.Chance(0.25) ? h.Entier(1, 3) : 0;
        c.declasses = qMin(c.declasses, dispo);
        c.casses = qMin(c.casses, dispo - c.declasses);
        c.theoConforme = s.ConformeDisponible() - c.declasses - c.casses;
        c.theo2c = s.DeuxiemeChoixDisponible() + c.declasses;
        c.theoRecyclage = s.RecyclageDisponible();
        c.invConforme = c.theoConforme;
        c.inv2c = c.theo2c;
        c.invRecyclage = c.theoRecyclage;
        QStringList obs;
        if (ouverture) {
            // Stock found in the yard when the follow-up starts.
            c.invConforme += Reference(p).PalettesParCamion() * h.Entier(20, 30);
            c.inv2c += h.Entier(20, 60);
            c.invRecyclage += h.Entier(5, 20);
            obs << QStringLiteral("Inventaire d'ouverture du suivi des stocks");
        } else {
            auto ecart = [&](int &inv, int max) {
                const int e = h.Entier(1, max) * (h.Chance(0.7) ? -1 : 1);
                inv = qMax(0, inv + e);
            };
            if (h.Chance(0.06)) {
                ecart(c.invConforme, 3);
                obs << QStringLiteral("Écart constaté au comptage du stock conforme");
            }
            if (h.Chance(0.02))
                ecart(c.inv2c, 2);
            if (h.Chance(0.02))
                ecart(c.invRecyclage, 2);
            if (h.Chance(0.01)) {
                c.invConforme = -1;
                obs << QStringLiteral("Comptage du stock conforme reporté (chargements en cours)");
            }
            if (h.Chance(0.03))
                c.inv2c = -1;
            if (h.Chance(0.03))
                c.invRecyclage = -1;
        }
        c.ecartsVoulus = int(c.invConforme >= 0 && c.invConforme != c.theoConforme) + int(c.inv2c >= 0 && c.inv2c != c.theo2c)
                         + int(c.invRecyclage >= 0 && c.invRecyclage != c.theoRecyclage);
        c.observation = obs.join(QStringLiteral(" ; "));
        // The count closes the day: a counted stock replaces the theoretical one.
        s = TStockProduit();
        s.conforme = c.invConforme >= 0 ? c.invConforme : c.theoConforme;
        s.deuxiemeChoix = c.inv2c >= 0 ? c.inv2c : c.theo2c;
        s.recyclage = c.invRecyclage >= 0 ? c.invRecyclage : c.theoRecyclage;
        r << c;
    }
    return r;
}
