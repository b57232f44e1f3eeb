#include "data/ConfianceServeur.h"
#include "base/Deploiement.h"
#include "connection/MemoireConnexion.h"
#include "data/AdresseServeur.h"
#include "data/EmpreinteCertificat.h"
#include "data/PresentationTls.h"
#include "data/ReseauServeur.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QByteArray Lu(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.read(1 << 20) : QByteArray();
}

// The local server presents its certificate once its TLS files exist (see ReseauServeur).
bool LocalChiffre() { return ReseauServeur::TlsPresent() && QFileInfo::exists(ReseauServeur::FichierAutorite()); }

QString TexteSansTls(const QString &serveur)
{
    return QStringLiteral("Le serveur « %1 » ne propose pas de connexion chiffrée : ce poste ne s'y connecte pas sans "
                          "vérifier son identité (aucun mot de passe n'a été envoyé). Sur le serveur, l'administrateur "
                          "active les connexions chiffrées avec « ormizan-admin reseau activer ».")
        .arg(serveur);
}

// What to do about a certificate that is not the trusted authority's, by where that
// authority comes from.
QString QueFaire(const TTlsServeur &t)
{
    switch (t.origine) {
    case TTlsServeur::Deploiement:
        return QStringLiteral("puis faites remplacer le fichier de l'autorité nommé par le réglage de déploiement "
                              "[SQL] AutoriteServeur (%1).")
            .arg(t.autorite);
    case TTlsServeur::ServeurLocal:
        return QStringLiteral("puis redémarrez le serveur local (ormizan-admin local stop, puis local start).");
    default:
        return QStringLiteral("puis oubliez l'ancienne autorité dans la fenêtre de connexion (touche F1, bouton "
                              "« AUTORITÉ ») ou relancez ormizan-admin avec --autorite FICHIER.pem.");
    }
}

QString TexteEcart(EEcartChaine ecart, const QString &serveur, const QString &hote, const TTlsServeur &t)
{
    switch (ecart) {
    case EEcartChaine::AutreNom:
        return QStringLiteral("Le certificat présenté par le serveur « %1 » ne porte pas l'adresse « %2 » par laquelle ce "
                              "poste le joint. Joignez le serveur par l'adresse inscrite dans son certificat (celle donnée "
                              "à « ormizan-admin reseau activer --adresse »), ou faites refaire son certificat pour cette "
                              "adresse.")
            .arg(serveur, hote);
    case EEcartChaine::HorsValidite:
        return QStringLiteral("Le certificat présenté par le serveur « %1 » n'est pas valide à la date de ce poste (expiré, "
                              "ou horloge du poste déréglée). Vérifiez la date et l'heure de ce poste ; sinon, "
                              "l'administrateur refait le certificat du serveur (ormizan-admin reseau activer).")
            .arg(serveur);
    default: break;
    }
    if (t.origine == TTlsServeur::Aucune)
        return QStringLiteral("Le certificat présenté par le serveur « %1 » n'est pas signé par l'autorité qu'il présente : "
                              "connexion refusée.")
            .arg(serveur);
    return QStringLiteral("Le serveur « %1 » présente un certificat qui n'est pas celui de l'autorité approuvée sur ce poste "
                          "(empreinte approuvée %2). Il peut s'agir d'un autre ordinateur qui se fait passer pour le "
                          "serveur de l'usine, ou le serveur a été réinstallé. Ne saisissez aucun mot de passe ; faites "
                          "vérifier par l'administrateur l'empreinte affichée par « ormizan-admin reseau etat » sur le "
                          "serveur, %3")
        .arg(serveur, t.empreinte, QueFaire(t));
}

QString TexteNonApprouve(const QString &serveur, const QString &empreinte)
{
    return QStringLiteral("Le serveur « %1 » n'est pas encore approuvé sur ce poste : il présente l'autorité de "
                          "certification d'empreinte SHA-256\n%2\nFaites vérifier cette empreinte par l'administrateur "
                          "(« ormizan-admin reseau etat » sur le serveur), puis lancez une fois ormizan-admin avec "
                          "--autorite FICHIER.pem (le fichier tls/autorite.crt du serveur), ou nommez ce fichier dans le "
                          "réglage de déploiement [SQL] AutoriteServeur. Seul l'établissement du chiffrement a eu lieu : "
                          "rien d'autre n'a été envoyé au serveur.")
        .arg(serveur, EmpreinteLisible(empreinte));
}

} // namespace

ERefusServeur::ERefusServeur(const QString &serveur, const QString &message)
    : EBaseDonnees(QString(), message, message, EBaseDonnees::ServeurNonVerifie), FServeur(serveur)
{
}

