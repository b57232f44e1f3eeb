#include "data/PipelinePg.h"
#include "base/Erreurs.h"
#include "data/Parametres.h"

#include <QScopeGuard>
#include <libpq-fe.h>
#include <optional>

namespace {

// Rows of a successful result, every value as text.
TLignesPg Lignes(const PGresult *r)
{
    TLignesPg l;
    const int nbColonnes = PQnfields(r), nbLignes = PQntuples(r);
    for (int k = 0; k < nbColonnes; ++k)
        l.colonnes << QString::fromUtf8(PQfname(r, k));
    l.lignes.reserve(nbLignes);
    for (int i = 0; i < nbLignes; ++i) {
        QStringList ligne;
        ligne.reserve(nbColonnes);
        for (int k = 0; k < nbColonnes; ++k)
            ligne << QString::fromUtf8(PQgetvalue(r, i, k), PQgetlength(r, i, k));
        l.lignes << ligne;
    }
    return l;
}

bool Reussi(const PGresult *r)
{
    const ExecStatusType st = PQresultStatus(r);
    return st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK;
}

// Statement text and parameter values ready for libpq; throws when the counts differ.
struct TEnvoi {
    TSqlTraduit sql;
    TValeursPg p;

    TEnvoi(const QString &texte, const QVariantList &params)
        : sql(TraduireParametres(texte)), p(ValeursParametres(sql, params))
    {
    }
};

} // namespace

TPipelinePg::TPipelinePg(const TParametresConnexion &p, const QString &base) : FConn(OuvrirConnexionPg(p, base, 0))
{
}

TPipelinePg::~TPipelinePg()
{
    // Statements already sent run to their end, so that what was written does not depend
    // on when the connection closed.
    try {
        while (!FPerdue && FNbInstructions > 0) {
            try {
                Recevoir();
            } catch (const EBaseDonnees &e) {
                if (e.nature() == EBaseDonnees::ServeurParti)
                    break;
            }
        }
    } catch (...) {
        // closing goes on whatever happened
    }
    PQfinish(FConn);
}

void TPipelinePg::Verifier() const
{
    if (FPerdue)
        throw EBaseDonnees(QStringLiteral("08003"), QStringLiteral("La connexion au serveur est perdue."),
                           QString(), EBaseDonnees::ServeurParti);
}

void TPipelinePg::Perdre(const EBaseDonnees &e)
{
    FPerdue = true;
    FAttendus.clear();
    FNbInstructions = 0;
    FSynchroDue = false;
    throw e;
}

void TPipelinePg::Envoyer(const QString &sql, const QVariantList &params)
{
    Verifier();
    const TEnvoi e(sql, params);
    if (PQpipelineStatus(FConn) == PQ_PIPELINE_OFF && !PQenterPipelineMode(FConn))
        throw ErreurPg(FConn, nullptr);
    if (!PQsendQueryParams(FConn, e.sql.texte.constData(), int(e.p.valeurs.size()), nullptr, e.p.valeurs.constData(),
                           nullptr, nullptr, 0))
        Perdre(ErreurPg(FConn, nullptr));
    FAttendus.push_back(Attendu::Instruction);
    ++FNbInstructions;
    FSynchroDue = true;
}

void TPipelinePg::Synchroniser()
{
    Verifier();
    if (PQpipelineStatus(FConn) == PQ_PIPELINE_OFF && !PQenterPipelineMode(FConn))
        throw ErreurPg(FConn, nullptr);
    if (!PQpipelineSync(FConn))
        Perdre(ErreurPg(FConn, nullptr));
    FAttendus.push_back(Attendu::Synchro);
    FSynchroDue = false;
}

void TPipelinePg::EnvoyerSeul(const QString &sql, const QVariantList &params)
{
    Envoyer(sql, params);
    Synchroniser();
}

void TPipelinePg::RecevoirSynchro()
{
    PGresult *r = PQgetResult(FConn);
    auto liberer = qScopeGuard([r] { PQclear(r); });
    if (!r || PQresultStatus(r) != PGRES_PIPELINE_SYNC)
        Perdre(ErreurPg(FConn, r));
    FAttendus.pop_front();
}

TLignesPg TPipelinePg::Recevoir()
{
    Verifier();
    if (FNbInstructions == 0)
        throw EOrmizan(EOrmizan::Interne, QStringLiteral("Aucune réponse du serveur n'est attendue."));
    // The server answers a statement once a synchronisation point follows it.
    if (FSynchroDue)
        Synchroniser();
    while (FAttendus.front() == Attendu::Synchro)
        RecevoirSynchro();
    PGresult *r = PQgetResult(FConn);
    if (!r)
        Perdre(ErreurPg(FConn, nullptr));
    FAttendus.pop_front();
    --FNbInstructions;
    TLignesPg lignes;
    std::optional<EBaseDonnees> erreur;
    {
        auto liberer = qScopeGuard([r] { PQclear(r); });
        if (Reussi(r))
            lignes = Lignes(r);
        else if (PQresultStatus(r) == PGRES_PIPELINE_ABORTED)
            erreur = EBaseDonnees(QStringLiteral("25P02"),
                                  QStringLiteral("Instruction non exécutée : une instruction précédente du même lot a "
                                                 "été refusée."),
                                  QString());
        else
            erreur = ErreurPg(FConn, r);
    }
    if (erreur && erreur->nature() == EBaseDonnees::ServeurParti)
        Perdre(*erreur);
    // End of this statement's results, then the synchronisation points that follow it.
    while (PGresult *x = PQgetResult(FConn))
        PQclear(x);
    while (!FAttendus.empty() && FAttendus.front() == Attendu::Synchro)
        RecevoirSynchro();
    if (erreur)
        throw *erreur;
    return lignes;
}

void TPipelinePg::QuitterPipeline()
{
    Verifier();
    if (PQpipelineStatus(FConn) == PQ_PIPELINE_OFF)
        return;
    if (FNbInstructions > 0)
        throw EOrmizan(EOrmizan::Interne,
                       QStringLiteral("Des réponses du serveur sont encore attendues : le mode pipeline reste actif."));
    while (!FAttendus.empty())
        RecevoirSynchro();
    if (!PQexitPipelineMode(FConn))
        throw ErreurPg(FConn, nullptr);
}

TLignesPg TPipelinePg::Executer(const QString &sql, const QVariantList &params)
{
    QuitterPipeline();
    const TEnvoi e(sql, params);
    PGresult *r = PQexecParams(FConn, e.sql.texte.constData(), int(e.p.valeurs.size()), nullptr, e.p.valeurs.constData(),
                               nullptr, nullptr, 0);
    auto liberer = qScopeGuard([r] { PQclear(r); });
    if (!Reussi(r)) {
        const EBaseDonnees erreur = ErreurPg(FConn, r);
        if (erreur.nature() == EBaseDonnees::ServeurParti)
            Perdre(erreur);
        throw erreur;
    }
    return Lignes(r);
}
