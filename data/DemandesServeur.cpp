#include "data/DemandesServeur.h"
#include "base/Erreurs.h"
#include "data/RequetePg.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <libpq-fe.h>

namespace {

// How often a workstation reads the progress of its request.
constexpr int INTERVALLE_SUIVI_MS = 200;

} // namespace

QString MessageServiceAbsent()
{
    return QStringLiteral("Le service des sauvegardes du serveur ne répond pas : la demande n'a pas été prise en charge "
                          "après %1 secondes.\r\nVérifiez sur le serveur que le service tourne : il démarre avec le "
                          "serveur (« ormizan-admin local start ») et écrit son journal dans service-sauvegardes.log, "
                          "dans le dossier du serveur.")
        .arg(DELAI_PRISE_DEMANDE_S);
}

TDemandeServeur DemanderAuServeur(TData1 &d, const QString &type, const QString &parametre)
{
    if (!d.Connexion())
        throw EBaseDonnees(QStringLiteral("08003"), QStringLiteral("Aucune connexion au serveur."), QString(),
                           EBaseDonnees::ServeurParti);
    const QVariant id = d.Valeur(QStringLiteral("SELECT dbo.P_Demande_Serveur(:p0, :p1)"),
                                 {type, parametre.isEmpty() ? QVariant() : QVariant(parametre)});
    return {d.Parametres(), QString::fromUtf8(PQdb(d.Connexion())), id.toInt()};
}

QString AttendreDemande(const TDemandeServeur &demande, const TSuiviDemande &suivi)
{
    const TConnexionPg c(OuvrirConnexionPg(demande.Parametres, demande.Base, 30000));
    QString derniere;
    int dernierPourcent = -2;
    for (;;) {
        const QString texte = ValeurPg(c,
                                       "SELECT json_build_object('etat', etat, 'pourcentage', pourcentage, 'etape', etape, "
                                       "'resultat', resultat, 'message', message, 'silence', silence_s)::text "
                                       "FROM dbo.V_Demandes_Serveur WHERE id = $1",
                                       {QByteArray::number(demande.Id)});
        const QJsonObject o = QJsonDocument::fromJson(texte.toUtf8()).object();
        const QString etat = o.value(QStringLiteral("etat")).toString();
        const int silence = o.value(QStringLiteral("silence")).toInt();
        if (etat.isEmpty())
            throw EOrmizan(EOrmizan::Interne, QStringLiteral("Demande %1 introuvable sur le serveur.").arg(demande.Id));
        if (etat == QLatin1String("REUSSIE"))
            return o.value(QStringLiteral("resultat")).toString();
        if (etat == QLatin1String("ECHEC"))
            throw EOrmizan(EOrmizan::Autre, o.value(QStringLiteral("message")).toString());
        if (etat == QLatin1String("EN_ATTENTE") && silence > DELAI_PRISE_DEMANDE_S)
            throw EOrmizan(EOrmizan::Autre, MessageServiceAbsent());
        if (etat == QLatin1String("EN_COURS")) {
            if (silence > DELAI_SILENCE_SERVICE_S)
                throw EOrmizan(EOrmizan::Autre,
                               QStringLiteral("Le service des sauvegardes du serveur s'est arrêté pendant le travail "
                                              "(aucune nouvelle depuis %1 secondes). Consultez son journal "
                                              "service-sauvegardes.log dans le dossier du serveur.")
                                   .arg(silence));
            const QString etape = o.value(QStringLiteral("etape")).toString();
            const QJsonValue p = o.value(QStringLiteral("pourcentage"));
            const int pourcent = p.isNull() ? -1 : p.toInt();
            if (suivi && !etape.isEmpty() && (etape != derniere || pourcent != dernierPourcent))
                suivi(etape, pourcent);
            derniere = etape;
            dernierPourcent = pourcent;
        }
        QThread::msleep(INTERVALLE_SUIVI_MS);
    }
}

QString ExecuterDemande(TData1 &d, const QString &type, const QString &parametre, const TSuiviDemande &suivi)
{
    return AttendreDemande(DemanderAuServeur(d, type, parametre), suivi);
}
