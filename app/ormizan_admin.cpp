// ormizan-admin: administration of QUELTA ORMIZAN servers and databases from a terminal.
#include "base/Deploiement.h"
#include "connection/MemoireConnexion.h"
#include "core/U_Config.h"
#include "base/Erreurs.h"
#include "data/ContenuArchive.h"
#include "data/AdresseServeur.h"
#include "data/ConfianceServeur.h"
#include "data/EmpreinteCertificat.h"
#include "data/Installation.h"
#include "data/Proprietaire.h"
#include "data/RequetePg.h"
#include "data/ReseauServeur.h"
#include "data/ServeurLocal.h"
#include "data/ServiceSauvegardes.h"
#include "data/U_Data1.h"
#include "demo/BaseAutoTest.h"
#include "demo/Generateur.h"
#include "demo/PreparationBase.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

QTextStream &Sortie()
{
    static QTextStream s(stdout);
    return s;
}

void Ligne(const QString &t)
{
    Sortie() << t << Qt::endl;
}

const char *const AIDE =
    "Utilisation : ormizan-admin <commande> [options]\n"
    "\n"
    "Serveur local \".\" (grappe PostgreSQL gérée par le logiciel) :\n"
    "  local start [--rapide]     crée au besoin puis démarre le serveur local\n"
    "                             (--rapide : sans fsync, pour les essais uniquement)\n"
    "  local stop [--supprimer]   arrête le serveur local (--supprimer : efface aussi ses données)\n"
    "  local status               indique l'état, le dossier et le port du serveur local\n"
    "  service                    service des sauvegardes du serveur (démarré et arrêté avec le\n"
    "                             serveur local) : archives, sauvegarde du jour, liste et\n"
    "                             restauration des archives demandées par les postes\n"
    "\n"
    "Serveur de l'usine (le serveur local \".\" ouvert aux postes du réseau, en root sur le serveur) :\n"
    "  reseau activer --adresse IP --autoriser CIDR[,CIDR...] [--port N]\n"
    "                             écoute aussi sur IP (port 5432 par défaut, fixe), n'accepte du\n"
    "                             réseau que des connexions chiffrées (TLS) et authentifiées des\n"
    "                             réseaux autorisés, crée au premier appel l'autorité de\n"
    "                             certification de l'usine et affiche son empreinte SHA-256\n"
    "  reseau etat                adresse, réseaux autorisés, empreinte et chiffrement des sessions\n"
    "  reseau desactiver          revient au serveur local seul (socket et 127.0.0.1)\n"
    "\n"
    "Le dossier du serveur local est $ORMIZAN_LOCAL_DIR, sinon /var/lib/ormizan/local pour root,\n"
    "sinon ~/.local/share/ormizan/local.\n"
    "\n"
    "Bases de données :\n"
    "  install [--si-absente]     crée et installe une nouvelle base (--si-absente : ne fait rien,\n"
    "                             sans erreur, quand la base est déjà installée)\n"
    "  upgrade                    sauvegarde puis met la base à jour (version 13)\n"
    "  version                    affiche la version du schéma de la base\n"
    "  psql [--proprietaire] [arguments psql]\n"
    "                             ouvre psql sur la base avec le compte SQL du logiciel\n"
    "                             (--proprietaire : au nom du rôle propriétaire, comme l'installation)\n"
    "  reference-archive FICHIER  écrit la référence du contenu d'une archive authentique (sauvegarde\n"
    "                             pg_dump) : celle que le programme garde de chaque version du schéma\n"
    "                             pour contrôler les archives qu'il ouvre (sql/archives/v<N>.ref)\n"
    "\n"
    "Droits : les tables et procédures appartiennent au rôle propriétaire (réglage de\n"
    "déploiement [SQL] Proprietaire, défaut ormizan_proprietaire), auquel aucun poste ne se\n"
    "connecte ; le compte SQL du logiciel ([SQL] Utilisateur) lit les tables et n'écrit que\n"
    "par les procédures. Sur le serveur local \".\", install et upgrade préparent tout eux-mêmes.\n"
    "Sur un autre serveur, ils se lancent avec un rôle d'administration (--user ROLE, mot de\n"
    "passe dans ORMIZAN_SQL_PASSWORD) qui peut créer des rôles (CREATEROLE) et des bases\n"
    "(CREATEDB), ou qui est déjà membre du rôle propriétaire existant ; le compte SQL du\n"
    "logiciel doit exister et n'être jamais membre du rôle propriétaire ; il ne crée aucune\n"
    "base (NOCREATEDB). Les sauvegardes et les archives s'écrivent sur le serveur, dans le\n"
    "dossier des sauvegardes du serveur (réglage [SAUVEGARDE] Dossier, sinon le dossier\n"
    "sauvegardes du serveur local), par le service des sauvegardes : aucun poste n'a besoin\n"
    "des outils clients de PostgreSQL pour elles.\n"
    "\n"
    "Données de démonstration et d'essai (jamais dans la base de production ORMIZAN) :\n"
    "  demo [--jours N] [--graine N] [--fin AAAA-MM-JJ] [--si-vide] [--remplacer]\n"
    "                             remplit la base (défaut : ORMIZAN_DEMO, installée au besoin) de N\n"
    "                             jours d'exploitation (défaut 365, au plus 3660) finissant la veille\n"
    "                             de la journée en cours ; même graine, même historique ;\n"
    "                             --si-vide : ne fait rien, sans erreur, quand la base contient déjà\n"
    "                             des données ; --remplacer : recrée d'abord la base\n"
    "  demo --selftest [--remplacer]\n"
    "                             construit la base de l'auto-test (défaut : ORMIZAN_TEST)\n"
    "\n"
    "Options communes :\n"
    "  --server HOTE[:PORT]       serveur PostgreSQL (défaut : le serveur local \".\")\n"
    "  --base NOM                 base de données (défaut : celle de la configuration, ORMIZAN)\n"
    "  --user LOGIN               compte SQL (défaut : celui de la configuration)\n"
    "  --autorite FICHIER.pem     approuve sur ce poste l'autorité de certification du serveur\n"
    "                             --server (le fichier tls/autorite.crt du serveur) : son empreinte\n"
    "                             est affichée, puis gardée dans la mémoire des connexions\n"
    "\n"
    "Chiffrement : toute connexion à un autre serveur que le serveur local \".\" est chiffrée (TLS)\n"
    "et vérifie le certificat du serveur, sans jamais passer en clair. Un serveur dont l'autorité\n"
    "n'est pas encore approuvée sur ce poste est refusé avec l'empreinte qu'il présente : comparez-la\n"
    "à celle de « ormizan-admin reseau etat » sur le serveur, puis relancez une fois avec --autorite,\n"
    "ou nommez le fichier de l'autorité dans le réglage de déploiement [SQL] AutoriteServeur.\n"
    "\n"
    "Les mots de passe ne passent jamais sur la ligne de commande : le mot de passe SQL est lu\n"
    "dans ORMIZAN_SQL_PASSWORD (sinon la configuration du poste), le mot de passe initial du\n"
    "compte admin d'une nouvelle base dans ORMIZAN_ADMIN_PASSWORD (sinon le réglage de\n"
    "déploiement). Les comptes de démonstration prennent le mot de passe du réglage [DEMO],\n"
    "ceux de l'auto-test les mots de passe du réglage [SELFTEST].\n"
    "\n"
    "Code de sortie : 0 en cas de succès, 1 en cas d'échec, 2 pour une commande mal formée.\n";

