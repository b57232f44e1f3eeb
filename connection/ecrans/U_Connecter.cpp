#include "connection/ecrans/U_Connecter.h"
#include "base/Deploiement.h"
#include "core/U_Config.h"
#include "connection/ecrans/ControlesConnexion.h"
#include "connection/ListesConnexion.h"
#include "connection/MemoireConnexion.h"
#include "connection/Sondes.h"
#include "data/AdresseServeur.h"
#include "base/Erreurs.h"
#include "data/ConfianceServeur.h"
#include "data/Installation.h"
#include "data/ServeurLocal.h"
#include "data/U_Data1.h"
#include "ui/Apparence.h"
#include "ui/Controles.h"
#include "ui/Icones.h"
#include "ui/Messages.h"
#include "base/U_Langue.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QToolButton>
#include <mutex>

namespace {

constexpr int HAUTEUR_TITRE = 34;
constexpr int LARGEUR_MARQUE = 300;
const QColor BRUN(80, 62, 44);
const QColor BRIQUE(180, 71, 46);

const char *const STYLE_CHAMPS =
    "QComboBox,QLineEdit{border:1px solid #cfc6bd;border-radius:4px;padding:0 8px;background:#ffffff;"
    "color:#2b2b2b;min-height:28px;}"
    "QComboBox:focus,QLineEdit:focus{border-color:#b4472e;}"
    "QComboBox:disabled,QLineEdit:disabled{background:#f1eeeb;color:#9a9a9a;border-color:#e0d8d0;}"
    "QComboBox::drop-down{subcontrol-origin:padding;subcontrol-position:center right;width:26px;border:none;}"
    "QComboBox::down-arrow{image:url(:/connexion/fleche.svg);width:10px;height:6px;}"
    "QComboBox::down-arrow:disabled{image:url(:/connexion/fleche_inactive.svg);}"
    "QComboBox QAbstractItemView{border:1px solid #cfc6bd;selection-background-color:#f3e2dc;"
    "selection-color:#2b2b2b;background:#ffffff;}";

// Window opacity, where the platform has it.
void Opacite(QWidget *w, qreal valeur)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        w->setWindowOpacity(valeur);
}

bool Silencieuse(const std::exception &e)
{
    const auto *o = dynamic_cast<const EOrmizan *>(&e);
    return o && o->genre() == EOrmizan::AbandonSilencieux;
}

