#pragma once
// Local configuration of the workstation: the INI file beside the executable
// (sections "SERVEUR" and "SESSION"), with the SQL password stored scrambled.
#include <QString>
#include <QStringList>

struct TConfig {
    QString Serveur;
    QString Base;
    bool AuthWindows = false;
    QString UtilisateurSQL;
    QString MotDePasseSQL;   // clear text in memory only
    QString DernierLogin;
    QString Historique;
    QString Langue;

    // Fills every field from the file, defaults applying to missing keys.
    void Charger();
    // Writes every field back in the documented order; throws EOrmizan when the
    // file cannot be written (the previous file is then left untouched).
    void Enregistrer() const;

    // Same operations on an explicit path (used by the two above and by tests).
    void ChargerDepuis(const QString &chemin);
    void EnregistrerVers(const QString &chemin) const;
};

// The global configuration of the run.
TConfig &Config();

// Path of the configuration file: the executable's path with ".ini" as extension.
QString CheminConfig();

// Scrambling of the stored SQL password and its inverse.
QString Brouiller(const QString &clair);
QString Debrouiller(const QString &brouille);

// Command-line switches ("-x" or "/x", any case).
struct TOptionsLigne {
    bool SelfTest = false;
    QString Langue;           // "AR" or "FA" in self-test mode, else empty
    QStringList Commutateurs; // every switch, lower case, without its lead character
    bool A(const QString &nom) const { return Commutateurs.contains(nom.toLower()); }
};
TOptionsLigne AnalyserLigneCommande(const QStringList &arguments);
