#pragma once
// The texts of the web pages in the chosen language: the log-in page (drawn by the
// server, no script) and the dictionary the dashboard page shows its captions from.
#include "base/U_Langue.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// "FR", "AR" or "FA" from a request's value (anything else is "FR").
QString LangueWeb(const QString &demande);

// The log-in page; `message` (already in the page's language) is shown above the form.
QByteArray PageConnexion(const QString &langue, const QString &message);

// Every caption of the dashboard page: French text -> text in `langue`.
QJsonObject TextesTableau(const QString &langue);

// Runs `action` with the translator set to `langue`, the previous language restored.
template <class F> auto DansLangue(const QString &langue, F action) -> decltype(action())
{
    struct TRetour {
        QString avant = LangueCourante();
        bool change = false;
        ~TRetour()
        {
            if (change)
                DefinirLangue(avant);
        }
    } retour;
    if (retour.avant != langue) {
        retour.change = true;
        DefinirLangue(langue);
    }
    return action();
}