struct TCible {
    TParametresConnexion p;
    QStringList reste; // arguments that are not options of ours
};

// --autorite FICHIER.pem: the authority of the server given, shown then approved on this
// workstation (connection memory), as the login dialog does after its question.
void ApprouverAutorite(const QString &serveur, const QString &fichier)
{
    if (AnalyserServeur(serveur).local)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("--autorite concerne un autre serveur (--server HOTE) : le serveur "
                                                       "local « . » est vérifié avec sa propre autorité."));
    QFile f(fichier);
    const QByteArray pem = f.open(QIODevice::ReadOnly) ? f.read(1 << 20) : QByteArray();
    const QString empreinte = EmpreintePem(pem);
    if (empreinte.isEmpty())
        throw EOrmizan(EOrmizan::FichierOuverture,
                       QStringLiteral("--autorite : le fichier %1 est illisible ou ne contient aucun certificat.").arg(fichier));
    TMemoireConnexion().ApprouverAutorite(serveur, pem);
    Ligne(QStringLiteral("Autorité approuvée sur ce poste pour le serveur « %1 », empreinte SHA-256 :").arg(serveur));
    for (const QString &l : EmpreinteLisible(empreinte).split(QLatin1Char('\n')))
        Ligne(QStringLiteral("  ") + l);
    if (!FichierAutoriteDeploiement().isEmpty())
        Ligne(QStringLiteral("Le réglage de déploiement [SQL] AutoriteServeur (%1) reste celui qui vérifie les serveurs.")
                  .arg(FichierAutoriteDeploiement()));
}

