#include "demo/BaseAutoTest.h"
#include "base/Deploiement.h"
#include "base/Erreurs.h"
#include "demo/Usine.h"

#include <QHash>
#include <QDateTime>
#include <QUuid>
#include <memory>

namespace {

// Moulding of one segment: product code, counts, and the racks unloaded at the dryer.
struct TFabricationEssai {
    int ligne;
    const char *produit;
    int piles, compteur, claies, coupes, butee;
    const char *heure; // die change time, null for the start-of-shift product
    int claiesDechargees;
};

struct TSortieEssai {
    int four;
    const char *produit;
    int wagons;
};

struct TDepilageEssai {
    int ligne;
    const char *produit;
    int palettes, recycler;
};

// Everything typed in one morning file; `k` varies the figures from one file to the next.
QVector<TFabricationEssai> Fabrication(int k, bool changement)
{
    QVector<TFabricationEssai> f;
    if (changement) {
        f << TFabricationEssai{1, "B08", 6, 12600, 130, 400, 252, nullptr, 129}
          << TFabricationEssai{1, "B12", 7, 14100, 180, 560, 396, "10:30:00", 178};
    } else {
        f << TFabricationEssai{1, "B08", 12 + k, 27600 + 60 * k, 290 + 3 * k, 900 + 9 * k, 566 + 5 * k, nullptr, 288 + 3 * k};
    }
    f << TFabricationEssai{2, "B12", 15, 27900 - 50 * k, 325 - 2 * k, 1000 - 6 * k, 712 - 4 * k, nullptr, 322 - 2 * k};
    return f;
}

QVector<TSortieEssai> Sorties(int k)
{
    return {{1, "B08", 2}, {1, "B08", 2 + k % 2}, {2, "B12", 3}, {2, "B12", 2}};
}

QVector<TDepilageEssai> Depilages(int k)
{
    return {{1, "B08", 155 + 39 * (k % 2), 3}, {2, "B12", 247, 4 + k % 3}};
}

class TConstruction {
public:
    TConstruction(const TParametresConnexion &p, const QString &base, TBilanAppels &b) : P(p), Base(base), B(b) {}
    void Construire(const QString &mdpAdmin);

private:
    std::unique_ptr<TSessionDemo> Compte(const QString &login, const QString &nom, int role);
    int Dossier(const QDate &jour, int k, bool changement, bool complet);
    void Mouvement(const QString &type, const QDate &jour, const QString &heure, const char *produit, int nb,
                   const QString &texte, const QString &reference, bool annuler = false);
    void JourneeStock(const QDate &jour, const char *produit, int declasses, int casses, int ecartConforme, int ecart2c,
                      bool compter2c);
    int Produit(const char *code) const { return FProduits.value(QString::fromLatin1(code)); }
    QString Guid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    const TParametresConnexion P;
    const QString Base;
    TBilanAppels &B;
    std::unique_ptr<TSessionDemo> FAdmin, FChef, FDir, FFour;
    QHash<QString, int> FProduits;
    QHash<int, TStockProduit> FStocks;
};

std::unique_ptr<TSessionDemo> TConstruction::Compte(const QString &login, const QString &nom, int role)
{
    const QString mdp = MotDePasseAutoTest(login);
    const TReponse r = FAdmin->Appeler(QStringLiteral("SELECT id FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, :p0, :p1, :p2, true, :p3)"),
                                       {login, nom, role, mdp});
    if (!r.ok)
        throw EOrmizan(EOrmizan::BaseDonnees, QStringLiteral("Création du compte « %1 » refusée : %2").arg(login, r.message));
    auto s = std::make_unique<TSessionDemo>(P, Base, &B);
    s->OuvrirSession(login, mdp, mdp);
    return s;
}

int TConstruction::Dossier(const QDate &jour, int k, bool changement, bool complet)
{
    B.contexte = jour.toString(Qt::ISODate) + QStringLiteral(" poste M");
    const TReponse r = FChef->Appeler(QStringLiteral("SELECT id FROM dbo.P_Ouvrir_Dossier(:p0, 'M')"), {jour});
    if (!r.ok)
        throw EOrmizan(EOrmizan::BaseDonnees, QStringLiteral("Dossier du %1 : %2").arg(jour.toString(Qt::ISODate), r.message));
    const int id = r.Entier(QStringLiteral("id"));
    const QVector<TFabricationEssai> fab = Fabrication(k, changement);
    for (const TFabricationEssai &f : fab)
        FChef->Appeler(QStringLiteral("SELECT id FROM dbo.P_Enregistrer_Fabrication(:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, NULL, :p8, :p9)"),
                       {id, f.ligne, Produit(f.produit), f.piles, f.compteur, f.claies, f.coupes, f.butee,
                        f.heure ? QVariant() : QVariant(1), f.heure ? QVariant(QString::fromLatin1(f.heure)) : QVariant()});
    // The file being entered still lacks the second dryer and the second kiln.
    for (const TFabricationEssai &f : fab)
        if (complet || f.ligne == 1)
            FChef->Appeler(QStringLiteral("SELECT id FROM dbo.P_Enregistrer_Sechage(:p0, :p1, :p2, :p3)"),
                           {id, f.ligne, Produit(f.produit), f.claiesDechargees});
    for (const TSortieEssai &s : Sorties(k))
        if (complet || s.four == 1)
            FFour->Appeler(QStringLiteral("SELECT id FROM dbo.P_Ajouter_Sortie_Four(:p0, :p1, :p2, :p3, :p4)"),
                           {id, s.four, Produit(s.produit), s.wagons, Guid()});
    for (const TDepilageEssai &d : Depilages(k)) {
        if (!complet && d.ligne != 1)
            continue;
        if (FChef->Appeler(QStringLiteral("SELECT id FROM dbo.P_Enregistrer_Depilage(:p0, :p1, :p2, :p3, :p4)"),
                           {id, d.ligne, Produit(d.produit), d.palettes, d.recycler})
                .ok) {
            FStocks[Produit(d.produit)].transferes += d.palettes - d.recycler;
            FStocks[Produit(d.produit)].aRecycler += d.recycler;
        }
    }
    return id;
}

void TConstruction::Mouvement(const QString &type, const QDate &jour, const QString &heure, const char *produit, int nb,
                              const QString &texte, const QString &reference, bool annuler)
{
    B.contexte = jour.toString(Qt::ISODate) + QStringLiteral(" mouvement ") + type;
    const QDateTime quand(jour, QTime::fromString(heure, QStringLiteral("HH:mm")), Qt::UTC);
    const TReponse r = FChef->Appeler(
        QStringLiteral("SELECT mouvement_id FROM dbo.P_Ajouter_Mouvement_Stock(:p0, :p1, :p2, :p3, :p4, :p5, NULL, :p6)"),
        {type, quand, Produit(produit), nb, texte.isEmpty() ? QVariant() : QVariant(texte),
         reference.isEmpty() ? QVariant() : QVariant(reference), Guid()});
    if (!r.ok)
        return;
    if (annuler) {
        FChef->Appeler(QStringLiteral("SELECT dbo.P_Annuler_Mouvement_Stock(:p0, :p1, :p2)"),
                       {type, r.Entier(QStringLiteral("mouvement_id")), QStringLiteral("Chargement annulé : camion reparti à vide")});
        return;
    }
    TStockProduit &s = FStocks[Produit(produit)];
    if (type == QLatin1String("EXP"))
        s.charges += nb;
    else if (type == QLatin1String("2C"))
        s.sorties2c += nb;
    else
        s.recycles += nb;
}

void TConstruction::JourneeStock(const QDate &jour, const char *produit, int declasses, int casses, int ecartConforme,
                                 int ecart2c, bool compter2c)
{
    B.contexte = jour.toString(Qt::ISODate) + QStringLiteral(" stocks de 06h00");
    TStockProduit &s = FStocks[Produit(produit)];
    const int theoC = s.ConformeDisponible() - declasses - casses;
    const int theo2 = s.DeuxiemeChoixDisponible() + declasses;
    const int theoR = s.RecyclageDisponible();
    const QVariant inv2 = compter2c ? QVariant(theo2 + ecart2c) : QVariant();
    const QString observation = ecart2c ? QStringLiteral("Inventaire d'ouverture du suivi des stocks")
                                : ecartConforme ? QStringLiteral("Écart constaté au comptage du stock conforme")
                                                : QString();
    FChef->Appeler(QStringLiteral("SELECT id FROM dbo.P_Enregistrer_Stock_Journee(:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7)"),
                   {jour, Produit(produit), declasses, casses, theoC + ecartConforme, inv2, theoR,
                    observation.isEmpty() ? QVariant() : QVariant(observation)});
    s = TStockProduit();
    s.conforme = theoC + ecartConforme;
    s.deuxiemeChoix = compter2c ? theo2 + ecart2c : theo2;
    s.recyclage = theoR;
}

void TConstruction::Construire(const QString &mdpAdmin)
{
    B.contexte = QStringLiteral("préparation");
    // Every password is checked before anything is written.
    for (const char *login : {"admin", "chef", "dir", "four"})
        MotDePasseAutoTest(QString::fromLatin1(login));
    FAdmin = std::make_unique<TSessionDemo>(P, Base, &B);
    // At this first log-in the administrator chooses the password of the self-test settings.
    FAdmin->OuvrirSession(QStringLiteral("admin"), mdpAdmin, MotDePasseAutoTest(QStringLiteral("admin")));
    const TReponse produits = FAdmin->Lire(QStringLiteral("SELECT id, code FROM dbo.produits"));
    for (const QStringList &l : produits.lignes)
        FProduits.insert(l.at(1), l.at(0).toInt());
    if (!FProduits.contains(QStringLiteral("B08")) || !FProduits.contains(QStringLiteral("B12")))
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Les produits B08 et B12 de l'installation sont introuvables."));
    FAdmin->Appeler(QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('DATE_DEBUT_STOCKS', '2026-10-01')"));

    FChef = Compte(QStringLiteral("chef"), QStringLiteral("Chef de poste test"), 3);
    FDir = Compte(QStringLiteral("dir"), QStringLiteral("Direction test"), 4);
    FFour = Compte(QStringLiteral("four"), QStringLiteral("Opérateur four test"), 2);

    // 5 October: validated by management.
    const int valide = Dossier(AutoTest::DossierValide(), 0, false, true);
    FChef->Appeler(QStringLiteral("SELECT dbo.P_Valider_Chef(:p0, 'Poste sans incident', false)"), {valide});
    FChef->Appeler(QStringLiteral("SELECT dbo.P_Transmettre_Direction(:p0)"), {valide});
    FDir->Appeler(QStringLiteral("SELECT dbo.P_Valider_Direction(:p0, 'Validé')"), {valide});
    // 16 October (with a die change on line 1): returned for correction.
    const int retourne = Dossier(AutoTest::DossierRetourne(), 1, true, true);
    FChef->Appeler(QStringLiteral("SELECT dbo.P_Valider_Chef(:p0, NULL, false)"), {retourne});
    FChef->Appeler(QStringLiteral("SELECT dbo.P_Transmettre_Direction(:p0)"), {retourne});
    FDir->Appeler(QStringLiteral("SELECT dbo.P_Retourner_Correction(:p0, :p1, 'FABRICATION_L1')"),
                  {retourne, QStringLiteral("Compteur de butée de la ligne 1 à vérifier (casse séchoir)")});
    // 18 October: transmitted to management.
    const int transmis = Dossier(AutoTest::DossierTransmis(), 2, false, true);
    FChef->Appeler(QStringLiteral("SELECT dbo.P_Ajouter_Commentaire(:p0, :p1, NULL)"),
                   {transmis, QStringLiteral("Contrôle dimensionnel des briques B08 conforme")});
    FChef->Appeler(QStringLiteral("SELECT dbo.P_Valider_Chef(:p0, NULL, false)"), {transmis});
    FChef->Appeler(QStringLiteral("SELECT dbo.P_Transmettre_Direction(:p0)"), {transmis});
    // Stock days from 22 to 29 October with loadings, second-choice exits and recycling;
    // the 22nd opens the follow-up, the 27th shows a counting gap. The file of the 23rd,
    // still being entered, feeds that day.
    const QDate j0 = AutoTest::PremierJourStock();
    for (QDate j = j0; j <= AutoTest::DernierJourStock(); j = j.addDays(1)) {
        const int n = int(j0.daysTo(j));
        if (j == AutoTest::DossierEnCours())
            Dossier(AutoTest::DossierEnCours(), 3, false, false);
        if (n >= 1) {
            Mouvement(QStringLiteral("EXP"), j, QStringLiteral("08:15"), "B08", 33, QStringLiteral("04521-117-16"), QString());
            Mouvement(QStringLiteral("EXP"), j, QStringLiteral("10:40"), "B12", 50, QStringLiteral("11873-214-09"), QString());
            if (n % 2 == 0)
                Mouvement(QStringLiteral("EXP"), j, QStringLiteral("15:05"), "B08", 34, QStringLiteral("00318-119-35"), QString());
        }
        if (n == 4)
            Mouvement(QStringLiteral("EXP"), j, QStringLiteral("16:20"), "B12", 52, QStringLiteral("07702-120-16"), QString(), true);
        if (n == 2)
            Mouvement(QStringLiteral("2C"), j, QStringLiteral("09:30"), "B08", 10, QStringLiteral("Vente sur place (particuliers)"),
                      QStringLiteral("BL2C-261024-1"));
        if (n == 5)
            Mouvement(QStringLiteral("2C"), j, QStringLiteral("11:00"), "B12", 8, QStringLiteral("Chantier Cité 300 logements"),
                      QStringLiteral("BL2C-261027-1"));
        if (n == 3)
            Mouvement(QStringLiteral("REC"), j, QStringLiteral("07:30"), "B08", 6, QString(), QString());
        if (n == 6)
            Mouvement(QStringLiteral("REC"), j, QStringLiteral("07:45"), "B12", 5, QString(), QStringLiteral("Broyage lot 1"));
        JourneeStock(j, "B08", n == 0 ? 0 : n % 3, n % 4 == 1 ? 1 : 0, n == 5 ? -2 : 0, n == 0 ? 30 : 0, true);
        JourneeStock(j, "B12", n % 2, 0, 0, n == 0 ? 20 : 0, n != 7);
    }
}

} // namespace

QString BaseAutoTestDefaut() { return QStringLiteral("ORMIZAN_TEST"); }

QString MotDePasseAutoTest(const QString &login)
{
    const QString mdp = Deploiement::Valeur(QStringLiteral("SELFTEST"), login);
    const int n = int(mdp.size());
    if (n < 4 || n > 50)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Mot de passe d'auto-test du compte « %1 » (réglage de déploiement "
                                                       "[SELFTEST] %1) : 4 à 50 caractères exigés par le serveur.")
                                            .arg(login));
    return mdp;
}

TBilanAppels ConstruireBaseAutoTest(const TParametresConnexion &p, const QString &base, const QString &mdpAdmin)
{
    TBilanAppels bilan;
    TConstruction(p, base, bilan).Construire(mdpAdmin);
    return bilan;
}
