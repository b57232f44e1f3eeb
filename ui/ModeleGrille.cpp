#include "ui/ModeleGrille.h"
#include "base/DatesLangue.h"
#include "ui/Apparence.h"
#include "base/U_Langue.h"

#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <numeric>

TModeleGrille::TModeleGrille(QObject *parent) : QAbstractItemModel(parent)
{
    Construire();
}

TModeleGrille::~TModeleGrille() = default;

// ---------------------------------------------------------------- source

void TModeleGrille::DefinirRequete(TRequete *requete)
{
    if (FRequete)
        disconnect(FRequete, nullptr, this, nullptr);
    if (!requete) {
        if (!FRequetePropre)
            FRequetePropre = new TRequete(this);
        requete = FRequetePropre;
    }
    beginResetModel();
    FRequete = requete;
    connect(requete, &TRequete::AvantChargement, this, &TModeleGrille::AvantChargement);
    connect(requete, &TRequete::Chargee, this, &TModeleGrille::ApresChargement);
    connect(requete, &QObject::destroyed, this, [this] {
        beginResetModel();
        FRequete = nullptr;
        Construire();
        endResetModel();
    });
    ResoudreChamps();
    Construire();
    endResetModel();
}

const TJeuDonnees &TModeleGrille::Jeu() const
{
    static const TJeuDonnees vide;
    return FRequete ? FRequete->Jeu() : vide;
}

void TModeleGrille::Charger(TJeuDonnees jeu)
{
    if (!FRequete)
        DefinirRequete(nullptr);
    FRequete->Charger(std::move(jeu));
}

void TModeleGrille::AvantChargement()
{
    if (!FEnChargement) {
        FEnChargement = true;
        beginResetModel();
    }
}

void TModeleGrille::ApresChargement()
{
    if (!FEnChargement)
        beginResetModel();
    FEnChargement = false;
    ResoudreChamps();
    Construire();
    endResetModel();
}

// Binds every column to its field of the current data set (by name), or, before the
// columns are created, makes one default column per field.
void TModeleGrille::ResoudreChamps()
{
    const TJeuDonnees &j = Jeu();
    if (!FColonnesCreees) {
        const int avant = int(FColonnes.size());
        FColonnes.clear();
        for (int c = 0; c < j.NbColonnes(); ++c) {
            TColonne col;
            col.Definition.Champ = j.NomColonne(c);
            col.Definition.Titre = j.NomColonne(c);
            FColonnes.append(col);
        }
        if (avant != FColonnes.size()) {
            FFiltres.clear();
            FGroupes.clear();
            FTri = -1;
        }
    }
    for (TColonne &col : FColonnes) {
        col.Champ = j.IndexColonne(col.Definition.Champ);
        col.Genre = col.Champ >= 0 ? GenreDeType(j.TypeColonne(col.Champ)) : TGenreValeur::Texte;
        col.Identifiant = EstChampIdentifiant(col.Definition.Champ);
        col.MotifDate = FMotifsDates.value(col.Definition.Champ.toLower());
        col.Affichage = FAffichages.value(col.Definition.Champ.toLower());
    }
}

// ---------------------------------------------------------------- columns

int TModeleGrille::CreerColonnes(const QVector<TSpecColonne> &specs)
{
    const TJeuDonnees &j = Jeu();
    QVector<TColonne> nouvelles;
    QVector<int> groupes;
    for (const TSpecColonne &s : specs) {
        if (j.IndexColonne(s.Champ) < 0)
            continue; // a definition naming a missing field is skipped
        TColonne col;
        col.Definition = s;
        nouvelles.append(col);
        // Each "G" becomes the first grouping level.
        if (s.Groupe)
            groupes.prepend(int(nouvelles.size()) - 1);
    }
    if (nouvelles.isEmpty())
        return 0;
    beginResetModel();
    FColonnes = nouvelles;
    FColonnesCreees = true;
    FGroupes = groupes;
    FFiltres.clear();
    FTri = -1;
    ResoudreChamps();
    Construire();
    endResetModel();
    Q_EMIT GroupesChanges();
    Q_EMIT FiltreChange();
    return int(nouvelles.size());
}

