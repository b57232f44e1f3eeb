// The main window's ribbon: its fixed list of tabs, groups and buttons with their
// rights, the commands behind the buttons, and the self-test pass over the buttons.
#include "cadre/Ecrans.h"
#include "app/U_PRINCIPAL.h"
#include "connection/ecrans/U_Connecter.h"
#include "data/DossiersSession.h"
#include "base/Erreurs.h"
#include "data/U_Data1.h"
#include "app/U_MiseAJour.h"
#include "screens/aide/ChapitresGuide.h"
#include "screens/aide/U_A_propos.h"
#include "screens/aide/U_Guide.h"
#include "ui/Application.h"
#include "ui/Dialogue.h"
#include "ui/Messages.h"
#include "base/U_Langue.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QToolButton>

namespace {

const QStringList DROITS_SAISIE = {QStringLiteral("SAISIE_FABRICATION"), QStringLiteral("SAISIE_SECHAGE"),
                                   QStringLiteral("SAISIE_DEPILAGE"), QStringLiteral("SAISIE_FOURS")};

QStringList Droits(std::initializer_list<const char *> codes)
{
    QStringList l;
    for (const char *c : codes)
        l << QString::fromLatin1(c);
    return l;
}

// Class name of an error, for the self-test journal.
QString NomClasse(const std::exception &e)
{
    if (dynamic_cast<const EBaseDonnees *>(&e))
        return QStringLiteral("EBaseDonnees");
    if (dynamic_cast<const EOrmizan *>(&e))
        return QStringLiteral("EOrmizan");
    return QStringLiteral("Exception");
}

} // namespace

