#include "core/etats/ModeleEtat.h"
#include "base/Erreurs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>

TBandeEtat *TModeleEtat::Bande(TGenreBande genre)
{
    for (TBandeEtat &b : Bandes)
        if (b.Genre == genre)
            return &b;
    return nullptr;
}

const TBandeEtat *TModeleEtat::Bande(TGenreBande genre) const
{
    return const_cast<TModeleEtat *>(this)->Bande(genre);
}

int TModeleEtat::AjouterBande(TGenreBande genre)
{
    int i = 0;
    while (i < Bandes.size() && int(Bandes.at(i).Genre) < int(genre))
        ++i;
    if (i == Bandes.size() || Bandes.at(i).Genre != genre)
        Bandes.insert(i, NouvelleBande(genre));
    return i;
}

QString TModeleEtat::NomLibre() const
{
    QSet<QString> pris;
    for (const TBandeEtat &b : Bandes)
        for (const TCelluleEtat &c : b.Cellules)
            pris.insert(c.Nom);
    for (int n = 1;; ++n) {
        const QString nom = QStringLiteral("Cellule%1").arg(n);
        if (!pris.contains(nom))
            return nom;
    }
}

namespace {

const TGenreBande GENRES[] = {TGenreBande::Titre, TGenreBande::EntetePage, TGenreBande::Donnees,
                              TGenreBande::Resume, TGenreBande::PiedPage};

QString Couleur(quint32 c) { return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper(); }

QString MotAlignementH(TAlignementH a)
{
    switch (a) {
    case TAlignementH::Gauche: return QStringLiteral("gauche");
    case TAlignementH::Centre: return QStringLiteral("centre");
    case TAlignementH::Droite: return QStringLiteral("droite");
    }
    return QString();
}

QString MotAlignementV(TAlignementV a)
{
    switch (a) {
    case TAlignementV::Haut: return QStringLiteral("haut");
    case TAlignementV::Centre: return QStringLiteral("centre");
    case TAlignementV::Bas: return QStringLiteral("bas");
    }
    return QString();
}

[[noreturn]] void Refus(const QString &probleme) { throw EOrmizan(EOrmizan::Autre, probleme); }

// Reads one JSON object, refusing keys it does not know; `ou` names the object in messages.
class TLecteur {
public:
    TLecteur(const QJsonObject &o, QString ou, const QStringList &cles) : O(o), Ou(std::move(ou))
    {
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!cles.contains(it.key()))
                Refus(QStringLiteral("%1 : clé inconnue « %2 »").arg(Ou, it.key()));
    }
    bool A(const QString &cle) const { return O.contains(cle); }
    QJsonValue Requis(const QString &cle) const
    {
        if (!O.contains(cle))
            Refus(QStringLiteral("%1 : « %2 » manque").arg(Ou, cle));
        return O.value(cle);
    }
    double Nombre(const QString &cle, double defaut, bool requis = false, double min = -1e6, double max = 1e6) const
    {
        if (!requis && !O.contains(cle))
            return defaut;
        const QJsonValue v = Requis(cle);
        if (!v.isDouble() || v.toDouble() < min || v.toDouble() > max)
            Refus(QStringLiteral("%1 : « %2 » doit être un nombre entre %3 et %4").arg(Ou, cle).arg(min).arg(max));
        return v.toDouble();
    }
    QString Texte(const QString &cle, const QString &defaut, bool requis = false) const
    {
        if (!requis && !O.contains(cle))
            return defaut;
        const QJsonValue v = Requis(cle);
        if (!v.isString())
            Refus(QStringLiteral("%1 : « %2 » doit être un texte").arg(Ou, cle));
        return v.toString();
    }
    bool Booleen(const QString &cle, bool defaut) const
    {
        if (!O.contains(cle))
            return defaut;
        if (!O.value(cle).isBool())
            Refus(QStringLiteral("%1 : « %2 » doit valoir true ou false").arg(Ou, cle));
        return O.value(cle).toBool();
    }
    quint32 CouleurRGB(const QString &cle, quint32 defaut) const
    {
        if (!O.contains(cle))
            return defaut;
        const QString t = Texte(cle, QString());
        bool ok = t.size() == 7 && t.startsWith(QLatin1Char('#'));
        const quint32 c = ok ? t.mid(1).toUInt(&ok, 16) : 0;
        if (!ok)
            Refus(QStringLiteral("%1 : couleur « %2 » invalide (attendu #RRVVBB)").arg(Ou, t));
        return c;
    }
    // One of `mots` (returns its index).
    int Choix(const QString &cle, const QStringList &mots, int defaut, bool requis = false) const
    {
        if (!requis && !O.contains(cle))
            return defaut;
        const QString t = Texte(cle, QString(), true);
        const int i = int(mots.indexOf(t));
        if (i < 0)
            Refus(QStringLiteral("%1 : valeur « %2 » inconnue pour « %3 » (%4)").arg(Ou, t, cle, mots.join(QStringLiteral(", "))));
        return i;
    }
    QJsonObject O;
    QString Ou;
};