void TModeleGrille::MettreAJourFormats(const QVector<TSpecColonne> &specs)
{
    // Signalled only when a format really changes: a change of every cell makes a view
    // with rows of their own height measure every row again (seconds on thousands of rows).
    bool change = false;
    for (const TSpecColonne &s : specs) {
        const int c = ColonneDuChamp(s.Champ);
        if (c < 0)
            continue;
        TSpecColonne &d = FColonnes[c].Definition;
        change |= d.Format != s.Format || d.Traduire != s.Traduire;
        d.Format = s.Format;
        d.Traduire = s.Traduire;
    }
    if (!change)
        return;
    for (auto &n : FNoeuds)
        n->resumes.clear();
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TModeleGrille::ColonneDuChamp(const QString &champ) const
{
    for (int c = 0; c < FColonnes.size(); ++c)
        if (FColonnes.at(c).Definition.Champ.compare(champ, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void TModeleGrille::DefinirVisible(int colonne, bool visible)
{
    if (colonne >= 0 && colonne < FColonnes.size())
        FColonnes[colonne].Visible = visible;
}

void TModeleGrille::DefinirMotifDate(const QString &champ, const QString &motif)
{
    FMotifsDates.insert(champ.trimmed().toLower(), motif);
    const int c = ColonneDuChamp(champ.trimmed());
    if (c < 0)
        return;
    FColonnes[c].MotifDate = motif;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, c), index(rowCount() - 1, c));
}

void TModeleGrille::DefinirAffichage(const QString &champ, std::function<QString(const QString &)> affichage)
{
    FAffichages.insert(champ.trimmed().toLower(), affichage);
    const int c = ColonneDuChamp(champ.trimmed());
    if (c < 0)
        return;
    FColonnes[c].Affichage = std::move(affichage);
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, c), index(rowCount() - 1, c));
}

QString TModeleGrille::TitreColonne(int c) const { return Traduire(FColonnes.at(c).Definition.Titre); }

// ---------------------------------------------------------------- values

QVariant TModeleGrille::Valeur(int ligne, int colonne) const
{
    const TColonne &col = FColonnes.at(colonne);
    if (col.Champ < 0 || ligne < 0 || ligne >= Jeu().NbLignes())
        return QVariant();
    return Jeu().Valeur(ligne, col.Champ);
}

QString TModeleGrille::Texte(int ligne, int colonne) const
{
    const TColonne &col = FColonnes.at(colonne);
    if (!col.MotifDate.isEmpty() && col.Genre == TGenreValeur::Date) {
        const QVariant v = Valeur(ligne, colonne);
        return v.isNull() ? QString() : DateEnLangue(v.toDate(), col.MotifDate);
    }
    if (col.Affichage && col.Genre == TGenreValeur::Texte) {
        const QVariant v = Valeur(ligne, colonne);
        return v.isNull() ? QString() : col.Affichage(v.toString());
    }
    return TexteValeur(Valeur(ligne, colonne), col.Genre, col.Definition.Format, col.Identifiant, col.Definition.Traduire);
}

// ---------------------------------------------------------------- tree

TModeleGrille::TNoeud *TModeleGrille::Nouveau()
{
    FNoeuds.push_back(std::make_unique<TNoeud>());
    return FNoeuds.back().get();
}

bool TModeleGrille::LigneRetenue(int ligne) const
{
    for (auto it = FFiltres.cbegin(); it != FFiltres.cend(); ++it)
        if (!it.value().contains(Texte(ligne, it.key())))
            return false;
    if (FRecherche.trimmed().isEmpty())
        return true;
    const QStringList mots = FRecherche.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &mot : mots) {
        bool trouve = false;
        for (int c = 0; c < FColonnes.size() && !trouve; ++c)
            if (FColonnes.at(c).Visible)
                trouve = Texte(ligne, c).contains(mot, Qt::CaseInsensitive);
        if (!trouve)
            return false;
    }
    return true;
}

