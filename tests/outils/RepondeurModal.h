#pragma once
// Answers the program's modal windows (message boxes, input dialogs, the login
// dialog) from a test: every modal window that appears is handed to the next step of
// a script; what the message boxes said is kept. A window with no step left is
// refused and noted as unexpected, so that a test never hangs.
#include "ui/Dialogue.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

class TRepondeur : public QObject {
public:
    using TEtape = std::function<void(QWidget *fenetre)>;

    TRepondeur()
    {
        FMinuterie.setInterval(15);
        QObject::connect(&FMinuterie, &QTimer::timeout, this, [this] { Regarder(); });
        FMinuterie.start();
    }

    // Texts of the message boxes seen, prefixed by their kind ("INFO ", "ERREUR ", ...).
    QStringList Vus;
    int Inattendus = 0;

    TRepondeur &Etape(TEtape e)
    {
        FEtapes.append(std::move(e));
        return *this;
    }
    // A message box: answered Yes (question) or OK.
    TRepondeur &Oui() { return Etape([](QWidget *w) { Bouton(w, QMessageBox::YesRole, QMessageBox::AcceptRole); }); }
    TRepondeur &Non() { return Etape([](QWidget *w) { Bouton(w, QMessageBox::NoRole, QMessageBox::RejectRole); }); }
    TRepondeur &Ok() { return Oui(); }
    // A message box answered by the button of that caption (« Ne pas enregistrer » ...).
    TRepondeur &Choisir(const QString &legende)
    {
        return Etape([legende](QWidget *w) {
            if (auto *b = qobject_cast<QMessageBox *>(w))
                for (QAbstractButton *x : b->buttons())
                    if (x->text() == legende) {
                        x->click();
                        return;
                    }
            Refuser(w);
        });
    }
    // An input dialog: its text and password fields filled in order, then "Valider".
    TRepondeur &Saisir(const QStringList &valeurs)
    {
        return Etape([valeurs](QWidget *w) {
            auto *f = qobject_cast<TDialogueForm *>(w);
            if (!f)
                return Refuser(w);
            int i = 0;
            for (QWidget *e : f->Editeurs)
                if (auto *l = qobject_cast<QLineEdit *>(e); l && i < valeurs.size())
                    l->setText(valeurs.at(i++));
            f->Valider();
        });
    }
    // Any dialog closed with its cancel result.
    TRepondeur &Annuler() { return Etape([](QWidget *w) { Refuser(w); }); }

    bool Termine() const { return FEtapes.isEmpty(); }

private:
    static void Refuser(QWidget *w)
    {
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->close();
    }
    static void Bouton(QWidget *w, QMessageBox::ButtonRole role, QMessageBox::ButtonRole autre)
    {
        auto *b = qobject_cast<QMessageBox *>(w);
        if (!b)
            return Refuser(w);
        for (QAbstractButton *x : b->buttons())
            if (b->buttonRole(x) == role || b->buttonRole(x) == autre) {
                x->click();
                return;
            }
        b->reject();
    }
    static QString Genre(const QMessageBox *b)
    {
        switch (b->icon()) {
        case QMessageBox::Information: return QStringLiteral("INFO ");
        case QMessageBox::Critical: return QStringLiteral("ERREUR ");
        case QMessageBox::Warning: return QStringLiteral("ATTENTION ");
        case QMessageBox::Question: return QStringLiteral("CONFIRMER ");
        default: return QString();
        }
    }

    void Regarder()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        for (const QPointer<QWidget> &p : FTraites)
            if (p == w)
                return;
        FTraites.append(w);
        if (auto *b = qobject_cast<QMessageBox *>(w))
            Vus << Genre(b) + b->text();
        else
            Vus << QStringLiteral("FENETRE ") + w->windowTitle();
        if (FEtapes.isEmpty()) {
            ++Inattendus;
            Refuser(w);
            return;
        }
        const TEtape e = FEtapes.takeFirst();
        // Answered outside the timer's own call, once the window runs its loop.
        QTimer::singleShot(0, w, [e, w] { e(w); });
    }

    QTimer FMinuterie;
    QList<TEtape> FEtapes;
    QList<QPointer<QWidget>> FTraites;
};
