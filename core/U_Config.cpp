#include "core/U_Config.h"
#include "base/Deploiement.h"
#include "base/FichierIni.h"
#include "base/Erreurs.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
const QString SERVEUR = QStringLiteral("SERVEUR");
const QString SESSION = QStringLiteral("SESSION");

// Mask applied to the character at 1-based position i.
ushort Masque(int i)
{
    const int m = qMax(1, Deploiement::ModuloBrouillage());
    return ushort((i % m) + Deploiement::AjoutBrouillage());
}
} // namespace

TConfig &Config()
{
    static TConfig config;
    return config;
}

QString CheminConfig()
{
    const QString exe = QCoreApplication::applicationFilePath();
    const QFileInfo fi(exe);
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".ini");
}

QString Brouiller(const QString &clair)
{
    QString r;
    r.reserve(clair.size() * 4);
    for (int i = 0; i < clair.size(); ++i) {
        const ushort code = clair.at(i).unicode() ^ Masque(i + 1);
        r += QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
    }
    return r;
}

QString Debrouiller(const QString &brouille)
{
    QString r;
    for (int g = 1; g * 4 <= brouille.size(); ++g) {
        bool ok = false;
        uint v = brouille.mid((g - 1) * 4, 4).toUInt(&ok, 16);
        if (!ok)
            v = 0;
        r += QChar(ushort((v ^ Masque(g)) & 0xFFFF));
    }
    return r;
}

void TConfig::ChargerDepuis(const QString &chemin)
{
    const TFichierIni ini = TFichierIni::Lire(chemin);
    Serveur = ini.Valeur(SERVEUR, QStringLiteral("Serveur"), QStringLiteral("."));
    Base = ini.Valeur(SERVEUR, QStringLiteral("Base"), QStringLiteral("ORMIZAN"));
    AuthWindows = ini.Valeur(SERVEUR, QStringLiteral("AuthWindows"), QStringLiteral("0")).trimmed() == QLatin1String("1");
    UtilisateurSQL = ini.Valeur(SERVEUR, QStringLiteral("Utilisateur"), Deploiement::UtilisateurSql());
    const QString cle = ini.Valeur(SERVEUR, QStringLiteral("Cle"), Brouiller(Deploiement::MotDePasseSql()));
    MotDePasseSQL = Debrouiller(cle);
    Historique = ini.Valeur(SERVEUR, QStringLiteral("Historique"), QStringLiteral("."));
    DernierLogin = ini.Valeur(SESSION, QStringLiteral("DernierLogin"));
    Langue = ini.Valeur(SESSION, QStringLiteral("Langue"), QStringLiteral("FR"));
}

void TConfig::EnregistrerVers(const QString &chemin) const
{
    // A line break inside a value would write other keys into the file: refused before
    // anything is written, the file stays as it was.
    const QList<QPair<QString, QString>> valeurs{
        {QStringLiteral("Serveur"), Serveur},           {QStringLiteral("Base"), Base},
        {QStringLiteral("Utilisateur"), UtilisateurSQL}, {QStringLiteral("Mot de passe"), MotDePasseSQL},
        {QStringLiteral("Historique"), Historique},     {QStringLiteral("Dernier identifiant"), DernierLogin},
        {QStringLiteral("Langue"), Langue}};
    for (const auto &v : valeurs)
        if (v.second.contains(QLatin1Char('\r')) || v.second.contains(QLatin1Char('\n')))
            throw EOrmizan(EOrmizan::Autre, QStringLiteral("Configuration non enregistrée : la valeur « %1 » contient un "
                                                           "retour à la ligne.").arg(v.first));
    // Keys written in their fixed order; keys of other sections already in the file are kept.
    TFichierIni ini;
    ini.Ecrire(SERVEUR, QStringLiteral("Serveur"), Serveur);
    ini.Ecrire(SERVEUR, QStringLiteral("Base"), Base);
    ini.Ecrire(SERVEUR, QStringLiteral("AuthWindows"), AuthWindows ? QStringLiteral("1") : QStringLiteral("0"));
    ini.Ecrire(SERVEUR, QStringLiteral("Utilisateur"), UtilisateurSQL);
    ini.Ecrire(SERVEUR, QStringLiteral("Cle"), Brouiller(MotDePasseSQL));
    ini.Ecrire(SERVEUR, QStringLiteral("Historique"), Historique);
    ini.Ecrire(SESSION, QStringLiteral("DernierLogin"), DernierLogin);
    ini.Ecrire(SESSION, QStringLiteral("Langue"), Langue);
    TFichierIni complet = ini;
    complet.Fusionner(TFichierIni::Lire(chemin));
    complet.Fusionner(ini);
    QString erreur;
    if (!complet.Enregistrer(chemin, true, &erreur))
        throw EOrmizan(EOrmizan::FichierCreation,
                       QStringLiteral("Impossible d'écrire le fichier de configuration %1 : %2").arg(chemin, erreur));
}

void TConfig::Charger() { ChargerDepuis(CheminConfig()); }
void TConfig::Enregistrer() const { EnregistrerVers(CheminConfig()); }

TOptionsLigne AnalyserLigneCommande(const QStringList &arguments)
{
    TOptionsLigne o;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a.size() > 1 && (a.startsWith(QLatin1Char('-')) || a.startsWith(QLatin1Char('/'))))
            o.Commutateurs << a.mid(1).toLower();
    }
    o.SelfTest = o.A(QStringLiteral("selftest"));
    if (o.SelfTest) {
        if (o.A(QStringLiteral("ar")))
            o.Langue = QStringLiteral("AR");
        else if (o.A(QStringLiteral("fa")))
            o.Langue = QStringLiteral("FA");
    }
    return o;
}
