#include "data/Installation.h"
#include "base/CheminsSurs.h"
#include "base/Deploiement.h"
#include "base/Erreurs.h"
#include "data/Proprietaire.h"
#include "data/ReglagesRole.h"
#include "data/RequetePg.h"
#include "data/Sauvegardes.h"
#include "data/ServeurLocal.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QScopeGuard>

#include <libpq-fe.h>

namespace {

QString TexteRessource(const QString &ressource)
{
    QFile f(QStringLiteral(":/sql/") + ressource);
    if (!f.open(QIODevice::ReadOnly))
        throw EOrmizan(EOrmizan::Interne, QStringLiteral("Script introuvable dans le programme : %1").arg(ressource));
    QString t = QString::fromUtf8(f.readAll());
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    return t;
}

// Deployment values the scripts name by placeholder, never by value.
QString Substituer(QString lot)
{
    if (lot.contains(QLatin1String("@@TEXTE_HACHAGE@@"))) {
        QString v = Deploiement::TexteHachage();
        v.replace(QLatin1Char('\''), QLatin1String("''"));
        lot.replace(QLatin1String("@@TEXTE_HACHAGE@@"), v);
    }
    lot.replace(QLatin1String("@@COUT_MDP@@"), QString::number(Deploiement::CoutMotsDePasse()));
    return lot;
}

// Forwards the server's notices of connection `c` to `messages` (when given).
void Relayer(PGconn *c, const TMessagesServeur &messages)
{
    if (!messages)
        return;
    PQsetNoticeProcessor(
        c,
        [](void *arg, const char *texte) {
            QString ligne = QString::fromUtf8(texte).trimmed();
            for (const char *prefixe : {"NOTICE:", "INFO:", "WARNING:"})
                if (ligne.startsWith(QLatin1String(prefixe)))
                    ligne = ligne.mid(int(qstrlen(prefixe))).trimmed();
            (*static_cast<const TMessagesServeur *>(arg))(ligne);
        },
        const_cast<TMessagesServeur *>(&messages));
}

const QString DEBUT_OBJETS = QStringLiteral("-- @@DEBUT_OBJETS");
const QString FIN_OBJETS = QStringLiteral("-- @@FIN_OBJETS");

// Embedded migration script of version `v` (its numbered sections, assembled).
QString RessourceMigration(int v) { return QStringLiteral("MAJ_V%1_ORMIZAN").arg(v); }

void ExecuterLots(PGconn *c, const QStringList &lots, const TProgression &progression)
{
    for (int i = 0; i < lots.size(); ++i) {
        if (progression)
            progression(i, int(lots.size()));
        ExecuterPg(c, Substituer(lots.at(i)).toUtf8());
    }
    if (progression)
        progression(int(lots.size()), int(lots.size()));
}

// Last steps of an installation or an upgrade, as the owner: the version, and the
// rights of the software's login on every object (the change table included).
void Finir(PGconn *c, const QString &login)
{
    ExecuterPg(c, "UPDATE dbo.parametres SET valeur = $1 WHERE cle = 'VERSION_BASE'", {QByteArray::number(VERSION_SCHEMA)});
    ExecuterPg(c, "SELECT dbo.QUELTA_DROITS($1)", {login.toUtf8()});
}

} // namespace

