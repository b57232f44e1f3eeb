#include "base/Deploiement.h"
#include "base/FichierIni.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <optional>

namespace {
QMutex verrou;
std::optional<TFichierIni> valeurs;

const TFichierIni &Charge()
{
    QMutexLocker l(&verrou);
    if (!valeurs) {
        TFichierIni ini = TFichierIni::Lire(QStringLiteral(":/deploiement.ini"));
        ini.Fusionner(TFichierIni::Lire(Deploiement::CheminFichier()));
        valeurs = ini;
    }
    return *valeurs;
}
} // namespace

namespace Deploiement {

QString CheminFichier()
{
    const QString env = qEnvironmentVariable("ORMIZAN_DEPLOIEMENT");
    if (!env.isEmpty())
        return env;
    const QString dossier = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return dossier + QStringLiteral("/ormizan-deploiement.ini");
}

void Recharger()
{
    QMutexLocker l(&verrou);
    valeurs.reset();
}

QString Valeur(const QString &section, const QString &cle) { return Charge().Valeur(section, cle); }

int Entier(const QString &section, const QString &cle, int defaut)
{
    bool ok = false;
    const int v = Valeur(section, cle).toInt(&ok);
    return ok ? v : defaut;
}

QString UtilisateurSql() { return Valeur(QStringLiteral("SQL"), QStringLiteral("Utilisateur")); }
QString MotDePasseSql() { return Valeur(QStringLiteral("SQL"), QStringLiteral("MotDePasse")); }
QString RoleProprietaire() { return Valeur(QStringLiteral("SQL"), QStringLiteral("Proprietaire")); }
int PortSqlDefaut() { return Entier(QStringLiteral("SQL"), QStringLiteral("PortDefaut"), 5432); }
int ModuloBrouillage() { return Entier(QStringLiteral("BROUILLAGE"), QStringLiteral("Modulo"), 1); }
int AjoutBrouillage() { return Entier(QStringLiteral("BROUILLAGE"), QStringLiteral("Ajout"), 0); }
QString TexteHachage() { return Valeur(QStringLiteral("SECURITE"), QStringLiteral("TexteHachage")); }
int CoutMotsDePasse() { return qBound(4, Entier(QStringLiteral("SECURITE"), QStringLiteral("CoutMotsDePasse"), 10), 31); }
QString MotDePasseAdminInitial() { return Valeur(QStringLiteral("SECURITE"), QStringLiteral("MotDePasseAdminInitial")); }
QString AdresseSociete() { return Valeur(QStringLiteral("INSTALLATION"), QStringLiteral("Adresse")); }
QString MotDePasseArchives() { return Valeur(QStringLiteral("ARCHIVES"), QStringLiteral("MotDePasse")); }
QString DossierSauvegardes() { return Valeur(QStringLiteral("SAUVEGARDE"), QStringLiteral("Dossier")); }

} // namespace Deploiement
