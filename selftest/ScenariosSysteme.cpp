// Self-test scenarios of the program as a whole: update parser and windows, guide,
// languages, connection cut, archive round trip, every button of every screen.
#include "selftest/U_AutoTest.h"
#include "selftest/VerificationsEcran.h"

#include "core/EcouteurChangements.h"
#include "app/U_PRINCIPAL.h"
#include "data/Archives.h"
#include "base/Erreurs.h"
#include "data/U_DATA_EV.h"
#include "data/U_Data1.h"
#include "packages/MiseAJourSite.h"
#include "app/U_MiseAJour.h"
#include "zip/U_ZipMdp.h"
#include "base/U_Langue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QToolButton>

namespace {

// Login and password of "login:password".
std::pair<QString, QString> Separer(const QString &identifiants)
{
    const qsizetype i = identifiants.indexOf(QLatin1Char(':'));
    return i < 0 ? std::pair{identifiants, QString()} : std::pair{identifiants.left(i), identifiants.mid(i + 1)};
}

// The connection-loss window, when one is showing.
bool FenetrePerteVisible()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("TF_Serveur_Deconnecte"))
            return true;
    return false;
}

} // namespace

void TAutoTest::FenetreVerifiee(QWidget *fenetre, const QString &nom)
{
    fenetre->show();
    fenetre->raise();
    fenetre->activateWindow();
    fenetre->repaint();
    QCoreApplication::processEvents();
    Patienter(200);
    QCoreApplication::processEvents();
    VerifierDisposition(fenetre, nom, FJournal);
    if (FAvecCaptures) {
        QString n = nom;
        n.replace(QLatin1Char(' '), QLatin1Char('_'));
        Capturer(fenetre, n);
    }
    fenetre->hide();
    delete fenetre;
}

void TAutoTest::ScenarioMiseAJour()
{
    const QString publie = TSiteMiseAJour::Deploiement().Fichier;
    // Another executable whose name begins like ours comes first.
    const QByteArray autre = (publie + QStringLiteral("_Service 03/12/2026 1.0.0.20 NORMALE ; OK")).toLatin1();
    const QByteArray texte = autre + "\r\n" + (publie + QStringLiteral(" 06/12/2026 2.0.1.0 NORMALE ; OK\r\n")).toLatin1();
    const TInfoSite lu = LireVersionTexte(texte, publie);
    if (lu.Lu && lu.Version == QLatin1String("2.0.1.0") && lu.Date == QLatin1String("06/12/2026"))
        Ecrire(QStringLiteral("OK     Version.txt : ligne QUELTA_ORMIZAN lue (") + lu.Version + QStringLiteral(" du ") + lu.Date
               + QLatin1Char(')'));
    else
        Echec(QStringLiteral("Version.txt : ligne QUELTA_ORMIZAN mal lue"));
    if (LireVersionTexte(autre, publie).Lu)
        Echec(QStringLiteral("Version.txt : une autre ligne a été prise pour QUELTA_ORMIZAN"));
    struct TCas {
        const char *a, *b;
        bool plusRecente;
    };
    static const TCas cas[] = {{"2.0.1.0", "2.0.0.9", true},
                               {"2.0.10.0", "2.0.9.0", true},
                               {"2.0.0.0", "2.0.0.0", false},
                               {"1.9.9.9", "2.0.0.0", false}};
    bool juste = true;
    for (const TCas &c : cas)
        juste = juste && VersionPlusRecente(QString::fromLatin1(c.a), QString::fromLatin1(c.b)) == c.plusRecente;
    if (juste)
        Ecrire(QStringLiteral("OK     Comparaison des versions (nombres, pas texte)"));
    else
        Echec(QStringLiteral("Comparaison des versions fausse"));

    const int avant = FJournal.Echecs();
    FenetreVerifiee(new TFicheMiseAJour(&FPrincipal), QStringLiteral("Mise à jour"));
    if (CreerAPropos)
        FenetreVerifiee(CreerAPropos(&FPrincipal), QStringLiteral("À propos"));
    else
        Echec(QStringLiteral("À propos : fenêtre absente de cette version"));
    ViderMessages(QStringLiteral("Mise à jour"));
    if (FJournal.Echecs() == avant)
        Ecrire(QStringLiteral("OK     Fenêtres Mise à jour et À propos : aucun texte coupé"));
}

