#pragma once
// The texts of the web pages in the chosen language: the log-in page (drawn by the
// server, no script) and the dictionary the dashboard page shows its captions from.
#include <QByteArray>
#include <QJsonObject>
#include <QString>

// "FR", "AR" or "FA" from a request's value (anything else is "FR").
QString LangueWeb(const QString &demande);

// Runs `action` with the translator set to `langue`, the previous language restored.
template <class F> auto DansLangue(const QString &langue, F action) -> decltype(action());

// The log-in page; `message` (already in the page's language) is shown above the form.
QByteArray PageConnexion(const QString &langue, const QString &message);

// Every caption of the dashboard page: French text -> text in `langue`.
QJsonObject TextesTableau(const QString &langue);

// ---- implementation of the template
#include "base/U_Langue.h"
template <class F> auto DansLangue(const QString &langue, F action) -> decltype(action())
{
    struct TRetour {
        QString avant = LangueCourante();
        ~TRetour() { DefinirLangue(avant); }
    } retour;
    if (LangueCourante() != langue)
        DefinirLangue(langue);
    return action();
}
