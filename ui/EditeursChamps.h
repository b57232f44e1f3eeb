#pragma once
// Editors of the input dialog that can stay empty (Null): numbers limited to a range,
// dates and times of day.
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QTime>
#include <QVariant>

// Number box without spin buttons; French decimal comma (a dot is accepted too).
// A number outside Min..Max is kept as typed, never brought into the range: whoever
// reads it checks the range first (VerifierLimites) and tells the user.
class TEditeurNombre : public QLineEdit {
    Q_OBJECT
public:
    TEditeurNombre(bool decimal, double min, double max, QWidget *parent = nullptr);
    // The number typed (qlonglong or double); Null when empty.
    QVariant Valeur() const;
    void DefinirValeur(const QVariant &valeur);
    double Min() const { return FMin; }
    double Max() const { return FMax; }
    // Empty, or a number within Min..Max.
    bool DansLimites() const;
    // Name of the field in the messages (its French caption).
    QString Libelle;

private:
    bool FDecimal;
    double FMin, FMax;
};

// "La valeur de « libellé » doit être comprise entre min et max." (numbers written the French way).
QString MessageHorsLimites(const QString &libelle, double min, double max);
// The first editor whose number is out of its range: the message, the focus on it, false.
// True when every number is within its range (empty fields are the caller's business).
bool VerifierLimites(const QList<TEditeurNombre *> &editeurs);

// Date box with a calendar; Delete on the whole text, or a Null value, leaves it empty.
class TEditeurDate : public QDateEdit {
    Q_OBJECT
public:
    explicit TEditeurDate(QWidget *parent = nullptr);
    QVariant Valeur() const; // QDate or Null
    void DefinirValeur(const QVariant &valeur);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *objet, QEvent *evenement) override;
};

// A turn of the mouse wheel over the box changes nothing (it scrolls the page instead).
void SansMolette(QWidget *editeur);

// Time of day in hours and minutes ("hh:mm"); empty = Null.
class TEditeurHeure : public QLineEdit {
    Q_OBJECT
public:
    explicit TEditeurHeure(QWidget *parent = nullptr);
    QVariant Valeur() const; // QTime or Null
    void DefinirValeur(const QVariant &valeur);
};