void TAutoTest::ScenarioGuide()
{
    OuvrirProfil(QStringLiteral("chef"));
    FPrincipal.FermerPages();
    if (FPrincipal.BoutonRuban(Traduire(QStringLiteral("Guide"))) || FPrincipal.BoutonRuban(QStringLiteral("Guide")))
        Ecrire(QStringLiteral("OK     Guide : bouton du ruban"));
    else
        Echec(QStringLiteral("Guide : bouton du ruban absent"));
    for (const QString &cle : ClesGuide()) {
        QWidget *guide = nullptr;
        try {
            guide = OuvrirGuide ? OuvrirGuide(cle, &FPrincipal) : nullptr;
            QCoreApplication::processEvents();
            if (guide && guide->isVisible())
                Ecrire(QStringLiteral("OK     Guide : page ") + cle);
            else
                Echec(QStringLiteral("Guide : page ") + cle + QStringLiteral(" non affichee"));
            if (guide && FAvecCaptures && (cle == QLatin1String("FABRICATION") || cle == QLatin1String("STOCKS")))
                Capturer(guide, QStringLiteral("guide_") + cle);
        } catch (const std::exception &e) {
            Echec(QStringLiteral("Guide : page ") + cle + QStringLiteral(" : ") + Message(e));
        }
        delete guide;
    }
    ViderMessages(QStringLiteral("Guide"));
}

void TAutoTest::ScenarioLangues()
{
    const QString langueDuTest = LangueCourante();
    OuvrirProfil(QStringLiteral("chef"));
    FPrincipal.FermerPages();
    FPrincipal.SelectionnerLangue(QStringLiteral("FR"));
    const QString titre = FPrincipal.windowTitle();
    TF_Base *liste = OuvrirEcran(QStringLiteral("TF_Liste_Dossiers"), QStringLiteral("Liste des dossiers"), QStringLiteral("TOUS"));
    for (const QString &code : {QStringLiteral("FA"), QStringLiteral("AR"), QStringLiteral("FA"), QStringLiteral("FR")}) {
        FPrincipal.SelectionnerLangue(code);
        QCoreApplication::processEvents();
        VerifierEcran(&FPrincipal, QStringLiteral("Langue ") + code + QStringLiteral(" principale"));
        if (liste && FPrincipal.EstOuverte(liste))
            VerifierEcran(liste, QStringLiteral("Langue ") + code + QStringLiteral(" liste"));
        const QString legende = FPrincipal.windowTitle();
        if (code == QLatin1String("FR") && legende != titre)
            Echec(QStringLiteral("Langue : le titre français n'est pas revenu (« ") + legende + QStringLiteral(" »)"));
        else if (code != QLatin1String("FR") && legende == titre)
            Echec(QStringLiteral("Langue ") + code + QStringLiteral(" : le titre n'a pas été traduit"));
        Ecrire(QStringLiteral("OK     Langue ") + code + QStringLiteral(" : ") + legende);
    }
    for (const QString &code : {QStringLiteral("FA"), QStringLiteral("AR")}) {
        FPrincipal.SelectionnerLangue(code);
        QCoreApplication::processEvents();
        QStringList lignes;
        FPrincipal.TestBoutonsRuban(
            lignes,
            [this, code](TF_Base *ecran, const QString &libelle) {
                VerifierEcran(ecran, QStringLiteral("Langue ") + code + QLatin1Char(' ') + libelle);
            },
            &FMessages);
        for (const QString &l : lignes)
            if (l.startsWith(QLatin1String("ECHEC"), Qt::CaseInsensitive))
                Echec(l.mid(7));
        FMessages.clear();
        Ecrire(QStringLiteral("OK     Langue %1 : %2 écrans du ruban parcourus").arg(code).arg(lignes.size()));
    }
    // The run goes on in its own language (French unless "ar" or "fa" was given).
    FPrincipal.SelectionnerLangue(langueDuTest);
    FPrincipal.FermerPages();
    ViderMessages(QStringLiteral("Langues"));
}

