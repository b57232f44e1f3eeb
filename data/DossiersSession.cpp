#include "data/DossiersSession.h"
#include "data/U_Data1.h"

int OuvrirDossierCourant(TData1 &d)
{
    PJeuDonnees r = d.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Ouvrir_Dossier_Courant()"));
    return r->NbLignes() > 0 ? VarEntier(r->Valeur(0, QStringLiteral("id")), 0) : 0;
}

int DossierDuPosteEnCours(TData1 &d)
{
    return VarEntier(d.Valeur(QStringLiteral("SELECT d.id FROM dbo.dossiers_production d JOIN dbo.postes p ON p.id = d.poste_id "
                                             "CROSS JOIN dbo.F_Contexte_Poste(dbo.F_Maintenant()) c "
                                             "WHERE d.date_operationnelle = c.date_operationnelle AND p.code = c.poste_code")),
                     0);
}

int OuvrirDossierDe(TData1 &d, const QDate &date, const QString &poste)
{
    PJeuDonnees r = d.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Ouvrir_Dossier(:p0, :p1)"), {DateSQL(date), poste});
    return r->NbLignes() > 0 ? VarEntier(r->Valeur(0, QStringLiteral("id")), 0) : 0;
}

int DossierDe(TData1 &d, const QDate &date, const QString &poste)
{
    return VarEntier(d.Valeur(QStringLiteral("SELECT d.id FROM dbo.dossiers_production d JOIN dbo.postes p ON p.id = d.poste_id "
                                             "WHERE d.date_operationnelle = :p0 AND p.code = :p1"),
                              {DateSQL(date), poste}),
                     0);
}

bool LireEnteteDossier(TData1 &d, int id, TEnteteDossier &entete)
{
    PJeuDonnees r = d.Ouvrir(QStringLiteral("SELECT date_operationnelle, poste FROM dbo.V_Dossiers WHERE id = :p0"), {id});
    if (r->NbLignes() == 0)
        return false;
    entete = {r->Valeur(0, 0).toDate(), r->Valeur(0, 1).toString()};
    return true;
}
