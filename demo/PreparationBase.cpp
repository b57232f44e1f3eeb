#include "demo/PreparationBase.h"
#include "base/Erreurs.h"
#include "data/Installation.h"
#include "data/Proprietaire.h"
#include "data/RequetePg.h"


namespace {

// First value of the first row of a parameterised statement ("" when none); throws on error.
QString Valeur(PGconn *c, const char *sql, const QByteArray &param = QByteArray())
{
    return ValeurPg(c, sql, param.isNull() ? QList<QByteArray>() : QList<QByteArray>{param});
}

// Drops `base` as its owner role (the software's login owns no database).
void Supprimer(const TParametresConnexion &p, const QString &base)
{
    const TConnexionPg c(OuvrirConnexionProprietaire(p, QStringLiteral("postgres")));
    ExecuterPg(c, "DROP DATABASE IF EXISTS " + IdentifiantPg(c, base) + " WITH (FORCE)");
}

} // namespace

void RefuserBaseProduction(const QString &base)
{
    if (base.trimmed().compare(QLatin1String("ORMIZAN"), Qt::CaseInsensitive) == 0)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("La base de production « ORMIZAN » ne reçoit jamais de données "
                                                       "de démonstration ni d'essai : choisissez une autre base (--base)."));
}

EEtatBase EtatBase(const TParametresConnexion &p, const QString &base)
{
    {
        const TConnexionPg c(OuvrirConnexionPg(p, QStringLiteral("postgres"), 0));
        if (Valeur(c, "SELECT 1 FROM pg_database WHERE datname = $1", base.toUtf8()).isEmpty())
            return EEtatBase::Absente;
    }
    const TConnexionPg c(OuvrirConnexionPg(p, base, 0));
    if (Valeur(c, "SELECT coalesce(to_regclass('dbo.dossiers_production')::text, '')").isEmpty())
        return EEtatBase::NonInstallee;
    const QString utilisee = Valeur(c, "SELECT EXISTS (SELECT 1 FROM dbo.dossiers_production)"
                                       " OR EXISTS (SELECT 1 FROM dbo.stock_journees)"
                                       " OR EXISTS (SELECT 1 FROM dbo.expeditions)"
                                       " OR (SELECT count(*) FROM dbo.utilisateurs) > 1");
    return utilisee == QLatin1String("t") ? EEtatBase::Remplie : EEtatBase::Vide;
}

void PreparerBaseVide(const TParametresConnexion &p, const QString &base, bool remplacer, const QString &mdpAdmin)
{
    RefuserBaseProduction(base);
    EEtatBase etat = EtatBase(p, base);
    if (etat == EEtatBase::Remplie && !remplacer)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("La base « %1 » contient déjà des données : elle n'est remplie "
                                                       "que vide (--remplacer pour la recréer).")
                                            .arg(base));
    // Recreated whole, so that the administrator's password is again the installation's.
    if (remplacer && (etat == EEtatBase::Remplie || etat == EEtatBase::Vide)) {
        Supprimer(p, base);
        etat = EEtatBase::Absente;
    }
    if (etat == EEtatBase::Absente || etat == EEtatBase::NonInstallee)
        InstallerBase(p.Serveur, base, p.AuthWindows, p.Utilisateur, p.MotDePasse, mdpAdmin);
}
