#include "selftest/U_AutoTest.h"
#include "selftest/journal/ParametresAutoTest.h"
#include "selftest/VerificationsEcran.h"

#include "base/Deploiement.h"
#include "cadre/Ecrans.h"
#include "core/U_Config.h"
#include "app/U_PRINCIPAL.h"
#include "connection/MemoireConnexion.h"
#include "connection/ecrans/U_Connecter.h"
#include "base/Erreurs.h"
#include "data/U_Data1.h"
#include "ui/Messages.h"
#include "base/U_Langue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

std::function<QWidget *(const QString &, QWidget *)> TAutoTest::OuvrirGuide;
std::function<QWidget *(QWidget *)> TAutoTest::CreerAPropos;

namespace {

// A file kept at the start of the run and written back unchanged at its end.
class TFichierGarde {
public:
    explicit TFichierGarde(QString chemin) : FChemin(std::move(chemin))
    {
        QFile f(FChemin);
        if (f.open(QIODevice::ReadOnly))
            FContenu = f.readAll();
    }
    void Restaurer() const
    {
        if (!FContenu) {
            QFile::remove(FChemin);
            return;
        }
        QFile f(FChemin);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(*FContenu);
    }

private:
    QString FChemin;
    std::optional<QByteArray> FContenu;
};

// Closes any modal window or menu left open by a click (nothing modal may block an
// unattended run); says which in the journal. Not while the main window's archive work
// shows its progress window.
class TGardienModal : public QObject {
public:
    TGardienModal(TF_PRINCIPAL &principal, TJournalAutoTest &journal) : FPrincipal(principal), FJournal(journal)
    {
        FMinuteur.setInterval(300);
        connect(&FMinuteur, &QTimer::timeout, this, [this] { Verifier(); });
        FMinuteur.start();
    }

private:
    void Verifier()
    {
        if (FPrincipal.TravailArchiveEnCours())
            return;
        if (QWidget *p = QApplication::activePopupWidget()) {
            p->close();
            return;
        }
        QWidget *m = QApplication::activeModalWidget();
        // The connection-loss window and the progress of archive work end by themselves.
        if (!m || m->inherits("TF_Serveur_Deconnecte") || m->inherits("TFicheProgression"))
            return;
        FJournal.Ecrire(QStringLiteral("       Fenêtre fermée par l'auto-test : ") + m->windowTitle());
        if (auto *d = qobject_cast<QDialog *>(m))
            d->reject();
        else
            m->close();
    }
    TF_PRINCIPAL &FPrincipal;
    TJournalAutoTest &FJournal;
    QTimer FMinuteur;
};

bool EstBouton(QWidget *w) { return qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w); }

bool BoutonSimple(QAbstractButton *b)
{
    if (auto *p = qobject_cast<QPushButton *>(b))
        return !p->menu();
    if (auto *t = qobject_cast<QToolButton *>(b))
        return !t->menu() && t->popupMode() != QToolButton::InstantPopup;
    return false;
}

} // namespace

QStringList TAutoTest::ClesGuide()
{
    return {QStringLiteral("PRESENTATION"), QStringLiteral("CONNEXION"),    QStringLiteral("ECRAN"),
            QStringLiteral("PLANNING"),     QStringLiteral("DOSSIER"),      QStringLiteral("FABRICATION"),
            QStringLiteral("SECHOIR"),      QStringLiteral("DEPILAGE"),     QStringLiteral("FOURS"),
            QStringLiteral("CONTROLE"),     QStringLiteral("VALIDATION"),   QStringLiteral("STOCKS"),
            QStringLiteral("TABLEAU"),      QStringLiteral("RAPPORTS"),     QStringLiteral("UTILISATEURS"),
            QStringLiteral("REFERENCES"),   QStringLiteral("PARAMETRAGE"),  QStringLiteral("JOURNAL"),
            QStringLiteral("SESSION"),      QStringLiteral("PROBLEMES")};
}

TAutoTest::TAutoTest(TF_PRINCIPAL &principal, TOptionsAutoTest options)
    : FPrincipal(principal), FOptions(std::move(options)),
      FJournal(Fichier(QStringLiteral("_selftest_encours.log")))
{
    if (FOptions.Echo)
        FJournal.Echo = [](const QString &l) { fprintf(stderr, "%s\n", l.toUtf8().constData()); };
    FAvecCaptures = CommutateurAutoTest(FOptions.Arguments, QStringLiteral("captures"));
}

