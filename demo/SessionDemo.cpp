#include "demo/SessionDemo.h"
#include "base/Erreurs.h"

#include <QRegularExpression>

namespace {

// Calls travelling at once on one connection; beyond, the answers are collected first
// (the server never blocks on a full socket while the client is still sending).
constexpr size_t EnVolMax = 64;

// Name of the procedure a statement calls ("P_Ouvrir_Dossier"), for the counts.
QString NomProcedure(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("dbo\\.(P_[A-Za-z_]+)"));
    const QRegularExpressionMatch m = re.match(sql);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("lecture");
}

// Answer of one statement run by `instruction`: its rows, or the server's refusal; a lost
// server, which no generation survives, and errors without SQLSTATE are thrown on.
template <class F> TReponse Reponse(F &&instruction)
{
    TReponse rep;
    try {
        TLignesPg l = instruction();
        rep.ok = true;
        rep.colonnes = std::move(l.colonnes);
        rep.lignes = std::move(l.lignes);
    } catch (const EBaseDonnees &e) {
        if (e.nature() == EBaseDonnees::ServeurParti || e.EtatSql().isEmpty())
            throw;
        rep.etat = e.EtatSql();
        rep.message = e.MessageServeur();
    }
    return rep;
}

} // namespace

QString TReponse::Texte(const QString &colonne, int ligne) const
{
    const int c = int(colonnes.indexOf(colonne));
    if (c < 0 || ligne >= NbLignes())
        return QString();
    return lignes.at(ligne).at(c);
}

int TReponse::Entier(const QString &colonne, int ligne) const { return Texte(colonne, ligne).toInt(); }

void TBilanAppels::Inattendu(const TRefus &r)
{
    ++inattendus;
    if (detailInattendus.size() < 50)
        detailInattendus << r;
}

TSessionDemo::TSessionDemo(const TParametresConnexion &p, const QString &base, TBilanAppels *bilan)
    : FPipeline(p, base), FBilan(bilan)
{
    // A generated history is rebuilt from its seed if the server stops: commits need not
    // wait for the disk, which makes the generation several times faster.
    FPipeline.Executer(QStringLiteral("SET synchronous_commit = off"));
}

TSessionDemo::~TSessionDemo()
{
    // Answers still travelling (a generation stopped by an error) are collected without
    // their follow-ups, whose owners may be gone; then the session is closed.
    try {
        for (TEnAttente &a : FAttente)
            a.suite = nullptr;
        Vider();
        if (FUserId > 0)
            FPipeline.Executer(QStringLiteral("SELECT dbo.P_Deconnexion()"));
    } catch (...) {
        // a destructor ends the session as best it can: the server drops it with the connection
    }
}

void TSessionDemo::Compter(const TEnAttente &a, const TReponse &r)
{
    const QString contexte = a.contexte + QStringLiteral(" (") + FLogin + QLatin1Char(')');
    if (!r.ok && !a.refusAttendu.isEmpty() && r.etat == a.refusAttendu)
        ++FBilan->refusAttendus;
    else if (!r.ok)
        FBilan->Inattendu({a.procedure, r.etat, r.message, contexte});
    else if (!a.refusAttendu.isEmpty())
        FBilan->Inattendu({a.procedure, QString(),
                           QStringLiteral("accepté alors qu'un refus %1 était attendu").arg(a.refusAttendu), contexte});
}

void TSessionDemo::Envoyer(const QString &sql, const QVariantList &params, const QString &refusAttendu, TSuite suite)
{
    if (FAttente.size() >= EnVolMax)
        Vider();
    // One synchronisation point per call: each call is its own transaction, and a refusal
    // stops nothing but itself.
    FPipeline.EnvoyerSeul(sql, params);
    // Reads of reference data are not counted among the calls.
    const QString proc = NomProcedure(sql);
    if (proc != QLatin1String("lecture")) {
        ++FBilan->appels;
        ++FBilan->parProcedure[proc];
    }
    FAttente.push_back({proc, FBilan->contexte, refusAttendu, std::move(suite)});
}

void TSessionDemo::Vider()
{
    while (!FAttente.empty()) {
        const TEnAttente a = std::move(FAttente.front());
        FAttente.pop_front();
        const TReponse rep = Reponse([this] { return FPipeline.Recevoir(); });
        if (a.procedure != QLatin1String("lecture"))
            Compter(a, rep);
        if (a.suite)
            a.suite(rep);
    }
}

TReponse TSessionDemo::Appeler(const QString &sql, const QVariantList &params, const QString &refusAttendu)
{
    TReponse reponse;
    Envoyer(sql, params, refusAttendu, [&reponse](const TReponse &r) { reponse = r; });
    Vider();
    return reponse;
}

TReponse TSessionDemo::Lire(const QString &sql, const QVariantList &params)
{
    TReponse reponse;
    Envoyer(sql, params, QString(), [&reponse](const TReponse &r) { reponse = r; });
    Vider();
    if (!reponse.ok)
        throw EBaseDonnees(reponse.etat, reponse.message, reponse.message);
    return reponse;
}

void TSessionDemo::OuvrirSession(const QString &login, const QString &mdp, const QString &nouveauMdp)
{
    // P_Connexion is a procedure that commits the journal row of a refusal: called alone,
    // outside any transaction block and before the connection starts pipelining.
    Vider();
    const QString version = QStringLiteral("démonstration %1").arg(VersionProduit());
    const TReponse rep = Reponse([&] {
        return FPipeline.Executer(QStringLiteral("CALL dbo.P_Connexion(:p0, :p1, :p2, NULL, NULL, NULL, NULL, NULL, NULL)"),
                                  {login, mdp, version});
    });
    ++FBilan->appels;
    ++FBilan->parProcedure[QStringLiteral("P_Connexion")];
    if (!rep.ok || rep.NbLignes() == 0)
        throw EOrmizan(EOrmizan::BaseDonnees, QStringLiteral("Connexion du compte « %1 » refusée : %2").arg(login, rep.message));
    FUserId = rep.Entier(QStringLiteral("id"));
    FLogin = login;
    if (rep.Texte(QStringLiteral("doit_changer_mdp")) == QLatin1String("t")) {
        const TReponse c = Appeler(QStringLiteral("SELECT dbo.P_Changer_Mot_De_Passe(:p0, :p1)"), {mdp, nouveauMdp});
        if (!c.ok)
            throw EOrmizan(EOrmizan::BaseDonnees,
                           QStringLiteral("Changement du mot de passe du compte « %1 » refusé : %2").arg(login, c.message));
    }
}
