#include "connection/ecrans/ChangementMotDePasse.h"
#include "base/Erreurs.h"
#include "data/U_Data1.h"
#include "ui/Dialogue.h"
#include "ui/Messages.h"

bool DemanderChangementMotDePasse(bool APremiereConnexion)
{
    TData1 *d = Data1();
    if (!d)
        return false;
    const QString explication =
        APremiereConnexion ? QStringLiteral("Première connexion : choisissez votre mot de passe personnel (4 caractères minimum).")
                           : QStringLiteral("Changement du mot de passe de ") + d->NomComplet + QLatin1Char('.');
    QVector<TChamp> champs = {Champ(QStringLiteral("Mot de passe actuel"), gcMotDePasse, QVariant(), true),
                              Champ(QStringLiteral("Nouveau mot de passe"), gcMotDePasse, QVariant(), true),
                              Champ(QStringLiteral("Confirmation"), gcMotDePasse, QVariant(), true)};
    while (Dialogue(QStringLiteral("Mot de passe"), champs, explication, 460)) {
        const QString actuel = champs.at(0).Valeur.toString();
        const QString nouveau = champs.at(1).Valeur.toString();
        if (nouveau != champs.at(2).Valeur.toString()) {
            Attention(QStringLiteral("La confirmation ne correspond pas au nouveau mot de passe."));
        } else {
            try {
                d->Executer(QStringLiteral("SELECT dbo.P_Changer_Mot_De_Passe(:p0, :p1)"), {actuel, nouveau});
                d->MotDePasseChange(nouveau);
                Info(QStringLiteral("Mot de passe modifié."));
                return true;
            } catch (const std::exception &e) {
                Erreur(MessageErreur(e));
            }
        }
        // Unattended (self-test), the dialog would come back with the same values forever.
        if (ModeAutoTest())
            return false;
    }
    return false;
}