const QStringList FORMATS = {"", "N0", "N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9", "P", "D", "DT", "H"};

TCelluleEtat LireCellule(const QJsonValue &v, const QString &bande, int rang)
{
    if (!v.isObject())
        Refus(QStringLiteral("bande « %1 » : la cellule n° %2 n'est pas un objet").arg(bande).arg(rang + 1));
    const QJsonObject o = v.toObject();
    const QString nom = o.value(QStringLiteral("nom")).toString();
    const QString ou = nom.isEmpty() ? QStringLiteral("bande « %1 », cellule n° %2").arg(bande).arg(rang + 1)
                                     : QStringLiteral("cellule « %1 »").arg(nom);
    const TLecteur l(o, ou,
                     {"nom", "x", "y", "largeur", "hauteur", "texte", "police", "taille", "gras", "italique", "couleur",
                      "alignement", "alignementVertical", "cadre", "couleurCadre", "fond", "format"});
    TCelluleEtat c;
    c.Nom = l.Texte(QStringLiteral("nom"), QString(), true).trimmed();
    if (c.Nom.isEmpty())
        Refus(ou + QStringLiteral(" : nom vide"));
    c.X = l.Nombre(QStringLiteral("x"), 0, true, -POSITION_MAX, POSITION_MAX);
    c.Y = l.Nombre(QStringLiteral("y"), 0, true, -POSITION_MAX, POSITION_MAX);
    c.Largeur = l.Nombre(QStringLiteral("largeur"), 0, true, 1, TAILLE_MAX);
    c.Hauteur = l.Nombre(QStringLiteral("hauteur"), 0, true, 1, TAILLE_MAX);
    c.Texte = l.Texte(QStringLiteral("texte"), QString(), true);
    c.Police = l.Texte(QStringLiteral("police"), c.Police);
    c.Taille = l.Nombre(QStringLiteral("taille"), c.Taille, false, 1, 200);
    c.Gras = l.Booleen(QStringLiteral("gras"), false);
    c.Italique = l.Booleen(QStringLiteral("italique"), false);
    c.Couleur = l.CouleurRGB(QStringLiteral("couleur"), c.Couleur);
    c.AlignementH = TAlignementH(l.Choix(QStringLiteral("alignement"), {"gauche", "centre", "droite"}, 0));
    c.AlignementV = TAlignementV(l.Choix(QStringLiteral("alignementVertical"), {"haut", "centre", "bas"}, 1));
    const QString cadre = l.Texte(QStringLiteral("cadre"), QString()).toUpper();
    for (const QChar ch : cadre)
        if (!QStringLiteral("GDHB").contains(ch))
            Refus(QStringLiteral("%1 : côté de cadre « %2 » inconnu (G, D, H, B)").arg(ou, ch));
    for (const QChar ch : QStringLiteral("GDHB"))
        if (cadre.contains(ch))
            c.Cadre += ch;
    c.CouleurCadre = l.CouleurRGB(QStringLiteral("couleurCadre"), c.CouleurCadre);
    if (l.A(QStringLiteral("fond")) && !l.O.value(QStringLiteral("fond")).isNull()) {
        c.AvecFond = true;
        c.Fond = l.CouleurRGB(QStringLiteral("fond"), c.Fond);
    }
    c.Format = FORMATS.at(l.Choix(QStringLiteral("format"), FORMATS, 0));
    return c;
}

} // namespace