int IndexSansCasse(const QStringList &l, const QString &s)
{
    for (int i = 0; i < l.size(); ++i)
        if (l.at(i).compare(s, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Wait cursor for the time of a blocking server operation.
struct TSablier {
    TSablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TSablier() { QApplication::restoreOverrideCursor(); }
};

QLabel *Libelle(QWidget *parent, const QString &texte, const QRect &r, const QColor &couleur, double taille,
                bool gras, Qt::Alignment alignement)
{
    auto *l = new QLabel(Traduire(texte), parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(PoliceUI(taille, gras));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, couleur);
    l->setPalette(p);
    l->setAlignment(alignement);
    l->setGeometry(r);
    return l;
}

} // namespace

QString &TF_Connecter::CheminMemoire = TMemoireConnexion::CheminCommun;

// Pictures of the dialog, compiled into the library.
static void InitialiserRessourcesConnexion() { Q_INIT_RESOURCE(connexion); }

TCompteSQL CompteSQL()
{
    TCompteSQL c{Config().UtilisateurSQL.trimmed(), Config().MotDePasseSQL};
    if (c.Utilisateur.isEmpty())
        c.Utilisateur = Deploiement::UtilisateurSql();
    if (c.MotDePasse.isEmpty())
        c.MotDePasse = Deploiement::MotDePasseSql();
    return c;
}

TMemoireConnexion TF_Connecter::Memoire() const { return TMemoireConnexion(CheminMemoire); }

TF_Connecter::TF_Connecter(QWidget *AOwner) : QDialog(AOwner)
{
    InitialiserRessourcesConnexion();
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(815, 400);
    setWindowTitle(Traduire(QStringLiteral("QUELTA ORMIZAN - Connexion")));
    setFont(PoliceUI(10));
    Construire();

    PASS->clear();
    // Shown only once fully drawn (see showEvent).
    Opacite(this, 0);
    FLoginOff = ImageConnexion(false, Login->size());
    ChargerLogo(Ico);
    Spinner->hide();

    // The first start has no memory yet: the configured server (the local one by default).
    const TMemoireConnexion m = Memoire();
    if (QFileInfo::exists(m.Chemin())) {
        FLanData = m.DernierServeur().trimmed();
    } else {
        FLanData = Config().Serveur.trimmed().isEmpty() ? QStringLiteral(".") : Config().Serveur.trimmed();
        TMemoireConnexion(m).MemoriserServeur(FLanData);
    }
    FillDatabaseList(QString());
    FillServerList(ServerIP());
    connect(ip_List, qOverload<int>(&QComboBox::activated), this, [this](int i) { ChangementServeur(i); });
    connect(DBList, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { TryConnect(); });
    DisableLogin();
}

TF_Connecter::~TF_Connecter()
{
    FDetruit = true;
    AbandonnerScan(this);
    ++FDiscoverGen;
    FProbes.reset();
}

void TF_Connecter::Construire()
{
    // Title bar
    Ico = new QLabel(this);
    Ico->setGeometry(12, 8, 18, 18);
    Libelle(this, QStringLiteral("QUELTA ORMIZAN - Connexion"), QRect(38, 0, 400, HAUTEUR_TITRE), BRUN, 10, true,
            Qt::AlignVCenter | Qt::AlignLeft);
    auto *fermer = new QToolButton(this);
    fermer->setText(QStringLiteral("\u2715"));
    fermer->setGeometry(width() - 44, 1, 42, HAUTEUR_TITRE - 2);
    fermer->setAutoRaise(true);
    fermer->setFocusPolicy(Qt::NoFocus);
    fermer->setStyleSheet(QStringLiteral("QToolButton{border:none;color:#503e2c;font-size:13px;}"
                                         "QToolButton:hover{background:#e81123;color:#ffffff;}"));
    connect(fermer, &QToolButton::clicked, this, &QDialog::reject);

    // Brand panel on the left
    auto *logo = new QLabel(this);
    logo->setGeometry((LARGEUR_MARQUE - 132) / 2, HAUTEUR_TITRE + 30, 132, 132);
    ChargerLogo(logo);
    Nom_Application = Libelle(this, QString(), QRect(0, 206, LARGEUR_MARQUE, 36), Qt::white, 20, true, Qt::AlignCenter);
    auto *sousTitre = Libelle(this, QStringLiteral("Suivi et gestion de la production de briqueterie - EURL ORMIZAN"),
                              QRect(24, 244, LARGEUR_MARQUE - 48, 40), QColor(245, 232, 224), 9, false, Qt::AlignCenter);
    sousTitre->setWordWrap(true);
    Version_Application = Libelle(this, QString(), QRect(0, 292, LARGEUR_MARQUE, 20), QColor(240, 214, 200), 9, false,
                                  Qt::AlignCenter);
    Pied = Libelle(this, QString(), QRect(0, 370, LARGEUR_MARQUE, 20), QColor(226, 196, 180), 8, false, Qt::AlignCenter);

    // Login panel on the right
    const int xl = LARGEUR_MARQUE + 44, xc = LARGEUR_MARQUE + 176, lc = 256;
    Libelle(this, QStringLiteral("Connexion"), QRect(xl, 52, 300, 34), BRUN, 17, true, Qt::AlignVCenter | Qt::AlignLeft);
    auto ligne = [&](const QString &texte, int y) {
        Libelle(this, texte, QRect(xl, y, 128, 30), QColor(90, 90, 90), 10, false, Qt::AlignVCenter | Qt::AlignLeft);
    };
    ligne(QStringLiteral("Serveur"), 104);
    ligne(QStringLiteral("Base de données"), 146);
    ligne(QStringLiteral("Utilisateur"), 188);
    ligne(QStringLiteral("Mot de passe"), 230);

    ip_List = new QComboBox(this);
    ip_List->setEditable(true);
    ip_List->setInsertPolicy(QComboBox::NoInsert);
    ip_List->addItem(QStringLiteral("127.0.0.1"));
    ip_List->setGeometry(xc, 104, lc, 30);
    ip_List->setStyleSheet(QString::fromLatin1(STYLE_CHAMPS));
    Spinner = new TIndicateurActivite(this);
    Spinner->setGeometry(xc + lc + 8, 112, 54, 14);

    DBList = new QComboBox(this);
    DBList->setGeometry(xc, 146, lc, 30);
    DBList->setStyleSheet(QString::fromLatin1(STYLE_CHAMPS));

    CH = new QComboBox(this);
    CH->setEditable(true);
    CH->setInsertPolicy(QComboBox::NoInsert);
    CH->setGeometry(xc, 188, lc, 30);
    CH->setStyleSheet(QString::fromLatin1(STYLE_CHAMPS));

    PASS = new QLineEdit(this);
    PASS->setEchoMode(QLineEdit::Password);
    PASS->setAlignment(Qt::AlignCenter);
    PASS->setGeometry(xc, 230, lc - 40, 30);
    PASS->setStyleSheet(QString::fromLatin1(STYLE_CHAMPS));
    B_PASS = new QPushButton(this);
    B_PASS->setIcon(Icone(QStringLiteral("mdp")));
    B_PASS->setIconSize(QSize(18, 18));
    B_PASS->setGeometry(xc + lc - 34, 230, 34, 30);
    B_PASS->setFocusPolicy(Qt::NoFocus);
    B_PASS->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #cfc6bd;border-radius:4px;background:#faf8f6;}"
                                         "QPushButton:disabled{background:#f1eeeb;border-color:#e0d8d0;}"));

    Login = new TImageCliquable(this);
    Login->setGeometry(xc, 280, lc, 42);
    Login_A = new TImageCliquable(this);
    Login_A->setGeometry(Login->geometry());
    Login_A->setPixmap(ImageConnexion(true, Login->size()));
    Login_A->hide();
    connect(Login, &TImageCliquable::clicked, this, [this] { Connexion(); });
    connect(Login_A, &TImageCliquable::clicked, this, [this] { Connexion(); });

    // Maintenance commands (hidden until F1 / F11) and "Fermer"
    int x = LARGEUR_MARQUE + 14;
    auto maintenance = [&](const QString &texte, void (TF_Connecter::*action)()) {
        QPushButton *b = Bouton(this, texte, 40, [this, action] { (this->*action)(); });
        b->setFont(PoliceUI(9));
        b->resize(qMax(40, LargeurBouton(b)), b->height());
        b->move(x, 354);
        b->hide();
        x += b->width() + 4;
        return b;
    };
    B_Scan_Serveur = maintenance(QStringLiteral("Scan Serveur"), &TF_Connecter::ScannerServeurs);
    B_CREE_DATABASE = maintenance(QStringLiteral("CREE"), &TF_Connecter::CreerBase);
    B_DELETE_DATABASE = maintenance(QStringLiteral("DELETE"), &TF_Connecter::SupprimerBase);
    B_SHRINK_DATABASE = maintenance(QStringLiteral("REPARE"), &TF_Connecter::ReparerBase);
    CONFIG_SQL = maintenance(QStringLiteral("CONFIG SQL"), &TF_Connecter::ConfigurerCompteSql);
    B_AUTORITE = maintenance(QStringLiteral("AUTORITÉ"), &TF_Connecter::OublierAutorite);
    B_AUTORITE->move(xc + lc - B_AUTORITE->width(), 54); // the row below is full: beside the title
    Anuller = Bouton(this, QStringLiteral("Fermer"), 92, [this] { reject(); }, QStringLiteral("annuler"));
    Anuller->move(width() - Anuller->width() - 14, 354);

    // Two buttons of the form without commands
    for (const char *nom : {"PC", "B_Connect"}) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nom));
        b->hide();
    }

    ip_List->lineEdit()->installEventFilter(this);
    ip_List->installEventFilter(this);
    ip_List->view()->installEventFilter(this);
    CH->installEventFilter(this);
    CH->lineEdit()->installEventFilter(this);
    PASS->installEventFilter(this);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, [this] { BasculerMaintenance(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F11), this), &QShortcut::activated, this, [this] { BasculerConfigSql(); });
}

