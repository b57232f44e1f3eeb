#include "screens/stocks/EditeurDateHeure.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
// The empty state sits on the lowest date the box accepts, shown as a blank.
const QDateTime VIDE(QDate(2000, 1, 1), QTime(0, 0));
} // namespace

TEditeurDateHeure::TEditeurDateHeure(QWidget *parent) : QDateTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    setCalendarPopup(true);
    setMinimumDateTime(VIDE);
    setSpecialValueText(QStringLiteral(" "));
    setAlignment(Qt::AlignCenter);
    setDateTime(VIDE);
}

QVariant TEditeurDateHeure::Valeur() const
{
    if (dateTime() <= VIDE)
        return QVariant();
    const QDateTime t = dateTime();
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
}

void TEditeurDateHeure::DefinirValeur(const QVariant &valeur)
{
    const QDateTime t = valeur.isNull() ? QDateTime() : valeur.toDateTime();
    setDateTime(t.isValid() && t > VIDE ? QDateTime(t.date(), QTime(t.time().hour(), t.time().minute())) : VIDE);
}

void TEditeurDateHeure::keyPressEvent(QKeyEvent *event)
{
    const bool tout = lineEdit()->selectedText() == lineEdit()->text();
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && tout) {
        setDateTime(VIDE);
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
}
