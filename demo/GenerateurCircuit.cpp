// The validation circuit of the demonstration history: the chief validates and
// transmits, management validates, returns for correction or reopens, and the morning
// chief corrects what came back.
#include "demo/GenerateurInterne.h"

#include <algorithm>

namespace DemoInterne {

void TGenerateur::ValiderEtTransmettre(TDossierDemo &d, TSessionDemo &chef, THasard &h, const QString &commentaire)
{
    // A chief who forgets to confirm the warnings is stopped by the server, then confirms.
    if (d.Avertissements() && h.Chance(0.3))
        chef.Envoyer(QStringLiteral("SELECT dbo.P_Valider_Chef(:p0, :p1, false)"), {d.id, Ou(commentaire)},
                     QStringLiteral("50005"));
    chef.Envoyer(QStringLiteral("SELECT dbo.P_Valider_Chef(:p0, :p1, :p2)"), {d.id, Ou(commentaire), d.Avertissements()});
    const int id = d.id;
    chef.Envoyer(QStringLiteral("SELECT dbo.P_Transmettre_Direction(:p0)"), {id}, QString(), [this, id](const TReponse &r) {
        if (r.ok)
            FTransmis << id;
    });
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

} // namespace DemoInterne
