#pragma once
// The guide's fixed table of twenty chapters (key, bilingual title, pictures), their
// French and Arabic texts read from the resources, and the choice of the chapter that
// matches the screen the user is looking at.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

struct TChapitreGuide {
    QString Cle;    // "PRESENTATION", "CONNEXION", ...
    QString Titre;  // French and Arabic joined by "  /  "
    QString Images; // picture names separated by commas (lower case)
    QString Fr;     // French text (plain text with line breaks)
    QString Ar;     // Arabic text
};

// The twenty chapters in order, texts included (read once from the resources).
const QVector<TChapitreGuide> &ChapitresGuide();

// Index of the chapter whose key equals `ACle` without regard to case; 0 when none does.
int IndexChapitreGuide(const QString &ACle);

// Key of the guide chapter for the caption of the main window's active tab (empty
// caption: no tab). The caption is searched, without regard to case, for each screen
// text in a fixed order (also in its translation when the interface is not in French);
// the first one found gives the key, "PRESENTATION" when none is.
QString CleGuideEcran(const QString &legendeOnglet);

// Resource path of a guide picture ("dossier_chef_fab1" -> ":/guide/GUIDE_DOSSIER_CHEF_FAB1.jpg",
// or the .png of that name); empty when the program holds no such picture.
QString RessourceImageGuide(const QString &nom);

// Reads the text file of one language: sections opened by a line "== KEY"; the text of a
// section is the lines up to the next section, without the blank lines around it.
// Lines before the first section and lines starting with "#" are comments.
QHash<QString, QString> LireTextesGuide(const QString &contenu);
