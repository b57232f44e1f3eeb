#include "core/LigneCapturee.h"

TLigneCapturee::TLigneCapturee(const TJeuDonnees &jeu, int ligne, QStringList cle, QStringList suivis)
    : FCle(std::move(cle)), FSuivis(std::move(suivis))
{
    if (ligne < 0 || ligne >= jeu.NbLignes())
        return;
    for (int c = 0; c < jeu.NbColonnes(); ++c) {
        FNoms << jeu.NomColonne(c);
        FValeurs << jeu.Valeur(ligne, c);
    }
}

TLigneCapturee TLigneCapturee::Chercher(const TJeuDonnees &jeu, const QString &cle, const QVariant &valeur,
                                        QStringList suivis)
{
    const int c = jeu.IndexColonne(cle);
    for (int l = 0; c >= 0 && l < jeu.NbLignes(); ++l)
        if (ValeursEgales(jeu.Valeur(l, c), valeur))
            return TLigneCapturee(jeu, l, {cle}, std::move(suivis));
    return TLigneCapturee();
}

QVariant TLigneCapturee::Valeur(const QString &champ) const
{
    for (int i = 0; i < FNoms.size(); ++i)
        if (FNoms.at(i).compare(champ, Qt::CaseInsensitive) == 0)
            return FValeurs.at(i);
    return QVariant();
}

bool ValeursEgales(const QVariant &a, const QVariant &b)
{
    const bool videA = a.isNull() || !a.isValid(), videB = b.isNull() || !b.isValid();
    if (videA || videB)
        return videA == videB;
    auto nombre = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::Long: return true;
        default: return false;
        }
    };
    if (nombre(a) && nombre(b))
        return a.toDouble() == b.toDouble();
    return a == b;
}

int TLigneCapturee::Retrouver(const TJeuDonnees &jeu) const
{
    if (Vide() || FCle.isEmpty())
        return -1;
    QVector<int> colonnes;
    for (const QString &c : FCle) {
        const int i = jeu.IndexColonne(c);
        if (i < 0)
            return -1;
        colonnes << i;
    }
    for (int l = 0; l < jeu.NbLignes(); ++l) {
        bool meme = true;
        for (int k = 0; k < FCle.size() && meme; ++k)
            meme = ValeursEgales(jeu.Valeur(l, colonnes.at(k)), Valeur(FCle.at(k)));
        if (meme)
            return l;
    }
    return -1;
}

TLigneCapturee::TEtat TLigneCapturee::Comparer(const TJeuDonnees &frais) const
{
    const int l = Retrouver(frais);
    if (l < 0)
        return Disparue;
    for (const QString &champ : FSuivis) {
        const int c = frais.IndexColonne(champ);
        if (c >= 0 && !ValeursEgales(frais.Valeur(l, c), Valeur(champ)))
            return Modifiee;
    }
    return Inchangee;
}