QStringList LotsScript(const QString &texte, const QString &debut, const QString &fin)
{
    QStringList lots;
    QString lot;
    bool actif = debut.isEmpty();
    QStringList lignes = texte.split(QLatin1Char('\n'));
    if (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast(); // a final line break ends the last line, it opens no new one
    for (QString ligne : lignes) {
        if (ligne.endsWith(QLatin1Char('\r')))
            ligne.chop(1);
        const QString net = ligne.trimmed();
        if (!actif) {
            actif = net.startsWith(debut, Qt::CaseInsensitive);
            continue;
        }
        if (!fin.isEmpty() && net.startsWith(fin, Qt::CaseInsensitive))
            break;
        if (net.compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
            if (!lot.trimmed().isEmpty())
                lots << lot;
            lot.clear();
        } else {
            lot += ligne + QLatin1String("\r\n");
        }
    }
    if (!lot.trimmed().isEmpty())
        lots << lot;
    return lots;
}

void ExecuterScript(PGconn *c, const QString &ressource, const QString &debut, const QString &fin,
                    const TProgression &progression)
{
    ExecuterLots(c, LotsScript(TexteRessource(ressource), debut, fin), progression);
}

void CreerBaseProprietaire(PGconn *c, const QString &nom)
{
    const QByteArray ident = IdentifiantPg(c, nom);
    // UTF-8 with a neutral locale; case-insensitive comparisons use the script's own ICU
    // collation, so the server's locales do not matter.
    const QByteArray proprietaire = " OWNER " + IdentProprietaire(c);
    try {
        ExecuterPg(c, "CREATE DATABASE " + ident + proprietaire + " TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'");
    } catch (const EBaseDonnees &e) {
        if (e.EtatSql() != QLatin1String("22023") && e.EtatSql() != QLatin1String("42704"))
            throw;
        ExecuterPg(c, "CREATE DATABASE " + ident + proprietaire + " TEMPLATE template0 ENCODING 'UTF8'");
    }
}

void InstallerBase(const QString &AServeur, const QString &ABase, bool AAuthWindows, const QString &AUser,
                   const QString &APass, const QString &AMdpAdmin, const TProgression &progression,
                   const TMessagesServeur &messages)
{
    if (ABase.trimmed().isEmpty() || ABase.contains(QLatin1Char(']')))
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Nom de base invalide."));
    const TParametresConnexion p{AServeur, ABase, AAuthWindows, AUser, APass};
    const int delai = 600000;
    {
        const TConnexionPg c(OuvrirConnexionInstallation(p, QStringLiteral("postgres"), delai));
        const QByteArray nom = ABase.toUtf8();
        if (ValeurPg(c, "SELECT 1 FROM pg_database WHERE datname = $1", {nom}).isEmpty()) {
            CreerBaseProprietaire(c, ABase);
        }
    }
    const TConnexionPg c(OuvrirConnexionInstallation(p, ABase, delai));
    Relayer(c, messages);
    if (!ValeurPg(c, "SELECT to_regclass('dbo.parametres')::text").isEmpty())
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("La base « %1 » est déjà installée.").arg(ABase));
    const QString mdp = AMdpAdmin.isEmpty() ? Deploiement::MotDePasseAdminInitial() : AMdpAdmin;
    EnTransactionPg(c, [&] {
        // An existing empty database is handed to the owner role first; settings attached to
        // the software's login (a read-only default, say) are cleared.
        TransfererPropriete(c);
        EffacerReglagesRole(c, LoginLogiciel(p));
        ExecuterPg(c, "SET LOCAL ROLE " + IdentProprietaire(c));
        // Installation values reach the script as settings of this transaction only.
        ExecuterPg(c, "SELECT set_config('ormizan.mdp_admin_initial', $1, true), set_config('ormizan.adresse', $2, true)",
                 {mdp.toUtf8(), Deploiement::AdresseSociete().toUtf8()});
        // Tables of version 6, the migrations of every later version, then the objects,
        // the initial data and the change events.
        QStringList lots = LotsScript(TexteRessource(QStringLiteral("CREE_ORMIZAN")), QString(), DEBUT_OBJETS);
        for (int v = 7; v <= VERSION_SCHEMA; ++v)
            lots << LotsScript(TexteRessource(RessourceMigration(v)));
        lots << LotsScript(TexteRessource(QStringLiteral("CREE_ORMIZAN")), DEBUT_OBJETS);
        ExecuterLots(c, lots, progression);
        Finir(c, LoginLogiciel(p));
    });
    ActualiserStatistiques(c);
}