void BornerModeleEtat(TModeleEtat &m)
{
    for (TBandeEtat &b : m.Bandes) {
        b.Hauteur = qBound(0.0, b.Hauteur, HAUTEUR_BANDE_MAX);
        for (TCelluleEtat &c : b.Cellules) {
            c.X = qBound(-POSITION_MAX, c.X, POSITION_MAX);
            c.Y = qBound(-POSITION_MAX, c.Y, POSITION_MAX);
            c.Largeur = qBound(1.0, c.Largeur, TAILLE_MAX);
            c.Hauteur = qBound(1.0, c.Hauteur, TAILLE_MAX);
        }
    }
}

TBandeEtat NouvelleBande(TGenreBande genre)
{
    switch (genre) {
    case TGenreBande::Titre: return {genre, QStringLiteral("TitreRapport"), 58, QString(), {}};
    case TGenreBande::EntetePage: return {genre, QStringLiteral("EntetePage"), 40, QString(), {}};
    case TGenreBande::Donnees: return {genre, QStringLiteral("Donnees"), 18, QStringLiteral("Rapport"), {}};
    case TGenreBande::Resume: return {genre, QStringLiteral("Resume"), 20, QString(), {}};
    case TGenreBande::PiedPage: return {genre, QStringLiteral("PiedPage"), 22, QString(), {}};
    }
    return {};
}

bool BandeObligatoire(TGenreBande genre) { return genre == TGenreBande::Donnees; }

QString MotBande(TGenreBande genre)
{
    switch (genre) {
    case TGenreBande::Titre: return QStringLiteral("titre");
    case TGenreBande::EntetePage: return QStringLiteral("entete_page");
    case TGenreBande::Donnees: return QStringLiteral("donnees");
    case TGenreBande::Resume: return QStringLiteral("resume");
    case TGenreBande::PiedPage: return QStringLiteral("pied_page");
    }
    return QString();
}

QString LibelleBande(TGenreBande genre)
{
    switch (genre) {
    case TGenreBande::Titre: return QStringLiteral("Titre du rapport");
    case TGenreBande::EntetePage: return QStringLiteral("En-tête de page");
    case TGenreBande::Donnees: return QStringLiteral("Données (Rapport)");
    case TGenreBande::Resume: return QStringLiteral("Résumé du rapport");
    case TGenreBande::PiedPage: return QStringLiteral("Pied de page");
    }
    return QString();
}

