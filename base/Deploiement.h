#pragma once
// Deployment settings: the values chosen for one deployment (default SQL account,
// scrambling constants, hash text, initial and archive passwords, publisher's
// addresses, self-test passwords). Built-in defaults come from the embedded
// "deploiement.ini"; a file "ormizan-deploiement.ini" beside the executables (or the
// file named by ORMIZAN_DEPLOIEMENT) overrides them key by key.
#include <QString>

namespace Deploiement {

// Value of `cle` in `section`; empty when neither file holds it.
QString Valeur(const QString &section, const QString &cle);
int Entier(const QString &section, const QString &cle, int defaut = 0);

// Path of the overriding file beside the executables.
QString CheminFichier();

// Shortcuts for the values used across the program.
QString UtilisateurSql();
QString MotDePasseSql();
// Role owning the databases' objects (no workstation logs in as it).
QString RoleProprietaire();
int ModuloBrouillage();
int AjoutBrouillage();
QString TexteHachage();
// bcrypt cost of the stored passwords (4 to 31; each step doubles the time of one check).
int CoutMotsDePasse();
QString MotDePasseAdminInitial();
QString AdresseSociete();
QString MotDePasseArchives();
int PortSqlDefaut();
QString DossierSauvegardes();

// Re-reads the files (tests change ORMIZAN_DEPLOIEMENT between cases).
void Recharger();

} // namespace Deploiement