TAutoTest::~TAutoTest() = default;

QString TAutoTest::Fichier(const QString &suffixe) const
{
    QString prefixe = FOptions.Prefixe;
    if (prefixe.isEmpty()) {
        const QFileInfo exe(QCoreApplication::applicationFilePath());
        prefixe = exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName();
    }
    return prefixe + suffixe;
}

QString TAutoTest::Parametre(const QString &nom, const QString &defaut) const
{
    return ParametreAutoTest(FOptions.Arguments, nom, defaut);
}

QString TAutoTest::Identifiants(const QString &profil) const
{
    return Parametre(profil, profil + QLatin1Char(':') + Deploiement::Valeur(QStringLiteral("SELFTEST"), profil));
}

void TAutoTest::Capture(bool active)
{
    if (active)
        DefinirModeAutoTest(true, [this](const QString &ligne) { FMessages << ligne; });
    else
        DefinirModeAutoTest(false);
}

QString TAutoTest::Message(const std::exception &e) const { return Traduire(MessageErreur(e)); }

void TAutoTest::ViderMessages(const QString &contexte)
{
    const QStringList messages = FMessages;
    FMessages.clear();
    for (const QString &m : messages) {
        if (m.startsWith(QLatin1String("ERREUR")))
            Echec(contexte + QStringLiteral(" : ") + m);
        else
            Ecrire(QStringLiteral("       ") + contexte + QStringLiteral(" : ") + m);
    }
}

void TAutoTest::ArretSecurite(const QString &etape)
{
    TData1 *d = Data1();
    const QString base = d && d->Connecte() ? d->Parametres().Base : QString();
    if (base.compare(FBase, Qt::CaseInsensitive) != 0)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Arrêt de sécurité (%1) : connecté à la base %2 au lieu de %3")
                                            .arg(etape, base, FBase));
}

// ------------------------------------------------------------------ run

int TAutoTest::Lancer()
{
    Capture(true);
    auto fin = qScopeGuard([this] { Capture(false); });
    TGardienModal gardien(FPrincipal, FJournal);
    ServicesPrincipal().JournalAutoTest = [this](const QString &l) { Ecrire(QStringLiteral("       ") + l); };
    auto sansJournal = qScopeGuard([] { ServicesPrincipal().JournalAutoTest = nullptr; });
    try {
        FServeur = Parametre(QStringLiteral("serveur"), Config().Serveur);
        Config().Serveur = FServeur;
        FBase = Parametre(QStringLiteral("base"), QStringLiteral("ORMIZAN_TEST"));
        if (EstBaseProduction(FBase))
            throw EOrmizan(EOrmizan::Autre, QStringLiteral("Auto-test refusé sur la base de production ORMIZAN"));
        Config().Base = FBase;
        Ecrire(QStringLiteral("Auto-test QUELTA ORMIZAN ") + VersionProduit() + QStringLiteral(" - serveur ") + FServeur
               + QStringLiteral(" base ") + FBase);
        // The workstation's files the login dialog and the language switch write: written
        // back unchanged at the end.
        const TFichierGarde memoire(FOptions.FichierMemoire.isEmpty() ? TMemoireConnexion(TF_Connecter::CheminMemoire).Chemin()
                                                                      : FOptions.FichierMemoire);
        const TFichierGarde config(FOptions.FichierConfig.isEmpty() ? CheminConfig() : FOptions.FichierConfig);
        const QString dossierMemoire = QFileInfo(FOptions.FichierMemoire.isEmpty() ? TMemoireConnexion(TF_Connecter::CheminMemoire).Chemin()
                                                                                   : FOptions.FichierMemoire).absolutePath();
        const bool dossierExistait = QFileInfo::exists(dossierMemoire);
        auto ranger = qScopeGuard([&] {
            if (!dossierExistait)
                QDir().rmdir(dossierMemoire); // only when left empty
        });
        auto restaurer = qScopeGuard([&] {
            memoire.Restaurer();
            config.Restaurer();
        });
        Connexion();
        // Step 7 ends with the memory file as it was.
        memoire.Restaurer();

        TData1 *d = Data1();
        const TCompteSQL compte = CompteSQL();
        d->Connecter(FServeur, FBase, Config().AuthWindows, compte.Utilisateur, compte.MotDePasse);
        ArretSecurite(QStringLiteral("tests"));
        // Maximized on a workstation's screen; on a smaller (or virtual) screen, the size of
        // the smallest workstation screen, so that the layout checks mean the same.
        const QScreen *ecran = QGuiApplication::primaryScreen();
        if (ecran && ecran->availableSize().width() >= 1366 && ecran->availableSize().height() >= 728) {
            FPrincipal.showMaximized();
        } else {
            FPrincipal.setWindowState(FPrincipal.windowState() & ~Qt::WindowMaximized);
            FPrincipal.resize(1366, 768);
            FPrincipal.show();
        }
        QCoreApplication::processEvents();
        LancerScenarios();
        FPrincipal.FermerPages();
    } catch (const std::exception &e) {
        Echec(QStringLiteral("Exception : ") + Message(e));
    }
    ViderMessages(QStringLiteral("Fin"));
    Ecrire(QStringLiteral("Terminé : %1 erreur(s)").arg(FJournal.Echecs()));
    FJournal.Enregistrer(Fichier(QStringLiteral("_selftest.log")));
    return FJournal.Echecs();
}