bool TF_Connecter::Executer(bool ASessionSeulement)
{
    TF_Connecter f;
    f.FSessionSeulement = ASessionSeulement;
    return f.exec() == QDialog::Accepted;
}

QString TF_Connecter::ServerIP() const { return FLanData.trimmed(); }

QString TF_Connecter::SelectedDatabaseName() const { return DBList->currentIndex() < 0 ? QString() : DBList->currentText(); }

// ------------------------------------------------------------------ showing and closing

void TF_Connecter::showEvent(QShowEvent *evenement)
{
    QDialog::showEvent(evenement);
    Nom_Application->setText(
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper());
    Version_Application->setText(QStringLiteral("Version: ") + VersionProduit());
    Pied->setText(QStringLiteral("© 2020-%1 QUELTA SOFT - EURL ORMIZAN").arg(QDate::currentDate().year()));
    // Once the first paint is done the dialog appears at once, fully drawn.
    QMetaObject::invokeMethod(
        this,
        [this] {
            update();
            Opacite(this, 1.0);
            if (PASS->isEnabled() && !CH->currentText().trimmed().isEmpty())
                PASS->setFocus();
        },
        Qt::QueuedConnection);
    StartDiscovery(ServerIP());
    if (!FProbes) {
        const TAdresseServeur a = AnalyserServeur(ServerIP());
        FHoteSonde = ServerIP().isEmpty() ? QString() : a.hote;
        FPortSonde = ServerIP().isEmpty() ? 0 : quint16(a.port);
        FProbes = std::make_unique<TConnectionMotileThreading>(
            FHoteSonde, QString(), FPortSonde, this, [](bool) {},
            [this](bool joignable) {
                FLanReachable = joignable;
                if (joignable)
                    TryConnect();
                else
                    DisableLogin();
            },
            [](bool) {}, [] { return QString(); });
    }
}

