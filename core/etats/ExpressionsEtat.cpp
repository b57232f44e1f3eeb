#include "core/etats/ExpressionsEtat.h"
#include "base/Erreurs.h"
#include "core/etats/ModeleEtat.h"
#include "core/Formats.h"

#include <QRegularExpression>
#include <cmath>

namespace {

[[noreturn]] void Refus(const QString &probleme) { throw EOrmizan(EOrmizan::Autre, probleme); }

// `Rapport."champ"` or `Rapport.champ`: data set name and field name.
const QString CHAMP = QStringLiteral(R"re(([A-Za-z_]\w*)\s*\.\s*(?:"([^"]+)"|([A-Za-z_]\w*)))re");

TExpressionEtat AnalyserExpression(const QString &source)
{
    static const QRegularExpression agregat(
        QStringLiteral(R"re(^([A-Za-z]+)\s*\(\s*<\s*%1\s*>\s*(?:,\s*([A-Za-z_][\w ]*?)\s*)?\)$)re").arg(CHAMP),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression champ(QStringLiteral("^%1$").arg(CHAMP));
    static const QRegularExpression nom(QStringLiteral(R"re(^[A-Za-z_]\w*#?$)re"));
    const QString e = source.trimmed();
    TExpressionEtat x;
    auto jeu = [](const QString &n) {
        if (n.compare(QLatin1String("Rapport"), Qt::CaseInsensitive) != 0)
            Refus(QStringLiteral("jeu de données inconnu « %1 » (seul « Rapport » existe)").arg(n));
    };
    if (e.isEmpty())
        Refus(QStringLiteral("expression vide « [] »"));
    if (const QRegularExpressionMatch m = agregat.match(e); m.hasMatch()) {
        static const QStringList fonctions = {"SUM", "AVG", "MIN", "MAX", "COUNT"};
        const int f = int(fonctions.indexOf(m.captured(1).toUpper()));
        if (f < 0)
            Refus(QStringLiteral("fonction inconnue « %1 » (SUM, AVG, MIN, MAX, COUNT)").arg(m.captured(1)));
        jeu(m.captured(2));
        x.Genre = TGenreExpression::Agregat;
        x.Agregat = TAgregat(f);
        x.Nom = m.captured(3).isEmpty() ? m.captured(4) : m.captured(3);
        x.Bande = m.captured(5);
        return x;
    }
    if (const QRegularExpressionMatch m = champ.match(e); m.hasMatch()) {
        jeu(m.captured(1));
        x.Genre = TGenreExpression::Champ;
        x.Nom = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
        return x;
    }
    if (!nom.match(e).hasMatch())
        Refus(QStringLiteral("expression incomprise « [%1] »").arg(e));
    const QString n = e.toLower();
    if (n == QLatin1String("date"))
        x.Genre = TGenreExpression::Date;
    else if (n == QLatin1String("time"))
        x.Genre = TGenreExpression::Heure;
    else if (n == QLatin1String("page#"))
        x.Genre = TGenreExpression::Page;
    else if (n == QLatin1String("totalpages#"))
        x.Genre = TGenreExpression::TotalPages;
    else if (n == QLatin1String("line#"))
        x.Genre = TGenreExpression::Ligne;
    else if (n.endsWith(QLatin1Char('#')))
        Refus(QStringLiteral("variable système inconnue « [%1] » (Page#, TotalPages#, Line#)").arg(e));
    else {
        x.Genre = TGenreExpression::Variable;
        x.Nom = e;
    }
    return x;
}

bool EstNombre(const QVariant &v) { return GenreDeType(v.metaType()) == TGenreValeur::Nombre; }

} // namespace

QVector<TSegmentEtat> AnalyserTexteEtat(const QString &texte)
{
    QVector<TSegmentEtat> r;
    QString litteral;
    for (int i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        if (c == QLatin1Char(']')) {
            if (i + 1 < texte.size() && texte.at(i + 1) == QLatin1Char(']')) {
                litteral += c;
                ++i;
                continue;
            }
            Refus(QStringLiteral("crochet « ] » sans « [ » (écrire « ]] » pour un crochet)"));
        }
        if (c != QLatin1Char('[')) {
            litteral += c;
            continue;
        }
        if (i + 1 < texte.size() && texte.at(i + 1) == QLatin1Char('[')) {
            litteral += c;
            ++i;
            continue;
        }
        // An expression runs to the first "]" outside double quotes.
        int j = i + 1;
        bool guillemets = false;
        while (j < texte.size() && (guillemets || texte.at(j) != QLatin1Char(']'))) {
            if (texte.at(j) == QLatin1Char('"'))
                guillemets = !guillemets;
            ++j;
        }
        if (j >= texte.size())
            Refus(QStringLiteral("crochet « [ » non fermé dans « %1 »").arg(texte.mid(i, 40)));
        if (!litteral.isEmpty()) {
            r.append(TSegmentEtat{false, litteral, {}});
            litteral.clear();
        }
        const QString source = texte.mid(i + 1, j - i - 1);
        r.append(TSegmentEtat{true, source, AnalyserExpression(source)});
        i = j;
    }
    if (!litteral.isEmpty())
        r.append(TSegmentEtat{false, litteral, {}});
    return r;
}

TEtatLie::TEtatLie(const TModeleEtat &modele, const TJeuDonnees &jeu, const QStringList &variables)
    : FModele(modele), FJeu(jeu)
{
    const TBandeEtat *donnees = modele.Bande(TGenreBande::Donnees);
    for (const TBandeEtat &b : modele.Bandes) {
        QVector<QVector<TSegmentEtat>> cellules;
        for (const TCelluleEtat &c : b.Cellules) {
            const QString ou = QStringLiteral("Cellule « %1 » (bande « %2 ») : ").arg(c.Nom, b.Nom);
            QVector<TSegmentEtat> s;
            try {
                s = AnalyserTexteEtat(c.Texte);
            } catch (const EOrmizan &e) {
                Refus(ou + e.Message());
            }
            for (TSegmentEtat &g : s) {
                if (!g.Expression)
                    continue;
                TExpressionEtat &x = g.Expr;
                if (x.Genre == TGenreExpression::Champ || x.Genre == TGenreExpression::Agregat) {
                    x.Colonne = jeu.IndexColonne(x.Nom);
                    if (x.Colonne < 0)
                        Refus(ou + QStringLiteral("champ inconnu « Rapport.\"%1\" »").arg(x.Nom));
                }
                if (x.Genre == TGenreExpression::Champ && b.Genre != TGenreBande::Donnees)
                    Refus(ou + QStringLiteral("le champ « Rapport.\"%1\" » ne peut être lu que dans la bande de données "
                                              "(utiliser SUM, AVG, MIN, MAX ou COUNT)")
                                   .arg(x.Nom));
                if (x.Genre == TGenreExpression::Agregat && !x.Bande.isEmpty()
                    && (!donnees || x.Bande.compare(donnees->Nom, Qt::CaseInsensitive) != 0))
                    Refus(ou + QStringLiteral("bande de données inconnue « %1 »%2")
                                   .arg(x.Bande, donnees ? QStringLiteral(" (la bande de données s'appelle « %1 »)").arg(donnees->Nom)
                                                         : QString()));
                if (x.Genre == TGenreExpression::Variable
                    && !std::any_of(variables.begin(), variables.end(), [&](const QString &v) {
                           return v.compare(x.Nom, Qt::CaseInsensitive) == 0;
                       }))
                    Refus(ou + QStringLiteral("variable inconnue « [%1] » (%2)").arg(x.Nom, variables.join(QStringLiteral(", "))));
            }
            cellules.append(s);
        }
        FSegments.append(cellules);
    }
}

QVariant TEtatLie::Valeur(const TExpressionEtat &e, const TContexteEtat &c) const
{
    switch (e.Genre) {
    case TGenreExpression::Variable: return c.Variables.value(e.Nom.toLower());
    case TGenreExpression::Champ:
        return c.Ligne >= 0 && c.Ligne < FJeu.NbLignes() ? FJeu.Valeur(c.Ligne, e.Colonne) : QVariant();
    case TGenreExpression::Date: return c.Maintenant.date();
    case TGenreExpression::Heure: return c.Maintenant.time();
    case TGenreExpression::Page: return c.Page;
    case TGenreExpression::TotalPages: return c.TotalPages;
    case TGenreExpression::Ligne: return c.Ligne + 1;
    case TGenreExpression::Agregat: break;
    }
    const QString cle = QStringLiteral("%1|%2").arg(int(e.Agregat)).arg(e.Colonne);
    if (const auto it = FAgregats.constFind(cle); it != FAgregats.constEnd())
        return *it;
    double somme = 0, min = 0, max = 0;
    int n = 0;
    for (int l = 0; l < FJeu.NbLignes(); ++l) {
        const QVariant v = FJeu.Valeur(l, e.Colonne);
        if (v.isNull() || !v.isValid())
            continue;
        const double d = v.toDouble();
        min = n == 0 ? d : std::min(min, d);
        max = n == 0 ? d : std::max(max, d);
        somme += d;
        ++n;
    }
    QVariant r;
    switch (e.Agregat) {
    case TAgregat::Somme: r = somme; break;
    case TAgregat::Moyenne: r = n ? QVariant(somme / n) : QVariant(QMetaType(QMetaType::Double)); break;
    case TAgregat::Minimum: r = n ? QVariant(min) : QVariant(QMetaType(QMetaType::Double)); break;
    case TAgregat::Maximum: r = n ? QVariant(max) : QVariant(QMetaType(QMetaType::Double)); break;
    case TAgregat::Compte: r = n; break;
    }
    FAgregats.insert(cle, r);
    return r;
}

QString TEtatLie::Texte(int bande, int cellule, const TContexteEtat &c) const
{
    const QString &format = FModele.Bandes.at(bande).Cellules.at(cellule).Format;
    QString t;
    for (const TSegmentEtat &s : Segments(bande, cellule))
        t += s.Expression ? TexteFormate(Valeur(s.Expr, c), format) : s.Texte;
    return t;
}

QVariant TEtatLie::ValeurSeule(int bande, int cellule, const TContexteEtat &c, bool *seule) const
{
    const QVector<TSegmentEtat> &s = Segments(bande, cellule);
    const bool une = s.size() == 1 && s.first().Expression;
    if (seule)
        *seule = une;
    return une ? Valeur(s.first().Expr, c) : QVariant();
}

QString TexteFormate(const QVariant &v, const QString &format)
{
    if (!v.isValid() || v.isNull())
        return QString();
    const bool nombre = EstNombre(v);
    const TGenreValeur genre = GenreDeType(v.metaType());
    if (nombre && !MasqueFormatEtat(format).isEmpty())
        return FormaterMasque(v.toDouble(), MasqueFormatEtat(format));
    if (genre == TGenreValeur::Date || genre == TGenreValeur::DateHeure || genre == TGenreValeur::Heure)
        return TexteValeur(v, genre, format == QLatin1String("D") || format == QLatin1String("DT") || format == QLatin1String("H")
                                         ? format
                                         : QString(),
                           false, false);
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return std::isfinite(v.toDouble()) ? FormaterMasque(v.toDouble(), QStringLiteral("0.###")) : QString();
    if (genre == TGenreValeur::Booleen)
        return TexteValeur(v, genre, QString(), false, false);
    return v.toString();
}

QString MasqueFormatEtat(const QString &format)
{
    if (format == QLatin1String("P"))
        return QStringLiteral("0.000 %");
    if (format.size() == 2 && format.at(0) == QLatin1Char('N') && format.at(1).isDigit()) {
        const int decimales = format.at(1).digitValue();
        return QStringLiteral("#,##0") + (decimales ? QStringLiteral(".") + QString(decimales, QLatin1Char('0')) : QString());
    }
    return QString();
}
