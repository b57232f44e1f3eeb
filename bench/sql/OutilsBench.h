#pragma once
// Shared pieces of the server benchmarks: a freshly installed database of their own on
// the local server ".", a session on it, and a timer of alternating measurement blocks.
#include "base/Deploiement.h"
#include "base/Erreurs.h"
#include "data/Installation.h"
#include "data/U_Data1.h"

#include <QElapsedTimer>
#include <QThread>
#include <functional>

// Connects `d` to database `base` acting as the owner role: bulk loads and set-up write
// tables directly, which the software's login may not; what is measured runs as that login.
inline void ConnecterProprietaire(TData1 &d, const QString &base)
{
    d.ConnecterProprietaire({QStringLiteral("."), base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()});
}

// Drops database `nom` (after the caller closed its connections). A server process of the
// software's login may still be ending, which the owner role may not end itself: it is
// waited for.
inline void SupprimerBase(const QString &nom)
{
    TData1 maitre;
    ConnecterProprietaire(maitre, QStringLiteral("postgres"));
    for (int essai = 0;; ++essai)
        try {
            maitre.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(nom));
            return;
        } catch (const EBaseDonnees &e) {
            if (e.EtatSql() != QLatin1String("42501") || essai == 50)
                throw;
            QThread::msleep(100);
        }
}

// Installs database `nom` anew (dropped first when present) and connects `d` to it with
// the software's login.
inline void NouvelleBase(TData1 &d, const QString &nom)
{
    const QString user = Deploiement::UtilisateurSql(), pass = Deploiement::MotDePasseSql();
    SupprimerBase(nom);
    InstallerBase(QStringLiteral("."), nom, false, user, pass);
    d.Connecter(QStringLiteral("."), nom, false, user, pass);
}

// Mean time of one call of each side of a ratio, in milliseconds.
struct TTempsMoyens {
    double mesure = 0;
    double reference = 0;
};

// Runs `mesure` and `reference` in alternating blocks of `bloc` calls each (so that both
// see the same machine load) until `n` calls of each; returns the ratio of their times
// (and, when asked, the mean time of one call of each).
inline double RapportAlterne(int n, int bloc, const std::function<void(int)> &mesure,
                             const std::function<void(int)> &reference, TTempsMoyens *moyens = nullptr)
{
    qint64 tMesure = 0, tReference = 0;
    for (int debut = 0; debut < n; debut += bloc) {
        const int fin = qMin(n, debut + bloc);
        QElapsedTimer t;
        t.start();
        for (int i = debut; i < fin; ++i)
            reference(i);
        tReference += t.nsecsElapsed();
        t.restart();
        for (int i = debut; i < fin; ++i)
            mesure(i);
        tMesure += t.nsecsElapsed();
    }
    if (moyens && n > 0)
        *moyens = {tMesure / 1e6 / n, tReference / 1e6 / n};
    return double(tMesure) / double(tReference);
}
