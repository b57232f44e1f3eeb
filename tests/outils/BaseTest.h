#pragma once
// Connection helpers for tests that run against the throwaway cluster of the run
// (the local server "." pointed to a temporary folder by ORMIZAN_LOCAL_DIR).
#include "base/Deploiement.h"
#include "base/Erreurs.h"
#include "data/U_Data1.h"

#include <functional>

inline void ConnecterTest(TData1 &d, const QString &base = QStringLiteral("postgres"))
{
    d.Connecter(QStringLiteral("."), base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
}

// Connection acting as the owner role of the databases: the one way tests write
// tables directly or create and drop databases (the software's login cannot).
inline void ConnecterProprietaire(TData1 &d, const QString &base = QStringLiteral("postgres"))
{
    d.ConnecterProprietaire({QStringLiteral("."), base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()});
}

// (Re)creates an empty database owned by the owner role, for one test suite.
inline void CreerBaseVide(const QString &nom)
{
    TData1 maitre;
    ConnecterProprietaire(maitre);
    maitre.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(nom));
    maitre.Executer(QStringLiteral("CREATE DATABASE \"%1\"").arg(nom));
}

// (Re)creates database `nom` as a copy of the run's freshly installed template.
inline void CloneModele(const QString &nom)
{
    TData1 maitre;
    ConnecterProprietaire(maitre);
    maitre.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(nom));
    maitre.Executer(QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"ORMIZAN_MODELE\"").arg(nom));
}

// The text a user would read for the error `f` raises ("(aucune erreur)" when none).
inline QString Texte(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return MessageErreur(e);
    }
    return QStringLiteral("(aucune erreur)");
}