// Reads --server/--base/--user/--autorite; the rest is returned as is.
TCible Cible(const QStringList &args)
{
    TConfig config;
    config.ChargerDepuis(QCoreApplication::applicationDirPath() + QStringLiteral("/ormizan.ini"));
    TCible c;
    c.p = {config.Serveur, config.Base, false, config.UtilisateurSQL, config.MotDePasseSQL};
    QString autorite;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if ((a == QLatin1String("--server") || a == QLatin1String("--base") || a == QLatin1String("--user")
             || a == QLatin1String("--autorite"))
            && i + 1 < args.size()) {
            const QString v = args.at(++i);
            if (a == QLatin1String("--server"))
                c.p.Serveur = v;
            else if (a == QLatin1String("--base"))
                c.p.Base = v;
            else if (a == QLatin1String("--user"))
                c.p.Utilisateur = v;
            else
                autorite = v;
        } else {
            c.reste << a;
        }
    }
    const QString env = qEnvironmentVariable("ORMIZAN_SQL_PASSWORD");
    if (!env.isEmpty())
        c.p.MotDePasse = env;
    if (!autorite.isEmpty())
        ApprouverAutorite(c.p.Serveur, autorite);
    return c;
}

void Progression(int fait, int total)
{
    // One line every tenth of the script, and the last one.
    if (total > 0 && (fait == total || (fait * 10 / total) != ((fait - 1) * 10 / total)))
        Ligne(QStringLiteral("  %1 / %2 lots exécutés").arg(fait).arg(total));
}

void MessageServeur(const QString &ligne)
{
    Ligne(QStringLiteral("  ") + ligne);
}

int Installer(const TCible &c)
{
    try {
        Ligne(QStringLiteral("Installation de la base « %1 » sur le serveur « %2 »...").arg(c.p.Base, c.p.Serveur));
        InstallerBase(c.p.Serveur, c.p.Base, false, c.p.Utilisateur, c.p.MotDePasse,
                      qEnvironmentVariable("ORMIZAN_ADMIN_PASSWORD"), Progression, MessageServeur);
    } catch (const EOrmizan &e) {
        if (c.reste.contains(QLatin1String("--si-absente")) && e.Message().endsWith(QStringLiteral("est déjà installée."))) {
            Ligne(QStringLiteral("La base « %1 » est déjà installée.").arg(c.p.Base));
            return 0;
        }
        throw;
    }
    Ligne(QStringLiteral("Base installée avec succès. Première connexion : compte « admin » avec le mot de passe "
                         "initial de l'installation (à changer à la première connexion)."));
    return 0;
}

