#pragma once
// The workstation's memory of servers and databases (QUELTA_DOC/Connection.xml
// beside the executable): known servers with the production databases seen on each
// (some hidden by the user), and the last server, database and user of the login
// dialog. Every operation reads the file, and saves it whole when it changed.
#include <QString>
#include <QStringList>

class TMemoireConnexion {
public:
    // `chemin` empty: QUELTA_DOC/Connection.xml in the executable's folder.
    explicit TMemoireConnexion(QString chemin = QString());

    QString Chemin() const { return FChemin; }

    QString DernierServeur() const;   // "127.0.0.1" when empty or missing
    QString DerniereBase() const;
    QString DernierUtilisateur() const;
    void MemoriserServeur(const QString &adresse);
    void MemoriserConnexion(const QString &base, const QString &utilisateur);

    // Adds the names not yet known for that server (hidden flags are kept).
    void FusionnerBases(const QString &adresse, const QStringList &noms);
    // Makes a database visible again, or adds it, for server `adresse`.
    void AddDatabase(const QString &adresse, const QString &nom);
    void HideDatabase(const QString &adresse, const QString &nom);
    void DeleteIP(const QString &adresse);

    QStringList BasesVisibles(const QString &adresse) const;
    QStringList ServeursAvecBases() const;

private:
    QString FChemin;
};