int VersionBase(TData1 &d)
{
    const QVariant v = d.Valeur(QStringLiteral("SELECT valeur FROM dbo.parametres WHERE cle = 'VERSION_BASE'"));
    return VarEntier(v, 1);
}

QString DossierSauvegardes(const QString &serveur)
{
    const QString reglage = Deploiement::DossierSauvegardes();
    if (!reglage.isEmpty())
        return reglage;
    const QString s = serveur.trimmed();
    if (s.isEmpty() || s == QLatin1String(".") || s.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        return ServeurLocal::DossierSauvegardes();
    const QString donnees = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return (donnees.isEmpty() ? QDir::tempPath() : donnees) + QStringLiteral("/ormizan/sauvegardes");
}

void SauvegarderBase(const TParametresConnexion &p, const QString &base, const QString &fichier)
{
    // Host, port and trust of the server as the data module resolves them.
    EcrireSauvegarde(EnvironnementOutilsPg(p, base), fichier);
}

QString MettreAJourBase(TData1 &d, const TProgression &progression, const TMessagesServeur &messages)
{
    const TParametresConnexion p = d.Parametres();
    const QString base = QString::fromUtf8(PQdb(d.Connexion()));
    const TConnexionPg c(OuvrirConnexionInstallation(p, base, 1800000));
    Relayer(c, messages);

    // The database's name made a file name as the server makes it for its backups: path
    // separators, drive colons, wildcards, quotes and control characters become "_".
    QString nomBase = base;
    nomBase.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f\\x7f]")), QStringLiteral("_"));
    const QString nom = QStringLiteral("%1_avant_v%2_%3.bak")
                            .arg(nomBase)
                            .arg(VERSION_SCHEMA)
                            .arg(MaintenantServeur().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    // Whatever the name, the backup stays in the backup folder.
    const QString fichier = CheminDansDossier(DossierSauvegardes(p.Serveur), nom);
    // Taken by the installing role, which reads everything the owner does (the software's
    // login cannot read the passwords nor the server's private tables).
    QProcessEnvironment outils = EnvironnementOutilsPg(c);
    if (const char *mdp = PQpass(c); mdp && *mdp)
        outils.insert(QStringLiteral("PGPASSWORD"), QString::fromUtf8(mdp)); // never on a command line
    EcrireSauvegarde(outils, fichier);

    const int version = VersionBase(d);
    try {
        EnTransactionPg(c, [&] {
            // Databases of version 6 and before belong to the software's login: the owner
            // role takes them over, then every step runs as the owner.
            TransfererPropriete(c);
            // Settings attached to the software's login (a read-only default, say) are cleared.
            EffacerReglagesRole(c, LoginLogiciel(p));
            ExecuterPg(c, "SET LOCAL ROLE " + IdentProprietaire(c));
            QStringList lots;
            if (version < 2)
                lots << LotsScript(TexteRessource(QStringLiteral("MAJ_V2_ORMIZAN")));
            for (int v = qMax(version, 6) + 1; v <= VERSION_SCHEMA; ++v)
                lots << LotsScript(TexteRessource(RessourceMigration(v)));
            lots << LotsScript(TexteRessource(QStringLiteral("CREE_ORMIZAN")), DEBUT_OBJETS, FIN_OBJETS);
            ExecuterLots(c, lots, progression);
            if (!ValeurPg(c, "SELECT to_regproc('dbo.quelta_create_ev')::text").isEmpty())
                ExecuterPg(c, "SELECT dbo.QUELTA_CREATE_EV(false)");
            Finir(c, LoginLogiciel(p));
        });
    } catch (const EBaseDonnees &e) {
        // Nothing was changed (one transaction); say where the backup is anyway.
        throw EBaseDonnees(e.EtatSql(), e.MessageServeur() + QStringLiteral("\nSauvegarde préalable : ") + fichier,
                           e.Message(), e.nature());
    }
    // New tables and columns have no statistics yet, and the old ones may have changed shape.
    ActualiserStatistiques(c);
    return fichier;
}