void TF_Connecter::done(int r)
{
    ++FDiscoverGen;
    FProbes.reset();
    QDialog::done(r);
}

// ------------------------------------------------------------------ discovery and probes

void TF_Connecter::StartDiscovery(const QString &AHost)
{
    const int generation = ++FDiscoverGen;
    const QString hote = AHost.trimmed();
    if (hote.isEmpty()) {
        Spinner->hide();
        FillDatabaseList(QString());
        return;
    }
    Spinner->show();
    const TCompteSQL compte = CompteSQL();
    QPointer<TF_Connecter> moi(this);
    QThreadPool::globalInstance()->start([moi, generation, hote, compte] {
        QStringList bases;
        std::exception_ptr refus;
        try {
            // The local server is the program's own: it is started when needed.
            if (AnalyserServeur(hote).local) {
                static std::mutex demarrage;
                const std::lock_guard<std::mutex> verrou(demarrage);
                ServeurLocal::AssurerDemarre();
            }
            ListDatabases(hote, bases, compte.Utilisateur, compte.MotDePasse);
        } catch (const ERefusServeur &) {
            refus = std::current_exception(); // the dialog asks, or says why
        } catch (...) {
            // a server that does not answer simply lists no database
        }
        if (QCoreApplication *a = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                a, [moi, generation, hote, bases, refus] { if (moi) moi->FinDiscovery(generation, hote, bases, refus); },
                Qt::QueuedConnection);
    });
}