void TF_PRINCIPAL::ConstruireRuban()
{
    TRuban *R = Ribbon;
    // Every command runs protected: an error is shown and never leaves the click.
    auto protege = [](std::function<void()> f) { return [f] { ExecuterProtege(f); }; };
    auto ecran = [this, protege](const char *nom, const QString &titre, const QVariant &param) {
        return protege([this, nom = QString::fromLatin1(nom), titre, param] { AfficherEcran(nom, titre, param); });
    };
    const QStringList dossiers = DROITS_SAISIE + QStringList{QStringLiteral("CONSULTATION_DOSSIERS")};

    R->AjouterOnglet(QStringLiteral("Production"));
    QWidget *g = R->AjouterGroupe(QStringLiteral("Dossier de production"));
    R->AjouterBouton(g, QStringLiteral("Dossier du poste en cours"), dossiers, protege([this] { DossierPosteEnCours(); }),
                     QStringLiteral("dossier"));
    R->AjouterBouton(g, QStringLiteral("Ouvrir un dossier"), dossiers, protege([this] { OuvrirUnDossier(); }),
                     QStringLiteral("ouvrir"));
    R->AjouterBouton(g, QStringLiteral("Liste des dossiers"), Droits({"CONSULTATION_DOSSIERS"}),
                     ecran("TF_Liste_Dossiers", QStringLiteral("Liste des dossiers"), QStringLiteral("TOUS")),
                     QStringLiteral("liste"));
    g = R->AjouterGroupe(QStringLiteral("Fours"));
    R->AjouterBouton(g, QStringLiteral("Sorties des fours"), Droits({"SAISIE_FOURS"}), protege([this] {
                         if (!ClasseEcranNommee(QStringLiteral("TF_Dossier"))) {
                             Info(TexteEcranIndisponible());
                             return;
                         }
                         if (const int id = OuvrirDossierCourant(*Data1()))
                             OuvrirDossier(id, QStringLiteral("FOURS"));
                     }),
                     QStringLiteral("four"));

    R->AjouterOnglet(QStringLiteral("Stocks et expédition"));
    g = R->AjouterGroupe(QStringLiteral("Saisie quotidienne"));
    R->AjouterBouton(g, QStringLiteral("Saisie de 06h00"), Droits({"SAISIE_STOCKS", "CONSULTATION_STOCKS"}),
                     protege([this] { AfficherStocks(QStringLiteral("JOURNEE")); }), QStringLiteral("inventaire"));
    g = R->AjouterGroupe(QStringLiteral("Mouvements"));
    R->AjouterBouton(g, QStringLiteral("Chargements camions"), Droits({"SAISIE_EXPEDITION", "CONSULTATION_STOCKS"}),
                     protege([this] { AfficherStocks(QStringLiteral("EXP")); }), QStringLiteral("camion"));
    R->AjouterBouton(g, QStringLiteral("Sorties 2e choix"), Droits({"SAISIE_STOCKS", "CONSULTATION_STOCKS"}),
                     protege([this] { AfficherStocks(QStringLiteral("2C")); }), QStringLiteral("deuxieme_choix"));
    R->AjouterBouton(g, QStringLiteral("Recyclage"), Droits({"SAISIE_STOCKS", "CONSULTATION_STOCKS"}),
                     protege([this] { AfficherStocks(QStringLiteral("REC")); }), QStringLiteral("recyclage"));
    g = R->AjouterGroupe(QStringLiteral("Consultation"));
    R->AjouterBouton(g, QStringLiteral("Stocks et écarts"), Droits({"CONSULTATION_STOCKS"}),
                     protege([this] { AfficherStocks(QStringLiteral("ETAT")); }), QStringLiteral("stock"));

    R->AjouterOnglet(QStringLiteral("Validation"));
    g = R->AjouterGroupe(QStringLiteral("Chef de poste"));
    R->AjouterBouton(g, QStringLiteral("Dossiers à contrôler"), Droits({"VALIDATION_CHEF"}),
                     ecran("TF_Liste_Dossiers", QStringLiteral("Dossiers à contrôler"), QStringLiteral("CHEF")),
                     QStringLiteral("controle"));
    g = R->AjouterGroupe(QStringLiteral("Direction"));
    R->AjouterBouton(g, QStringLiteral("Dossiers à valider"), Droits({"VALIDATION_DIRECTION"}),
                     ecran("TF_Liste_Dossiers", QStringLiteral("Dossiers à valider"), QStringLiteral("DIRECTION")),
                     QStringLiteral("valider"));

    R->AjouterOnglet(QStringLiteral("Tableau de bord"));
    g = R->AjouterGroupe(QStringLiteral("Indicateurs"));
    R->AjouterBouton(g, QStringLiteral("Tableau de bord"), Droits({"TABLEAU_BORD"}),
                     ecran("TF_Tableau_Bord", QStringLiteral("Tableau de bord"), QVariant()), QStringLiteral("tableau"));
    g = R->AjouterGroupe(QStringLiteral("Rapports"));
    R->AjouterBouton(g, QStringLiteral("Rapports de production"),
                     Droits({"TABLEAU_BORD", "CONSULTATION_DOSSIERS", "CONSULTATION_STOCKS"}),
                     ecran("TF_Rapports", QStringLiteral("Rapports de production"), QVariant()), QStringLiteral("rapport"));
    g = R->AjouterGroupe(QStringLiteral("Organisation"));
    R->AjouterBouton(g, QStringLiteral("Planning des équipes"), {},
                     ecran("TF_Planning", QStringLiteral("Planning des équipes"), QVariant()), QStringLiteral("planning"));

    R->AjouterOnglet(QStringLiteral("Administration"));
    g = R->AjouterGroupe(QStringLiteral("Accès"));
    R->AjouterBouton(g, QStringLiteral("Utilisateurs et droits"), Droits({"ADMIN_UTILISATEURS"}),
                     ecran("TF_Utilisateurs", QStringLiteral("Utilisateurs et droits"), QVariant()),
                     QStringLiteral("utilisateurs"));
    g = R->AjouterGroupe(QStringLiteral("Paramétrage"));
    R->AjouterBouton(g, QStringLiteral("Produits et références"), Droits({"ADMIN_REFERENCES"}),
                     ecran("TF_References", QStringLiteral("Produits et références"), QVariant()),
                     QStringLiteral("reference"));
    R->AjouterBouton(g, QStringLiteral("Équipes et rotations"), Droits({"ADMIN_PLANNING", "ADMIN_EQUIPEMENTS", "ADMIN_PARAMETRES"}),
                     ecran("TF_Parametrage", QStringLiteral("Équipes et rotations"), QVariant()),
                     QStringLiteral("rotation"));
    g = R->AjouterGroupe(QStringLiteral("Traçabilité"));
    R->AjouterBouton(g, QStringLiteral("Journal d'activité"), Droits({"CONSULTATION_AUDIT"}),
                     ecran("TF_Journal", QStringLiteral("Journal d'activité"), QVariant()), QStringLiteral("journal"));

    R->AjouterOnglet(QStringLiteral("Session"));
    g = R->AjouterGroupe(QStringLiteral("Session"));
    R->AjouterBouton(g, QStringLiteral("Changer le mot de passe"), {},
                     protege([] { DemanderChangementMotDePasse(false); }), QStringLiteral("mdp"));
    R->AjouterBouton(g, QStringLiteral("Changer d'utilisateur"), {}, protege([this] { ChangerUtilisateur(); }),
                     QStringLiteral("session"));
    R->AjouterBouton(g, QStringLiteral("Quitter"), {}, [this] { close(); }, QStringLiteral("quitter"));
    g = R->AjouterGroupe(QStringLiteral("Archive"));
    B_Archiver = R->AjouterBouton(g, QStringLiteral("Archiver la base"), Droits({"ADMIN_PARAMETRES"}),
                                  protege([this] { ArchiverLaBase(); }), QStringLiteral("archiver"));
    B_OuvrirArchive = R->AjouterBouton(g, QStringLiteral("Ouvrir une archive"), Droits({"ADMIN_PARAMETRES"}),
                                       protege([this] { OuvrirUneArchive(); }), QStringLiteral("ouvrir"));
    B_FermerArchive = R->AjouterBouton(g, QStringLiteral("Fermer l'archive"), Droits({"ADMIN_PARAMETRES"}),
                                       protege([this] { FermerArchive(); }), QStringLiteral("session"));

    R->AjouterOnglet(QStringLiteral("Aide"));
    g = R->AjouterGroupe(QString());
    R->AjouterBouton(g, QStringLiteral("Guide"), {},
                     protege([this] {
                         // The chapter of the active tab, found from its French title when the
                         // page keeps it (the caption itself is in the interface's language).
                         QString legende = TitreOngletCourant();
                         if (const QWidget *page = PAGE_PR->currentWidget(); page && !legende.isEmpty()) {
                             const QString francais = page->property("titreFR").toString();
                             if (!francais.isEmpty())
                                 legende = francais;
                         }
                         TFicheGuide::Ouvrir(CleGuideEcran(legende), this);
                     }),
                     QStringLiteral("guide"));
    R->AjouterBouton(g, QStringLiteral("Mise à jour"), {}, protege([] { AfficherMiseAJour(); }), QStringLiteral("miseajour"));
    R->AjouterBouton(g, QStringLiteral("À propos"), {}, protege([this] { TFicheAPropos::Afficher(this); }),
                     QStringLiteral("apropos"));

    R->ActiverOnglet(0);
}

