#pragma once
// The publisher's update site over HTTPS (libcurl): the version file, the download of the
// published executable with progress and cancellation, and the comparison of versions.
// The platform's certificate checks always apply; no request reads from or writes to a cache.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

// What the version file says of the published executable.
struct TInfoSite {
    bool Lu = false;
    QString Date;
    QString Version;
};

// Cancellation token shared between a window and its workers: workers hold the token,
// never the window. `FActif` goes false when the window is destroyed (late results are
// dropped); `FAnnule` asks a running download to stop at its next block.
class IJeton {
public:
    virtual ~IJeton() = default;
    virtual bool Actif() const = 0;
    virtual bool Annule() const = 0;
};
class TJeton : public IJeton {
public:
    std::atomic<bool> FActif{true};
    std::atomic<bool> FAnnule{false};
    bool Actif() const override { return FActif; }
    bool Annule() const override { return FAnnule; }
};
using PJeton = std::shared_ptr<TJeton>;

// Where the site is and what it publishes (deployment settings unless given).
struct TSiteMiseAJour {
    QString Adresse;        // https://host[:port] of the publisher
    QString Fichier;        // published file name, also the first word of its version line
    QString Autorite;       // extra certificate authority file (empty: the system's store only)
    QString UrlVersion() const;
    QString UrlFichier() const;
    QString UrlSignature() const;
    static TSiteMiseAJour Deploiement();
};

// Reads the version line of `texte` (Windows-1252): the first line that, trimmed, starts
// with `fichier` + " " (any case), split at single spaces: date, then version.
TInfoSite LireVersionTexte(const QByteArray &texte, const QString &fichier);

// True when version `a` is newer than `b` (dot-separated numbers; a part that is not a
// number counts as 0, a missing part as 0).
bool VersionPlusRecente(const QString &a, const QString &b);

// GET of the version file; any failure leaves `Lu` false.
TInfoSite LireInfoSite(const TSiteMiseAJour &site);

// Result of a download.
struct TResultatTelechargement {
    bool Ok = false;
    QString Message;
    qint64 Octets = 0;
};
// Progress of a download: announced total (0 when unknown), bytes received.
using TProgresTelechargement = std::function<void(qint64 total, qint64 recu)>;

// Downloads `url` into `destination` (created or replaced), calling `progres` at most every
// 100 ms and once at the end; stops with "Téléchargement annulé." when the token is cancelled.
TResultatTelechargement Telecharger(const TSiteMiseAJour &site, const QString &url, const QString &destination,
                                    const PJeton &jeton, const TProgresTelechargement &progres = {});

// Small GET into memory (the signature file), at most `maximum` bytes; throws EOrmizan.
QByteArray TelechargerPetit(const TSiteMiseAJour &site, const QString &url, qint64 maximum);