void TF_Connecter::FinDiscovery(int generation, const QString &hote, const QStringList &bases, std::exception_ptr refus)
{
    if (generation != FDiscoverGen || FDetruit)
        return;
    if (refus) {
        try {
            std::rethrow_exception(refus);
        } catch (const EServeurNonApprouve &e) {
            // Approved: the databases are listed again, now over a verified connection.
            if (ApprouverServeur(e))
                return StartDiscovery(hote);
        } catch (const std::exception &e) {
            // With databases already known the connection below says it; else it is said here.
            if (ListeBases(Memoire(), hote).isEmpty())
                Erreur(MessageErreur(e));
        }
    }
    if (!bases.isEmpty()) {
        TMemoireConnexion m = Memoire();
        m.FusionnerBases(hote, bases);
        m.MemoriserServeur(hote);
    }
    FillDatabaseList(QString());
    FillServerList(hote);
    Spinner->hide();
    MettreAJourSonde();
    TryConnect();
}

// The local server may have been started (or moved to another port) by the discovery.
void TF_Connecter::MettreAJourSonde()
{
    if (!FProbes || ServerIP().isEmpty())
        return;
    const TAdresseServeur a = AnalyserServeur(ServerIP());
    if (a.hote == FHoteSonde && quint16(a.port) == FPortSonde)
        return;
    FHoteSonde = a.hote;
    FPortSonde = quint16(a.port);
    FProbes->UpdateLan(FHoteSonde, FPortSonde);
}

void TF_Connecter::ChangementServeur(int index)
{
    const QString t = ip_List->itemText(index).trimmed();
    if (!t.isEmpty() && t.compare(ServerIP(), Qt::CaseInsensitive) != 0)
        SelectServer(t);
}

void TF_Connecter::SelectServer(const QString &AHost)
{
    FLanData = AHost.trimmed();
    FNonApprouves.clear();
    FLanReachable = false;
    DisableLogin();
    FillDatabaseList(QString());
    if (FProbes) {
        const TAdresseServeur a = AnalyserServeur(ServerIP());
        FHoteSonde = ServerIP().isEmpty() ? QString() : a.hote;
        FPortSonde = ServerIP().isEmpty() ? 0 : quint16(a.port);
        FProbes->UpdateLan(FHoteSonde, FPortSonde);
    }
    StartDiscovery(ServerIP());
}

// ------------------------------------------------------------------ lists

void TF_Connecter::FillServerList(const QString &ASelect)
{
    const QStringList serveurs = ListeServeurs(Memoire(), FScanned);
    const QSignalBlocker bloque(ip_List);
    ip_List->clear();
    ip_List->addItems(serveurs);
    const int i = IndexSansCasse(serveurs, ASelect.trimmed());
    if (i >= 0) {
        ip_List->setCurrentIndex(i);
    } else {
        ip_List->setCurrentIndex(-1);
        ip_List->setEditText(ASelect);
    }
}

void TF_Connecter::FillDatabaseList(const QString &ASelect)
{
    const TMemoireConnexion m = Memoire();
    const QStringList bases = ListeBases(m, ServerIP());
    const QSignalBlocker bloque(DBList);
    DBList->clear();
    DBList->addItems(bases);
    DBList->setCurrentIndex(IndexBaseChoisie(bases, ASelect, m.DerniereBase()));
}

void TF_Connecter::AddDatabase(const QString &AName)
{
    Memoire().AddDatabase(ServerIP(), AName);
    FillDatabaseList(AName);
    TryConnect();
}

void TF_Connecter::HideDatabase(const QString &AName)
{
    Memoire().HideDatabase(ServerIP(), AName);
    FillDatabaseList(QString());
    TryConnect();
}

void TF_Connecter::DeleteIP(const QString &AName) { Memoire().DeleteIP(AName); }

// ------------------------------------------------------------------ connection and user list

bool TF_Connecter::ConnecteSur(const QString &serveur, const QString &base) const
{
    const TData1 *d = Data1();
    return d && d->Connecte() && d->Parametres().Base.compare(base, Qt::CaseInsensitive) == 0
           && d->Parametres().Serveur.trimmed().compare(serveur.trimmed(), Qt::CaseInsensitive) == 0;
}

