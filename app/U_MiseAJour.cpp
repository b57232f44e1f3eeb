#include "app/U_MiseAJour.h"
#include "core/Formats.h"
#include "app/U_PRINCIPAL.h"
#include "data/U_Data1.h"
#include "packages/MiseAJourInstallation.h"
#include "ui/Apparence.h"
#include "ui/Messages.h"
#include "ui/TraductionFormes.h"
#include "base/U_Langue.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

QPointer<TFicheMiseAJour> ouverte;
bool verificationFaite = false;

qint64 Tic()
{
    static QElapsedTimer t;
    if (!t.isValid())
        t.start();
    return t.elapsed();
}

QColor CouleurDe(TFicheMiseAJour::Couleur c)
{
    switch (c) {
    case TFicheMiseAJour::Nouvelle: return QColor(230, 125, 21);
    case TFicheMiseAJour::Succes: return QColor(46, 139, 71);
    case TFicheMiseAJour::Echec: return QColor(192, 42, 42);
    default: return QColor(112, 112, 112);
    }
}

QLineEdit *Boite(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    e->setText(QStringLiteral("-"));
    return e;
}

QString Mo(qint64 octets) { return TexteNombre(double(octets) / 1048576.0, 1) + QStringLiteral(" Mo"); }

// Runs `f` on a worker thread and hands its result to `fin` on the interface thread.
template <typename R>
void SurTravailleur(std::function<R()> f, std::function<void(const R &)> fin)
{
    auto resultat = std::make_shared<R>();
    QThread *t = QThread::create([f, resultat] { *resultat = f(); });
    QObject::connect(t, &QThread::finished, qApp, [t, resultat, fin] {
        t->deleteLater();
        fin(*resultat);
    });
    t->start();
}

void SupprimerBak(const QString &executable) { QFile::remove(executable + QStringLiteral(".bak")); }

} // namespace

TFicheMiseAJour *FicheMiseAJourOuverte() { return ouverte; }

TFicheMiseAJour::TFicheMiseAJour(QWidget *parent) : QDialog(parent), FJeton(std::make_shared<TJeton>())
{
    ouverte = this;
    Executable = QCoreApplication::applicationFilePath();
    ClePublique = CleSignatureDeploiement();
    Redemarrer = [](const QString &exe) {
        QProcess::startDetached(exe, {}, QFileInfo(exe).absolutePath());
        if (TF_PRINCIPAL *p = Principal()) {
            p->SansConfirmationFermeture = true;
            p->close();
        }
        QCoreApplication::quit();
    };
    setWindowTitle(QStringLiteral("Mise à jour"));
    setFixedSize(449, 351);
    setFont(PoliceUIPixels(15, true));
    PeindreFond(this, CouleurFond());

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(14, 12, 14, 12);
    l->setSpacing(6);
    auto *grille = new QGridLayout;
    grille->setHorizontalSpacing(10);
    grille->setVerticalSpacing(5);
    auto ligne = [&](int r, const QString &libelle, QLineEdit *boite) {
        grille->addWidget(new QLabel(libelle, this), r, 0);
        grille->addWidget(boite, r, 1);
    };
    auto *logiciel = Boite(this);
    logiciel->setEnabled(false);
    logiciel->setText(QFileInfo(Executable).fileName());
    ligne(0, QStringLiteral("Logiciel :"), logiciel);
    FLocale = Boite(this);
    FLocale->setText(VersionProduit());
    FSite = Boite(this);
    FDateSite = Boite(this);
    FApplicable = Boite(this);
    ligne(1, QStringLiteral("Version Application :"), FLocale);
    ligne(2, QStringLiteral("Version Site :"), FSite);
    ligne(3, QStringLiteral("Version Site Date :"), FDateSite);
    ligne(4, QStringLiteral("Version Applicable :"), FApplicable);
    l->addLayout(grille);

    auto *telechargement = new QGridLayout;
    auto petit = [this](const QString &t) {
        auto *e = new QLabel(t, this);
        e->setFont(PoliceUIPixels(12));
        e->setStyleSheet(QStringLiteral("color:#808080"));
        e->setAlignment(Qt::AlignCenter);
        return e;
    };
    auto valeur = [this] {
        auto *e = new QLabel(QStringLiteral("-"), this);
        e->setAlignment(Qt::AlignCenter);
        return e;
    };
    FVitesse = valeur();
    FTelecharge = valeur();
    FTaille = valeur();
    telechargement->addWidget(petit(QStringLiteral("Vitesse")), 0, 0);
    telechargement->addWidget(petit(QStringLiteral("Téléchargé")), 0, 1);
    telechargement->addWidget(petit(QStringLiteral("Taille Totale")), 0, 2);
    telechargement->addWidget(FVitesse, 1, 0);
    telechargement->addWidget(FTelecharge, 1, 1);
    telechargement->addWidget(FTaille, 1, 2);
    l->addLayout(telechargement);

    FEtat = new QLabel(this);
    FEtat->setWordWrap(true);
    FEtat->setAlignment(Qt::AlignCenter);
    FEtat->setMinimumHeight(40);
    l->addWidget(FEtat);
    FBarre = new QProgressBar(this);
    FBarre->setRange(0, 100);
    FBarre->setValue(0);
    FBarre->setFormat(QStringLiteral("%p %"));
    l->addWidget(FBarre);

    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    FInstaller = new QPushButton(QStringLiteral("Télécharger et installer"), this);
    FInstaller->setDefault(true);
    FInstaller->setEnabled(false);
    FFermer = new QPushButton(QStringLiteral("Fermer"), this);
    FFermer->setAutoDefault(false);
    boutons->addWidget(FInstaller);
    boutons->addWidget(FFermer);
    l->addLayout(boutons);
    connect(FInstaller, &QPushButton::clicked, this, &TFicheMiseAJour::InstallerClick);
    connect(FFermer, &QPushButton::clicked, this, &TFicheMiseAJour::reject);

    Etat(QStringLiteral("Vérification sur le site QUELTA SOFT..."), Neutre);
    AppliquerTraductionForme(this);
}