// ------------------------------------------------------------------ rights

void TF_PRINCIPAL::AppliquerDroits()
{
    TData1 *d = Data1();
    AppliquerDroits([d](const QString &droit) { return d && d->ADroit(droit); }, d && d->ArchiveOuverte);
}

void TF_PRINCIPAL::AppliquerDroits(const TADroit &aDroit, bool archiveOuverte)
{
    Ribbon->AppliquerDroits(aDroit);
    if (B_Archiver && aDroit && aDroit(QStringLiteral("ADMIN_PARAMETRES"))) {
        Ribbon->MontrerBouton(B_Archiver, !archiveOuverte);
        Ribbon->MontrerBouton(B_OuvrirArchive, !archiveOuverte);
        Ribbon->MontrerBouton(B_FermerArchive, archiveOuverte);
    }
}

QToolButton *TF_PRINCIPAL::BoutonRuban(const QString &ACaption) const { return Ribbon->BoutonRuban(ACaption); }

bool TF_PRINCIPAL::PeutSaisir() const
{
    TData1 *d = Data1();
    if (!d)
        return false;
    for (const QString &droit : DROITS_SAISIE)
        if (d->ADroit(droit))
            return true;
    return false;
}

// ------------------------------------------------------------------ commands

TF_Base *TF_PRINCIPAL::AfficherEcran(const QString &ANom, const QString &ATitre, const QVariant &AParam)
{
    const TF_BaseClass *c = ClasseEcranNommee(ANom);
    if (!c) {
        Info(TexteEcranIndisponible());
        return nullptr;
    }
    return Afficher(*c, ATitre, AParam);
}