int MettreAJour(const TCible &c)
{
    TData1 d;
    d.Connecter(c.p.Serveur, c.p.Base, false, c.p.Utilisateur, c.p.MotDePasse);
    const int v = VersionBase(d);
    if (v >= VERSION_SCHEMA) {
        Ligne(QStringLiteral("La base « %1 » est déjà en version %2.").arg(c.p.Base).arg(v));
        return 0;
    }
    Ligne(QStringLiteral("Mise à jour de la base « %1 » (version %2 → %3)...").arg(c.p.Base).arg(v).arg(VERSION_SCHEMA));
    const QString fichier = MettreAJourBase(d, Progression, MessageServeur);
    Ligne(QStringLiteral("Base mise à jour.\nSauvegarde préalable : %1").arg(fichier));
    return 0;
}

// Reference of the contents of genuine archive `fichier`, on the standard output.
int ReferenceArchiveFichier(const QStringList &args)
{
    if (args.size() != 1) {
        fputs("Usage : ormizan-admin reference-archive FICHIER\n", stderr);
        return 2;
    }
    const TNomsArchive noms{Deploiement::RoleProprietaire(), Deploiement::UtilisateurSql()};
    fputs(TexteReference(ReferenceArchive(LireArchivePg(args.first()), noms)).toUtf8().constData(), stdout);
    return 0;
}

int Version(const TCible &c)
{
    TData1 d;
    d.Connecter(c.p.Serveur, c.p.Base, false, c.p.Utilisateur, c.p.MotDePasse);
    Ligne(QString::number(VersionBase(d)));
    return 0;
}

// Replaces this process by psql connected like the data module would be, or with
// --proprietaire acting as the owner role (as the installation does).
int Psql(const TCible &c)
{
    QStringList reste = c.reste;
    const bool proprietaire = reste.removeAll(QStringLiteral("--proprietaire")) > 0;
    const TCoordonneesPg cx = [&] {
        const TConnexionPg connexion(proprietaire ? OuvrirConnexionProprietaire(c.p, c.p.Base)
                                                  : OuvrirConnexionPg(c.p, c.p.Base, 0));
        return CoordonneesPg(connexion);
    }();
    // Raw role name in the server's options, where only spaces and backslashes are escaped.
    QByteArray role = Deploiement::RoleProprietaire().toUtf8();
    role.replace('\\', "\\\\").replace(' ', "\\ ");
    qputenv("PGHOST", cx.hote);
    qputenv("PGPORT", cx.port);
    qputenv("PGUSER", cx.utilisateur);
    qputenv("PGDATABASE", c.p.Base.toUtf8());
    qputenv("PGPASSWORD", c.p.MotDePasse.toUtf8());
    // psql trusts the server exactly as the connection above did.
    for (const auto &[nom, valeur] : cx.tls)
        qputenv(nom.constData(), valeur);
    if (proprietaire)
        qputenv("PGOPTIONS", "-c role=" + role);
    QList<QByteArray> args{"psql"};
    for (const QString &a : reste)
        args << a.toUtf8();
    QVector<char *> argv;
    for (QByteArray &a : args)
        argv << a.data();
    argv << nullptr;
    execvp("psql", argv.data());
    fprintf(stderr, "psql introuvable.\n");
    return 1;
}

// Value of option `nom` in `reste` (removed with its value), or `defaut`.
QString Option(QStringList &reste, const QString &nom, const QString &defaut = QString())
{
    const qsizetype i = reste.indexOf(nom);
    if (i < 0)
        return defaut;
    if (i + 1 >= reste.size())
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Valeur manquante après %1.").arg(nom));
    const QString v = reste.at(i + 1);
    reste.remove(i, 2);
    return v;
}

void AfficherRefus(const TBilanAppels &b)
{
    Ligne(QStringLiteral("Refus du serveur : %1 attendu(s), %2 inattendu(s) sur %3 appels")
              .arg(b.refusAttendus)
              .arg(b.inattendus)
              .arg(b.appels));
    for (const TRefus &r : b.detailInattendus)
        fprintf(stderr, "  Refus inattendu : %s [%s] %s (%s)\n", qPrintable(r.procedure), qPrintable(r.etat),
                qPrintable(r.message), qPrintable(r.contexte));
}

