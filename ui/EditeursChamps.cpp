#include "ui/EditeursChamps.h"
#include "core/Formats.h"
#include "ui/Messages.h"
#include "base/U_Langue.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QValidator>
#include <QLocale>
#include <cmath>

namespace {

// Digits, one decimal separator for decimal boxes, a leading minus only when the
// lowest value is negative. Spaces (thousands) are ignored.
class TValidateurNombre : public QValidator {
public:
    TValidateurNombre(bool decimal, double min, QObject *parent)
        : QValidator(parent), FDecimal(decimal), FNegatif(min < 0) {}

    State validate(QString &texte, int &) const override
    {
        QString t = texte;
        t.remove(QLatin1Char(' ')).remove(QChar(0x00A0));
        if (t.isEmpty())
            return Acceptable;
        const QString motif = QStringLiteral("^%1\\d*%2$").arg(FNegatif ? QStringLiteral("-?") : QString(),
                                                              FDecimal ? QStringLiteral("([.,]\\d{0,4})?") : QString());
        if (!QRegularExpression(motif).match(t).hasMatch())
            return Invalid;
        if (t == QLatin1String("-") || t.endsWith(QLatin1Char(',')) || t.endsWith(QLatin1Char('.')))
            return Intermediate;
        return Acceptable;
    }

private:
    bool FDecimal;
    bool FNegatif;
};

} // namespace

TEditeurNombre::TEditeurNombre(bool decimal, double min, double max, QWidget *parent)
    : QLineEdit(parent), FDecimal(decimal), FMin(min), FMax(max)
{
    setValidator(new TValidateurNombre(decimal, min, this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::editingFinished, this, [this] { DefinirValeur(Valeur()); });
}

QVariant TEditeurNombre::Valeur() const
{
    QString t = text();
    // (typed or shown with the workstation's separators, or the French ones)
    const TSeparateursNombres s = SeparateursNombres();
    if (!s.Milliers.isEmpty() && s.Milliers != s.Decimale && s.Milliers != QLatin1String(","))
        t.remove(s.Milliers);
    t.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F)).replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("."))
        return QVariant();
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return QVariant();
    if (!FDecimal)
        return QVariant(qlonglong(std::llround(v)));
    return QVariant(v);
}

void TEditeurNombre::DefinirValeur(const QVariant &valeur)
{
    if (valeur.isNull() || !valeur.isValid()) {
        clear();
        return;
    }
    const double v = valeur.toDouble();
    setText(FDecimal ? FormaterMasque(v, QStringLiteral("0.####")) : QString::number(qlonglong(std::llround(v))));
}

bool TEditeurNombre::DansLimites() const
{
    const QVariant v = Valeur();
    if (v.isNull())
        return true;
    const double d = v.toDouble();
    return d >= FMin && d <= FMax;
}

QString MessageHorsLimites(const QString &libelle, double min, double max)
{
    auto nombre = [](double v) { return FormaterMasque(v, QStringLiteral("#,##0.####")); };
    // Composed in French and translated once (the caption is given in French).
    return Traduire(QStringLiteral("La valeur de « %1 » doit être comprise entre %2 et %3."))
        .arg(Traduire(libelle), nombre(min), nombre(max));
}

bool VerifierLimites(const QList<TEditeurNombre *> &editeurs)
{
    for (TEditeurNombre *e : editeurs) {
        if (!e || e->DansLimites())
            continue;
        Attention(MessageHorsLimites(e->Libelle, e->Min(), e->Max()));
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- date

namespace {
const QDate DATE_VIDE(1900, 1, 1);
}

TEditeurDate::TEditeurDate(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setMinimumDate(DATE_VIDE);
    setSpecialValueText(QStringLiteral(" "));
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setDate(DATE_VIDE);
    if (calendarWidget())
        calendarWidget()->installEventFilter(this);
}

// An empty date opens its calendar on the current month.
bool TEditeurDate::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == calendarWidget() && evenement->type() == QEvent::Show && date() == DATE_VIDE) {
        const QDate aujourdhui = QDate::currentDate();
        calendarWidget()->setCurrentPage(aujourdhui.year(), aujourdhui.month());
    }
    return QDateEdit::eventFilter(objet, evenement);
}

QVariant TEditeurDate::Valeur() const
{
    return date() == DATE_VIDE ? QVariant() : QVariant(date());
}

void TEditeurDate::DefinirValeur(const QVariant &valeur)
{
    QDate d;
    if (!valeur.isNull() && valeur.isValid())
        d = valeur.typeId() == QMetaType::QDateTime ? valeur.toDateTime().date() : valeur.toDate();
    setDate(d.isValid() && d > DATE_VIDE ? d : DATE_VIDE);
}

void TEditeurDate::keyPressEvent(QKeyEvent *event)
{
    const bool tout = lineEdit()->selectedText() == lineEdit()->text();
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && tout) {
        setDate(DATE_VIDE);
        return;
    }
    // From the empty state, typing starts from today rather than 1900.
    if (date() == DATE_VIDE && !event->text().isEmpty() && event->text().at(0).isDigit())
        setDate(QDate::currentDate());
    QDateEdit::keyPressEvent(event);
}

namespace {
class TFiltreMolette : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *evenement) override
    {
        if (evenement->type() != QEvent::Wheel)
            return false;
        evenement->ignore(); // handed to the parent (the scrolling page)
        return true;
    }
};
} // namespace

void SansMolette(QWidget *editeur)
{
    editeur->setFocusPolicy(Qt::StrongFocus);
    editeur->installEventFilter(new TFiltreMolette(editeur));
}

// ---------------------------------------------------------------- time

TEditeurHeure::TEditeurHeure(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(([01]?\\d|2[0-3])([:hH]([0-5]\\d?)?)?)?$")), this));
    setPlaceholderText(QStringLiteral("hh:mm"));
    setAlignment(Qt::AlignCenter);
    connect(this, &QLineEdit::editingFinished, this, [this] { DefinirValeur(Valeur()); });
}

QVariant TEditeurHeure::Valeur() const
{
    const QString t = text().trimmed();
    if (t.isEmpty())
        return QVariant();
    const QStringList p = t.split(QRegularExpression(QStringLiteral("[:hH]")));
    const int h = p.value(0).toInt();
    const int m = p.value(1).toInt();
    const QTime heure(h, m);
    return heure.isValid() ? QVariant(heure) : QVariant();
}

void TEditeurHeure::DefinirValeur(const QVariant &valeur)
{
    if (valeur.isNull() || !valeur.isValid()) {
        clear();
        return;
    }
    const QTime h = valeur.typeId() == QMetaType::QDateTime ? valeur.toDateTime().time() : valeur.toTime();
    if (h.isValid())
        setText(h.toString(QStringLiteral("HH:mm")));
    else
        clear();
}
