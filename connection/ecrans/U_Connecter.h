#pragma once
// The login dialog: server, production database and application account. It connects
// with the software's SQL account as soon as the chosen server answers (so the user
// list is filled before the user types), and opens the user's session when the user
// confirms. F1 reveals the database maintenance commands, F11 the SQL account command.
#include "connection/ecrans/ChangementMotDePasse.h"

#include <QDialog>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class EServeurNonApprouve;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TConnectionMotileThreading;
class TImageCliquable;
class TIndicateurActivite;
class TMemoireConnexion;

// The software's SQL account: the configured login and password, or the deployment's.
struct TCompteSQL {
    QString Utilisateur;
    QString MotDePasse;
};
TCompteSQL CompteSQL();

class TF_Connecter : public QDialog {
    Q_OBJECT
public:
    explicit TF_Connecter(QWidget *AOwner = nullptr);
    ~TF_Connecter() override;

    // Shows the dialog modally; true after a successful login (session open).
    static bool Executer(bool ASessionSeulement);

    // Memory file of servers and databases (empty: the one beside the executable); the
    // data layer reads the same file (TMemoireConnexion::CheminCommun).
    static QString &CheminMemoire;

    // The network scan run by "Scan Serveur" on a worker thread: the PostgreSQL ports
    // to sweep, a cancellation flag and a progress callback (called on the worker);
    // returns the servers found. Tests give a scan that never leaves the machine.
    using TFonctionScan = std::function<QStringList(const QVector<quint16> &ports, const std::atomic<bool> &annule,
                                                    const std::function<void(int faits, int total)> &progression)>;
    static TFonctionScan FonctionScan;
    bool ScanEnCours() const;

    QString ServerIP() const;
    QString SelectedDatabaseName() const;
    void AddDatabase(const QString &AName);
    void HideDatabase(const QString &AName);
    void DeleteIP(const QString &AName);
    void StartDiscovery(const QString &AHost);
    void SelectServer(const QString &AHost);
    void FillServerList(const QString &ASelect);
    void FillDatabaseList(const QString &ASelect);
    void TryConnect();
    void DisableLogin();
    // Login sequence (Login, Login_A, Enter in PASS or CH).
    void Connexion();
    // A server whose authority is not approved on this workstation: asks whether to trust
    // it (fingerprint shown, to compare with « ormizan-admin reseau etat » on the server)
    // and keeps the answer Yes in the memory file. True when it is approved now; a question
    // already answered No for this server and authority is not asked again until the
    // server is chosen again.
    bool ApprouverServeur(const EServeurNonApprouve &e);

    // Maintenance commands.
    void BasculerMaintenance();   // F1
    void BasculerConfigSql();     // F11
    void CreerBase();             // "CREE"
    void SupprimerBase();         // "DELETE"
    void ReparerBase();           // "REPARE"
    void ConfigurerCompteSql();   // "CONFIG SQL"
    void ScannerServeurs();       // "Scan Serveur"
    void OublierAutorite();       // "AUTORITÉ": forgets the authority approved for the server

    bool FSessionSeulement = false;
    QString FConnectedTo;
    bool FLanReachable = false;
    int FDiscoverGen = 0;
    QStringList FScanned;

    // Controls
    QLabel *Nom_Application = nullptr;
    QLabel *Version_Application = nullptr;
    QLabel *Ico = nullptr;
    QComboBox *ip_List = nullptr;
    QComboBox *DBList = nullptr;
    QComboBox *CH = nullptr;
    QLineEdit *PASS = nullptr;
    QPushButton *B_PASS = nullptr;
    TImageCliquable *Login = nullptr;
    TImageCliquable *Login_A = nullptr;
    QPushButton *Anuller = nullptr;
    TIndicateurActivite *Spinner = nullptr;
    QPushButton *B_Scan_Serveur = nullptr;
    QPushButton *B_CREE_DATABASE = nullptr;
    QPushButton *B_DELETE_DATABASE = nullptr;
    QPushButton *B_SHRINK_DATABASE = nullptr;
    QPushButton *CONFIG_SQL = nullptr;
    QPushButton *B_AUTORITE = nullptr;
    QLabel *Pied = nullptr;

    void done(int r) override;

protected:
    void showEvent(QShowEvent *evenement) override;
    bool eventFilter(QObject *objet, QEvent *evenement) override;
    void paintEvent(QPaintEvent *evenement) override;
    void mousePressEvent(QMouseEvent *evenement) override;
    void mouseMoveEvent(QMouseEvent *evenement) override;

private:
    void Construire();
    void LoadUsers(const QString &AServeur);
    void FinDiscovery(int generation, const QString &hote, const QStringList &bases, std::exception_ptr refus);
    void ChangementServeur(int index);
    void MettreAJourSonde();
    void FinScan(const QStringList &serveurs);
    void ProgressionScan(int faits, int total);
    bool ConnecteSur(const QString &serveur, const QString &base) const;
    TMemoireConnexion Memoire() const;

    QString FLanData; // the current server address ("LAN")
    std::unique_ptr<TConnectionMotileThreading> FProbes;
    QString FHoteSonde;
    quint16 FPortSonde = 0;
    QPixmap FLoginOff;
    bool FDetruit = false;
    bool FEnConnexion = false;
    bool FPremierAffichage = true;
    bool FQuestionEnCours = false;
    QSet<QString> FNonApprouves; // "server|fingerprint" answered No since the server was chosen
    QPoint FPrise; // drag point of the title bar
};

// Withdraws a dialog as the owner of the running network scan (and stops it).
void AbandonnerScan(TF_Connecter *dialogue);
