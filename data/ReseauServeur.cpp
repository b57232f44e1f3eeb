#include "data/ReseauServeur.h"
#include "base/Erreurs.h"
#include "data/CertificatsServeur.h"
#include "data/EmpreinteCertificat.h"
#include "data/RequetePg.h"
#include "data/ServeurLocal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSysInfo>

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <unistd.h>

namespace ReseauServeur {
namespace {

const char *const UNITE_SYSTEMD = "ormizan-serveur.service";

QString FichierReseau() { return ServeurLocal::Dossier() + QStringLiteral("/reseau.ini"); }
QString FichierCleAutorite() { return DossierTls() + QStringLiteral("/autorite.key"); }

[[noreturn]] void Refus(const QString &texte) { throw EOrmizan(EOrmizan::Autre, texte); }

QByteArray Lu(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Ecrit(const QString &chemin, const QByteArray &texte, int mode)
{
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texte) != texte.size() || !f.flush())
        throw EOrmizan(EOrmizan::FichierCreation, QStringLiteral("Impossible d'écrire %1.").arg(chemin));
    f.close();
    ServeurLocal::Attribuer(chemin, mode);
}

// Address bytes of an IP text (4 or 16), empty when it is not one.
QByteArray Octets(const QString &texte, int &famille)
{
    const QByteArray t = texte.trimmed().toLatin1();
    unsigned char buf[16];
    if (inet_pton(AF_INET, t.constData(), buf) == 1) {
        famille = AF_INET;
        return QByteArray(reinterpret_cast<char *>(buf), 4);
    }
    if (inet_pton(AF_INET6, t.constData(), buf) == 1) {
        famille = AF_INET6;
        return QByteArray(reinterpret_cast<char *>(buf), 16);
    }
    return {};
}

QString Texte(const QByteArray &octets, int famille)
{
    char t[INET6_ADDRSTRLEN] = {};
    inet_ntop(famille, octets.constData(), t, sizeof t);
    return QString::fromLatin1(t);
}

// Host names the server certificate may also carry (only plain DNS labels).
QStringList NomsServeur()
{
    QStringList noms{QStringLiteral("localhost")};
    const QString hote = QSysInfo::machineHostName();
    static const QRegularExpression nomDns(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,62})(\\.[A-Za-z0-9-]{1,63})*$"));
    if (nomDns.match(hote).hasMatch() && hote != QLatin1String("localhost"))
        noms << hote;
    return noms;
}

// Creates the authority when missing and a server certificate naming `adresse` when the
// current one does not, or is not the authority's.
void AssurerCertificats(const QString &adresse, const QDateTime &maintenant, const TJournal &journal)
{
    if (!QDir().mkpath(DossierTls()))
        throw EOrmizan(EOrmizan::FichierCreation, QStringLiteral("Impossible de créer le dossier %1.").arg(DossierTls()));
    ServeurLocal::Attribuer(DossierTls(), 0755);
    CertificatsServeur::TPaire ac{Lu(FichierAutorite()), Lu(FichierCleAutorite())};
    if (ac.certificatPem.isEmpty() || ac.clePem.isEmpty()) {
        if (journal)
            journal(QStringLiteral("Création de l'autorité de certification de l'usine"));
        ac = CertificatsServeur::CreerAutorite(QStringLiteral("Autorité QUELTA ORMIZAN %1").arg(QSysInfo::machineHostName()),
                                               maintenant);
        Ecrit(FichierCleAutorite(), ac.clePem, 0600);
        Ecrit(FichierAutorite(), ac.certificatPem, 0644);
        QFile::remove(FichierCertificat());
    }
    const QByteArray actuel = Lu(FichierCertificat());
    const QStringList adresses = CertificatsServeur::AdressesCertificat(actuel);
    if (!actuel.isEmpty() && adresses.contains(adresse) && CertificatsServeur::SigneePar(actuel, ac.certificatPem)
        && !Lu(FichierCle()).isEmpty())
        return;
    if (journal)
        journal(QStringLiteral("Création du certificat du serveur pour %1").arg(adresse));
    QStringList noms{adresse};
    if (adresse != QLatin1String("127.0.0.1"))
        noms << QStringLiteral("127.0.0.1");
    const CertificatsServeur::TPaire serveur = CertificatsServeur::CreerCertificatServeur(ac, noms, NomsServeur(), maintenant);
    Ecrit(FichierCle(), serveur.clePem, 0600);
    // The chain: a workstation reads the authority from the handshake to show its fingerprint.
    Ecrit(FichierCertificat(), serveur.certificatPem + ac.certificatPem, 0644);
}

