#pragma once
// A figure tile of the dashboard (coloured panel, title, value, three detail lines,
// icon at the top right) and the flowing panel that lines the tiles up and wraps
// them onto new rows.
#include <QColor>
#include <QWidget>

class QLabel;

class TTuile : public QWidget {
    Q_OBJECT
public:
    static constexpr int LARGE = 330;
    static constexpr int ETROITE = 210;
    static constexpr int HAUTEUR = 138;

    TTuile(QWidget *parent, const QString &icone, const QColor &couleur, bool large, const QString &titre);

    void DefinirCouleur(const QColor &couleur);
    QColor Couleur() const { return FCouleur; }
    void DefinirValeur(const QString &valeur);
    // Detail line 1 to 3 (empty hides nothing: the line stays blank).
    void DefinirLigne(int numero, const QString &texte);

    QLabel *Titre = nullptr;
    QLabel *Valeur = nullptr;
    QLabel *Lignes[3] = {nullptr, nullptr, nullptr};
    QLabel *Image = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor FCouleur;
};

// Panel whose children (the tiles) flow left to right and wrap; its height follows
// the rows it needs for its width.
class TFlux : public QWidget {
    Q_OBJECT
public:
    explicit TFlux(QWidget *parent);
    void Ajouter(QWidget *w);
    int HauteurPour(int largeur) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Disposer();
    QList<QWidget *> FEnfants;
};
