#pragma once
// The data module: the program's one database connection, the user's server session
// (identity, rights, products, server clock offset), the query helpers with
// positional parameters, and recovery after a lost server.
#include "data/JeuDonnees.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

typedef struct pg_conn PGconn;

struct TProduit {
    int Id = 0;
    QString Code;
};

struct TParametresConnexion {
    QString Serveur;
    QString Base;
    bool AuthWindows = false;
    QString Utilisateur;
    QString MotDePasse;
};

// Waiting window shown while the server is unreachable (the connection-loss dialog
// implements it). Returns true once the server answers again within `secondes`.
class IAttenteServeur {
public:
    virtual ~IAttenteServeur() = default;
    virtual bool AttendreServeur(const TParametresConnexion &parametres, int secondes) = 0;
    virtual bool EnCours() const = 0;
};

using TParametres = QVariantList;

// Written in a statement whose best plan depends on its parameters' values (optional
// filters): the data module then never prepares it, so that each run is planned for its values.
inline constexpr char MARQUE_PLAN_PAR_VALEURS[] = "/* plan par valeurs */";

class TData1 : public QObject {
    Q_OBJECT
public:
    explicit TData1(QObject *parent = nullptr);
    ~TData1() override;

    // Connection and session
    void Connecter(const QString &AServeur, const QString &ABase, bool AAuthWindows, const QString &AUser,
                   const QString &APass);
    // Connection acting as the owner role of the databases (installation tooling and the
    // tests' direct set-up only; the program itself never uses it).
    void ConnecterProprietaire(const TParametresConnexion &p);
    void Deconnecter();
    bool Connecte() const;
    bool EstConnecte() const { return Connecte() && UserId > 0; }
    void OuvrirSession(const QString &ALogin, const QString &AMotDePasse);
    void FermerSession();
    void MotDePasseChange(const QString &ANouveau);
    bool ADroit(const QString &ACode) const;
    void SynchroniserHeure();
    TParametresConnexion Parametres() const { return FParametres; }

    // Query helpers: ":p0", ":p1"... bound by position to `AParams`.
    PJeuDonnees Ouvrir(const QString &ASQL, const TParametres &AParams = {});
    void Executer(const QString &ASQL, const TParametres &AParams = {});
    QVariant Valeur(const QString &ASQL, const TParametres &AParams = {});

    // Products
    void ChargerProduits();
    QString ProduitCode(int AId) const;
    int ProduitId(const QString &ACode) const;

    // Connection-loss handling (see the .cpp for the rules).
    void ConnexionPerdue();      // the connection was found dead outside a command
    bool Recuperer();            // a command failed on a lost server: true = retry it
    void ConnexionRetablie();    // the connection came back by other means
    void Reconnecter();

    // Moves the session to database `ABase` of the same server with the same login and
    // password (an archive database and back). On failure the session returns to the
    // previous database and the first error is thrown again.
    void BasculerBase(const QString &ABase);

    void DefinirAttente(IAttenteServeur *attente) { FAttente = attente; }
    // Millisecond tick source and process end, replaceable by tests. `Terminer` ends the
    // program (the program's handler tells the user and closes cleanly with a non-zero
    // code); when it returns, the operation that lost the server is dropped silently.
    std::function<quint64()> Horloge;
    std::function<void()> Terminer;

    // Daily automatic backup taken when a session opens (errors ignored; not in an archive).
    std::function<void(TData1 &)> SauvegardeAuto;

    // Raw connection, for the change listener (LISTEN on the same connection).
    PGconn *Connexion() const { return FConn; }

    // Session facts
    int UserId = 0;
    QString Login;
    QString NomComplet;
    QString RoleCode;
    QString RoleLibelle;
    bool DoitChangerMdp = false;
    QVector<TProduit> Produits;
    bool ArchiveOuverte = false;
    // Time spent in the statements of this connection (sent, answered, rows converted),
    // in nanoseconds since the start; benchmarks read it to split a screen's opening.
    qint64 DureeRequetesNs = 0;
    QStringList Droits() const;

Q_SIGNALS:
    // The connection and session are back: the change listener resumes listening.
    void Reprise();
    // The session moved to database `ABase` (BasculerBase); Reprise follows, so a listener
    // connected to Reprise follows the switch through Parametres().Base.
    void BaseBasculee(const QString &ABase);

private:
    enum class Issue { Ok, ServeurParti };
    [[noreturn]] void Finir();
    PJeuDonnees Executer(const QString &ASQL, const TParametres &AParams, bool resultat);
    PGconn *FConn = nullptr;
    TParametresConnexion FParametres;
    QString FMotDePasse;
    quint64 FRetourA = 0;
    int FRetoursSuite = 0;
    bool FEnReconnexion = false;
    QSet<QString> FDroits;
    IAttenteServeur *FAttente = nullptr;
};

// Opens a separate connection with the given parameters to database `base` (the
// local server "." is started when needed); `delaiCommandeMs` > 0 sets the
// statement time-out; the server must answer within `delaiConnexionS`. Throws
// EBaseDonnees; the caller owns the connection (PQfinish).
PGconn *OuvrirConnexionPg(const TParametresConnexion &p, const QString &base, int delaiCommandeMs, int delaiConnexionS = 10);

// Error of a failed statement on connection `c` (r may be null).
typedef struct pg_result PGresult;
class EBaseDonnees;
EBaseDonnees ErreurPg(PGconn *c, const PGresult *r);

// The program's data module: the first one created (null before it is created).
TData1 *Data1();

// Unit-level helpers
QDateTime MaintenantServeur();
QDate AujourdhuiServeur();
qint64 DecalageHorloge();             // server minus local, in milliseconds
void DefinirDecalageHorloge(qint64 ms);
QString DateSQL(const QDate &d);
QString NouveauGuid();
QString FormatNombre(const QVariant &v, int decimales);
int VarEntier(const QVariant &v, int defaut);
QString VersionProduit();
QString VersionCourte(const QString &version, int parties);
QString DateMAJ();
QString VersionComplete();
