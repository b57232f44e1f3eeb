#include "data/U_Data1.h"
#include "data/HorodatagePg.h"
#include "data/Proprietaire.h"
#include "base/Deploiement.h"
#include "base/Version.h"
#include "data/AdresseServeur.h"
#include "data/ClassementConnexion.h"
#include "data/ConfianceServeur.h"
#include "data/Archives.h"
#include "base/Erreurs.h"
#include "data/Parametres.h"
#include "core/Formats.h"
#include "data/ReglagesRole.h"
#include "data/ServeurLocal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QUuid>
#include <QScopeGuard>
#include <QSysInfo>

#include <cstdlib>
#include <exception>
#include <memory>
#include <unordered_map>
#include <libpq-fe.h>

namespace {

TData1 *instance = nullptr;

// Statements prepared on a data module's connection, by text (named "q<n>"), emptied
// with the connection. Kept here, by module, so that the module's interface stays as is.
struct TPrepares {
    QHash<QByteArray, QByteArray> noms;
    int numero = 0;
};
QMutex mutexPrepares;
std::unordered_map<const TData1 *, std::unique_ptr<TPrepares>> prepares;

TPrepares &PreparesDe(const TData1 *d)
{
    QMutexLocker verrou(&mutexPrepares);
    std::unique_ptr<TPrepares> &p = prepares[d];
    if (!p)
        p = std::make_unique<TPrepares>();
    return *p;
}

void OublierPrepares(const TData1 *d)
{
    QMutexLocker verrou(&mutexPrepares);
    prepares.erase(d);
}

// First run of a statement: prepared as `nom` and run with `valeurs` in one round trip
// (pipeline mode: parse, bind, execute and sync sent together), where two separate calls
// would wait for the server twice; on a busy machine each wait for the server can cost a
// scheduling delay. Returns the execution's result (or the preparation's error), with
// `prepare` telling whether the server now holds the prepared form; null when the connection
// cannot take a pipeline here (nothing was sent: the caller prepares then runs).
PGresult *PreparerEtExecuter(PGconn *c, const QByteArray &nom, const QByteArray &texte, const QVector<const char *> &valeurs,
                             bool &prepare)
{
    prepare = false;
    const int n = int(valeurs.size());
    if (PQpipelineStatus(c) != PQ_PIPELINE_OFF || PQstatus(c) != CONNECTION_OK || PQisBusy(c) || !PQenterPipelineMode(c))
        return nullptr;
    const bool envoye = PQsendPrepare(c, nom.constData(), texte.constData(), n, nullptr)
                        && PQsendQueryPrepared(c, nom.constData(), n, valeurs.constData(), nullptr, nullptr, 0)
                        && PQpipelineSync(c);
    // Results: the preparation's, then a null; the execution's (or "aborted"), then a null;
    // then the sync's. A lost connection ends the list early.
    PGresult *resultats[2] = {nullptr, nullptr};
    int requete = 0;
    for (int lus = 0; envoye && lus < 16; ++lus) {
        PGresult *r = PQgetResult(c);
        if (!r) {
            if (PQstatus(c) != CONNECTION_OK)
                break;
            ++requete;
            continue;
        }
        if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        if (requete < 2 && !resultats[requete])
            resultats[requete] = r;
        else
            PQclear(r);
    }
    PQexitPipelineMode(c);
    const ExecStatusType etatPrepare = resultats[0] ? PQresultStatus(resultats[0]) : PGRES_FATAL_ERROR;
    prepare = etatPrepare == PGRES_COMMAND_OK;
    if (!prepare || !resultats[1]) {
        PQclear(resultats[1]);
        if (prepare)
            PQclear(resultats[0]);
        else if (resultats[0])
            return resultats[0]; // the statement's own error (syntax, aborted transaction)
        // Lost on the way: an error result carrying the connection's message.
        return PQmakeEmptyPGresult(c, PGRES_FATAL_ERROR);
    }
    PQclear(resultats[0]);
    return resultats[1];
}

// Runs a statement with parameters through its prepared form on connection `c` (prepared
// at its first use), so that a statement run again is not parsed and planned again each
// time; the server still re-plans it when the objects it reads change. A prepared form the
// server no longer has, or whose result columns changed, is dropped and the text run as is.
PGresult *ExecuterPrepare(PGconn *c, TPrepares &p, const QByteArray &texte, const QVector<const char *> &valeurs)
{
    constexpr int MAX_PREPARES = 200;
    const int n = int(valeurs.size());
    // A statement whose plan depends on its values is never prepared: after five runs the
    // server would keep a plan made for no values at all, which for the optional filters of
    // the dashboard reads the whole history for one month.
    if (texte.contains(MARQUE_PLAN_PAR_VALEURS))
        return PQexecParams(c, texte.constData(), n, nullptr, valeurs.constData(), nullptr, nullptr, 0);
    QByteArray nom = p.noms.value(texte);
    if (nom.isEmpty()) {
        if (p.noms.size() >= MAX_PREPARES && PQtransactionStatus(c) == PQTRANS_IDLE) {
            PQclear(PQexec(c, "DEALLOCATE ALL"));
            p.noms.clear();
        }
        if (p.noms.size() < MAX_PREPARES) {
            nom = "q" + QByteArray::number(++p.numero);
            bool prepare = false;
            if (PGresult *r = PreparerEtExecuter(c, nom, texte, valeurs, prepare)) {
                if (prepare)
                    p.noms.insert(texte, nom);
                return r;
            }
            PGresult *r = PQprepare(c, nom.constData(), texte.constData(), n, nullptr);
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                return r; // the statement's own error (syntax, aborted transaction, lost server)
            PQclear(r);
            p.noms.insert(texte, nom);
        }
    }
    if (nom.isEmpty())
        return PQexecParams(c, texte.constData(), n, nullptr, valeurs.constData(), nullptr, nullptr, 0);
    PGresult *r = PQexecPrepared(c, nom.constData(), n, valeurs.constData(), nullptr, nullptr, 0);
    const QByteArray etat = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    if (etat == "26000" || etat == "0A000") {
        p.noms.remove(texte);
        if (PQtransactionStatus(c) != PQTRANS_IDLE)
            return r; // inside a transaction the error stands (the transaction is already lost)
        PQclear(r);
        if (etat == "0A000")
            PQclear(PQexec(c, QByteArray("DEALLOCATE " + nom).constData()));
        return PQexecParams(c, texte.constData(), n, nullptr, valeurs.constData(), nullptr, nullptr, 0);
    }
    return r;
}
qint64 decalageMs = 0;

// Escapes a value for a libpq "options" string (backslash before spaces and backslashes).
QByteArray EchapperOption(const QString &v)
{
    QByteArray r;
    for (char c : v.toUtf8()) {
        if (c == ' ' || c == '\\')
            r += '\\';
        r += c;
    }
    return r;
}

struct TAdresse {
    QByteArray hote;
    QByteArray port;
    QString serveur;
    TTlsServeur tls;
    QList<QPair<QByteArray, QByteArray>> motsClesTls;

