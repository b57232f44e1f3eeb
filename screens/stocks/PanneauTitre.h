#pragma once
// White panel titled in bold, used for every block of the stocks screen. Its layout is a
// QVBoxLayout whose first item is the title.
#include <QColor>
#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

QWidget *PanneauTitre(const QString &titre, QVBoxLayout **corps = nullptr);
// Label of the screen's look (Segoe UI, size in points, colour, bold).
QLabel *Libelle(const QString &texte, double points = 10, bool gras = false, const QColor *couleur = nullptr);