// A decimal number as the French texts write it ("2406,2").
QString Decimal(double x, int decimales)
{
    QLocale l(QLocale::French);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(x, 'f', decimales);
}

// Demonstration history, or the self-test database.
int Demo(const QStringList &args)
{
    TCible c = Cible(args);
    QStringList reste = c.reste;
    const bool autoTest = reste.removeAll(QStringLiteral("--selftest")) > 0;
    const bool siVide = reste.removeAll(QStringLiteral("--si-vide")) > 0;
    const bool remplacer = reste.removeAll(QStringLiteral("--remplacer")) > 0;
    if (!args.contains(QLatin1String("--base")))
        c.p.Base = autoTest ? BaseAutoTestDefaut() : QStringLiteral("ORMIZAN_DEMO");
    TOptionsDemo o;
    bool ok = true;
    o.jours = Option(reste, QStringLiteral("--jours"), QStringLiteral("365")).toInt(&ok);
    if (!ok || o.jours < 1 || o.jours > JoursDemoMax)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("--jours : un nombre de 1 à %1 est attendu.").arg(JoursDemoMax));
    o.graine = Option(reste, QStringLiteral("--graine"), QStringLiteral("1")).toULongLong(&ok);
    if (!ok)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("--graine : un nombre entier positif est attendu."));
    const QString fin = Option(reste, QStringLiteral("--fin"));
    if (!fin.isEmpty()) {
        o.fin = QDate::fromString(fin, QStringLiteral("yyyy-MM-dd"));
        if (!o.fin.isValid())
            throw EOrmizan(EOrmizan::Autre, QStringLiteral("--fin : date attendue au format AAAA-MM-JJ."));
    }
    if (!reste.isEmpty()) {
        fprintf(stderr, "Option inconnue : %s\n\n%s", qPrintable(reste.first()), AIDE);
        return 2;
    }
    RefuserBaseProduction(c.p.Base);
    if (siVide && EtatBase(c.p, c.p.Base) == EEtatBase::Remplie) {
        Ligne(QStringLiteral("La base « %1 » contient déjà des données : rien à faire.").arg(c.p.Base));
        return 0;
    }
    const QString mdpInstallation = qEnvironmentVariable("ORMIZAN_ADMIN_PASSWORD");
    o.mdpAdmin = mdpInstallation.isEmpty() ? Deploiement::MotDePasseAdminInitial() : mdpInstallation;
    if (!autoTest) {
        o.mdpComptes = Deploiement::Valeur(QStringLiteral("DEMO"), QStringLiteral("MotDePasse"));
        if (o.mdpComptes.size() < 4 || o.mdpComptes.size() > 50)
            throw EOrmizan(EOrmizan::Autre, QStringLiteral("Mot de passe des comptes de démonstration (réglage de "
                                                           "déploiement [DEMO] MotDePasse) : 4 à 50 caractères exigés."));
    } else {
        for (const char *login : {"admin", "chef", "dir", "four"})
            MotDePasseAutoTest(QString::fromLatin1(login));
    }
    PreparerBaseVide(c.p, c.p.Base, remplacer, mdpInstallation);

    if (autoTest) {
        Ligne(QStringLiteral("Construction de la base d'auto-test « %1 »...").arg(c.p.Base));
        const TBilanAppels b = ConstruireBaseAutoTest(c.p, c.p.Base, o.mdpAdmin);
        AfficherRefus(b);
        Ligne(QStringLiteral("Comptes chef, dir, four et admin : mots de passe du réglage de déploiement [SELFTEST]."));
        return b.inattendus == 0 ? 0 : 1;
    }

    Ligne(QStringLiteral("Génération de %1 jours d'exploitation dans la base « %2 » (graine %3)...")
              .arg(o.jours)
              .arg(c.p.Base)
              .arg(o.graine));
    QElapsedTimer chrono;
    chrono.start();
    const TBilanDemo b = GenererDemo(c.p, c.p.Base, o, [&](int fait, int total, const QDate &jour) {
        const int pas = qMax(1, total / 20);
        if (fait % pas == 0 || fait == total)
            Ligne(QStringLiteral("  %1  %2 / %3 jours  (%4 jours/s)")
                      .arg(jour.toString(Qt::ISODate))
                      .arg(fait, 4)
                      .arg(total)
                      .arg(Decimal(fait * 1000.0 / qMax<qint64>(1, chrono.elapsed()), 2)));
    });
    const double secondes = b.dureeMs / 1000.0;
    Ligne(QStringLiteral("Historique du %1 au %2 : %3 jours en %4 s, soit %5 jours/s (%6 appels, %7 appels/s).")
              .arg(b.debut.toString(Qt::ISODate), b.fin.toString(Qt::ISODate))
              .arg(b.jours)
              .arg(Decimal(secondes, 1))
              .arg(Decimal(b.jours / qMax(0.001, secondes), 2))
              .arg(b.appels.appels)
              .arg(Decimal(b.appels.appels / qMax(0.001, secondes), 0)));
    Ligne(QStringLiteral("Dossiers : %1 (validations de la direction : %2, retours pour correction : %3, réouvertures : %4)")
              .arg(b.dossiers)
              .arg(b.validesDirection)
              .arg(b.retours)
              .arg(b.reouvertures));
    Ligne(QStringLiteral("Changements de filière : %1 ; annulations : moulage %2, sorties des fours %3, mouvements %4")
              .arg(b.changementsFiliere)
              .arg(b.annulationsFabrication)
              .arg(b.annulationsSortiesFours)
              .arg(b.mouvementsAnnules));
    Ligne(QStringLiteral("Stocks : %1 journées (écarts de comptage : %2), %3 chargements, %4 sorties 2e choix, %5 recyclages")
              .arg(b.journeesStock)
              .arg(b.ecartsVoulus)
              .arg(b.chargements)
              .arg(b.sorties2c)
              .arg(b.recyclages));
    if (b.jourCalendrier.isValid())
        Ligne(QStringLiteral("Nouveau calendrier de rotation le %1").arg(b.jourCalendrier.toString(Qt::ISODate)));
    if (b.jourReference.isValid())
        Ligne(QStringLiteral("Nouvelle référence de calcul le %1").arg(b.jourReference.toString(Qt::ISODate)));
    AfficherRefus(b.appels);
    QStringList logins{QStringLiteral("admin")};
    for (const TCompteDemo &compte : ComptesDemo())
        logins << QString::fromUtf8(compte.login);
    Ligne(QStringLiteral("Comptes : %1 ; mot de passe : réglage de déploiement [DEMO] MotDePasse.").arg(logins.join(QStringLiteral(", "))));
    return b.appels.inattendus == 0 ? 0 : 1;
}

