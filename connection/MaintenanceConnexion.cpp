// Maintenance commands of the login dialog, hidden until F1 (databases and network
// scan) or F11 (the software's SQL account) reveals them.
#include "app/U_Config.h"
#include "connection/U_Connecter.h"
#include "data/Erreurs.h"
#include "data/Installation.h"
#include "data/U_Data1.h"
#include "ui/Dialogue.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QPushButton>

namespace {
struct TSablier {
    TSablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TSablier() { QApplication::restoreOverrideCursor(); }
};
} // namespace

void TF_Connecter::BasculerMaintenance()
{
    const bool visible = B_CREE_DATABASE->isHidden();
    for (QPushButton *b : {B_CREE_DATABASE, B_DELETE_DATABASE, B_SHRINK_DATABASE, B_Scan_Serveur})
        b->setVisible(visible);
}

void TF_Connecter::BasculerConfigSql() { CONFIG_SQL->setVisible(CONFIG_SQL->isHidden()); }

void TF_Connecter::CreerBase()
{
    QVector<TChamp> champs = {Champ(QStringLiteral("Nom de la nouvelle base"), gcTexte, QStringLiteral("ORMIZAN"), true)};
    if (!Dialogue(QStringLiteral("Créer une base sur le serveur ") + ServerIP(), champs,
                  QStringLiteral("La base est créée puis installée (tables, procédures, temps réel). "
                                 "Le compte initial « admin » reçoit le mot de passe initial de l'installation, "
                                 "à changer à la première connexion."),
                  460))
        return;
    const QString nom = champs.at(0).Valeur.toString().trimmed().replace(QLatin1Char(' '), QLatin1Char('_'));
    if (nom.isEmpty())
        return;
    try {
        const TCompteSQL compte = CompteSQL();
        {
            const TSablier sablier;
            InstallerBase(ServerIP(), nom, false, compte.Utilisateur, compte.MotDePasse);
        }
        AddDatabase(nom);
        Info(QStringLiteral("Base « ") + nom + QStringLiteral(" » installée.\r\n")
             + QStringLiteral("Le compte initial « admin » devra changer son mot de passe à la première connexion."));
    } catch (const std::exception &e) {
        Erreur(QStringLiteral("Installation impossible :\r\n") + MessageErreur(e));
    }
}

void TF_Connecter::SupprimerBase()
{
    const QString nom = SelectedDatabaseName();
    if (nom.isEmpty())
        return;
    // Only this workstation's list forgets it: the database stays on the server.
    if (Confirmer(QStringLiteral("Confirmez la Suppression de ") + nom + QStringLiteral(" ?")))
        HideDatabase(nom);
}

void TF_Connecter::ReparerBase()
{
    const QString nom = SelectedDatabaseName();
    TData1 *d = Data1();
    if (nom.isEmpty() || !d || !d->Connecte() || d->Parametres().Base.compare(nom, Qt::CaseInsensitive) != 0
        || d->Parametres().Serveur.trimmed().compare(ServerIP(), Qt::CaseInsensitive) != 0)
        return;
    try {
        {
            // Only a table's owner may compact it: done as the owner role (on the local
            // server; elsewhere an administration role is required, and said so).
            const TSablier sablier;
            TData1 proprietaire;
            proprietaire.ConnecterProprietaire(d->Parametres());
            proprietaire.Executer(QStringLiteral("VACUUM (FULL, ANALYZE)"));
        }
        Info(QStringLiteral("Base « ") + nom + QStringLiteral(" » réduite."));
    } catch (const std::exception &e) {
        Erreur(MessageErreur(e));
    }
}

void TF_Connecter::ConfigurerCompteSql()
{
    const TCompteSQL compte = CompteSQL();
    QVector<TChamp> champs = {Champ(QStringLiteral("Utilisateur SQL Server"), gcTexte, compte.Utilisateur, true),
                              Champ(QStringLiteral("Mot de passe SQL Server"), gcMotDePasse, compte.MotDePasse, true)};
    if (!Dialogue(QStringLiteral("Compte SQL Server du logiciel"), champs, QString(), 460))
        return;
    Config().UtilisateurSQL = champs.at(0).Valeur.toString();
    Config().MotDePasseSQL = champs.at(1).Valeur.toString();
    try {
        Config().Enregistrer();
    } catch (const std::exception &e) {
        Erreur(MessageErreur(e));
    }
    // The databases are listed again with the new account and the dialog reconnects.
    FConnectedTo.clear();
    StartDiscovery(ServerIP());
}

void TF_Connecter::ScannerServeurs()
{
    Info(QStringLiteral("La recherche des serveurs sur le réseau n'est pas encore disponible dans cette version."));
}
