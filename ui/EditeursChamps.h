#pragma once
// Editors of the input dialog that can stay empty (Null): numbers limited to a range,
// dates and times of day.
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QTime>
#include <QVariant>

// Number box without spin buttons; French decimal comma (a dot is accepted too).
class TEditeurNombre : public QLineEdit {
    Q_OBJECT
public:
    TEditeurNombre(bool decimal, double min, double max, QWidget *parent = nullptr);
    // The number (qlonglong or double) brought into Min..Max; Null when empty.
    QVariant Valeur() const;
    void DefinirValeur(const QVariant &valeur);
    double Min() const { return FMin; }
    double Max() const { return FMax; }

private:
    bool FDecimal;
    double FMin, FMax;
};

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

// Time of day in hours and minutes ("hh:mm"); empty = Null.
class TEditeurHeure : public QLineEdit {
    Q_OBJECT
public:
    explicit TEditeurHeure(QWidget *parent = nullptr);
    QVariant Valeur() const; // QTime or Null
    void DefinirValeur(const QVariant &valeur);
};