void TAutoTest::Connexion()
{
    TF_Connecter dialogue;
    dialogue.show();
    // The server of the run, whatever the memory file remembers last.
    if (dialogue.ServerIP().compare(FServeur.trimmed(), Qt::CaseInsensitive) != 0)
        dialogue.SelectServer(FServeur);
    QElapsedTimer chrono;
    chrono.start();
    const auto surLaBase = [&] {
        TData1 *d = Data1();
        return dialogue.CH->isEnabled() && d && d->Connecte()
               && d->Parametres().Base.compare(FBase, Qt::CaseInsensitive) == 0;
    };
    while (chrono.elapsed() < FOptions.DelaiConnexionMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (surLaBase())
            break;
        const int i = dialogue.DBList->findText(FBase, Qt::MatchFixedString);
        if (i >= 0 && i != dialogue.DBList->currentIndex())
            dialogue.DBList->setCurrentIndex(i);
        QThread::msleep(20);
    }
    Ecrire(QStringLiteral("TEMPS  Connexion automatique au serveur : %1 ms").arg(chrono.elapsed()));
    if (!surLaBase())
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Connexion : la base de test ") + FBase
                                            + QStringLiteral(" n'a pas été trouvée (arrêt, aucune autre base n'est utilisée)"));
    ArretSecurite(QStringLiteral("écran de connexion"));
    // The chief's profile of the run (-chef=LOGIN:MOT, by default the [SELFTEST] one).
    const QString identifiants = Identifiants(QStringLiteral("chef"));
    const qsizetype deuxPoints = identifiants.indexOf(QLatin1Char(':'));
    const QString login = deuxPoints < 0 ? identifiants : identifiants.left(deuxPoints);
    dialogue.CH->setEditText(login);
    const int i = dialogue.CH->findText(login, Qt::MatchFixedString);
    if (i >= 0)
        dialogue.CH->setCurrentIndex(i);
    dialogue.PASS->setText(deuxPoints < 0 ? QString() : identifiants.mid(deuxPoints + 1));
    if (FAvecCaptures)
        Capturer(&dialogue, QStringLiteral("Connexion"));
    dialogue.Connexion();
    QCoreApplication::processEvents();
    TData1 *d = Data1();
    if (dialogue.result() == QDialog::Accepted && d && d->UserId > 0)
        Ecrire(QStringLiteral("OK     Connexion par l'écran QUELTA ORMIZAN : ") + d->NomComplet);
    else
        Echec(QStringLiteral("Connexion par l'écran : refusée"));
    ViderMessages(QStringLiteral("Connexion"));
}

