#pragma once
// Date and time box shown and edited as "dd/mm/yyyy hh:nn", that can be left empty
// (Delete on the whole text): the movement tabs' "Date et heure".
#include <QDateTimeEdit>
#include <QVariant>

class TEditeurDateHeure : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit TEditeurDateHeure(QWidget *parent = nullptr);
    // The date and time (seconds dropped), Null when empty.
    QVariant Valeur() const;
    void DefinirValeur(const QVariant &valeur);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
