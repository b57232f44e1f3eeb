#include "core/tableau/RequetesTableauBord.h"
#include "data/U_Data1.h"

QVariantList TFiltreTableauBord::Parametres() const
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    return {Du.toString(format), Au.toString(format), Poste, Equipe, Produit};
}

QString ConditionTableauBord(bool avecProduit)
{
    // (planned for its values at each run: the optional filters make any general plan read
    // the whole history)
    QString c = QString::fromLatin1(MARQUE_PLAN_PAR_VALEURS) + QStringLiteral(" date_operationnelle BETWEEN :p0 AND :p1 AND (:p2 = '' OR poste_code = :p2) "
                               "AND (:p3 = '' OR equipe = :p3) ");
    c += avecProduit ? QStringLiteral("AND (:p4 = '' OR produit = :p4) ") : QStringLiteral("AND :p4 = :p4 ");
    return c;
}

QString ConditionDateProduit()
{
    return QStringLiteral(" date_operationnelle BETWEEN :p0 AND :p1 AND :p2 = :p2 AND :p3 = :p3 "
                          "AND (:p4 = '' OR produit = :p4) ");
}

namespace {
QString SommeSi(const QString &indicateur, const QString &colonne, const QString &condition, const QString &nom)
{
    QString c = QStringLiteral("indicateur = '") + indicateur + QLatin1Char('\'');
    if (!condition.isEmpty())
        c += QStringLiteral(" AND ") + condition;
    return QStringLiteral("sum(CASE WHEN %1 THEN %2 END) AS %3").arg(c, colonne, nom);
}
} // namespace

QString RequeteTuilesProduction(int nbProduits)
{
    const QString q = QStringLiteral("quantite"), q2 = QStringLiteral("quantite2");
    const QString valide = QStringLiteral("etat = 'Validé'");
    QStringList s{
        SommeSi("FABRIQUE", q, {}, "fab"),
        SommeSi("FABRIQUE", q, "equipement = 'L1'", "fab_l1"),
        SommeSi("FABRIQUE", q, "equipement = 'L2'", "fab_l2"),
        SommeSi("FABRIQUE", q, valide, "fab_v"),
        SommeSi("DEFOURNE", q, {}, "def"),
        SommeSi("DEFOURNE", q2, {}, "def_t"),
        SommeSi("DEFOURNE", q, "equipement = 'F1'", "def_f1"),
        SommeSi("DEFOURNE", q, "equipement = 'F2'", "def_f2"),
        SommeSi("DEFOURNE", q, valide, "def_v"),
        SommeSi("DEPILE", q, {}, "dep"),
        SommeSi("DEPILE", q, "equipement = 'D1'", "dep_d1"),
        SommeSi("DEPILE", q, "equipement = 'D2'", "dep_d2"),
        SommeSi("DEPILE", q2, {}, "dep_tr"),
        SommeSi("DEPILE", q, valide, "dep_v"),
    };
    for (int i = 0; i < nbProduits; ++i) {
        const QString produit = QStringLiteral("produit = :p%1").arg(5 + i);
        s << SommeSi("FABRIQUE", q, produit, QStringLiteral("fab_p%1").arg(i))
          << SommeSi("DEFOURNE", q, produit, QStringLiteral("def_p%1").arg(i))
          << SommeSi("DEPILE", q, produit, QStringLiteral("dep_p%1").arg(i));
    }
    // The filter comes first in the text: parameters are numbered in order of first use.
    return QStringLiteral("WITH i AS (SELECT * FROM dbo.V_Indicateurs WHERE") + ConditionTableauBord(true)
           + QStringLiteral(") SELECT ") + s.join(QStringLiteral(", ")) + QStringLiteral(" FROM i");
}

QString RequeteTuilesExpeditions(int nbProduits)
{
    QString sql = QStringLiteral("WITH e AS (SELECT e.nb_palettes, p.code FROM dbo.expeditions e"
                                 " JOIN dbo.produits p ON p.id = e.produit_id"
                                 " WHERE NOT e.annule AND e.date_operationnelle BETWEEN :p0 AND :p1"
                                 " AND :p2 = :p2 AND :p3 = :p3 AND (:p4 = '' OR p.code = :p4))"
                                 " SELECT sum(nb_palettes) AS exp, count(*) AS nb");
    for (int i = 0; i < nbProduits; ++i)
        sql += QStringLiteral(", sum(CASE WHEN code = :p%1 THEN nb_palettes END) AS exp_p%2").arg(5 + i).arg(i);
    return sql + QStringLiteral(" FROM e");
}

QString RequeteTuilesStocks()
{
    return QStringLiteral("SELECT produit, stock_conforme, stock_2c, stock_recyclage, cumul_casses "
                          "FROM dbo.V_Stock_Courant ORDER BY produit");
}

QString RequeteTuilesControle()
{
    return QStringLiteral(
               "SELECT (SELECT dbo.F_Taux_Casse(sum(q_theorique - q_chargee), sum(q_theorique)) FROM dbo.V_Fabrication "
               "WHERE casse_mouleuse_pct IS NOT NULL AND")
           + ConditionTableauBord(true)
           + QStringLiteral(") AS cm, (SELECT dbo.F_Taux_Casse(sum(q_sortie_sechoir - q_apres_tri), sum(q_sortie_sechoir)) "
                            "FROM dbo.V_Sechage WHERE casse_sechoir_pct IS NOT NULL AND")
           + ConditionTableauBord(true)
           + QStringLiteral(") AS cs, (SELECT count(*) FROM dbo.V_Alertes_Stock WHERE date_operationnelle BETWEEN :p0 AND :p1)"
                            " AS alertes, (SELECT count(*) FROM dbo.dossiers_production WHERE statut = 'SUBMITTED') AS attente,"
                            " (SELECT count(*) FROM dbo.V_Dossiers WHERE")
           + ConditionTableauBord(false)
           + QStringLiteral(") AS nb, (SELECT count(*) FROM dbo.V_Dossiers WHERE statut = 'VALIDATED_DIRECTION' AND")
           + ConditionTableauBord(false) + QStringLiteral(") AS nbv");
}

QString CodePosteListe(int index)
{
    static const QStringList codes{QString(), QStringLiteral("M"), QStringLiteral("A"), QStringLiteral("N")};
    return index >= 0 && index < codes.size() ? codes.at(index) : QString();
}

QString LigneParProduit(const QStringList &codes, const QVector<QVariant> &valeurs, int decimales,
                        const QString &separateur, const QString &entre)
{
    QStringList parties;
    for (int i = 0; i < codes.size(); ++i)
        parties << codes.at(i) + separateur + FormatNombre(i < valeurs.size() ? valeurs.at(i) : QVariant(), decimales);
    return parties.join(entre);
}
