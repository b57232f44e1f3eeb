#pragma once
// The workstation's memory of servers and databases (QUELTA_DOC/Connection.xml
// beside the executable): known servers with the production databases seen on each
// (some hidden by the user) and the certificate authority approved for each, and the
// last server, database and user of the login dialog. Every operation reads the file,
// and saves it whole when it changed.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The authority approved on this workstation for one server: its certificate (PEM), the
// certificate's SHA-256 fingerprint, and the file holding it for the PostgreSQL client.
struct TAutoriteApprouvee {
    QByteArray Pem;
    QString Empreinte;
    QString Fichier;
    bool Vide() const { return Empreinte.isEmpty(); }
};

class TMemoireConnexion {
public:
    // `chemin` empty: CheminCommun when set, else the file named by $ORMIZAN_MEMOIRE, else
    // QUELTA_DOC/Connection.xml in the executable's folder.
    explicit TMemoireConnexion(QString chemin = QString());
    // The one memory of this process, read by the login dialog and by the data layer alike
    // (tests and the self-test point it to a file of their own).
    static QString CheminCommun;

    QString Chemin() const { return FChemin; }

    QString DernierServeur() const;   // "127.0.0.1" when empty or missing
    QString DerniereBase() const;
    QString DernierUtilisateur() const;
    void MemoriserServeur(const QString &adresse);
    void MemoriserConnexion(const QString &base, const QString &utilisateur);

    // Adds the names not yet known for that server (hidden flags are kept).
    void FusionnerBases(const QString &adresse, const QStringList &noms);
    // Makes a database visible again, or adds it, for server `adresse`.
    void AddDatabase(const QString &adresse, const QString &nom);
    void HideDatabase(const QString &adresse, const QString &nom);
    void DeleteIP(const QString &adresse);

    // The authority approved for server `adresse`; empty when none (or when its entry was
    // damaged). Its file, QUELTA_DOC/autorites/<fingerprint>.pem (readable by all), is
    // written when missing.
    TAutoriteApprouvee Autorite(const QString &adresse) const;
    // Approves the authority `pem` (a PEM certificate) for server `adresse`, in place of
    // any other. Throws when `pem` holds no certificate.
    void ApprouverAutorite(const QString &adresse, const QByteArray &pem);
    void OublierAutorite(const QString &adresse);

    QStringList BasesVisibles(const QString &adresse) const;
    QStringList ServeursAvecBases() const;

private:
    QString FChemin;
};