int TModeleGrille::Comparer(const QVariant &a, const QVariant &b) const
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    switch (a.typeId()) {
    case QMetaType::QString: return QString::localeAwareCompare(a.toString(), b.toString());
    case QMetaType::Bool: return int(a.toBool()) - int(b.toBool());
    default: break;
    }
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    return 0;
}

void TModeleGrille::Grouper(TNoeud *parent, const QVector<int> &lignes, int niveau)
{
    parent->lignes = lignes;
    if (niveau >= FGroupes.size()) {
        for (int l : lignes) {
            TNoeud *n = Nouveau();
            n->parent = parent;
            n->ligne = l;
            n->rang = int(parent->enfants.size());
            parent->enfants.append(n);
            FParLigne.insert(l, n);
        }
        return;
    }
    const int colonne = FGroupes.at(niveau);
    // Rows gathered by distinct value in one pass (rows keep their order inside a group),
    // then only the distinct values sorted; values that compare equal share a group.
    QVector<QVariant> valeurs;
    QVector<QVector<int>> membres;
    QHash<QString, int> parTexte;
    for (int l : lignes) {
        const QVariant v = Valeur(l, colonne);
        const QString cle = v.isNull() ? QString() : QString::number(v.typeId()) + QLatin1Char(':') + v.toString();
        auto it = parTexte.constFind(cle);
        if (it == parTexte.cend()) {
            it = parTexte.insert(cle, int(valeurs.size()));
            valeurs.append(v);
            membres.append(QVector<int>());
        }
        membres[it.value()].append(l);
    }
    QVector<int> ordre(valeurs.size());
    std::iota(ordre.begin(), ordre.end(), 0);
    std::stable_sort(ordre.begin(), ordre.end(),
                     [&](int a, int b) { return Comparer(valeurs.at(a), valeurs.at(b)) < 0; });
    int i = 0;
    while (i < ordre.size()) {
        const QVariant v = valeurs.at(ordre.at(i));
        QVector<int> groupe;
        while (i < ordre.size() && Comparer(valeurs.at(ordre.at(i)), v) == 0)
            groupe += membres.at(ordre.at(i++));
        TNoeud *g = Nouveau();
        g->parent = parent;
        g->niveau = niveau;
        g->valeur = v;
        g->rang = int(parent->enfants.size());
        parent->enfants.append(g);
        Grouper(g, groupe, niveau + 1);
    }
}

void TModeleGrille::Construire()
{
    FNoeuds.clear();
    FParLigne.clear();
    FRacine = Nouveau();
    QVector<int> lignes;
    const int n = Jeu().NbLignes();
    lignes.reserve(n);
    for (int l = 0; l < n; ++l)
        if (LigneRetenue(l))
            lignes.append(l);
    if (FTri >= 0 && FTri < FColonnes.size()) {
        std::stable_sort(lignes.begin(), lignes.end(), [&](int a, int b) {
            const int c = Comparer(Valeur(a, FTri), Valeur(b, FTri));
            return FOrdre == Qt::AscendingOrder ? c < 0 : c > 0;
        });
    }
    Grouper(FRacine, lignes, 0);
}

void TModeleGrille::Reconstruire()
{
    beginResetModel();
    Construire();
    endResetModel();
}

TModeleGrille::TNoeud *TModeleGrille::Noeud(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<TNoeud *>(index.internalPointer()) : FRacine;
}

bool TModeleGrille::EstGroupe(const QModelIndex &index) const
{
    return index.isValid() && Noeud(index)->ligne < 0;
}

int TModeleGrille::LigneSource(const QModelIndex &index) const
{
    return index.isValid() ? Noeud(index)->ligne : -1;
}

