// Pictures of the guide (not a test): opens the program's real screens on a filled
// database of the local server, logged in with each demonstration profile, and saves
// one JPEG per guide picture, 1000 pixels wide. Run under xvfb-run by
// scripts/captures_guide.sh.
// The login window names the product after the executable: the script runs a copy
// named "ormizan", as the program is.
// Usage: captures_guide BASE FOLDER
//        captures_guide --fenetres FOLDER   (PNG pictures of the guide and About windows)
//        captures_guide --convertir SOURCE DESTINATION   (scales one picture to the guide's width
//        and writes it in the format of the destination's extension)
#include "base/Deploiement.h"
#include "app/U_PRINCIPAL.h"
#include "connection/ecrans/U_Connecter.h"
#include "base/Erreurs.h"
#include "data/U_Data1.h"
#include "screens/Ecrans.h"
#include "screens/admin/ParametrageOnglets.h"
#include "screens/admin/U_Parametrage.h"
#include "screens/aide/U_A_propos.h"
#include "screens/aide/U_Guide.h"
#include "ui/Application.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>

void ExecuterProtegeCapture(const std::function<void()> &f);

namespace {

constexpr int LARGEUR = 1000;
constexpr int QUALITE = 80;

QString FDossier;
int FEcrites = 0;

void Attendre(int ms)
{
    QElapsedTimer t;
    t.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (t.elapsed() < ms);
}

bool Enregistrer(const QImage &image, const QString &fichier)
{
    const QImage reduite = image.width() > LARGEUR ? image.scaledToWidth(LARGEUR, Qt::SmoothTransformation) : image;
    // The file name's extension gives the format (.jpg for the guide, .png to look at one).
    return reduite.convertToFormat(QImage::Format_RGB888).save(fichier, nullptr, QUALITE);
}

// Saves the picture of a window under the guide's name of the picture.
void Photographier(QWidget *w, const QString &nom)
{
    Attendre(400);
    const QString fichier = QDir(FDossier).filePath(QStringLiteral("GUIDE_") + nom.toUpper() + QStringLiteral(".jpg"));
    if (Enregistrer(w->grab().toImage(), fichier)) {
        ++FEcrites;
        printf("%s\n", qPrintable(fichier));
    } else {
        fprintf(stderr, "image non écrite : %s\n", qPrintable(fichier));
    }
    fflush(stdout);
}

int IdDossier(const QString &condition)
{
    return VarEntier(Data1()->Valeur(QStringLiteral("SELECT id FROM dbo.V_Dossiers WHERE ") + condition
                                     + QStringLiteral(" ORDER BY date_operationnelle DESC, poste_code DESC LIMIT 1")),
                     0);
}

void Cliquer(TF_PRINCIPAL &w, const QString &bouton)
{
    QToolButton *b = w.BoutonRuban(bouton);
    if (!b) {
        fprintf(stderr, "bouton absent : %s\n", qPrintable(bouton));
        return;
    }
    w.FermerPages();
    Attendre(100);
    b->click();
    Attendre(600);
}

void Onglet(TF_PRINCIPAL &w, const char *methode, const QVariant &valeur)
{
    if (TF_Base *e = w.EcranCourant()) {
        if (valeur.typeId() == QMetaType::Int)
            QMetaObject::invokeMethod(e, methode, Q_ARG(int, valeur.toInt()));
        else
            QMetaObject::invokeMethod(e, methode, Q_ARG(QString, valeur.toString()));
    }
    Attendre(500);
}

// The main window of one profile: its welcome page, then its screens.
void Profil(const QString &login, const QString &mdp, const std::function<void(TF_PRINCIPAL &)> &ecrans)
{
    Data1()->OuvrirSession(login, mdp);
    {
        TF_PRINCIPAL w;
        w.SansConfirmationFermeture = true;
        w.resize(1280, 800);
        w.Demarrer();
        w.show();
        Attendre(500);
        ecrans(w);
        w.FermerPages();
        Attendre(200);
    }
    Data1()->FermerSession();
}

void Dossier(TF_PRINCIPAL &w, int id, const QString &onglet, const QString &nom)
{
    if (id <= 0) {
        fprintf(stderr, "aucun dossier pour %s\n", qPrintable(nom));
        return;
    }
    w.FermerPages();
    ExecuterProtegeCapture([&] { w.OuvrirDossier(id, onglet); });
    Attendre(800);
    Photographier(&w, nom);
}

} // namespace