void TF_PRINCIPAL::AfficherStocks(const QString &ACode)
{
    // The five stock buttons share the one stocks page and move it to their tab.
    if (TF_Base *e = AfficherEcran(QStringLiteral("TF_Stocks"), QStringLiteral("Stocks et expédition"), ACode))
        QMetaObject::invokeMethod(e, "AllerA", Q_ARG(QString, ACode));
}

void TF_PRINCIPAL::OuvrirDossier(int ADossierId, const QString &AOnglet)
{
    const TF_BaseClass *c = ClasseEcranNommee(QStringLiteral("TF_Dossier"));
    if (!c) {
        Info(TexteEcranIndisponible());
        return;
    }
    TEnteteDossier entete;
    if (!LireEnteteDossier(*Data1(), ADossierId, entete))
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Dossier introuvable."));
    const QString titre = Traduire(QStringLiteral("Dossier")) + QLatin1Char(' ')
                          + entete.Date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ')
                          + Traduire(entete.Poste);
    TF_Base *e = Afficher(*c, titre, ADossierId);
    if (e && !AOnglet.isEmpty())
        QMetaObject::invokeMethod(e, "AllerA", Q_ARG(QString, AOnglet));
}

void TF_PRINCIPAL::DossierPosteEnCours()
{
    if (!ClasseEcranNommee(QStringLiteral("TF_Dossier"))) {
        Info(TexteEcranIndisponible());
        return;
    }
    try {
        int id = 0;
        if (PeutSaisir()) {
            id = OuvrirDossierCourant(*Data1());
        } else {
            id = DossierDuPosteEnCours(*Data1());
            if (id == 0) {
                Info(QStringLiteral("Aucune donnée n'a encore été saisie pour le poste en cours."));
                return;
            }
        }
        OuvrirDossier(id);
    } catch (const std::exception &e) {
        Erreur(MessageErreur(e));
    }
}

void TF_PRINCIPAL::OuvrirUnDossier()
{
    if (!ClasseEcranNommee(QStringLiteral("TF_Dossier"))) {
        Info(TexteEcranIndisponible());
        return;
    }
    QVector<TChamp> champs = {
        Champ(QStringLiteral("Date opérationnelle"), gcDate, AujourdhuiServeur(), true),
        ChampListe(QStringLiteral("Poste"),
                   {QStringLiteral("Matin (06h - 14h)"), QStringLiteral("Après-midi (14h - 22h)"),
                    QStringLiteral("Nuit (22h - 06h)")},
                   {QStringLiteral("M"), QStringLiteral("A"), QStringLiteral("N")}, QStringLiteral("M"))};
    if (!Dialogue(QStringLiteral("Ouvrir un dossier de production"), champs,
                  QStringLiteral("Le poste de nuit est rattaché à la date de son commencement (22h)."), 460))
        return;
    try {
        const QDate date = champs.at(0).Valeur.toDate();
        const QString poste = champs.at(1).Valeur.toString();
        int id = 0;
        if (PeutSaisir()) {
            id = OuvrirDossierDe(*Data1(), date, poste);
        } else {
            id = DossierDe(*Data1(), date, poste);
            if (id == 0) {
                Info(QStringLiteral("Aucun dossier pour cette date et ce poste."));
                return;
            }
        }
        OuvrirDossier(id);
    } catch (const std::exception &e) {
        Erreur(MessageErreur(e));
    }
}