    // Appends the address and the TLS rule to libpq keyword/value arrays.
    void Ajouter(QVector<const char *> &cles, QVector<const char *> &valeurs) const
    {
        cles << "host" << "port";
        valeurs << hote.constData() << port.constData();
        for (const auto &[cle, valeur] : motsClesTls) {
            cles << cle.constData();
            valeurs << valeur.constData();
        }
    }
};

// Network address of a configured server name and how it is trusted (see
// ConfianceServeur.h); the local server is started when needed.
TAdresse Resoudre(const QString &serveur, int delaiConnexionS)
{
    TAdresseServeur a = AnalyserServeur(serveur);
    if (a.local) {
        ServeurLocal::AssurerDemarre();
        a.port = ServeurLocal::Port();
    }
    TAdresse r{a.hote.toUtf8(), QByteArray::number(a.port), serveur, TlsServeur(serveur, a.hote, a.port, delaiConnexionS), {}};
    r.motsClesTls = MotsClesTls(r.tls);
    return r;
}

// Opens a connection; a failure while TLS was being set up is explained when the server
// is not the trusted one (see ExpliquerEchecTls).
PGconn *ConnecterVerifie(const TAdresse &a, const QVector<const char *> &cles, const QVector<const char *> &valeurs, int delaiS)
{
    bool pendantTls = false;
    try {
        return ConnecterPg(cles.constData(), valeurs.constData(), delaiS, &pendantTls);
    } catch (const EBaseDonnees &) {
        if (pendantTls)
            ExpliquerEchecTls(a.serveur, QString::fromUtf8(a.hote), a.port.toInt(), a.tls, delaiS);
        throw;
    }
}

bool EtatServeurParti(const QString &etat)
{
    return etat.startsWith(QLatin1String("08")) || etat == QLatin1String("57P01") || etat == QLatin1String("57P02")
           || etat == QLatin1String("57P03");
}

QMetaType TypePg(Oid oid)
{
    switch (oid) {
    case 16: return QMetaType(QMetaType::Bool);
    case 20: return QMetaType(QMetaType::LongLong);
    case 21:
    case 23: return QMetaType(QMetaType::Int);
    case 26: return QMetaType(QMetaType::UInt);
    case 700:
    case 701:
    case 1700: return QMetaType(QMetaType::Double);
    case 1082: return QMetaType(QMetaType::QDate);
    case 1083: return QMetaType(QMetaType::QTime);
    case 1114:
    case 1184: return QMetaType(QMetaType::QDateTime);
    default: return QMetaType(QMetaType::QString);
    }
}

QVariant ValeurPg(const char *texte, int longueur, const QMetaType &type)
{
    switch (type.id()) {
    case QMetaType::Bool: return QVariant(texte[0] == 't');
    case QMetaType::LongLong: return QVariant(QByteArray::fromRawData(texte, longueur).toLongLong());
    case QMetaType::Int: return QVariant(QByteArray::fromRawData(texte, longueur).toInt());
    case QMetaType::UInt: return QVariant(QByteArray::fromRawData(texte, longueur).toUInt());
    case QMetaType::Double: return QVariant(QByteArray::fromRawData(texte, longueur).toDouble());
    case QMetaType::QDate: {
        QDate d = DatePg(texte, longueur);
        if (!d.isValid())
            d = QDate::fromString(QString::fromLatin1(texte, longueur), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant(QString::fromUtf8(texte, longueur));
    }
    case QMetaType::QTime: {
        const QTime h = HeurePg(texte, longueur);
        return QVariant(h.isValid() ? h : QTime::fromString(QString::fromLatin1(texte, longueur), Qt::ISODateWithMs));
    }
    case QMetaType::QDateTime: {
        // The common forms without a system call; the others (years past 9999, BC, infinity,
        // the hour skipped in spring) through Qt's reading, as before.
        const QDateTime rapide = HorodatagePg(texte, longueur);
        if (rapide.isValid())
            return QVariant(rapide);
        QString t = QString::fromLatin1(texte, longueur);
        t.replace(10, 1, QLatin1Char('T'));
        // timestamptz values carry their offset ("+01"): Qt wants "+01:00"
        const qsizetype signe = qMax(t.lastIndexOf(QLatin1Char('+')), t.lastIndexOf(QLatin1Char('-')));
        if (signe > 18 && t.size() - signe == 3)
            t += QLatin1String(":00");
        const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        return dt.isValid() ? QVariant(dt) : QVariant(QString::fromUtf8(texte, longueur));
    }
    default: return QVariant(QString::fromUtf8(texte, longueur));
    }
}

PJeuDonnees JeuDepuis(PGresult *r)
{
    const int nc = PQnfields(r);
    const int nl = PQntuples(r);
    QStringList noms;
    QVector<QMetaType> types;
    for (int c = 0; c < nc; ++c) {
        noms << QString::fromUtf8(PQfname(r, c));
        types << TypePg(PQftype(r, c));
    }
    QVector<QVector<QVariant>> lignes(nl);
    for (int l = 0; l < nl; ++l) {
        QVector<QVariant> &ligne = lignes[l];
        ligne.reserve(nc);
        for (int c = 0; c < nc; ++c)
            ligne << (PQgetisnull(r, l, c) ? QVariant(types.at(c), nullptr)
                                           : ValeurPg(PQgetvalue(r, l, c), PQgetlength(r, l, c), types.at(c)));
    }
    return std::make_unique<TJeuDonnees>(std::move(noms), std::move(types), std::move(lignes));
}

const TSqlTraduit &Traduit(const QString &sql)
{
    // Statements are never built from what users type, so the set stays small.
    static QHash<QString, TSqlTraduit> cache;
    auto it = cache.find(sql);
    if (it == cache.end())
        it = cache.insert(sql, TraduireParametres(sql));
    return it.value();
}

} // namespace

TData1 *Data1() { return instance; }

TData1::TData1(QObject *parent) : QObject(parent)
{
    Horloge = [] {
        static QElapsedTimer t;
        if (!t.isValid())
            t.start();
        return quint64(t.elapsed()) + 1; // never 0: 0 means "never recovered"
    };
    // Without a waiting window plugged in, the end of the program is asked through the
    // event loop (non-zero exit code), never by killing the process.
    Terminer = [] {
        if (QCoreApplication::instance())
            QCoreApplication::exit(2);
        else
            std::exit(2);
    };
    // The first data module created is the program's; later ones (tools, tests) are
    // separate connections and never replace it.
    if (!instance)
        instance = this;
}

TData1::~TData1()
{
    if (UserId > 0) {
        try {
            if (Connecte())
                Executer(QStringLiteral("SELECT dbo.P_Deconnexion()"));
        } catch (...) {
            // closing: the server ends the session with the connection
        }
    }
    FDroits.clear();
    Deconnecter();
    if (instance == this)
        instance = nullptr;
}

void TData1::Deconnecter()
{
    if (FConn)
        PQfinish(FConn);
    FConn = nullptr;
    OublierPrepares(this);
}

bool TData1::Connecte() const { return FConn && PQstatus(FConn) == CONNECTION_OK; }

EBaseDonnees ErreurPg(PGconn *c, const PGresult *r)
{
    const QString etat = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
    QString primaire = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
    QString complet = r ? QString::fromUtf8(PQresultErrorMessage(r)).trimmed() : QString();
    if (complet.isEmpty())
        complet = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    if (primaire.isEmpty())
        primaire = complet;
    const bool parti = PQstatus(c) == CONNECTION_BAD || EtatServeurParti(etat);
    const bool annule = etat == QLatin1String("57014");
    return EBaseDonnees(etat, primaire, complet,
                        parti ? EBaseDonnees::ServeurParti : annule ? EBaseDonnees::CommandeAnnulee : EBaseDonnees::Serveur);
}

PGconn *OuvrirConnexionPg(const TParametresConnexion &p, const QString &base, int delaiCommandeMs, int delaiConnexionS)
{
    const TAdresse a = Resoudre(p.Serveur, delaiConnexionS);
    const QByteArray nomBase = base.toUtf8();
    const QByteArray user = p.AuthWindows ? qEnvironmentVariable("USER").toUtf8() : p.Utilisateur.toUtf8();
    const QByteArray pass = p.MotDePasse.toUtf8();
    const QByteArray appli = QByteArray("QUELTA_ORMIZAN ") + VersionProduit().toUtf8();
    const QByteArray delai = QByteArray::number(delaiConnexionS);
    QByteArray options = "-c ormizan.poste=" + EchapperOption(QSysInfo::machineHostName());
    if (delaiCommandeMs > 0)
        options += " -c statement_timeout=" + QByteArray::number(delaiCommandeMs);
    // A link that dies is noticed: data left unacknowledged for 6 s ends the connection, and
    // an idle connection is probed after 10 s (so that the connection-loss window takes over
    // instead of a command hanging on a cut cable).
    QVector<const char *> cles = {"dbname", "user", "application_name", "connect_timeout", "client_encoding", "options",
                                  "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count", "tcp_user_timeout"};
    QVector<const char *> valeurs = {nomBase.constData(), user.constData(), appli.constData(), delai.constData(), "UTF8",
                                     options.constData(), "1", "10", "3", "3", "6000"};
    a.Ajouter(cles, valeurs);
    if (!p.AuthWindows) {
        cles << "password";
        valeurs << pass.constData();
    }
    cles << nullptr;
    valeurs << nullptr;
    // A refusal is classified by the server's SQLSTATE, whatever the language of its text.
    PGconn *c = ConnecterVerifie(a, cles, valeurs, delaiConnexionS);
    PQsetNoticeProcessor(c, [](void *, const char *) {}, nullptr);
    return c;
}

void TData1::Connecter(const QString &AServeur, const QString &ABase, bool AAuthWindows, const QString &AUser,
                       const QString &APass)
{
    Deconnecter();
    FParametres = {AServeur, ABase, AAuthWindows, AUser, APass};
    FConn = OuvrirConnexionPg(FParametres, ABase, 0);
    ArchiveOuverte = EstBaseArchive(ABase);
}

void TData1::BasculerBase(const QString &ABase)
{
    const QString login = Login;
    const QString mdp = FMotDePasse;
    const QString ancienne = FParametres.Base;
    if (Connecte() && UserId > 0) {
        try {
            Executer(QStringLiteral("SELECT dbo.P_Deconnexion()"));
        } catch (...) {
            // leaving this database: the server ends the session with the connection
        }
    }
    UserId = 0;
    FEnReconnexion = true; // a failure here is the switch's own, never a lost server to wait for
    auto fin = qScopeGuard([this] { FEnReconnexion = false; });
    auto ouvrir = [&](const QString &base) {
        Deconnecter();
        FParametres.Base = base;
        ArchiveOuverte = EstBaseArchive(base);
        FConn = OuvrirConnexionPg(FParametres, base, 0);
        OuvrirSession(login, mdp);
    };
    try {
        ouvrir(ABase);
    } catch (...) {
        const std::exception_ptr premiere = std::current_exception();
        try {
            ouvrir(ancienne);
        } catch (...) {
            // the first error is the one thrown below
        }
        std::rethrow_exception(premiere);
    }
    fin.dismiss();
    FEnReconnexion = false;
    Q_EMIT BaseBasculee(ABase);
    Q_EMIT Reprise();
}

void TData1::ConnecterProprietaire(const TParametresConnexion &p)
{
    Deconnecter();
    FParametres = p;
    FConn = OuvrirConnexionProprietaire(p, p.Base);
}

QStringList TData1::Droits() const { return QStringList(FDroits.begin(), FDroits.end()); }

bool TData1::ADroit(const QString &ACode) const { return FDroits.contains(ACode.toCaseFolded()); }

void TData1::OuvrirSession(const QString &ALogin, const QString &AMotDePasse)
{
    UserId = 0;
    FDroits.clear();
    auto annuler = qScopeGuard([this] {
        UserId = 0;
        FDroits.clear();
    });
    // A setting attached on the server to the software's login (a read-only default, say)
    // would make the session fail in ways nobody could explain: refused, named.
    {
        PJeuDonnees reglages = Ouvrir(QString::fromUtf8(SQL_REGLAGES_ROLE).replace(QLatin1String("$1"), QLatin1String("current_user")));
        QStringList liste;
        for (int i = 0; i < reglages->NbLignes(); ++i)
            liste << reglages->Valeur(i, 0).toString();
        if (!liste.isEmpty())
            throw EOrmizan(EOrmizan::Autre, MessageReglagesRole(QString::fromUtf8(PQuser(Connexion())),
                                                                QString::fromUtf8(PQdb(Connexion())), liste));
    }
    PJeuDonnees r = Ouvrir(QStringLiteral("CALL dbo.P_Connexion(:p0, :p1, :p2, NULL, NULL, NULL, NULL, NULL, NULL)"),
                           {ALogin, AMotDePasse, VersionProduit()});
    if (r->NbLignes() == 0)
        throw EOrmizan(EOrmizan::BaseDonnees, QStringLiteral("Ouverture de session : aucune réponse du serveur."));
    UserId = VarEntier(r->Valeur(0, QStringLiteral("id")), 0);
    Login = r->Valeur(0, QStringLiteral("login")).toString();
    NomComplet = r->Valeur(0, QStringLiteral("nom_complet")).toString();
    RoleCode = r->Valeur(0, QStringLiteral("role_code")).toString();
    RoleLibelle = r->Valeur(0, QStringLiteral("role_libelle")).toString();
    DoitChangerMdp = r->Valeur(0, QStringLiteral("doit_changer_mdp")).toBool();
    FMotDePasse = AMotDePasse;
    SynchroniserHeure();
    PJeuDonnees d = Ouvrir(QStringLiteral("SELECT droit_code FROM dbo.V_Mes_Droits"));
    for (int i = 0; i < d->NbLignes(); ++i)
        FDroits.insert(d->Valeur(i, 0).toString().toCaseFolded());
    ChargerProduits();
    annuler.dismiss();
    if (!ArchiveOuverte && SauvegardeAuto) {
        try {
            SauvegardeAuto(*this);
        } catch (...) {
            // the daily backup never prevents a log-in (it is retried at the next session)
        }
    }
}

void TData1::FermerSession()
{
    auto nettoyer = qScopeGuard([this] {
        UserId = 0;
        FMotDePasse.clear();
        FDroits.clear();
    });
    if (Connecte() && UserId > 0)
        Executer(QStringLiteral("SELECT dbo.P_Deconnexion()"));
}

void TData1::MotDePasseChange(const QString &ANouveau)
{
    FMotDePasse = ANouveau;
    DoitChangerMdp = false;
}

void TData1::SynchroniserHeure()
{
    try {
        // The server's clock in the server's own zone (dbo.F_Maintenant, what its rules
        // use), whatever zone this connection was given. A database not yet upgraded to
        // it gives the session's local time.
        const bool horlogeServeur =
            Valeur(QStringLiteral("SELECT to_regprocedure('dbo.F_Maintenant()') IS NOT NULL")).toBool();
        const QDateTime t0 = QDateTime::currentDateTime();
        const QVariant v = Valeur(horlogeServeur ? QStringLiteral("SELECT dbo.F_Maintenant()") : QStringLiteral("SELECT localtimestamp"));
        const QDateTime t1 = QDateTime::currentDateTime();
        const QDateTime milieu = t0.addMSecs(t0.msecsTo(t1) / 2);
        decalageMs = v.toDateTime().isValid() ? milieu.msecsTo(v.toDateTime()) : 0;
    } catch (...) {
        decalageMs = 0;
    }
}

PJeuDonnees TData1::Ouvrir(const QString &ASQL, const TParametres &AParams) { return Executer(ASQL, AParams, true); }

void TData1::Executer(const QString &ASQL, const TParametres &AParams) { Executer(ASQL, AParams, false); }

QVariant TData1::Valeur(const QString &ASQL, const TParametres &AParams)
{
    PJeuDonnees r = Executer(ASQL, AParams, true);
    if (r->NbLignes() == 0 || r->NbColonnes() == 0)
        return QVariant();
    return r->Valeur(0, 0);
}

PJeuDonnees TData1::Executer(const QString &ASQL, const TParametres &AParams, bool resultat)
{
    QElapsedTimer chrono;
    chrono.start();
    auto compter = qScopeGuard([&] { DureeRequetesNs += chrono.nsecsElapsed(); });
    const TSqlTraduit &t = Traduit(ASQL);
    const TValeursPg p = ValeursParametres(t, AParams);
    const QVector<const char *> &valeurs = p.valeurs;
    for (int essai = 0;; ++essai) {
        if (!FConn)
            throw EBaseDonnees(QStringLiteral("08003"), QStringLiteral("Aucune connexion au serveur."), QString(),
                               EBaseDonnees::ServeurParti);
        // Without parameters the simple protocol is used, so a text may hold several statements.
        PGresult *r = valeurs.isEmpty() ? PQexec(FConn, t.texte.constData())
                                        : ExecuterPrepare(FConn, PreparesDe(this), t.texte, valeurs);
        auto liberer = qScopeGuard([r] { PQclear(r); });
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK)
            return resultat && st == PGRES_TUPLES_OK ? JeuDepuis(r) : std::make_unique<TJeuDonnees>();
        const EBaseDonnees erreur = ErreurPg(FConn, r);
        const bool parti = erreur.nature() == EBaseDonnees::ServeurParti;
        liberer.dismiss();
        PQclear(r);
        if (parti && essai == 0 && !FEnReconnexion && Recuperer())
            continue;
        throw erreur;
    }
}

