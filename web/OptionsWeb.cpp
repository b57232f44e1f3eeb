#include "web/OptionsWeb.h"
#include "data/ReseauServeur.h"

QString AideWeb()
{
    return QStringLiteral(
        "Usage : ormizan-web --server HOTE[:PORT] --base NOM --ecoute IP:PORT\n"
        "                   [--certificat FICHIER.pem --cle FICHIER.pem] [--inactivite SECONDES]\n"
        "\n"
        "Sert le tableau de bord en HTTPS aux navigateurs du réseau de l'usine, en lecture seule.\n"
        "  --server HOTE[:PORT]     serveur de la base (par défaut celui de ormizan.ini, sinon « . »)\n"
        "  --base NOM               base de données (par défaut celle de ormizan.ini)\n"
        "  --ecoute IP:PORT         adresse et port d'écoute, par exemple 192.168.1.10:8443\n"
        "  --certificat FICHIER     certificat HTTPS (PEM) ; par défaut tls/serveur.crt du serveur local\n"
        "  --cle FICHIER            clé privée du certificat (PEM) ; par défaut tls/serveur.key\n"
        "  --inactivite SECONDES    fin d'une session inutilisée (1800 par défaut)\n"
        "\n"
        "Le mot de passe du compte SQL du logiciel vient des réglages de déploiement (ou de\n"
        "ormizan.ini), ou de la variable ORMIZAN_SQL_PASSWORD.\n");
}

QString LireOptionsWeb(const QStringList &arguments, const TParametresConnexion &config, const QString &motDePasseEnv,
                       TOptionsWeb &options)
{
    options = TOptionsWeb();
    options.Connexion = config;
    if (!motDePasseEnv.isEmpty())
        options.Connexion.MotDePasse = motDePasseEnv;
    QString ecoute;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (i + 1 >= arguments.size())
            return QStringLiteral("Option inconnue ou sans valeur : %1").arg(a);
        const QString v = arguments.at(++i);
        if (a == QLatin1String("--server"))
            options.Connexion.Serveur = v;
        else if (a == QLatin1String("--base"))
            options.Connexion.Base = v;
        else if (a == QLatin1String("--ecoute"))
            ecoute = v;
        else if (a == QLatin1String("--certificat"))
            options.Certificat = v;
        else if (a == QLatin1String("--cle"))
            options.Cle = v;
        else if (a == QLatin1String("--inactivite")) {
            bool ok = false;
            options.InactiviteS = v.toInt(&ok);
            if (!ok || options.InactiviteS < 1)
                return QStringLiteral("--inactivite attend un nombre de secondes positif : %1").arg(v);
        } else
            return QStringLiteral("Option inconnue : %1").arg(a);
    }
    if (ecoute.isEmpty())
        return QStringLiteral("--ecoute IP:PORT est obligatoire.");
    // "IP:PORT", the IPv6 address in brackets ("[::1]:8443")
    const qsizetype deuxPoints = ecoute.lastIndexOf(QLatin1Char(':'));
    QString ip = deuxPoints > 0 ? ecoute.left(deuxPoints) : QString();
    if (ip.startsWith(QLatin1Char('[')) && ip.endsWith(QLatin1Char(']')))
        ip = ip.mid(1, ip.size() - 2);
    bool ok = false;
    const int port = deuxPoints > 0 ? ecoute.mid(deuxPoints + 1).toInt(&ok) : 0;
    if (!options.Adresse.setAddress(ip) || !ok || port < 1 || port > 65535)
        return QStringLiteral("--ecoute attend une adresse IP et un port, par exemple 192.168.1.10:8443 : %1").arg(ecoute);
    options.Port = quint16(port);
    if (options.Certificat.isEmpty() != options.Cle.isEmpty())
        return QStringLiteral("--certificat et --cle vont ensemble.");
    if (options.Certificat.isEmpty()) {
        options.Certificat = ReseauServeur::FichierCertificat();
        options.Cle = ReseauServeur::FichierCle();
    }
    if (options.Connexion.Serveur.isEmpty())
        options.Connexion.Serveur = QStringLiteral(".");
    if (options.Connexion.Base.isEmpty())
        return QStringLiteral("--base NOM est obligatoire.");
    return QString();
}