void TF_PRINCIPAL::ChangerUtilisateur()
{
    if (!AbandonSaisiePages())
        return;
    FermerPages();
    try {
        if (Data1())
            Data1()->FermerSession();
    } catch (...) {
        // the session is closed on a best-effort basis: the server ends it with the connection
    }
    if (TF_Connecter::Executer(true)) {
        Demarrer();
        return;
    }
    // No new session: the program ends without asking.
    SansConfirmationFermeture = true;
    close();
}

// ------------------------------------------------------------------ self-test pass

int TF_PRINCIPAL::TestBoutonsRuban(QStringList &AJournal, const TApresOuverture &AApresOuverture, QStringList *ATampon)
{
    static const QStringList exclus = {QStringLiteral("Quitter"),           QStringLiteral("Changer d'utilisateur"),
                                       QStringLiteral("Changer le mot de passe"), QStringLiteral("Guide"),
                                       QStringLiteral("Mise à jour"),        QStringLiteral("À propos"),
                                       QStringLiteral("Archiver la base"),   QStringLiteral("Ouvrir une archive"),
                                       QStringLiteral("Fermer l'archive")};
    QStringList local;
    QStringList *tampon = ATampon;
    const bool propreCapture = !tampon;
    if (propreCapture) {
        tampon = &local;
        DefinirModeAutoTest(true, [tampon](const QString &ligne) { tampon->append(ligne); });
    }
    int echecs = 0;
    const QVector<TBoutonDroits> boutons = Ribbon->Boutons();
    for (const TBoutonDroits &r : boutons) {
        const QString libelle = TRuban::Libelle(r.Bouton);
        const bool ignore = std::any_of(exclus.begin(), exclus.end(), [&](const QString &x) {
            return libelle.contains(x, Qt::CaseInsensitive) || libelle.contains(Traduire(x), Qt::CaseInsensitive);
        });
        if (ignore || !Ribbon->BoutonMontre(r.Bouton))
            continue;
        QString echec;
        try {
            FermerPages();
            QCoreApplication::processEvents();
            const qsizetype avant = tampon->size();
            Ribbon->ActiverOnglet(r.Onglet);
            r.Bouton->click();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            const bool nouveaux = tampon->size() > avant;
            if (NombrePages() == 0) {
                echec = QStringLiteral("aucun écran ouvert");
                if (nouveaux)
                    echec += QStringLiteral(" : ") + tampon->last();
            } else if (AApresOuverture) {
                AApresOuverture(EcranCourant(), libelle);
            }
            if (echec.isEmpty() && tampon->size() > avant && tampon->join(QLatin1Char('\n')).contains(QLatin1String("ERREUR")))
                echec = tampon->last();
        } catch (const std::exception &e) {
            echec = NomClasse(e) + QStringLiteral(" : ") + MessageErreur(e);
        }
        if (echec.isEmpty()) {
            AJournal << QStringLiteral("OK     Bouton du ruban « ") + libelle + QStringLiteral(" »");
        } else {
            AJournal << QStringLiteral("ECHEC  Bouton du ruban « ") + libelle + QStringLiteral(" » : ") + echec;
            ++echecs;
        }
        tampon->clear();
    }
    FermerPages();
    if (propreCapture)
        DefinirModeAutoTest(false);
    return echecs;
}