void TData1::ChargerProduits()
{
    PJeuDonnees r = Ouvrir(QStringLiteral("SELECT id, code FROM dbo.produits WHERE actif ORDER BY code"));
    Produits.clear();
    for (int i = 0; i < r->NbLignes(); ++i)
        Produits.append({VarEntier(r->Valeur(i, 0), 0), r->Valeur(i, 1).toString()});
}

QString TData1::ProduitCode(int AId) const
{
    for (const TProduit &p : Produits)
        if (p.Id == AId)
            return p.Code;
    return QString();
}

int TData1::ProduitId(const QString &ACode) const
{
    for (const TProduit &p : Produits)
        if (p.Code.compare(ACode, Qt::CaseInsensitive) == 0)
            return p.Id;
    return 0;
}

// Waits for the server through the connection-loss window; without one, a single
// immediate reachability check (under the same trust rule). A server that answers but is
// not trusted is not waited for: ERefusServeur goes through.
static bool Attendre(IAttenteServeur *attente, const TParametresConnexion &p)
{
    if (attente)
        return attente->AttendreServeur(p, 30);
    try {
        const TAdresse a = Resoudre(p.Serveur, 5);
        QVector<const char *> cles = {"dbname", "connect_timeout"};
        const QByteArray base = p.Base.toUtf8();
        QVector<const char *> valeurs = {base.constData(), "5"};
        a.Ajouter(cles, valeurs);
        cles << nullptr;
        valeurs << nullptr;
        return PQpingParams(cles.constData(), valeurs.constData(), 0) == PQPING_OK;
    } catch (const ERefusServeur &) {
        throw;
    } catch (...) {
        return false;
    }
}