void TF_Connecter::TryConnect()
{
    const QString serveur = ServerIP();
    const QString base = SelectedDatabaseName();
    if (serveur.isEmpty() || base.isEmpty() || !FLanReachable || FEnConnexion)
        return;
    if (FConnectedTo.compare(serveur + QLatin1Char('|') + base, Qt::CaseInsensitive) == 0)
        return;
    FEnConnexion = true;
    const auto fin = qScopeGuard([this] { FEnConnexion = false; });
    // A server approved on the way is connected to again, once.
    for (bool approuve = false;;) {
        try {
            const TSablier sablier;
            LoadUsers(serveur);
            return;
        } catch (const EServeurNonApprouve &e) {
            FConnectedTo.clear();
            DisableLogin();
            if (approuve || !ApprouverServeur(e))
                return;
            approuve = true;
        } catch (const std::exception &e) {
            FConnectedTo.clear();
            DisableLogin();
            if (!Silencieuse(e))
                Erreur(QStringLiteral("Connexion impossible à la base ") + base + QStringLiteral(" sur le serveur ") + serveur
                       + QStringLiteral(".\r\n\r\n") + MessageErreur(e));
            return;
        }
    }
}

void TF_Connecter::LoadUsers(const QString &AServeur)
{
    TData1 *d = Data1();
    if (!d)
        throw EOrmizan(EOrmizan::Interne, QStringLiteral("Le module de données n'est pas créé."));
    const QString base = SelectedDatabaseName();
    if (!(FSessionSeulement && ConnecteSur(AServeur, base))) {
        const TCompteSQL compte = CompteSQL();
        d->Connecter(AServeur, base, false, compte.Utilisateur, compte.MotDePasse);
    }
    PJeuDonnees utilisateurs =
        d->Ouvrir(QStringLiteral("SELECT login, nom_complet FROM dbo.utilisateurs WHERE actif ORDER BY login"));
    QStringList logins;
    for (int i = 0; i < utilisateurs->NbLignes(); ++i)
        logins << utilisateurs->Valeur(i, 0).toString();
    {
        const QSignalBlocker bloque(CH);
        CH->clear();
        CH->addItems(logins);
        CH->setCurrentIndex(-1);
        CH->setEditText(QString());
    }
    Login->setPixmap(Login_A->pixmap());
    Login->setEnabled(true);
    CH->setEnabled(true);
    const QString dernier = Memoire().DernierUtilisateur().trimmed();
    const int i = dernier.isEmpty() ? -1 : IndexSansCasse(logins, dernier);
    if (i >= 0)
        CH->setCurrentIndex(i);
    PASS->setEnabled(true);
    B_PASS->setEnabled(true);
    FConnectedTo = AServeur + QLatin1Char('|') + base;
    (i >= 0 ? static_cast<QWidget *>(PASS) : CH)->setFocus();
}

void TF_Connecter::DisableLogin()
{
    Login->setPixmap(FLoginOff);
    Login->setEnabled(false);
    CH->setEnabled(false);
    PASS->setEnabled(false);
    B_PASS->setEnabled(false);
    FConnectedTo.clear();
}

// ------------------------------------------------------------------ login