QModelIndex TModeleGrille::IndexLigne(int ligneSource, int colonne) const
{
    TNoeud *n = FParLigne.value(ligneSource, nullptr);
    if (!n || colonne < 0 || colonne >= FColonnes.size())
        return QModelIndex();
    return createIndex(n->rang, colonne, n);
}

// ---------------------------------------------------------------- grouping

void TModeleGrille::Grouper(int colonne, int niveau)
{
    if (colonne < 0 || colonne >= FColonnes.size())
        return;
    FGroupes.removeAll(colonne);
    FGroupes.insert(qBound(0, niveau, int(FGroupes.size())), colonne);
    Reconstruire();
    Q_EMIT GroupesChanges();
}

void TModeleGrille::Degrouper(int colonne)
{
    if (!FGroupes.removeAll(colonne))
        return;
    Reconstruire();
    Q_EMIT GroupesChanges();
}

int TModeleGrille::NiveauGroupe(const QModelIndex &groupe) const
{
    return EstGroupe(groupe) ? Noeud(groupe)->niveau : -1;
}

QString TModeleGrille::TexteGroupe(const QModelIndex &groupe) const
{
    if (!EstGroupe(groupe))
        return QString();
    const TNoeud *n = Noeud(groupe);
    const int colonne = FGroupes.at(n->niveau);
    QString valeur = n->lignes.isEmpty() ? QString() : Texte(n->lignes.first(), colonne);
    if (valeur.isEmpty())
        valeur = Traduire(QStringLiteral("(vide)"));
    return TitreColonne(colonne) + QStringLiteral(" : ") + valeur;
}

// ---------------------------------------------------------------- summaries

QVariant TModeleGrille::CalculerResume(const TNoeud *n, int colonne, TResume resume) const
{
    if (resume == TResume::Compte)
        return double(n->lignes.size());
    if (FColonnes.at(colonne).Genre != TGenreValeur::Nombre)
        return QVariant();
    double somme = 0;
    int nombre = 0;
    for (int l : n->lignes) {
        const QVariant v = Valeur(l, colonne);
        if (v.isNull())
            continue;
        somme += v.toDouble();
        ++nombre;
    }
    if (nombre == 0)
        return QVariant();
    return resume == TResume::Somme ? somme : somme / nombre;
}

QVariant TModeleGrille::ValeurResume(const QModelIndex &groupe, int colonne, TResume resume) const
{
    const TNoeud *n = groupe.isValid() ? Noeud(groupe) : FRacine;
    if (!n || colonne < 0 || colonne >= FColonnes.size())
        return QVariant();
    const int cle = colonne * 4 + int(resume);
    auto it = n->resumes.constFind(cle);
    if (it != n->resumes.cend())
        return it.value();
    const QVariant v = CalculerResume(n, colonne, resume);
    n->resumes.insert(cle, v);
    return v;
}