// Runs a step, writing its error instead of stopping the pictures.
void ExecuterProtegeCapture(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        fprintf(stderr, "erreur : %s\n", qPrintable(MessageErreur(e)));
    }
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    // A workstation of the site: French number and date formats.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::Algeria));
    QApplication::setApplicationName(QStringLiteral("QUELTA ORMIZAN"));
    const QStringList args = QApplication::arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--convertir")) {
        const QImage image(args.at(2));
        return !image.isNull() && Enregistrer(image, args.at(3)) ? 0 : 1;
    }
    // Pictures of the guide and About windows themselves, for review.
    if (args.size() >= 3 && args.at(1) == QLatin1String("--fenetres")) {
        FDossier = args.at(2);
        QDir().mkpath(FDossier);
        for (const QString &cle : {QStringLiteral("DOSSIER"), QStringLiteral("STOCKS"), QStringLiteral("PROBLEMES")}) {
            TFicheGuide g(cle);
            g.resize(1366, 740);
            g.show();
            Attendre(300);
            g.grab().save(QDir(FDossier).filePath(QStringLiteral("guide_") + cle.toLower() + QStringLiteral(".png")));
        }
        TFicheAPropos a;
        a.show();
        Attendre(300);
        a.grab().save(QDir(FDossier).filePath(QStringLiteral("a_propos.png")));
        return 0;
    }
    if (args.size() < 3) {
        fprintf(stderr, "captures_guide BASE DOSSIER\ncaptures_guide --convertir SOURCE.png DESTINATION.jpg\n");
        return 2;
    }
    FDossier = args.at(2);
    QDir().mkpath(FDossier);
    // Nothing modal: messages go to the error output.
    DefinirModeAutoTest(true, [](const QString &l) { fprintf(stderr, "%s\n", qPrintable(l)); });
    EnregistrerEcransProgramme();
    const QString mdp = Deploiement::Valeur(QStringLiteral("DEMO"), QStringLiteral("MotDePasse"));
    TData1 d;
    d.Connecter(QStringLiteral("."), args.at(1), false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());

    // The login window, on a memory file of its own.
    {
        QTemporaryDir memoire;
        TF_Connecter::CheminMemoire = memoire.filePath(QStringLiteral("Connection.xml"));
        TF_Connecter c;
        c.show();
        // The server's databases and accounts are listed by workers: wait for them.
        Attendre(4000);
        Photographier(&c, QStringLiteral("connexion"));
    }

    // Direction first: a transmitted file returned for correction gives the chief's
    // "to correct" picture when the history holds none.
    Profil(QStringLiteral("direction"), mdp, [](TF_PRINCIPAL &w) {
        Photographier(&w, QStringLiteral("accueil_dir"));
        Dossier(w, IdDossier(QStringLiteral("statut = 'SUBMITTED'")), QStringLiteral("CONTROLE"),
                QStringLiteral("dossier_direction_controle"));
        Dossier(w, IdDossier(QStringLiteral("statut = 'VALIDATED_DIRECTION'")), QStringLiteral("CONTROLE"),
                QStringLiteral("dossier_direction_valide_controle"));
        Cliquer(w, QStringLiteral("Dossiers à valider"));
        Photographier(&w, QStringLiteral("liste_dossiers"));
        Cliquer(w, QStringLiteral("Tableau de bord"));
        for (const auto &[i, nom] : {std::pair{1, "tableau_fabrication"}, std::pair{6, "tableau_stocks"},
                                     std::pair{5, "tableau_expeditions"}, std::pair{7, "tableau_evolution"}}) {
            Onglet(w, "AllerOnglet", i);
            Photographier(&w, QString::fromLatin1(nom));
        }
        Cliquer(w, QStringLiteral("Rapports de production"));
        Onglet(w, "AllerOnglet", 0);
        Photographier(&w, QStringLiteral("rapports_production"));
        Onglet(w, "AllerOnglet", 1);
        Photographier(&w, QStringLiteral("rapports_stocks"));
        if (IdDossier(QStringLiteral("statut = 'RETURNED'")) == 0) {
            const int id = IdDossier(QStringLiteral("statut = 'SUBMITTED'"));
            if (id > 0)
                ExecuterProtegeCapture([id] {
                    Data1()->Executer(QStringLiteral("SELECT dbo.P_Retourner_Correction(:p0, :p1, :p2)"),
                                      {id, QStringLiteral("Casse séchoir 1 à vérifier : recompter les claies déchargées."),
                                       QStringLiteral("SECHOIR_1")});
                });
        }
    });

    Profil(QStringLiteral("chef.a"), mdp, [](TF_PRINCIPAL &w) {
        Photographier(&w, QStringLiteral("accueil_chef"));
        const int id = IdDossier(QStringLiteral("statut IN ('CHEF_VALIDATED', 'READY', 'DRAFT') AND piles_l1 > 0"));
        for (const auto &[onglet, nom] :
             {std::pair{"FAB1", "dossier_chef_fab1"}, std::pair{"SEC1", "dossier_chef_sec1"}, std::pair{"DEP", "dossier_chef_dep"},
              std::pair{"FOURS", "dossier_chef_fours"}, std::pair{"CONTROLE", "dossier_chef_controle"},
              std::pair{"HISTO", "dossier_chef_histo"}})
            Dossier(w, id, QString::fromLatin1(onglet), QString::fromLatin1(nom));
        Dossier(w, IdDossier(QStringLiteral("statut = 'RETURNED'")), QStringLiteral("CONTROLE"),
                QStringLiteral("dossier_chef_a_corriger_controle"));
        Cliquer(w, QStringLiteral("Planning des équipes"));
        Photographier(&w, QStringLiteral("planning"));
        for (const auto &[bouton, nom] :
             {std::pair{"Saisie de 06h00", "stocks_journee"}, std::pair{"Chargements camions", "stocks_exp"},
              std::pair{"Sorties 2e choix", "stocks_2c"}, std::pair{"Recyclage", "stocks_rec"},
              std::pair{"Stocks et écarts", "stocks_etat"}}) {
            Cliquer(w, QString::fromUtf8(bouton));
            Photographier(&w, QString::fromLatin1(nom));
        }
    });

    Profil(QStringLiteral("four.a"), mdp, [](TF_PRINCIPAL &w) {
        Photographier(&w, QStringLiteral("accueil_four"));
        // The current shift's file, with the exits an operator records during the shift.
        ExecuterProtegeCapture([] {
            PJeuDonnees r = Data1()->Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Ouvrir_Dossier_Courant()"));
            const int id = r->NbLignes() > 0 ? VarEntier(r->Valeur(0, QStringLiteral("id")), 0) : 0;
            const QVector<TProduit> produits = Data1()->Produits;
            if (id <= 0 || produits.isEmpty()
                || VarEntier(Data1()->Valeur(QStringLiteral("SELECT count(*) FROM dbo.sorties_fours WHERE dossier_id = :p0"), {id}), 0) > 0)
                return;
            for (int four = 1; four <= 2; ++four)
                Data1()->Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Ajouter_Sortie_Four(:p0, :p1, :p2, :p3, :p4)"),
                                {id, four, produits.at((four - 1) % produits.size()).Id, 5 + four, NouveauGuid()});
        });
        Cliquer(w, QStringLiteral("Sorties des fours"));
        Photographier(&w, QStringLiteral("dossier_four_fours"));
    });

    Profil(QStringLiteral("admin"), mdp, [](TF_PRINCIPAL &w) {
        Photographier(&w, QStringLiteral("accueil_admin"));
        w.Ribbon->ActiverOnglet(5);
        Photographier(&w, QStringLiteral("ruban_admin_5"));
        Cliquer(w, QStringLiteral("Utilisateurs et droits"));
        Photographier(&w, QStringLiteral("utilisateurs"));
        Cliquer(w, QStringLiteral("Produits et références"));
        Photographier(&w, QStringLiteral("references"));
        Cliquer(w, QStringLiteral("Équipes et rotations"));
        Photographier(&w, QStringLiteral("parametrage"));
        if (auto *p = qobject_cast<TF_Parametrage *>(w.EcranCourant()))
            p->AllerOnglet(ongCalendriers);
        Photographier(&w, QStringLiteral("parametrage_calendrier"));
        Cliquer(w, QStringLiteral("Journal d'activité"));
        Photographier(&w, QStringLiteral("journal"));
    });
    printf("%d images\n", FEcrites);
    return FEcrites > 0 ? 0 : 1;
}