void TF_Connecter::Connexion()
{
    TData1 *d = Data1();
    if (!d || !d->Connecte())
        return;
    const QString utilisateur = CH->currentText().trimmed();
    if (utilisateur.isEmpty()) {
        PASS->clear();
        CH->setFocus();
        return;
    }
    const QString base = d->Parametres().Base;
    try {
        if (VersionBase(*d) < VERSION_SCHEMA) {
            const QString question =
                QStringLiteral("La base « ") + base + QStringLiteral(" » doit être mise à jour (version ")
                + QString::number(VERSION_SCHEMA)
                + QStringLiteral(" : stocks, expédition, changement de filière, calendrier des rotations, rapports modifiables, ")
                + QStringLiteral("mots de passe chiffrés, sauvegarde automatique).")
                + QStringLiteral("\r\n\r\nUne sauvegarde complète est faite automatiquement avant la mise à jour.")
                + QStringLiteral("\r\nAucun autre poste ne doit utiliser le logiciel pendant l'opération.")
                + QStringLiteral("\r\n\r\nContinuer ?");
            if (!Confirmer(question))
                return;
            QString sauvegarde;
            {
                const TSablier sablier;
                sauvegarde = MettreAJourBase(*d);
            }
            Info(QStringLiteral("Base mise à jour.\r\nSauvegarde préalable : ") + sauvegarde);
        }
        d->OuvrirSession(utilisateur, PASS->text());
    } catch (const std::exception &e) {
        PASS->clear();
        if (!Silencieuse(e))
            Erreur(MessageErreur(e));
        PASS->setFocus();
        return;
    }
    if (d->DoitChangerMdp && !DemanderChangementMotDePasse(true)) {
        try {
            d->FermerSession();
        } catch (...) {
            // the server ends the session with the connection anyway
        }
        PASS->clear();
        Attention(QStringLiteral("Le changement du mot de passe est obligatoire à la première connexion."));
        return;
    }
    Memoire().MemoriserConnexion(base, utilisateur);
    Config().Serveur = ServerIP();
    Config().Base = base;
    Config().DernierLogin = utilisateur;
    try {
        Config().Enregistrer();
    } catch (const std::exception &e) {
        Erreur(MessageErreur(e));
    }
    accept();
}

// ------------------------------------------------------------------ keys, drawing, moving

bool TF_Connecter::eventFilter(QObject *objet, QEvent *evenement)
{
    if (evenement->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objet, evenement);
    const auto *k = static_cast<QKeyEvent *>(evenement);
    const bool entree = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (entree && (objet == ip_List || objet == ip_List->lineEdit())) {
        SelectServer(ip_List->currentText());
        return true;
    }
    if (entree && (objet == PASS || objet == CH || objet == CH->lineEdit())) {
        Connexion();
        return true;
    }
    if (k->key() == Qt::Key_Delete && objet == ip_List->view() && ip_List->view()->isVisible()) {
        const QModelIndex i = ip_List->view()->currentIndex();
        if (i.isValid()) {
            const QString serveur = i.data().toString();
            DeleteIP(serveur);
            FScanned.removeIf([&](const QString &s) { return s.compare(serveur, Qt::CaseInsensitive) == 0; });
            ip_List->removeItem(i.row());
        }
        return true;
    }
    return QDialog::eventFilter(objet, evenement);
}

void TF_Connecter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    QLinearGradient g(0, HAUTEUR_TITRE, LARGEUR_MARQUE, height());
    g.setColorAt(0, QColor(96, 72, 52));
    g.setColorAt(1, QColor(168, 72, 48));
    p.fillRect(QRect(0, HAUTEUR_TITRE, LARGEUR_MARQUE, height() - HAUTEUR_TITRE), g);
    p.setPen(QColor(230, 224, 218));
    p.drawLine(0, HAUTEUR_TITRE - 1, width(), HAUTEUR_TITRE - 1);
    p.drawLine(LARGEUR_MARQUE + 14, 340, width() - 14, 340);
    p.setPen(QColor(190, 178, 166));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TF_Connecter::mousePressEvent(QMouseEvent *evenement)
{
    FPrise = evenement->position().y() < HAUTEUR_TITRE && evenement->button() == Qt::LeftButton
                 ? evenement->globalPosition().toPoint() - frameGeometry().topLeft()
                 : QPoint();
    QDialog::mousePressEvent(evenement);
}

void TF_Connecter::mouseMoveEvent(QMouseEvent *evenement)
{
    if (!FPrise.isNull() && (evenement->buttons() & Qt::LeftButton))
        move(evenement->globalPosition().toPoint() - FPrise);
    QDialog::mouseMoveEvent(evenement);
}