TFicheMiseAJour::~TFicheMiseAJour()
{
    FJeton->FActif = false;
    if (ouverte == this)
        ouverte = nullptr;
}

void TFicheMiseAJour::Etat(const QString &texte, Couleur couleur)
{
    FCouleur = couleur;
    FEtat->setText(Traduire(texte));
    FEtat->setStyleSheet(QStringLiteral("color:%1").arg(CouleurDe(couleur).name()));
}

void TFicheMiseAJour::Verifier()
{
    const TSiteMiseAJour site = Site;
    const PJeton jeton = FJeton;
    QPointer<TFicheMiseAJour> moi(this);
    SurTravailleur<TInfoSite>([site] { return LireInfoSite(site); },
                              [jeton, moi](const TInfoSite &info) {
                                  if (jeton->Actif() && moi)
                                      moi->MontrerInfo(info);
                              });
}

void TFicheMiseAJour::MontrerInfo(const TInfoSite &info)
{
    FInfo = info;
    if (!info.Lu) {
        FSite->setText(QStringLiteral("-"));
        FDateSite->setText(QStringLiteral("-"));
        FApplicable->setText(QStringLiteral("-"));
        Etat(QStringLiteral("Impossible de joindre le site QUELTA SOFT. Vérifier la connexion Internet."), Echec);
        return;
    }
    FSite->setText(info.Version);
    FDateSite->setText(info.Date);
    if (VersionPlusRecente(info.Version, VersionProduit())) {
        Etat(QStringLiteral("Une nouvelle version est disponible."), Nouvelle);
        FSite->setStyleSheet(QStringLiteral("color:#2e8b47"));
        FApplicable->setText(info.Version);
        FInstaller->setEnabled(true);
    } else {
        Etat(QStringLiteral("Le logiciel est à jour."), Succes);
        FSite->setStyleSheet(QString());
        FApplicable->setText(QStringLiteral("-"));
        FInstaller->setEnabled(false);
    }
}

