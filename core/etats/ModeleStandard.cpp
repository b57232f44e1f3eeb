#include "core/etats/ModeleStandard.h"
#include "core/etats/ExpressionsEtat.h"
#include "core/Formats.h"

namespace {

constexpr quint32 ARGENT = 0xC0C0C0;
constexpr quint32 FOND_ENTETE = 0xF3F0EA;
constexpr quint32 GRIS = 0x808080;

// Format a column keeps on the printed report: dates, percentages and numbers; anything
// else prints as text.
QString FormatImprime(const QString &format)
{
    return format == QLatin1String("D") || !MasqueFormatEtat(format).isEmpty() ? format : QString();
}

TCelluleEtat Cellule(int &numero, double x, double y, double l, double h, const QString &texte, double taille,
                     bool gras = false)
{
    TCelluleEtat c;
    c.Nom = QStringLiteral("Cellule%1").arg(++numero);
    c.X = x;
    c.Y = y;
    c.Largeur = l;
    c.Hauteur = h;
    c.Texte = texte;
    c.Police = QStringLiteral("Arial");
    c.Taille = taille;
    c.Gras = gras;
    c.AlignementV = TAlignementV::Centre;
    return c;
}

} // namespace

QVector<TColonne> ColonnesEtat(const QStringList &definitions)
{
    QVector<TColonne> r;
    for (const QString &d : definitions) {
        const QStringList p = d.split(QLatin1Char('|'));
        TColonne c;
        c.Champ = p.value(0).trimmed();
        c.Titre = p.value(1).isEmpty() ? c.Champ : p.value(1);
        c.Format = p.value(2).trimmed().toUpper();
        c.Somme = p.value(3).trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
        c.Poids = c.Format == QLatin1String("D") ? 1.25 : c.Format.isEmpty() ? 0.85 : 1.0;
        r.append(c);
    }
    return r;
}

TAlignementH AlignementFormat(const QString &format)
{
    return MasqueFormatEtat(format).isEmpty() ? TAlignementH::Centre : TAlignementH::Droite;
}

TModeleEtat ModeleStandard(const QVector<TColonne> &colonnes)
{
    TModeleEtat m;
    m.DeuxPasses = true;
    m.Page = TPageEtat{}; // A4 landscape, 8 mm margins
    const double W = m.LargeurUtile();

    TBandeEtat titre = NouvelleBande(TGenreBande::Titre);
    TBandeEtat entete = NouvelleBande(TGenreBande::EntetePage);
    TBandeEtat donnees = NouvelleBande(TGenreBande::Donnees);
    TBandeEtat resume = NouvelleBande(TGenreBande::Resume);
    TBandeEtat pied = NouvelleBande(TGenreBande::PiedPage);
    auto ajouter = [](TBandeEtat &b, const TCelluleEtat &c) { b.Cellules.append(c); };
    int n = 0;

    TCelluleEtat t = Cellule(n, 0, 0, W, 26, QStringLiteral("[Titre]"), 14, true);
    t.Couleur = 0xB4472E;
    ajouter(titre, t);
    TCelluleEtat st = Cellule(n, 0, 28, W, 22, QStringLiteral("[SousTitre]"), 9);
    st.Couleur = GRIS;
    ajouter(titre, st);

    double somme = 0;
    for (const TColonne &c : colonnes)
        somme += c.Poids;
    double x = 0;
    for (int i = 0; i < colonnes.size(); ++i) {
        const TColonne &c = colonnes.at(i);
        const double l = somme > 0 ? W * c.Poids / somme : 0;
        const QString format = FormatImprime(c.Format);

        // a heading is literal text: brackets doubled
        QString libelle = c.Titre;
        libelle.replace(QLatin1Char('['), QStringLiteral("[[")).replace(QLatin1Char(']'), QStringLiteral("]]"));
        TCelluleEtat h = Cellule(n, x, 0, l, entete.Hauteur, libelle, 7, true);
        h.AlignementH = TAlignementH::Centre;
        h.AvecFond = true;
        h.Fond = FOND_ENTETE;
        h.Cadre = QStringLiteral("GDHB");
        h.CouleurCadre = ARGENT;
        ajouter(entete, h);

        TCelluleEtat d = Cellule(n, x, 0, l, donnees.Hauteur, QStringLiteral("[Rapport.\"%1\"]").arg(c.Champ), 7);
        d.Format = format;
        d.AlignementH = AlignementFormat(format);
        d.Cadre = QStringLiteral("GDB");
        d.CouleurCadre = ARGENT;
        ajouter(donnees, d);

        if (c.Somme) {
            TCelluleEtat s = Cellule(n, x, 0, l, resume.Hauteur,
                                     QStringLiteral("[SUM(<Rapport.\"%1\">,%2)]").arg(c.Champ, donnees.Nom), 7, true);
            s.Format = format;
            s.AlignementH = AlignementFormat(format);
            s.Cadre = QStringLiteral("GDHB");
            s.CouleurCadre = ARGENT;
            s.AvecFond = true;
            s.Fond = FOND_ENTETE;
            ajouter(resume, s);
        } else if (i == 0) {
            TCelluleEtat s = Cellule(n, x, 0, l, resume.Hauteur, QStringLiteral("Total"), 7, true);
            s.AlignementH = TAlignementH::Centre;
            ajouter(resume, s);
        }
        x += l;
    }

    TCelluleEtat g = Cellule(n, 0, 0, W / 2, pied.Hauteur, QStringLiteral("QUELTA ORMIZAN - imprimé le [Date] à [Time]"), 8);
    g.Couleur = GRIS;
    ajouter(pied, g);
    TCelluleEtat p = Cellule(n, W / 2, 0, W / 2, pied.Hauteur, QStringLiteral("Page [Page#] / [TotalPages#]"), 8);
    p.Couleur = GRIS;
    p.AlignementH = TAlignementH::Droite;
    ajouter(pied, p);

    m.Bandes = {titre, entete, donnees, resume, pied};
    return m;
}