QString EcrireModeleEtat(const TModeleEtat &m)
{
    QJsonObject racine;
    racine.insert(QStringLiteral("format"), QStringLiteral("ORMIZAN-ETAT"));
    racine.insert(QStringLiteral("version"), 1);
    racine.insert(QStringLiteral("deuxPasses"), m.DeuxPasses);
    QJsonObject page;
    // The paper is written in its portrait size; the orientation turns it.
    page.insert(QStringLiteral("largeur"), m.Page.Paysage ? m.Page.HauteurMm : m.Page.LargeurMm);
    page.insert(QStringLiteral("hauteur"), m.Page.Paysage ? m.Page.LargeurMm : m.Page.HauteurMm);
    page.insert(QStringLiteral("orientation"), m.Page.Paysage ? QStringLiteral("paysage") : QStringLiteral("portrait"));
    page.insert(QStringLiteral("marges"),
                QJsonArray{m.Page.MargeGauche, m.Page.MargeHaut, m.Page.MargeDroite, m.Page.MargeBas});
    racine.insert(QStringLiteral("page"), page);
    QJsonArray bandes;
    for (const TBandeEtat &b : m.Bandes) {
        QJsonObject o;
        o.insert(QStringLiteral("genre"), MotBande(b.Genre));
        o.insert(QStringLiteral("nom"), b.Nom);
        o.insert(QStringLiteral("hauteur"), b.Hauteur);
        if (b.Genre == TGenreBande::Donnees)
            o.insert(QStringLiteral("jeu"), b.Jeu);
        QJsonArray cellules;
        for (const TCelluleEtat &c : b.Cellules) {
            QJsonObject j;
            j.insert(QStringLiteral("nom"), c.Nom);
            j.insert(QStringLiteral("x"), c.X);
            j.insert(QStringLiteral("y"), c.Y);
            j.insert(QStringLiteral("largeur"), c.Largeur);
            j.insert(QStringLiteral("hauteur"), c.Hauteur);
            j.insert(QStringLiteral("texte"), c.Texte);
            j.insert(QStringLiteral("police"), c.Police);
            j.insert(QStringLiteral("taille"), c.Taille);
            j.insert(QStringLiteral("gras"), c.Gras);
            j.insert(QStringLiteral("italique"), c.Italique);
            j.insert(QStringLiteral("couleur"), Couleur(c.Couleur));
            j.insert(QStringLiteral("alignement"), MotAlignementH(c.AlignementH));
            j.insert(QStringLiteral("alignementVertical"), MotAlignementV(c.AlignementV));
            j.insert(QStringLiteral("cadre"), c.Cadre);
            j.insert(QStringLiteral("couleurCadre"), Couleur(c.CouleurCadre));
            j.insert(QStringLiteral("fond"), c.AvecFond ? QJsonValue(Couleur(c.Fond)) : QJsonValue());
            j.insert(QStringLiteral("format"), c.Format);
            cellules.append(j);
        }
        o.insert(QStringLiteral("cellules"), cellules);
        bandes.append(o);
    }
    racine.insert(QStringLiteral("bandes"), bandes);
    return QString::fromUtf8(QJsonDocument(racine).toJson(QJsonDocument::Indented));
}