void TData1::Reconnecter()
{
    const QString login = Login;
    const QString mdp = FMotDePasse;
    const bool session = UserId > 0;
    FEnReconnexion = true;
    auto fin = qScopeGuard([this] { FEnReconnexion = false; });
    Connecter(FParametres.Serveur, FParametres.Base, FParametres.AuthWindows, FParametres.Utilisateur,
              FParametres.MotDePasse);
    if (session && !login.isEmpty() && !mdp.isEmpty())
        OuvrirSession(login, mdp);
    Q_EMIT Reprise();
}

bool TData1::Recuperer()
{
    if (UserId == 0) {
        // No session to protect: one plain reconnection attempt.
        try {
            Reconnecter();
            return true;
        } catch (const ERefusServeur &) {
            throw; // an untrusted server is said so, never retried
        } catch (...) {
            return false;
        }
    }
    if (FAttente && FAttente->EnCours())
        throw EOrmizan(EOrmizan::AbandonSilencieux, QString());
    const quint64 maintenant = Horloge();
    if (FRetourA != 0 && maintenant - FRetourA < 10000)
        ++FRetoursSuite;
    else
        FRetoursSuite = 0;
    if (FRetoursSuite >= 3 || !Attendre(FAttente, FParametres))
        Finir();
    FRetourA = Horloge();
    try {
        Reconnecter();
    } catch (const ERefusServeur &) {
        throw;
    } catch (...) {
        return false;
    }
    return true;
}