void TFicheMiseAJour::InstallerClick()
{
    if (FOccupe || !FInfo.Lu)
        return;
    const QString nouveau = Executable + QStringLiteral(".new");
    FJeton->FAnnule = false;
    FOccupe = true;
    FFermerApres = false;
    FInstaller->setEnabled(false);
    FBarre->setValue(0);
    FDebut = Tic();
    Etat(QStringLiteral("Téléchargement en cours..."), Neutre);

    const TSiteMiseAJour site = Site;
    const PJeton jeton = FJeton;
    QPointer<TFicheMiseAJour> moi(this);
    struct TFin {
        TResultatTelechargement r;
        QByteArray signature;
    };
    SurTravailleur<TFin>(
        [site, nouveau, jeton, moi] {
            TFin f;
            f.r = Telecharger(site, site.UrlFichier(), nouveau, jeton, [jeton, moi](qint64 total, qint64 recu) {
                QMetaObject::invokeMethod(
                    qApp, [jeton, moi, total, recu] { if (jeton->Actif() && moi) moi->Progres(total, recu); },
                    Qt::QueuedConnection);
            });
            if (f.r.Ok && f.r.Octets < TAILLE_MINIMUM_EXECUTABLE) {
                f.r.Ok = false;
                f.r.Message = QStringLiteral("Le fichier téléchargé est invalide.");
            }
            if (f.r.Ok) {
                try {
                    f.signature = TelechargerPetit(site, site.UrlSignature(), 4096);
                } catch (...) {
                    f.signature.clear(); // a missing signature is refused below
                }
            }
            return f;
        },
        [jeton, moi, nouveau](const TFin &f) {
            if (!jeton->Actif() || !moi) {
                QFile::remove(nouveau);
                return;
            }
            moi->FinTelechargement(f.r, f.signature);
        });
}

void TFicheMiseAJour::Progres(qint64 total, qint64 recu)
{
    if (total > 0)
        FBarre->setValue(int(recu * 100 / total));
    FTelecharge->setText(Mo(recu));
    if (total > 0)
        FTaille->setText(Mo(total));
    const double secondes = qMax(double(Tic() - FDebut) / 1000.0, 0.1);
    FVitesse->setText(TexteNombre(double(recu) / 1048576.0 / secondes, 1) + QLatin1Char(' ')
                      + Traduire(QStringLiteral("Mo/s")));
}

void TFicheMiseAJour::Echouer(const QString &message)
{
    Etat(message, Echec);
    QFile::remove(Executable + QStringLiteral(".new"));
    FBarre->setValue(0);
    FInstaller->setEnabled(true);
    if (FFermerApres)
        done(QDialog::Rejected);
}

void TFicheMiseAJour::FinTelechargement(const TResultatTelechargement &r, const QByteArray &signature)
{
    FOccupe = false;
    const QString nouveau = Executable + QStringLiteral(".new");
    if (!r.Ok)
        return Echouer(r.Message);
    // Checked before anything is swapped: the announced version, then the publisher's signature.
    const QString version = VersionDuFichier(nouveau);
    if (version != FInfo.Version)
        return Echouer(QStringLiteral("Le fichier téléchargé n'est pas la version annoncée (") + version + QStringLiteral(")."));
    const QString signatureRefusee = VerifierSignature(nouveau, signature, ClePublique);
    if (!signatureRefusee.isEmpty())
        return Echouer(signatureRefusee);

    Etat(QStringLiteral("Installation... le programme va redémarrer."), Succes);
    const QString echec = RemplacerExecutable(Executable);
    if (!echec.isEmpty()) {
        Etat(echec, Echec);
        FInstaller->setEnabled(true);
        return;
    }
    done(QDialog::Accepted);
    if (Redemarrer)
        Redemarrer(Executable);
}

void TFicheMiseAJour::closeEvent(QCloseEvent *e)
{
    if (FOccupe) {
        FJeton->FAnnule = true;
        FFermerApres = true;
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TFicheMiseAJour::reject()
{
    if (FOccupe) {
        FJeton->FAnnule = true;
        FFermerApres = true;
        return;
    }
    QDialog::reject();
}

void AfficherMiseAJour()
{
    if (ModeAutoTest()) {
        CapturerMessage(QStringLiteral("DIALOGUE Mise à jour"));
        return;
    }
    if (TFicheMiseAJour *f = ouverte) {
        f->raise();
        f->activateWindow();
        return;
    }
    SupprimerBak(QCoreApplication::applicationFilePath());
    TFicheMiseAJour f;
    f.Verifier();
    f.exec();
}

void VerifierAuDemarrage()
{
    if (ModeAutoTest() || verificationFaite)
        return;
    verificationFaite = true;
    SupprimerBak(QCoreApplication::applicationFilePath());
    const TSiteMiseAJour site = TSiteMiseAJour::Deploiement();
    SurTravailleur<TInfoSite>([site] { return LireInfoSite(site); },
                              [](const TInfoSite &info) {
                                  if (info.Lu && VersionPlusRecente(info.Version, VersionProduit()) && Principal()
                                      && !QCoreApplication::closingDown())
                                      AfficherMiseAJour();
                              });
}