EServeurNonApprouve::EServeurNonApprouve(const QString &serveur, const QString &empreinte, const QByteArray &pem)
    : ERefusServeur(serveur, TexteNonApprouve(serveur, empreinte)), FEmpreinte(empreinte), FPem(pem)
{
}

QString FichierAutoriteDeploiement()
{
    const QString v = Deploiement::Valeur(QStringLiteral("SQL"), QStringLiteral("AutoriteServeur")).trimmed();
    if (v.isEmpty())
        return v;
    const QString dossier = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir::cleanPath(QDir(dossier).absoluteFilePath(v));
}

TTlsServeur TlsServeur(const QString &serveur, const QString &hote, int port, int delaiS)
{
    TTlsServeur t;
    if (AnalyserServeur(serveur).local) {
        if (LocalChiffre()) {
            t.origine = TTlsServeur::ServeurLocal;
            t.autorite = ReseauServeur::FichierAutorite();
            t.empreinte = EmpreintePem(Lu(t.autorite));
        }
        return t;
    }
    const QString fichier = FichierAutoriteDeploiement();
    if (!fichier.isEmpty()) {
        t.empreinte = EmpreintePem(Lu(fichier));
        if (t.empreinte.isEmpty())
            throw ERefusServeur(serveur, QStringLiteral("Le fichier de l'autorité des serveurs nommé par le réglage de "
                                                        "déploiement [SQL] AutoriteServeur est illisible ou ne contient "
                                                        "aucun certificat : %1.")
                                             .arg(fichier));
        t.origine = TTlsServeur::Deploiement;
        t.autorite = fichier;
        return t;
    }
    const TAutoriteApprouvee a = TMemoireConnexion().Autorite(serveur);
    if (!a.Vide()) {
        t.origine = TTlsServeur::Memoire;
        t.autorite = a.Fichier;
        t.empreinte = a.Empreinte;
        return t;
    }
    // Unknown authority: the server's presentation alone, to show what it would be.
    const TPresentationServeur p = LirePresentationServeur(hote, port, delaiS * 1000);
    if (p.issue == TPresentationServeur::Injoignable) {
        const QString texte = QStringLiteral("Le serveur « %1 » ne répond pas : %2.").arg(serveur, p.erreur);
        throw EBaseDonnees(QStringLiteral("08001"), texte, texte, EBaseDonnees::ServeurParti);
    }
    if (p.issue == TPresentationServeur::SansTls)
        throw ERefusServeur(serveur, TexteSansTls(serveur));
    const QByteArray autorite = AutoritePresentee(p.chaine);
    if (autorite.isEmpty())
        throw ERefusServeur(serveur, QStringLiteral("Le serveur « %1 » ne présente pas l'autorité qui a signé son certificat : "
                                                    "ce poste ne peut pas la montrer pour qu'elle soit approuvée. Nommez le "
                                                    "fichier de cette autorité dans le réglage de déploiement [SQL] "
                                                    "AutoriteServeur, ou lancez une fois ormizan-admin avec --autorite "
                                                    "FICHIER.pem.")
                                         .arg(serveur));
    const EEcartChaine ecart = VerifierChaine(p.chaine, autorite, hote);
    if (ecart != EEcartChaine::Aucun)
        throw ERefusServeur(serveur, TexteEcart(ecart, serveur, hote, t));
    throw EServeurNonApprouve(serveur, EmpreinteSha256(autorite), PemDuDer(autorite));
}

QList<QPair<QByteArray, QByteArray>> MotsClesTls(const TTlsServeur &t)
{
    // GSSAPI encryption would take the place of TLS: never used.
    QList<QPair<QByteArray, QByteArray>> m{{"gssencmode", "disable"}};
    if (t.origine == TTlsServeur::Aucune)
        return m << qMakePair(QByteArray("sslmode"), QByteArray("disable"));
    return m << qMakePair(QByteArray("sslmode"), QByteArray("verify-full"))
             << qMakePair(QByteArray("sslrootcert"), QFile::encodeName(t.autorite));
}

void ExpliquerEchecTls(const QString &serveur, const QString &hote, int port, const TTlsServeur &t, int delaiS)
{
    if (t.origine == TTlsServeur::Aucune)
        return;
    const TPresentationServeur p = LirePresentationServeur(hote, port, delaiS * 1000);
    if (p.issue == TPresentationServeur::SansTls)
        throw ERefusServeur(serveur, TexteSansTls(serveur));
    if (p.issue != TPresentationServeur::Chiffre)
        return;
    const EEcartChaine ecart = VerifierChaine(p.chaine, DerDuPem(Lu(t.autorite)), hote);
    if (ecart != EEcartChaine::Aucun)
        throw ERefusServeur(serveur, TexteEcart(ecart, serveur, hote, t));
}