void TAutoTest::LancerScenarios()
{
    const QString seul = Parametre(QStringLiteral("seul"));
    const int numero = seul.isEmpty() ? 0 : ScenarioSeul(seul);
    if (!seul.isEmpty() && numero == 0)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Scénario inconnu : « %1 » (coupure, archive, maj, langue ou guide)").arg(seul));
    const std::function<void()> scenarios[] = {
        [this] { ScenarioDossier(); },        [this] { ScenarioDirection(); }, [this] { ScenarioFour(); },
        [this] { ScenarioAdministration(); }, [this] { ScenarioMiseAJour(); }, [this] { ScenarioGuide(); },
        [this] { ScenarioLangues(); },        [this] { ScenarioCoupure(); },   [this] { ScenarioArchive(); },
        [this] { ScenarioBoutons(); }};
    for (int n = 1; n <= 10; ++n) {
        if (numero != 0 && n != numero)
            continue;
        scenarios[n - 1]();
        ViderMessages(QStringLiteral("Scénario %1").arg(n));
    }
}

// ------------------------------------------------------------------ session switch

void TAutoTest::OuvrirProfil(const QString &profil)
{
    ArretSecurite(QStringLiteral("profil ") + profil);
    const QString identifiants = Identifiants(profil);
    const qsizetype deuxPoints = identifiants.indexOf(QLatin1Char(':'));
    const QString login = deuxPoints < 0 ? identifiants : identifiants.left(deuxPoints);
    const QString motDePasse = deuxPoints < 0 ? QString() : identifiants.mid(deuxPoints + 1);
    FPrincipal.FermerPages();
    TData1 *d = Data1();
    if (d->UserId > 0)
        d->FermerSession();
    d->OuvrirSession(login, motDePasse);

    const QDateTime serveur = d->Valeur(QStringLiteral("SELECT dbo.F_Maintenant()")).toDateTime();
    const double ecart = std::abs(MaintenantServeur().msecsTo(serveur)) / 1000.0;
    if (ecart > 2.0)
        Echec(QStringLiteral("Heure du serveur : écart de %1 s entre Maintenant et le serveur").arg(ecart, 0, 'f', 1));
    else
        Ecrire(QStringLiteral("OK     Heure du serveur suivie (écart %1 s)").arg(ecart, 0, 'f', 2));

    FPrincipal.Demarrer();
    QCoreApplication::processEvents();
    if (FAvecCaptures) {
        Capturer(&FPrincipal, QStringLiteral("Accueil_") + login);
        CapturerRuban(login);
    }
    QStringList droits = d->Droits();
    droits.sort();
    Ecrire(QStringLiteral("== Session ") + login + QStringLiteral(" (") + d->RoleLibelle + QStringLiteral(") droits : ")
           + droits.join(QLatin1Char(',')));
    QStringList lignes;
    FPrincipal.TestBoutonsRuban(lignes, {}, &FMessages);
    for (const QString &l : lignes)
        CopierLigne(FJournal, l);
    FMessages.clear();
}

void TAutoTest::CapturerRuban(const QString &login)
{
    TRuban *r = FPrincipal.Ribbon;
    const int actif = r->OngletCourant();
    const bool replie = r->Replie();
    auto remettre = qScopeGuard([&] {
        r->Replier(replie);
        r->ActiverOnglet(actif);
        QCoreApplication::processEvents();
    });
    r->Replier(false);
    for (int i = 0; i < r->NombreOnglets(); ++i) {
        if (!r->OngletVisible(i))
            continue;
        r->ActiverOnglet(i);
        Patienter(600);
        Capturer(&FPrincipal, QStringLiteral("Ruban_%1_%2").arg(login).arg(i));
    }
}

// ------------------------------------------------------------------ screens

TF_Base *TAutoTest::OuvrirEcran(const QString &classe, const QString &titre, const QVariant &param)
{
    TF_Base *ecran = nullptr;
    try {
        const TF_BaseClass *c = ClasseEcranNommee(classe);
        if (!c)
            throw EOrmizan(EOrmizan::Autre, TexteEcranIndisponible());
        QElapsedTimer chrono;
        chrono.start();
        ecran = FPrincipal.Afficher(*c, titre, param);
        Ecrire(QStringLiteral("TEMPS  %1 : %2 ms").arg(titre).arg(chrono.elapsed()));
        QCoreApplication::processEvents();
        if (ecran) {
            Ecrire(QStringLiteral("OK     ") + titre);
            VerifierEcran(ecran, classe.mid(3));
        } else {
            Echec(titre + QStringLiteral(" : ouverture impossible"));
        }
    } catch (const std::exception &e) {
        Echec(titre + QStringLiteral(" : ") + Message(e));
    }
    ViderMessages(titre);
    return ecran;
}

