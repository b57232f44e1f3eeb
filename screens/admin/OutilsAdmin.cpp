#include "screens/admin/OutilsAdmin.h"
#include "ui/Grille.h"
#include "ui/GrilleParties.h"
#include "core/Requete.h"

TRequete *RequeteEcran(QObject *parent, const QString &sql, std::function<TParametres()> parametres)
{
    return new TRequete(parent, [sql, parametres]() -> TJeuDonnees {
        PJeuDonnees jeu = Data1()->Ouvrir(sql, parametres ? parametres() : TParametres());
        return std::move(*jeu);
    });
}

// The grid shows its footer again after each reload: a height of zero keeps it out of sight.
void SansPied(TVueGrille *vue) { vue->Grille()->Pied()->setMaximumHeight(0); }

void SansBoiteGroupes(TVueGrille *vue) { vue->Grille()->DefinirParties(false, vue->Grille()->AvecPied()); }

int LigneFocalisee(TVueGrille *vue)
{
    if (!vue || !vue->Modele()->Requete() || !vue->Modele()->Requete()->EstOuverte())
        return -1;
    return vue->LigneCourante();
}

QVariant ValeurCourante(TVueGrille *vue, const QString &champ)
{
    const int ligne = LigneFocalisee(vue);
    if (ligne < 0)
        return QVariant();
    return vue->Modele()->Jeu().Valeur(ligne, champ);
}