void Enregistrer(const TReseau &r)
{
    QByteArray t = "[RESEAU]\nActif=" + QByteArray(r.actif ? "1" : "0") + "\nAdresse=" + r.adresse.toLatin1()
                   + "\nPort=" + QByteArray::number(r.port) + "\nReseaux=" + r.reseaux.join(QLatin1Char(',')).toLatin1() + "\n";
    Ecrit(FichierReseau(), t, 0644);
}

bool Systemd() { return ::geteuid() == 0 && QFileInfo::exists(QStringLiteral("/run/systemd/system")); }

int Systemctl(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("systemctl"), args);
    return p.waitForStarted(10000) && p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Boot start: a unit that starts the local server (and its services) with the machine.
void InstallerDemarrageAuBoot(const TJournal &journal)
{
    if (!Systemd()) {
        if (journal)
            journal(QStringLiteral("Pas de systemd sur cette machine : démarrez le serveur au boot avec « ormizan-admin local start »."));
        return;
    }
    const QString admin = QCoreApplication::applicationFilePath();
    QByteArray unite = "[Unit]\nDescription=Serveur QUELTA ORMIZAN\nWants=network-online.target\n"
                       "After=network-online.target\n\n[Service]\nType=oneshot\nRemainAfterExit=yes\n";
    const QString dossier = qEnvironmentVariable("ORMIZAN_LOCAL_DIR");
    if (!dossier.isEmpty())
        unite += "Environment=\"ORMIZAN_LOCAL_DIR=" + dossier.toUtf8() + "\"\n";
    unite += "ExecStart=\"" + admin.toUtf8() + "\" local start\nExecStop=\"" + admin.toUtf8()
             + "\" local stop\nTimeoutStartSec=300\n\n[Install]\nWantedBy=multi-user.target\n";
    const QString chemin = QStringLiteral("/etc/systemd/system/") + QLatin1String(UNITE_SYSTEMD);
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(unite) != unite.size())
        throw EOrmizan(EOrmizan::FichierCreation, QStringLiteral("Impossible d'écrire %1.").arg(chemin));
    f.close();
    if (Systemctl({QStringLiteral("daemon-reload")}) != 0
        || Systemctl({QStringLiteral("enable"), QStringLiteral("--now"), QLatin1String(UNITE_SYSTEMD)}) != 0)
        Refus(QStringLiteral("systemd n'a pas accepté %1 : voyez « systemctl status %1 ».").arg(QLatin1String(UNITE_SYSTEMD)));
    if (journal)
        journal(QStringLiteral("Démarrage au boot : %1 activé").arg(QLatin1String(UNITE_SYSTEMD)));
}

void Redemarrer(const TJournal &journal)
{
    if (ServeurLocal::Etat().actif)
        ServeurLocal::Arreter(journal);
    ServeurLocal::Demarrer(journal);
}

} // namespace

QString DossierTls() { return ServeurLocal::Dossier() + QStringLiteral("/tls"); }
QString FichierAutorite() { return DossierTls() + QStringLiteral("/autorite.crt"); }
QString FichierCertificat() { return DossierTls() + QStringLiteral("/serveur.crt"); }
QString FichierCle() { return DossierTls() + QStringLiteral("/serveur.key"); }

