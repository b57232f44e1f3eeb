// Trust of servers in the login dialog: the question asked the first time a server's
// authority is seen, and the maintenance command that forgets an approved authority.
#include "connection/MemoireConnexion.h"
#include "connection/ecrans/U_Connecter.h"
#include "data/AdresseServeur.h"
#include "data/ConfianceServeur.h"
#include "data/EmpreinteCertificat.h"
#include "data/U_Data1.h"
#include "ui/Messages.h"

#include <QScopeGuard>

bool TF_Connecter::ApprouverServeur(const EServeurNonApprouve &e)
{
    TMemoireConnexion m = Memoire();
    if (m.Autorite(e.Serveur()).Empreinte == e.Empreinte())
        return true; // approved meanwhile (an earlier question)
    const QString cle = e.Serveur().trimmed().toCaseFolded() + QLatin1Char('|') + e.Empreinte();
    if (FQuestionEnCours || FNonApprouves.contains(cle))
        return false;
    FQuestionEnCours = true;
    const auto fin = qScopeGuard([this] { FQuestionEnCours = false; });
    const bool oui = ConfirmerCode(
        QStringLiteral("Le serveur « %1 » n'est pas encore connu de ce poste. Il présente une autorité de certification "
                       "dont voici l'empreinte SHA-256 :")
            .arg(e.Serveur()),
        EmpreinteLisible(e.Empreinte()),
        QStringLiteral("Comparez-la, groupe par groupe, avec celle qu'affiche « ormizan-admin reseau etat » sur le serveur "
                       "(demandez-la à l'administrateur). Identique : répondez Oui, ce poste fera confiance à ce serveur et "
                       "le vérifiera à chaque connexion. Différente : répondez Non et prévenez l'administrateur, un autre "
                       "ordinateur se fait peut-être passer pour le serveur.\n\nFaire confiance à ce serveur ?"));
    if (!oui) {
        FNonApprouves.insert(cle);
        return false;
    }
    m.ApprouverAutorite(e.Serveur(), e.Pem());
    return true;
}

void TF_Connecter::OublierAutorite()
{
    const QString serveur = ServerIP();
    if (serveur.isEmpty())
        return;
    if (AnalyserServeur(serveur).local)
        return Info(QStringLiteral("Le serveur local « . » est vérifié avec sa propre autorité : rien à oublier sur ce poste."));
    const QString deploiement = FichierAutoriteDeploiement();
    if (!deploiement.isEmpty())
        return Info(QStringLiteral("L'autorité des serveurs est fixée par le réglage de déploiement [SQL] AutoriteServeur "
                                   "(%1) : rien à oublier sur ce poste.")
                        .arg(deploiement));
    TMemoireConnexion m = Memoire();
    const TAutoriteApprouvee a = m.Autorite(serveur);
    if (a.Vide())
        return Info(QStringLiteral("Aucune autorité n'est approuvée sur ce poste pour le serveur « %1 ».").arg(serveur));
    if (!ConfirmerCode(QStringLiteral("Oublier l'autorité approuvée sur ce poste pour le serveur « %1 », d'empreinte SHA-256 :")
                           .arg(serveur),
                       EmpreinteLisible(a.Empreinte),
                       QStringLiteral("La prochaine connexion à ce serveur demandera de nouveau de vérifier l'empreinte de "
                                      "son autorité.\n\nOublier cette autorité ?")))
        return;
    m.OublierAutorite(serveur);
    // The connection verified with the forgotten authority is closed; the server is asked again.
    if (TData1 *d = Data1(); d && d->Parametres().Serveur.trimmed().compare(serveur, Qt::CaseInsensitive) == 0)
        d->Deconnecter();
    FNonApprouves.clear();
    DisableLogin();
    StartDiscovery(serveur);
}