void TAutoTest::VerifierEcran(QWidget *fenetre, const QString &nom)
{
    if (!fenetre)
        return;
    VerifierDisposition(fenetre, nom, FJournal);
    if (LangueCourante() == QLatin1String("AR"))
        VerifierTraduction(fenetre, nom, FJournal);
    if (FAvecCaptures)
        Capturer(fenetre, NomCaptureVerification(nom));
}

void TAutoTest::Capturer(QWidget *fenetre, const QString &nom)
{
    if (!fenetre)
        return;
    // A screen in a page is captured with the main window around it, as the user sees it.
    QWidget *w = fenetre->window();
    const QString chemin = CheminCapture(Fichier(QString()), ++FCaptures, nom);
    if (!CapturerFenetre(w, chemin, FJournal))
        Ecrire(QStringLiteral("       Capture non écrite : ") + chemin);
}

void TAutoTest::CliquerTout(QWidget *conteneur, TF_Base *ecran, const QString &contexte)
{
    const QPointer<TF_Base> garde(ecran);
    const auto ouverte = [&] { return garde && FPrincipal.EstOuverte(garde); };
    if (!conteneur || !ouverte())
        return;
    if (qobject_cast<QTabWidget *>(conteneur)) {
        // A click may close the screen (and free this page control) at any time.
        const QPointer<QTabWidget> pages(static_cast<QTabWidget *>(conteneur));
        for (int i = 0; ouverte() && pages && i < pages->count(); ++i) {
            if (!pages->isTabEnabled(i) || !pages->isTabVisible(i))
                continue;
            pages->setCurrentIndex(i);
            QCoreApplication::processEvents();
            CliquerTout(pages->widget(i), ecran, contexte);
        }
        return;
    }
    QList<QPointer<QWidget>> enfants;
    for (QWidget *w : conteneur->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow())
            enfants << w;
    for (const QPointer<QWidget> &w : enfants)
        if (w && !EstBouton(w) && ouverte())
            CliquerTout(w, ecran, contexte);
    static const QStringList evites = {QStringLiteral("Nouveau calendrier"), QStringLiteral("Nouvelle version de référence"),
                                       QStringLiteral("Quitter")};
    for (const QPointer<QWidget> &w : enfants) {
        if (!ouverte() || !w || !garde->isAncestorOf(w))
            return;
        auto *b = qobject_cast<QAbstractButton *>(w.data());
        if (!b || !EstBouton(b) || !b->isVisible() || !b->isEnabled() || !BoutonSimple(b))
            continue;
        const QString libelle = b->text();
        const bool evite = std::any_of(evites.begin(), evites.end(), [&](const QString &x) {
            return libelle == x || libelle == Traduire(x);
        });
        if (evite)
            continue;
        const qsizetype avant = FMessages.size();
        ++FClics;
        try {
            b->click();
            QCoreApplication::processEvents();
        } catch (const std::exception &e) {
            const auto *o = dynamic_cast<const EOrmizan *>(&e);
            const int code = CodeErreur(e);
            if (!(o && o->genre() == EOrmizan::AbandonSilencieux) && !(code >= 50000 && code <= 59999))
                Echec(QStringLiteral("%1 : bouton « %2 » : %3").arg(contexte, libelle, Message(e)));
        }
        for (qsizetype i = avant; i < FMessages.size(); ++i)
            if (FMessages.at(i).contains(QStringLiteral("Détail technique")))
                Echec(QStringLiteral("%1 : bouton « %2 » : %3").arg(contexte, libelle, FMessages.at(i)));
    }
}

// ------------------------------------------------------------------ program entry

int LancerAutoTest(TF_PRINCIPAL &principal)
{
    TOptionsAutoTest o;
    o.Arguments = QCoreApplication::arguments();
    TAutoTest t(principal, o);
    return t.Lancer();
}