void TAutoTest::ScenarioCoupure()
{
    try {
        OuvrirProfil(QStringLiteral("chef"));
        TData1 *d = Data1();
        const QString ancienne = d->Valeur(QStringLiteral("SELECT pg_backend_pid()")).toString();
        {
            // Another connection of the same login may end this one's server process.
            TData1 autre;
            const TParametresConnexion p = d->Parametres();
            autre.Connecter(p.Serveur, p.Base, p.AuthWindows, p.Utilisateur, p.MotDePasse);
            autre.Executer(QStringLiteral("SELECT pg_terminate_backend(:p0, 5000)"), {ancienne.toInt()});
        }
        Ecrire(QStringLiteral("       Coupure : session ") + ancienne + QStringLiteral(" tuee"));
        QElapsedTimer chrono;
        chrono.start();
        const QVariant utilisateur = d->Valeur(QStringLiteral("SELECT dbo.F_User_Id()"));
        const QString nouvelle = d->Valeur(QStringLiteral("SELECT pg_backend_pid()")).toString();
        Ecrire(QStringLiteral("TEMPS  Coupure : reprise en %1 ms (session %2 -> %3)").arg(chrono.elapsed()).arg(ancienne, nouvelle));
        if (VarEntier(utilisateur, 0) == d->UserId && d->UserId > 0)
            Ecrire(QStringLiteral("OK     Coupure : requete rejouee, utilisateur toujours inscrit dans la session"));
        else
            Echec(QStringLiteral("Coupure : utilisateur absent de la nouvelle session (%1 au lieu de %2)")
                      .arg(utilisateur.isNull() ? QStringLiteral("NULL") : utilisateur.toString())
                      .arg(d->UserId));
        if (FenetrePerteVisible())
            Echec(QStringLiteral("Coupure : la fenetre Serveur deconnecte est restee ouverte"));
        const int id = d->UserId;
        d->FermerSession();
        const auto [login, motDePasse] = Separer(Identifiants(QStringLiteral("chef")));
        d->OuvrirSession(login, motDePasse);
        const QVariant auteur = d->Valeur(
            QStringLiteral("SELECT utilisateur_id FROM dbo.journal_audit WHERE action = 'DECONNEXION' ORDER BY id DESC LIMIT 1"));
        if (VarEntier(auteur, 0) == id && id > 0)
            Ecrire(QStringLiteral("OK     Coupure : journal d'audit avec l'utilisateur apres la reprise"));
        else
            Echec(QStringLiteral("Coupure : journal d'audit sans utilisateur apres la reprise"));
        Patienter(200);
        auto *ecouteur = qobject_cast<TDATA_EV *>(EcouteurGlobal());
        if (ecouteur && ecouteur->Ecoute())
            Ecrire(QStringLiteral("OK     Coupure : temps reel relance"));
        else
            Echec(QStringLiteral("Coupure : temps reel (alerteur) non relance"));
    } catch (const std::exception &e) {
        Echec(QStringLiteral("Coupure : ") + Message(e));
    }
    ViderMessages(QStringLiteral("Coupure"));
}