TReseau Lire()
{
    TReseau r;
    if (!QFileInfo::exists(FichierReseau()))
        return r;
    QSettings s(FichierReseau(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("RESEAU"));
    r.actif = s.value(QStringLiteral("Actif")).toInt() == 1;
    r.adresse = s.value(QStringLiteral("Adresse")).toString();
    r.port = s.value(QStringLiteral("Port"), 5432).toInt();
    r.reseaux = s.value(QStringLiteral("Reseaux")).toStringList();
    if (r.reseaux.size() == 1)
        r.reseaux = r.reseaux.first().split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The file is read back through the same checks as the command line.
    try {
        if (r.actif) {
            r.adresse = AdresseCanonique(r.adresse);
            for (QString &n : r.reseaux)
                n = ReseauCanonique(n);
            if (r.port < 1 || r.port > 65535 || r.reseaux.isEmpty())
                r.actif = false;
        }
    } catch (const EOrmizan &) {
        r.actif = false;
    }
    return r;
}

bool TlsPresent() { return QFileInfo::exists(FichierCertificat()) && QFileInfo::exists(FichierCle()); }

QString AdresseCanonique(const QString &texte)
{
    int famille = 0;
    const QByteArray o = Octets(texte, famille);
    if (o.isEmpty())
        Refus(QStringLiteral("Adresse IP invalide : « %1 » (exemple : 192.168.1.10).").arg(texte));
    return Texte(o, famille);
}

QString ReseauCanonique(const QString &texte)
{
    const QString t = texte.trimmed();
    const qsizetype barre = t.indexOf(QLatin1Char('/'));
    int famille = 0;
    QByteArray o = Octets(barre < 0 ? t : t.left(barre), famille);
    const int max = famille == AF_INET6 ? 128 : 32;
    bool ok = barre < 0;
    const int longueur = barre < 0 ? max : t.mid(barre + 1).toInt(&ok);
    if (o.isEmpty() || !ok || longueur < 0 || longueur > max || (barre >= 0 && t.mid(barre + 1).contains(QLatin1Char('+'))))
        Refus(QStringLiteral("Réseau invalide : « %1 » (exemple : 192.168.1.0/24).").arg(texte));
    for (int bit = longueur; bit < max; ++bit)
        o[bit / 8] = char(uchar(o[bit / 8]) & ~(0x80 >> (bit % 8)));
    return Texte(o, famille) + QLatin1Char('/') + QString::number(longueur);
}

QByteArray Reglages(const TReseau &r, bool tls)
{
    QByteArray t = "listen_addresses = '127.0.0.1";
    if (r.actif && r.adresse != QLatin1String("127.0.0.1"))
        t += "," + r.adresse.toLatin1();
    t += "'\n";
    if (tls) {
        auto chemin = [](const QString &c) { return "'" + c.toUtf8().replace('\'', "''") + "'"; };
        t += "ssl = on\nssl_min_protocol_version = 'TLSv1.2'\nssl_cert_file = " + chemin(FichierCertificat())
             + "\nssl_key_file = " + chemin(FichierCle()) + "\n";
    }
    return t;
}

QByteArray TexteHba(const TReseau &r)
{
    // The socket is the server machine's own administration path (its folder is private).
    QByteArray t = "# Écrit par ormizan-admin à chaque démarrage : ne pas modifier à la main.\n"
                   "local all all trust\n";
    if (!r.actif)
        return t + "host all all 127.0.0.1/32 scram-sha-256\nhost all all ::1/128 scram-sha-256\n";
    // On the network: TLS and a SCRAM password only, from the allowed networks only.
    t += "hostssl all all 127.0.0.1/32 scram-sha-256\n";
    for (const QString &n : r.reseaux)
        t += "hostssl all all " + n.toLatin1() + " scram-sha-256\n";
    return t;
}

QString Activer(const TReseau &voulu, const QDateTime &maintenant, const TJournal &journal)
{
    TReseau r;
    r.actif = true;
    r.adresse = AdresseCanonique(voulu.adresse);
    r.port = voulu.port;
    if (r.port < 1 || r.port > 65535)
        Refus(QStringLiteral("Port invalide : %1 (1 à 65535).").arg(voulu.port));
    for (const QString &n : voulu.reseaux)
        if (!n.trimmed().isEmpty() && !r.reseaux.contains(ReseauCanonique(n)))
            r.reseaux << ReseauCanonique(n);
    if (r.reseaux.isEmpty())
        Refus(QStringLiteral("Indiquez au moins un réseau autorisé (--autoriser 192.168.1.0/24)."));
    if (!QDir().mkpath(ServeurLocal::Dossier()))
        throw EOrmizan(EOrmizan::FichierCreation, QStringLiteral("Impossible de créer le dossier %1.").arg(ServeurLocal::Dossier()));
    ServeurLocal::Attribuer(ServeurLocal::Dossier(), 0755);
    AssurerCertificats(r.adresse, maintenant, journal);
    Enregistrer(r);
    Redemarrer(journal);
    InstallerDemarrageAuBoot(journal);
    return EmpreintePem(Lu(FichierAutorite()));
}

void Desactiver(const TJournal &journal)
{
    TReseau r = Lire();
    r.actif = false;
    Enregistrer(r);
    if (ServeurLocal::Etat().initialise)
        Redemarrer(journal);
}

QStringList Etat()
{
    const TReseau r = Lire();
    QStringList l;
    l << QStringLiteral("Réseau : %1").arg(r.actif ? QStringLiteral("activé") : QStringLiteral("désactivé (socket et 127.0.0.1 seulement)"));
    if (r.actif) {
        l << QStringLiteral("Adresse : %1").arg(r.adresse);
        l << QStringLiteral("Port : %1").arg(r.port);
        l << QStringLiteral("Réseaux autorisés : %1").arg(r.reseaux.join(QStringLiteral(", ")));
    }
    const QString empreinte = EmpreintePem(Lu(FichierAutorite()));
    l << QStringLiteral("Empreinte SHA-256 de l'autorité : %1").arg(empreinte.isEmpty() ? QStringLiteral("aucune autorité") : empreinte);
    const ServeurLocal::TEtat e = ServeurLocal::Etat();
    if (!e.actif) {
        l << QStringLiteral("Serveur : %1").arg(e.initialise ? QStringLiteral("arrêté") : QStringLiteral("non créé"));
        return l;
    }
    PGconn *c = ServeurLocal::ConnexionAdministration(e.port, QStringLiteral("postgres"));
    auto fermer = qScopeGuard([c] { PQfinish(c); });
    l << QStringLiteral("TLS du serveur : %1").arg(ValeurPg(c, "SELECT current_setting('ssl')") == QLatin1String("on")
                                                       ? QStringLiteral("actif") : QStringLiteral("inactif"));
    const QString sessions = ValeurPg(
        c, "SELECT coalesce(string_agg(format('  %s sur %s depuis %s : %s', a.usename, coalesce(a.datname, '-'), "
           "coalesce(host(a.client_addr), 'la socket locale'), "
           "CASE WHEN s.ssl THEN 'chiffrée (' || s.version || ', ' || s.cipher || ')' "
           "WHEN a.client_addr IS NULL THEN 'socket locale' ELSE 'NON CHIFFRÉE' END), E'\\n' ORDER BY a.pid), '') "
           "FROM pg_stat_activity a JOIN pg_stat_ssl s ON s.pid = a.pid "
           "WHERE a.backend_type = 'client backend' AND a.pid <> pg_backend_pid()");
    l << QStringLiteral("Sessions :");
    if (sessions.isEmpty())
        l << QStringLiteral("  aucune");
    else
        l << sessions.split(QLatin1Char('\n'));
    return l;
}

} // namespace ReseauServeur