QString TModeleGrille::TexteResumes(const QModelIndex &groupe, int colonne) const
{
    QStringList t;
    const TColonne &col = FColonnes.at(colonne);
    for (TResume r : col.Definition.Resumes)
        t.append(TexteResume(ValeurResume(groupe, colonne, r), r, col.Definition.Format));
    return t.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- filters

void TModeleGrille::DefinirRecherche(const QString &texte)
{
    if (texte == FRecherche)
        return;
    FRecherche = texte;
    Reconstruire();
    Q_EMIT FiltreChange();
}

void TModeleGrille::DefinirFiltre(int colonne, const QStringList &valeurs)
{
    if (colonne < 0 || colonne >= FColonnes.size())
        return;
    if (valeurs.isEmpty())
        FFiltres.remove(colonne);
    else
        FFiltres.insert(colonne, valeurs);
    Reconstruire();
    Q_EMIT FiltreChange();
}

void TModeleGrille::EffacerFiltres()
{
    if (FFiltres.isEmpty())
        return;
    FFiltres.clear();
    Reconstruire();
    Q_EMIT FiltreChange();
}

QString TModeleGrille::TexteFiltre() const
{
    QStringList parties;
    for (auto it = FFiltres.cbegin(); it != FFiltres.cend(); ++it) {
        QStringList valeurs;
        for (const QString &v : it.value())
            valeurs.append(v.isEmpty() ? Traduire(QStringLiteral("(vide)")) : v);
        parties.append(TitreColonne(it.key()) + QStringLiteral(" = ")
                       + valeurs.join(QLatin1Char(' ') + Traduire(QStringLiteral("ou")) + QLatin1Char(' ')));
    }
    return parties.join(QLatin1Char(' ') + Traduire(QStringLiteral("et")) + QLatin1Char(' '));
}

QStringList TModeleGrille::ValeursDistinctes(int colonne) const
{
    QVector<int> lignes;
    QSet<QString> vus;
    for (int l = 0; l < Jeu().NbLignes(); ++l)
        if (!vus.contains(Texte(l, colonne))) {
            vus.insert(Texte(l, colonne));
            lignes.append(l);
        }
    std::stable_sort(lignes.begin(), lignes.end(),
                     [&](int a, int b) { return Comparer(Valeur(a, colonne), Valeur(b, colonne)) < 0; });
    QStringList r;
    for (int l : lignes)
        r.append(Texte(l, colonne));
    return r;
}

void TModeleGrille::sort(int column, Qt::SortOrder order)
{
    if (column == FTri && order == FOrdre)
        return;
    FTri = column;
    FOrdre = order;
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList avant = persistentIndexList();
    QVector<int> lignes;
    for (const QModelIndex &i : avant)
        lignes.append(EstGroupe(i) ? -1 : LigneSource(i));
    Construire();
    QModelIndexList apres;
    for (int k = 0; k < avant.size(); ++k)
        apres.append(lignes.at(k) >= 0 ? IndexLigne(lignes.at(k), avant.at(k).column()) : QModelIndex());
    changePersistentIndexList(avant, apres);
    Q_EMIT layoutChanged();
}

// ---------------------------------------------------------------- model interface

QModelIndex TModeleGrille::index(int row, int column, const QModelIndex &parent) const
{
    const TNoeud *p = Noeud(parent);
    if (!p || row < 0 || row >= p->enfants.size() || column < 0 || column >= FColonnes.size())
        return QModelIndex();
    return createIndex(row, column, p->enfants.at(row));
}

QModelIndex TModeleGrille::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    const TNoeud *p = Noeud(child)->parent;
    if (!p || p == FRacine)
        return QModelIndex();
    return createIndex(p->rang, 0, const_cast<TNoeud *>(p));
}

int TModeleGrille::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const TNoeud *n = Noeud(parent);
    return n ? int(n->enfants.size()) : 0;
}

int TModeleGrille::columnCount(const QModelIndex &) const { return int(FColonnes.size()); }

QVariant TModeleGrille::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const TNoeud *n = Noeud(index);
    const int c = index.column();
    const TColonne &col = FColonnes.at(c);
    if (role == RoleGroupe)
        return n->ligne < 0;
    if (role == RoleLigneSource)
        return n->ligne;
    if (role == RoleGenre)
        return int(col.Genre);
    if (n->ligne < 0) {
        if (role == Qt::DisplayRole)
            return c == 0 ? TexteGroupe(index) : TexteResumes(index, c);
        return QVariant();
    }
    switch (role) {
    case Qt::DisplayRole: return Texte(n->ligne, c);
    case RoleValeur: return Valeur(n->ligne, c);
    case Qt::TextAlignmentRole:
        if (col.Genre == TGenreValeur::Texte && !col.Identifiant)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    case Qt::FontRole:
        if (col.Definition.Format == QLatin1String("P") && col.Genre == TGenreValeur::Nombre && !col.Identifiant)
            return PoliceUI(10, true);
        return QVariant();
    default: return QVariant();
    }
}

QVariant TModeleGrille::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= FColonnes.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return TitreColonne(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter | Qt::TextWordWrap);
    return QVariant();
}

Qt::ItemFlags TModeleGrille::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