int Local(const QStringList &args)
{
    const QString action = args.value(0);
    auto journal = [](const QString &t) { Ligne(t); };
    if (action == QLatin1String("start")) {
        ServeurLocal::Demarrer(journal, args.contains(QLatin1String("--rapide")));
        const auto e = ServeurLocal::Etat();
        Ligne(QStringLiteral("Serveur local démarré : 127.0.0.1:%1 (%2)").arg(e.port).arg(e.dossier));
        return 0;
    }
    if (action == QLatin1String("stop")) {
        ServeurLocal::Arreter(journal, args.contains(QLatin1String("--supprimer")));
        Ligne(QStringLiteral("Serveur local arrêté."));
        return 0;
    }
    if (action == QLatin1String("status")) {
        const auto e = ServeurLocal::Etat();
        Ligne(QStringLiteral("Dossier : %1").arg(e.dossier));
        Ligne(QStringLiteral("État : %1").arg(!e.initialise ? QStringLiteral("non créé")
                                               : e.actif   ? QStringLiteral("démarré")
                                                           : QStringLiteral("arrêté")));
        if (e.port)
            Ligne(QStringLiteral("Port : %1").arg(e.port));
        Ligne(QStringLiteral("Service des sauvegardes : %1 (journal : %2)")
                  .arg(ServiceSauvegardes::Actif() ? QStringLiteral("démarré") : QStringLiteral("arrêté"),
                       ServiceSauvegardes::FichierJournal()));
        return e.actif ? 0 : 3;
    }
    fputs(AIDE, stderr);
    return 2;
}