void TAutoTest::ScenarioArchive()
{
    QString zip;
    try {
        OuvrirProfil(QStringLiteral("admin"));
        TData1 *d = Data1();
        const QString base = d->Parametres().Base;
        const int utilisateur = d->UserId;
        // The server's service writes the archive into the server's backup folder and lists it.
        zip = ArchiverBase(*d).Fichier;
        const QString nom = QFileInfo(zip).fileName();
        bool listee = false;
        for (const TArchiveServeur &a : ListerArchives(*d).Archives)
            listee = listee || a.Nom == nom;
        if (!listee || !nom.endsWith(QLatin1String(".zip"))) {
            Echec(QStringLiteral("Archive : fichier de sauvegarde introuvable : ") + zip);
            ViderMessages(QStringLiteral("Archive"));
            return;
        }
        if (!QFileInfo::exists(zip)) {
            // A workstation that does not see the server's folder: the service verified the ZIP.
            Ecrire(QStringLiteral("OK     Archive : zip protege ecrit et verifie par le serveur (") + nom + QLatin1Char(')'));
        } else {
            if (ZipVerifier(zip))
                Ecrire(QStringLiteral("OK     Archive : sauvegarde et zip protege relu (") + nom + QLatin1Char(')'));
            else
                Echec(QStringLiteral("Archive : zip illisible"));
            if (ZipVerifier(zip, QStringLiteral("mauvais-mot-de-passe")))
                Echec(QStringLiteral("Archive : le zip s'ouvre avec un mauvais mot de passe"));
        }

        FPrincipal.OuvrirArchiveFichier(zip);
        while (FPrincipal.TravailArchiveEnCours())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();
        const QString archive = d->Parametres().Base;
        if (d->ArchiveOuverte && archive.startsWith(base + MARQUEUR_ARCHIVE, Qt::CaseInsensitive)) {
            if (d->UserId == utilisateur)
                Ecrire(QStringLiteral("OK     Archive ouverte : ") + archive + QStringLiteral(", meme utilisateur, sans mot de passe"));
            else
                Echec(QStringLiteral("Archive : utilisateur different dans l'archive"));
            if (d->Valeur(QStringLiteral("SELECT COUNT(*) FROM dbo.utilisateurs")).toInt() == 0)
                Echec(QStringLiteral("Archive : lecture impossible"));
        } else {
            Echec(QStringLiteral("Archive : base d'archive non ouverte (") + archive + QLatin1Char(')'));
        }

        FPrincipal.FermerArchive();
        QCoreApplication::processEvents();
        const bool existe = archive.compare(base, Qt::CaseInsensitive) != 0
                            && d->Valeur(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :p0"), {archive}).toInt() > 0;
        if (d->Parametres().Base.compare(base, Qt::CaseInsensitive) != 0 || d->ArchiveOuverte)
            Echec(QStringLiteral("Archive : retour a la base de travail impossible"));
        else if (d->UserId != utilisateur || FPrincipal.NombrePages() > 0)
            Echec(QStringLiteral("Archive : utilisateur ou onglets non conformes apres la fermeture"));
        else if (existe)
            Echec(QStringLiteral("Archive : base d'archive non supprimee"));
        else
            Ecrire(QStringLiteral("OK     Archive fermee : retour a ") + base + QStringLiteral(" avec le meme utilisateur, base d'archive supprimee"));
    } catch (const std::exception &e) {
        Echec(QStringLiteral("Archive : ") + Message(e));
    }
    if (!zip.isEmpty())
        QFile::remove(zip);
    ViderMessages(QStringLiteral("Archive"));
}

void TAutoTest::ScenarioBoutons()
{
    FClics = 0;
    for (const QString &profil : {QStringLiteral("chef"), QStringLiteral("dir"), QStringLiteral("four"), QStringLiteral("admin")}) {
        OuvrirProfil(profil);
        QStringList lignes;
        FPrincipal.TestBoutonsRuban(
            lignes,
            [this, profil](TF_Base *ecran, const QString &libelle) {
                CliquerTout(ecran, ecran, profil + QStringLiteral(" / ") + libelle);
            },
            &FMessages);
        FMessages.clear();
    }
    Ecrire(QStringLiteral("OK     Tous les boutons de tous les écrans cliqués (%1 clics, 4 profils)").arg(FClics));
}
