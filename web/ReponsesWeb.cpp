#include "web/ReponsesWeb.h"
#include "base/U_Langue.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {
QJsonValue Nombre(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QJsonValue(QJsonValue::Null);
    bool ok = false;
    const double x = v.toDouble(&ok);
    return ok ? QJsonValue(x) : QJsonValue(QJsonValue::Null);
}

QJsonArray Nombres(const QVector<QVariant> &valeurs)
{
    QJsonArray a;
    for (const QVariant &v : valeurs)
        a << Nombre(v);
    return a;
}

bool LireDate(const QString &texte, QDate &d)
{
    static const QRegularExpression forme(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!forme.match(texte).hasMatch())
        return false;
    d = QDate::fromString(texte, QStringLiteral("yyyy-MM-dd"));
    return d.isValid();
}
} // namespace

QString FiltreDepuisRequete(const QUrlQuery &q, const QDate &aujourdhui, TFiltreTableauBord &filtre)
{
    filtre = TFiltreTableauBord();
    filtre.Au = aujourdhui;
    filtre.Du = aujourdhui.addDays(-30);
    const QString du = q.queryItemValue(QStringLiteral("du"), QUrl::FullyDecoded);
    const QString au = q.queryItemValue(QStringLiteral("au"), QUrl::FullyDecoded);
    if (!du.isEmpty() && !LireDate(du, filtre.Du))
        return QStringLiteral("Date de début invalide (AAAA-MM-JJ attendu).");
    if (!au.isEmpty() && !LireDate(au, filtre.Au))
        return QStringLiteral("Date de fin invalide (AAAA-MM-JJ attendu).");
    if (filtre.Du > filtre.Au)
        return QStringLiteral("La date de début suit la date de fin.");
    filtre.Poste = q.queryItemValue(QStringLiteral("poste"), QUrl::FullyDecoded);
    if (!filtre.Poste.isEmpty() && !QStringList{"M", "A", "N"}.contains(filtre.Poste))
        return QStringLiteral("Poste invalide (M, A ou N).");
    filtre.Equipe = q.queryItemValue(QStringLiteral("equipe"), QUrl::FullyDecoded);
    filtre.Produit = q.queryItemValue(QStringLiteral("produit"), QUrl::FullyDecoded);
    if (filtre.Equipe.size() > 1 || filtre.Produit.size() > 10)
        return QStringLiteral("Filtre d'équipe ou de produit invalide.");
    return QString();
}

QJsonObject JsonTableau(const TFiltreTableauBord &filtre, const TChiffresTableauBord &c)
{
    QJsonObject t;
    for (const char *nom : {"fab", "fab_l1", "fab_l2", "fab_v", "def", "def_t", "def_f1", "def_f2", "def_v", "dep",
                            "dep_d1", "dep_d2", "dep_tr", "dep_v"})
        t.insert(QLatin1String(nom), Nombre(c.Prod(QLatin1String(nom))));
    for (const char *prefixe : {"fab_p", "def_p", "dep_p"})
        t.insert(QLatin1String(prefixe), Nombres(c.ParProduit(c.Production, QLatin1String(prefixe))));
    t.insert(QStringLiteral("exp"), Nombre(c.Exp(QStringLiteral("exp"))));
    t.insert(QStringLiteral("chargements"), Nombre(c.Exp(QStringLiteral("nb"))));
    t.insert(QStringLiteral("exp_p"), Nombres(c.ParProduit(c.Expeditions, QStringLiteral("exp_p"))));
    for (const char *colonne : {"stock_conforme", "stock_2c", "stock_recyclage", "cumul_casses"}) {
        t.insert(QLatin1String(colonne), Nombre(c.SommeStock(QLatin1String(colonne))));
        t.insert(QLatin1String(colonne) + QStringLiteral("_p"), Nombres(c.ColonneStock(QLatin1String(colonne))));
    }
    t.insert(QStringLiteral("stock_produits"), QJsonArray::fromStringList(c.ProduitsStock()));
    for (const char *nom : {"cm", "cs", "alertes", "attente", "nbv"})
        t.insert(QLatin1String(nom), Nombre(c.Ctrl(QLatin1String(nom))));
    t.insert(QStringLiteral("dossiers"), Nombre(c.Ctrl(QStringLiteral("nb"))));

    const QString format = QStringLiteral("yyyy-MM-dd");
    QJsonObject r;
    r.insert(QStringLiteral("du"), filtre.Du.toString(format));
    r.insert(QStringLiteral("au"), filtre.Au.toString(format));
    r.insert(QStringLiteral("produits"), QJsonArray::fromStringList(c.Produits));
    r.insert(QStringLiteral("tuiles"), t);
    return r;
}

QString RequeteDerniersDossiers()
{
    return QStringLiteral("SELECT date_operationnelle, poste, equipe, statut, statut_libelle FROM dbo.V_Dossiers WHERE")
           + ConditionTableauBord(false) + QStringLiteral("ORDER BY date_operationnelle DESC, poste_code DESC LIMIT 12");
}

QString RequeteAlertesPeriode()
{
    return QStringLiteral("SELECT date_operationnelle, produit, categorie, ecart, message FROM dbo.V_Alertes_Stock "
                          "WHERE date_operationnelle BETWEEN :p0 AND :p1 ORDER BY date_operationnelle DESC, produit, "
                          "categorie LIMIT 50");
}

QJsonArray JsonLignes(const TJeuDonnees &j, const QStringList &traduire)
{
    QJsonArray lignes;
    for (int i = 0; i < j.NbLignes(); ++i) {
        QJsonObject o;
        for (int c = 0; c < j.NbColonnes(); ++c) {
            const QVariant v = j.Valeur(i, c);
            const QString nom = j.NomColonne(c);
            if (v.isNull())
                o.insert(nom, QJsonValue(QJsonValue::Null));
            else if (v.typeId() == QMetaType::QDate)
                o.insert(nom, v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
                o.insert(nom, v.toDouble());
            else
                o.insert(nom, traduire.contains(nom) ? Traduire(v.toString()) : v.toString());
        }
        lignes << o;
    }
    return lignes;
}
