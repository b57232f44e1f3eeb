#include "ui/VerificationLigne.h"
#include "ui/Messages.h"

bool LigneToujoursValable(const TLigneCapturee &ligne, const TJeuDonnees &frais)
{
    switch (ligne.Comparer(frais)) {
    case TLigneCapturee::Inchangee: return true;
    case TLigneCapturee::Disparue:
        Attention(QStringLiteral("Cet enregistrement n'existe plus : il a été annulé ou retiré sur un autre poste "
                                 "pendant votre saisie. Rien n'a été enregistré."));
        return false;
    case TLigneCapturee::Modifiee:
        return Confirmer(QStringLiteral("Cet enregistrement a été modifié sur un autre poste pendant votre saisie : "
                                        "la liste montre maintenant ses nouvelles valeurs.\n\n"
                                        "Appliquer quand même votre modification ?"));
    }
    return false;
}
