// Review tool (not a test): builds sample screens of the interface toolkit and saves
// them as PNG pictures in the folder given on the command line. Run under xvfb-run.
#include "JeuxEssai.h"
#include "cadre/Theme.h"
#include "cadre/U_ListeBase.h"
#include "ui/Controles.h"
#include "ui/Dialogue.h"
#include "ui/Export.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"
#include "ui/Icones.h"
#include "core/Contexte.h"

#include <QApplication>
#include <QHeaderView>
#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

namespace {

class TF_Demo : public TF_ListeBase {
public:
    using TF_ListeBase::TF_ListeBase;
    TVueGrille *vue = nullptr;
    void Construire() override
    {
        setWindowTitle(QStringLiteral("Liste des dossiers"));
        CreerFiltres(true, 10);
        AjouterListe(QStringLiteral("Poste"), {"Tous", "Matin", "Après-midi", "Nuit"}, 120);
        AjouterListe(QStringLiteral("Statut"), {"Tous", "Brouillon", "Validé par la Direction"}, 120);
        AjouterBoutonFiltre(QStringLiteral("Actualiser"), QStringLiteral("actualiser"), 110, [] {});
        AjouterBoutonsExport();
        vue = CreerGrille(P_Corps);
        vue->Modele()->Charger(JeuProduction());
        PreparerColonnes(vue, {"produit|Produit||G", "id|N°||C", "date_op|Date|D", "saisi_le|Saisi le|DT",
                               "briques|Briques|N0|S", "taux|Casse (%)|P|M", "valide|Validé",
                               "commentaire|Commentaire", "tonnage|Tonnage (t)|N3|S"});
    }
    TGrille *GrilleExport() override { return vue->Grille(); }
};

void Sauver(QWidget *w, const QString &dossier, const QString &nom)
{
    w->show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    w->grab().save(QDir(dossier).filePath(nom + QStringLiteral(".png")));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dossier = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    DefinirContexteUI([] { return QDate(2026, 12, 11); }, [](const QString &) { return true; });

    TF_Demo *liste = TF_Base::Creer<TF_Demo>();
    liste->resize(1200, 520);
    Sauver(liste, dossier, QStringLiteral("liste"));
    EcrireExportPdf(liste->GrilleExport(), liste->TitreExport(), QDir(dossier).filePath(QStringLiteral("liste.pdf")));
    EcrireExportXlsx(liste->GrilleExport(), liste->TitreExport(), QDir(dossier).filePath(QStringLiteral("liste.xlsx")));

    liste->vue->Modele()->Degrouper(0);
    liste->vue->Modele()->DefinirFiltre(liste->vue->Modele()->ColonneDuChamp(QStringLiteral("valide")), {QStringLiteral("Oui")});
    liste->vue->Grille()->AfficherRecherche(true);
    liste->vue->header()->resizeSection(liste->vue->Modele()->ColonneDuChamp(QStringLiteral("saisi_le")), 70);
    Sauver(liste, dossier, QStringLiteral("liste_filtre"));

    QVector<TChamp> champs = {Champ("Identifiant", gcTexte, "chef", true), Champ("Mot de passe", gcMotDePasse, {}, true),
                              Champ("Nombre de wagons", gcEntier, 12, true), Champ("Poids brique (kg)", gcDecimal, 2.45),
                              Champ("Date d'effet", gcDate, QDate(2026, 12, 1)), Champ("Heure de début", gcHeure, QTime(6, 0)),
                              ChampListe("Poste", {"Matin", "Après-midi", "Nuit"}, {"M", "A", "N"}, "A"),
                              Champ("Compte actif", gcCase, true), Champ("Commentaire", gcMemo, "Ligne 2 à l'arrêt")};
    champs[1].LectureSeule = true;
    TDialogueForm dialogue(QStringLiteral("Nouvel utilisateur"), champs,
                           QStringLiteral("L'utilisateur devra changer son mot de passe à la première connexion."), 460);
    Sauver(&dialogue, dossier, QStringLiteral("dialogue"));

    QWidget onglets;
    onglets.resize(900, 260);
    auto *principal = new QTabWidget(&onglets);
    principal->setGeometry(0, 0, 900, 120);
    principal->setTabsClosable(true);
    for (const char *t : {"Accueil", "Dossier de production", "Liste des dossiers", "Tableau de bord de direction avec un titre très long"})
        principal->addTab(new QLabel(QString::fromUtf8(t)), QString::fromUtf8(t));
    ThemePrincipal(principal);
    auto *ecran = new QTabWidget(&onglets);
    ecran->setGeometry(0, 130, 900, 120);
    for (const char *t : {"Fabrication", "Séchage", "Dépilage", "Sorties fours"})
        ecran->addTab(new QLabel(QString::fromUtf8(t)), QString::fromUtf8(t));
    ThemeEcran(ecran);
    AjusterOnglets(ecran);
    Sauver(&onglets, dossier, QStringLiteral("onglets"));
    return 0;
}
