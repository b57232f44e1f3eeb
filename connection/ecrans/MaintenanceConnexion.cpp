// Maintenance commands of the login dialog, hidden until F1 (databases and network
// scan) or F11 (the software's SQL account) reveals them.
#include "core/U_Config.h"
#include "connection/ecrans/U_Connecter.h"
#include "base/Erreurs.h"
#include "data/Installation.h"
#include "data/U_Data1.h"
#include "ui/Dialogue.h"
#include "ui/Messages.h"

#include "connection/Sondes.h"
#include "connection/U_ScanSQL.h"
#include "connection/ecrans/ControlesConnexion.h"
#include "data/AdresseServeur.h"

#include <QApplication>
#include <QComboBox>
#include <QMutex>
#include <QPushButton>
#include <thread>

namespace {
struct TSablier {
    TSablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TSablier() { QApplication::restoreOverrideCursor(); }
};
} // namespace

void TF_Connecter::BasculerMaintenance()
{
    const bool visible = B_CREE_DATABASE->isHidden();
    for (QPushButton *b : {B_CREE_DATABASE, B_DELETE_DATABASE, B_SHRINK_DATABASE, B_Scan_Serveur, B_AUTORITE})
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
    QVector<TChamp> champs = {Champ(QStringLiteral("Utilisateur PostgreSQL"), gcTexte, compte.Utilisateur, true),
                              Champ(QStringLiteral("Mot de passe PostgreSQL"), gcMotDePasse, compte.MotDePasse, true)};
    if (!Dialogue(QStringLiteral("Compte PostgreSQL du logiciel"), champs, QString(), 460))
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

// ------------------------------------------------------------------ network scan

namespace {
// One scan at a time in the whole program; its result goes to the dialog that is still
// registered as its owner (a dialog withdraws when destroyed, which also cancels).
struct TScanProgramme {
    QMutex verrou;
    TF_Connecter *proprietaire = nullptr;
    std::shared_ptr<std::atomic<bool>> annule;
};
TScanProgramme &Scan()
{
    static TScanProgramme s;
    return s;
}
const QString LIBELLE_SCAN = QStringLiteral("Scan Serveur");
} // namespace

void AbandonnerScan(TF_Connecter *dialogue)
{
    QMutexLocker verrou(&Scan().verrou);
    if (Scan().proprietaire == dialogue && Scan().annule) {
        *Scan().annule = true;
        Scan().proprietaire = nullptr;
    }
}

TF_Connecter::TFonctionScan TF_Connecter::FonctionScan = [](const QVector<quint16> &ports, const std::atomic<bool> &annule,
                                                            const std::function<void(int, int)> &progression) {
    QStringList serveurs = ScanSqlServers(TablesReseau(), ports, annule, progression);
    if (!annule && TcpPortOpen(QStringLiteral("127.0.0.1"), 5432, 1000))
        serveurs.prepend(QStringLiteral("127.0.0.1"));
    return serveurs;
};

bool TF_Connecter::ScanEnCours() const
{
    QMutexLocker verrou(&Scan().verrou);
    return Scan().proprietaire == this;
}

void TF_Connecter::ScannerServeurs()
{
    QMutexLocker verrou(&Scan().verrou);
    if (Scan().proprietaire == this) {
        // A second press stops the running scan; what it found so far is dropped.
        *Scan().annule = true;
        return;
    }
    if (Scan().proprietaire)
        return; // another dialog's scan runs
    // The default PostgreSQL port, and the chosen server's port when it differs.
    QVector<quint16> ports{5432};
    const TAdresseServeur a = AnalyserServeur(ServerIP());
    if (!a.local && a.port > 0 && a.port != 5432)
        ports << quint16(a.port);
    auto annule = std::make_shared<std::atomic<bool>>(false);
    Scan().proprietaire = this;
    Scan().annule = annule;
    B_Scan_Serveur->setText(QStringLiteral("Arrêter"));
    Spinner->show();
    std::thread([annule, ports] {
        // Delivers to the owner, if it is still registered, on the interface thread.
        auto livrer = [annule](std::function<void(TF_Connecter *)> quoi) {
            QMutexLocker v(&Scan().verrou);
            TF_Connecter *f = Scan().annule == annule ? Scan().proprietaire : nullptr;
            if (f)
                QMetaObject::invokeMethod(f, [f, quoi, annule] {
                    QMutexLocker v2(&Scan().verrou);
                    const bool encore = Scan().proprietaire == f && Scan().annule == annule;
                    v2.unlock();
                    if (encore)
                        quoi(f);
                }, Qt::QueuedConnection);
        };
        QStringList serveurs;
        try {
            serveurs = FonctionScan(ports, *annule, [&](int faits, int total) {
                livrer([faits, total](TF_Connecter *f) { f->ProgressionScan(faits, total); });
            });
        } catch (...) {
            // a failed scan finds no server; the dialog says so
        }
        if (*annule)
            serveurs.clear();
        livrer([serveurs](TF_Connecter *f) { f->FinScan(serveurs); });
    }).detach();
}

void TF_Connecter::ProgressionScan(int faits, int total)
{
    if (total > 0)
        B_Scan_Serveur->setText(QStringLiteral("Arrêter %1 %").arg(faits * 100 / total));
}

void TF_Connecter::FinScan(const QStringList &serveurs)
{
    {
        QMutexLocker verrou(&Scan().verrou);
        const bool annule = Scan().annule && *Scan().annule;
        Scan().proprietaire = nullptr;
        Scan().annule.reset();
        if (annule) {
            B_Scan_Serveur->setText(LIBELLE_SCAN);
            Spinner->hide();
            return; // stopped by the user: the list stays as it was
        }
    }
    B_Scan_Serveur->setText(LIBELLE_SCAN);
    FScanned = serveurs;
    FillServerList(ServerIP());
    if (!serveurs.isEmpty()) {
        const int i = ip_List->findText(serveurs.first(), Qt::MatchFixedString);
        if (i >= 0) {
            ip_List->setCurrentIndex(i);
            ip_List->showPopup();
        }
    }
    Spinner->hide();
}
