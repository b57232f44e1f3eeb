#include "web/GraphiqueSvg.h"
#include "base/U_Langue.h"

#include <QLocale>
#include <QtMath>

namespace {
const char *const CHAMPS[] = {"casse_mouleuse_l1", "casse_mouleuse_l2", "casse_sechoir_1", "casse_sechoir_2"};
const char *const COULEURS[] = {"#b4472e", "#e67d15", "#1f6fb2", "#2e8b47"};
constexpr double L = 800, H = 340, GAUCHE = 56, DROITE = 16, HAUT = 14, BAS = 96;

QString Echapper(QString t)
{
    return t.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

QString N(double x) { return QString::number(x, 'f', 1); }

QString Periode(const QDate &d, bool parMois)
{
    if (!parMois)
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    return Traduire(QLocale(QLocale::French, QLocale::France).toString(d, QStringLiteral("MMMM yyyy")));
}
} // namespace

QByteArray SvgEvolution(const TJeuDonnees &evolution, bool parMois, const QStringList &titres)
{
    const int n = evolution.NbLignes();
    double maxi = 0;
    int colonnes[4];
    for (int s = 0; s < 4; ++s) {
        colonnes[s] = evolution.IndexColonne(QLatin1String(CHAMPS[s]));
        for (int i = 0; colonnes[s] >= 0 && i < n; ++i)
            if (!evolution.Valeur(i, colonnes[s]).isNull())
                maxi = qMax(maxi, evolution.Valeur(i, colonnes[s]).toDouble());
    }
    // A round top: 1, 2 or 5 times a power of ten, above the highest rate.
    double haut = 1;
    if (maxi > 0) {
        const double p = qPow(10, qFloor(std::log10(maxi)));
        haut = maxi <= p ? p : maxi <= 2 * p ? 2 * p : maxi <= 5 * p ? 5 * p : 10 * p;
    }
    const double largeur = L - GAUCHE - DROITE, hauteur = H - HAUT - BAS;
    auto x = [&](int i) { return GAUCHE + (n <= 1 ? largeur / 2 : largeur * i / (n - 1)); };
    auto y = [&](double v) { return HAUT + hauteur * (1 - v / haut); };

    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" "
                                 "font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"12\">")
                      .arg(L)
                      .arg(H);
    svg += QStringLiteral("<rect width=\"%1\" height=\"%2\" fill=\"#ffffff\"/>").arg(L).arg(H);
    for (int k = 0; k <= 4; ++k) {
        const double v = haut * k / 4, py = y(v);
        svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#dde1e6\"/>")
                   .arg(N(GAUCHE), N(py), N(L - DROITE));
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\" fill=\"#444\">%3 %</text>")
                   .arg(N(GAUCHE - 6), N(py + 4), QLocale(QLocale::French).toString(v, 'f', haut < 4 ? 1 : 0));
    }
    // At most six period labels, evenly spread.
    const int etiquettes = qMin(n, 6);
    for (int k = 0; k < etiquettes; ++k) {
        const int i = etiquettes == 1 ? 0 : int(qRound(double(k) * (n - 1) / (etiquettes - 1)));
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" fill=\"#444\">%3</text>")
                   .arg(N(x(i)), N(H - BAS + 18), Echapper(Periode(evolution.Valeur(i, 0).toDate(), parMois)));
    }
    for (int s = 0; s < 4; ++s) {
        QString points;
        int nbPoints = 0;
        auto finir = [&] {
            if (nbPoints >= 2)
                svg += QStringLiteral("<polyline fill=\"none\" stroke=\"%1\" stroke-width=\"%2\" points=\"%3\"/>")
                           .arg(QLatin1String(COULEURS[s]), n > 400 ? QStringLiteral("1") : QStringLiteral("2"),
                                points.trimmed());
            else if (!points.isEmpty()) {
                const QStringList xy = points.trimmed().split(QLatin1Char(','));
                svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"3\" fill=\"%3\"/>")
                           .arg(xy.value(0), xy.value(1), QLatin1String(COULEURS[s]));
            }
            points.clear();
            nbPoints = 0;
        };
        for (int i = 0; colonnes[s] >= 0 && i < n; ++i) {
            const QVariant v = evolution.Valeur(i, colonnes[s]);
            if (v.isNull()) {
                finir();
                continue;
            }
            points += N(x(i)) + QLatin1Char(',') + N(y(v.toDouble())) + QLatin1Char(' ');
            ++nbPoints;
        }
        finir();
        // Legend, two series per row.
        const double lx = GAUCHE + (s % 2) * largeur / 2, ly = H - BAS + 44 + (s / 2) * 22;
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"18\" height=\"4\" fill=\"%3\"/>")
                   .arg(N(lx), N(ly - 6), QLatin1String(COULEURS[s]));
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" fill=\"#222\">%3</text>")
                   .arg(N(lx + 24), N(ly), Echapper(titres.value(s)));
    }
    svg += QStringLiteral("</svg>");
    return svg.toUtf8();
}
