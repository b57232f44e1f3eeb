#pragma once
// The data of a grid: the columns built from column definitions over the fields
// of a query, the rows after find text and column filters, sorting, grouping (groups
// always expanded) and the group and footer summaries.
#include "core/Formats.h"
#include "core/Requete.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TModeleGrille : public QAbstractItemModel {
    Q_OBJECT
public:
    struct TColonne {
        TSpecColonne Definition;
        int Champ = -1; // index of the field in the data set, -1 when absent
        TGenreValeur Genre = TGenreValeur::Texte;
        bool Identifiant = false;
        bool Visible = true;
        QString MotifDate; // display pattern of a date column set by the screen (empty: by format)
        // Text shown for a text value, set by the screen (none: the value itself)
        std::function<QString(const QString &)> Affichage;
    };

    // Extra roles
    enum { RoleGroupe = Qt::UserRole + 1, RoleLigneSource, RoleGenre, RoleValeur };

    explicit TModeleGrille(QObject *parent = nullptr);
    ~TModeleGrille() override;

    // Data source. Without one the model owns a private query (see Charger).
    void DefinirRequete(TRequete *requete);
    TRequete *Requete() const { return FRequete; }
    const TJeuDonnees &Jeu() const;
    // Shows a new data set in the bound query.
    void Charger(TJeuDonnees jeu);

    // Columns. Before CreerColonnes every field shows with its default presentation.
    bool ColonnesCreees() const { return FColonnesCreees; }
    // Creates the columns of the definitions whose field exists; returns how many.
    int CreerColonnes(const QVector<TSpecColonne> &specs);
    // Refreshes the formats ("format" and "T") of existing columns.
    void MettreAJourFormats(const QVector<TSpecColonne> &specs);
    int NbColonnes() const { return int(FColonnes.size()); }
    const TColonne &Colonne(int c) const { return FColonnes.at(c); }
    int ColonneDuChamp(const QString &champ) const;
    void DefinirVisible(int colonne, bool visible);
    QString TitreColonne(int c) const; // translated caption
    // Display pattern of the dates of a field, in Qt's notation with French day and
    // month names ("dddd dd/MM/yyyy"); kept across reloads and column creation.
    void DefinirMotifDate(const QString &champ, const QString &motif);
    // Text shown for the values of a text field (the stored value stays what sorting
    // compares); kept across reloads and column creation.
    void DefinirAffichage(const QString &champ, std::function<QString(const QString &)> affichage);

    // Rows
    bool EstGroupe(const QModelIndex &index) const;
    int LigneSource(const QModelIndex &index) const; // -1 for a group row
    QModelIndex IndexLigne(int ligneSource, int colonne = 0) const;
    QVector<int> LignesAffichees() const { return FRacine ? FRacine->lignes : QVector<int>(); }
    QString Texte(int ligne, int colonne) const;
    QVariant Valeur(int ligne, int colonne) const;

    // Grouping: level 0 is the outermost.
    QVector<int> ColonnesGroupes() const { return FGroupes; }
    void Grouper(int colonne, int niveau = 0);
    void Degrouper(int colonne);
    QString TexteGroupe(const QModelIndex &groupe) const; // "Caption : value"
    int NiveauGroupe(const QModelIndex &groupe) const;

    // Summaries of a column over a group row (invalid index = all shown rows).
    QVariant ValeurResume(const QModelIndex &groupe, int colonne, TResume resume) const;
    QString TexteResumes(const QModelIndex &groupe, int colonne) const; // one line per summary

    // Find text (every word must appear in some visible column) and column filters.
    void DefinirRecherche(const QString &texte);
    QString Recherche() const { return FRecherche; }
    void DefinirFiltre(int colonne, const QStringList &valeurs); // empty list = no filter
    QMap<int, QStringList> Filtres() const { return FFiltres; }
    void EffacerFiltres();
    QString TexteFiltre() const; // readable form of the column filters, empty when none
    QStringList ValeursDistinctes(int colonne) const;

    // Sorting (column -1 = order of the data set).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int ColonneTri() const { return FTri; }

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    void FiltreChange();
    void GroupesChanges();

private:
    struct TNoeud {
        TNoeud *parent = nullptr;
        int ligne = -1; // data row, -1 for a group (or the root)
        int rang = 0;   // position among the parent's children
        int niveau = -1;
        QVariant valeur;
        QVector<TNoeud *> enfants;
        QVector<int> lignes; // every data row below
        mutable QHash<int, QVariant> resumes;
    };

    void AvantChargement();
    void ApresChargement();
    void ResoudreChamps();
    void Reconstruire();
    void Construire();
    void Grouper(TNoeud *parent, const QVector<int> &lignes, int niveau);
    TNoeud *Nouveau();
    bool LigneRetenue(int ligne) const;
    int Comparer(const QVariant &a, const QVariant &b) const;
    TNoeud *Noeud(const QModelIndex &index) const;
    QVariant CalculerResume(const TNoeud *n, int colonne, TResume resume) const;

    QPointer<TRequete> FRequete;
    TRequete *FRequetePropre = nullptr;
    QVector<TColonne> FColonnes;
    bool FColonnesCreees = false;
    QVector<int> FGroupes;
    QString FRecherche;
    QMap<int, QStringList> FFiltres;
    int FTri = -1;
    Qt::SortOrder FOrdre = Qt::AscendingOrder;
    std::vector<std::unique_ptr<TNoeud>> FNoeuds;
    TNoeud *FRacine = nullptr;
    QHash<int, TNoeud *> FParLigne; // data row -> its node
    QHash<QString, QString> FMotifsDates; // field (lower case) -> date pattern
    QHash<QString, std::function<QString(const QString &)>> FAffichages; // field (lower case) -> display
    bool FEnChargement = false;
};