// "reseau activer|etat|desactiver": the local server as the plant's server.
int Reseau(const QStringList &args)
{
    const QString action = args.value(0);
    auto journal = [](const QString &t) { Ligne(t); };
    if (action == QLatin1String("activer")) {
        ReseauServeur::TReseau r;
        bool portLu = true;
        for (int i = 1; i < args.size(); ++i) {
            const QString &a = args.at(i);
            if (i + 1 >= args.size()) {
                fputs(AIDE, stderr);
                return 2;
            }
            const QString v = args.at(++i);
            if (a == QLatin1String("--adresse"))
                r.adresse = v;
            else if (a == QLatin1String("--autoriser"))
                r.reseaux << v.split(QLatin1Char(','), Qt::SkipEmptyParts);
            else if (a == QLatin1String("--port"))
                r.port = v.toInt(&portLu);
            else {
                fprintf(stderr, "Option inconnue : %s\n\n%s", qPrintable(a), AIDE);
                return 2;
            }
        }
        if (r.adresse.isEmpty() || r.reseaux.isEmpty() || !portLu) {
            fprintf(stderr, "reseau activer demande --adresse IP et --autoriser CIDR (et un --port numérique).\n\n%s", AIDE);
            return 2;
        }
        const QString empreinte = ReseauServeur::Activer(r, QDateTime::currentDateTime(), journal);
        const ReseauServeur::TReseau actif = ReseauServeur::Lire();
        Ligne(QStringLiteral("Serveur de l'usine actif sur %1:%2 (réseaux autorisés : %3).")
                  .arg(actif.adresse).arg(actif.port).arg(actif.reseaux.join(QStringLiteral(", "))));
        Ligne(QStringLiteral("Empreinte SHA-256 de l'autorité : %1").arg(empreinte));
        Ligne(QStringLiteral("Comparez-la à celle que montre chaque poste à sa première connexion."));
        return 0;
    }
    if (action == QLatin1String("desactiver") && args.size() == 1) {
        ReseauServeur::Desactiver(journal);
        Ligne(QStringLiteral("Serveur local seul : socket et 127.0.0.1."));
        return 0;
    }
    if (action == QLatin1String("etat") && args.size() == 1) {
        for (const QString &l : ReseauServeur::Etat())
            Ligne(l);
        return 0;
    }
    fputs(AIDE, stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString commande = args.value(0);
    if (commande.isEmpty() || commande == QLatin1String("--help") || commande == QLatin1String("-h")
        || commande == QLatin1String("aide")) {
        fputs(AIDE, commande.isEmpty() ? stderr : stdout);
        return commande.isEmpty() ? 2 : 0;
    }
    try {
        if (commande == QLatin1String("local"))
            return Local(args.mid(1));
        if (commande == QLatin1String("reseau"))
            return Reseau(args.mid(1));
        if (commande == QLatin1String("install"))
            return Installer(Cible(args.mid(1)));
        if (commande == QLatin1String("upgrade"))
            return MettreAJour(Cible(args.mid(1)));
        if (commande == QLatin1String("version"))
            return Version(Cible(args.mid(1)));
        if (commande == QLatin1String("reference-archive"))
            return ReferenceArchiveFichier(args.mid(1));
        if (commande == QLatin1String("psql"))
            return Psql(Cible(args.mid(1)));
        if (commande == QLatin1String("demo"))
            return Demo(args.mid(1));
        if (commande == QLatin1String("service"))
            return ServiceSauvegardes::Executer([](const QString &t) { Ligne(t); });
        fprintf(stderr, "Commande inconnue : %s\n\n%s", qPrintable(commande), AIDE);
        return 2;
    } catch (const std::exception &e) {
        fprintf(stderr, "%s\n", MessageErreur(e).toLocal8Bit().constData());
        return 1;
    }
}