void TData1::ConnexionPerdue()
{
    if (UserId == 0)
        return;
    if (FAttente && FAttente->EnCours())
        throw EOrmizan(EOrmizan::AbandonSilencieux, QString());
    if (Attendre(FAttente, FParametres)) {
        try {
            Reconnecter();
            return;
        } catch (const ERefusServeur &) {
            throw;
        } catch (...) {
            // not back yet: the waiting below decides what happens
        }
    }
    Finir();
}

void TData1::Finir()
{
    // The program ends (message, clean close): the current operation is dropped
    // without an error box of its own.
    Terminer();
    throw EOrmizan(EOrmizan::AbandonSilencieux, QString());
}

void TData1::ConnexionRetablie()
{
    if (UserId > 0 && !Login.isEmpty() && !FMotDePasse.isEmpty()) {
        try {
            Executer(QStringLiteral("CALL dbo.P_Connexion(:l, :m, :v, NULL, NULL, NULL, NULL, NULL, NULL)"),
                     {Login, FMotDePasse, VersionProduit()});
        } catch (...) {
            // the session is reopened at the next command if this fails
        }
    }
    Q_EMIT Reprise();
}

// ---- unit-level helpers ----

qint64 DecalageHorloge() { return decalageMs; }
void DefinirDecalageHorloge(qint64 ms) { decalageMs = ms; }
QDateTime MaintenantServeur() { return QDateTime::currentDateTime().addMSecs(decalageMs); }
QDate AujourdhuiServeur() { return MaintenantServeur().date(); }
QString DateSQL(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QString NouveauGuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

QString FormatNombre(const QVariant &v, int decimales)
{
    if (!v.isValid() || v.isNull() || v.toString().isEmpty())
        return QStringLiteral("-");
    bool ok = false;
    const double x = v.toDouble(&ok);
    if (!ok)
        return v.toString();
    return TexteNombre(x, decimales);
}

int VarEntier(const QVariant &v, int defaut)
{
    if (!v.isValid() || v.isNull())
        return defaut;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : defaut;
}

QString VersionProduit() { return QStringLiteral(ORMIZAN_VERSION); }

QString VersionCourte(const QString &version, int parties)
{
    return version.split(QLatin1Char('.')).mid(0, parties).join(QLatin1Char('.'));
}

QString DateMAJ() { return QStringLiteral(ORMIZAN_DATE_MAJ); }

QString VersionComplete()
{
    return DateMAJ().isEmpty() ? VersionProduit() : VersionProduit() + QStringLiteral(" De ") + DateMAJ();
}