TModeleEtat LireModeleEtat(const QString &texte)
{
    if (texte.trimmed().isEmpty())
        Refus(QStringLiteral("le texte du modèle est vide"));
    QJsonParseError e;
    const QByteArray utf8 = texte.toUtf8();
    const QJsonDocument d = QJsonDocument::fromJson(utf8, &e);
    if (e.error != QJsonParseError::NoError) {
        const int ligne = int(utf8.left(e.offset).count('\n')) + 1;
        const bool fin = e.offset >= utf8.trimmed().size() - 1 || e.error == QJsonParseError::UnterminatedObject
                         || e.error == QJsonParseError::UnterminatedArray || e.error == QJsonParseError::UnterminatedString;
        Refus(fin ? QStringLiteral("le texte est tronqué (il s'arrête ligne %1 avant la fin du modèle)").arg(ligne)
                  : QStringLiteral("texte mal formé ligne %1 (caractère %2)").arg(ligne).arg(e.offset));
    }
    if (!d.isObject())
        Refus(QStringLiteral("le texte n'est pas un modèle d'état"));
    const TLecteur racine(d.object(), QStringLiteral("modèle"), {"format", "version", "deuxPasses", "page", "bandes"});
    if (racine.Texte(QStringLiteral("format"), QString(), true) != QLatin1String("ORMIZAN-ETAT"))
        Refus(QStringLiteral("le texte n'est pas un modèle d'état de QUELTA ORMIZAN"));
    if (racine.Nombre(QStringLiteral("version"), 0, true) != 1)
        Refus(QStringLiteral("version de modèle %1 inconnue").arg(racine.O.value(QStringLiteral("version")).toDouble()));

    TModeleEtat m;
    m.DeuxPasses = racine.Booleen(QStringLiteral("deuxPasses"), true);
    const QJsonValue vp = racine.Requis(QStringLiteral("page"));
    if (!vp.isObject())
        Refus(QStringLiteral("« page » doit être un objet"));
    const TLecteur page(vp.toObject(), QStringLiteral("page"), {"largeur", "hauteur", "orientation", "marges"});
    const double largeur = page.Nombre(QStringLiteral("largeur"), 210, true, COTE_PAPIER_MIN, COTE_PAPIER_MAX);
    const double hauteur = page.Nombre(QStringLiteral("hauteur"), 297, true, COTE_PAPIER_MIN, COTE_PAPIER_MAX);
    m.Page.Paysage = page.Choix(QStringLiteral("orientation"), {"portrait", "paysage"}, 0) == 1;
    m.Page.LargeurMm = m.Page.Paysage ? hauteur : largeur;
    m.Page.HauteurMm = m.Page.Paysage ? largeur : hauteur;
    if (page.A(QStringLiteral("marges"))) {
        const QJsonArray marges = page.O.value(QStringLiteral("marges")).toArray();
        if (marges.size() != 4 || std::any_of(marges.begin(), marges.end(), [](const QJsonValue &v) {
                return !v.isDouble() || v.toDouble() < 0 || v.toDouble() > MARGE_MAX;
            }))
            Refus(QStringLiteral("page : « marges » doit donner quatre nombres entre 0 et %1 (gauche, haut, droite, bas)")
                      .arg(MARGE_MAX));
        m.Page.MargeGauche = marges.at(0).toDouble();
        m.Page.MargeHaut = marges.at(1).toDouble();
        m.Page.MargeDroite = marges.at(2).toDouble();
        m.Page.MargeBas = marges.at(3).toDouble();
    }
    if (const QString probleme = ProblemePage(m.Page); !probleme.isEmpty())
        Refus(QStringLiteral("page : ") + probleme);

    const QJsonValue vb = racine.Requis(QStringLiteral("bandes"));
    if (!vb.isArray())
        Refus(QStringLiteral("« bandes » doit être une liste"));
    QStringList mots;
    for (TGenreBande g : GENRES)
        mots << MotBande(g);
    QSet<QString> noms;
    for (const QJsonValue &v : vb.toArray()) {
        if (!v.isObject())
            Refus(QStringLiteral("une bande n'est pas un objet"));
        const QJsonObject o = v.toObject();
        const QString genre = o.value(QStringLiteral("genre")).toString();
        const QString ou = QStringLiteral("bande « %1 »").arg(o.value(QStringLiteral("nom")).toString(genre));
        if (!mots.contains(genre))
            Refus(QStringLiteral("%1 : genre de bande inconnu « %2 » (%3)").arg(ou, genre, mots.join(QStringLiteral(", "))));
        const TLecteur l(o, ou, {"genre", "nom", "hauteur", "jeu", "cellules"});
        TBandeEtat b;
        b.Genre = GENRES[mots.indexOf(genre)];
        if (m.Bande(b.Genre))
            Refus(QStringLiteral("%1 : une seule bande « %2 » par modèle").arg(ou, genre));
        b.Nom = l.Texte(QStringLiteral("nom"), genre);
        b.Hauteur = l.Nombre(QStringLiteral("hauteur"), 0, true, 0, HAUTEUR_BANDE_MAX);
        if (b.Genre == TGenreBande::Donnees) {
            b.Jeu = l.Texte(QStringLiteral("jeu"), QStringLiteral("Rapport"));
            if (b.Jeu != QLatin1String("Rapport"))
                Refus(QStringLiteral("%1 : jeu de données inconnu « %2 » (seul « Rapport » existe)").arg(ou, b.Jeu));
        } else if (l.A(QStringLiteral("jeu")))
            Refus(QStringLiteral("%1 : seule la bande de données a un jeu de données").arg(ou));
        const QJsonValue vc = l.Requis(QStringLiteral("cellules"));
        if (!vc.isArray())
            Refus(ou + QStringLiteral(" : « cellules » doit être une liste"));
        const QJsonArray cellules = vc.toArray();
        for (int i = 0; i < cellules.size(); ++i) {
            TCelluleEtat c = LireCellule(cellules.at(i), b.Nom, i);
            if (noms.contains(c.Nom))
                Refus(QStringLiteral("cellule « %1 » : nom déjà utilisé").arg(c.Nom));
            noms.insert(c.Nom);
            b.Cellules.append(c);
        }
        m.Bandes.append(b);
    }
    std::stable_sort(m.Bandes.begin(), m.Bandes.end(),
                     [](const TBandeEtat &a, const TBandeEtat &b) { return int(a.Genre) < int(b.Genre); });
    return m;
}
