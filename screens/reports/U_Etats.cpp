#include "screens/reports/U_Etats.h"
#include "base/Erreurs.h"
#include "data/U_Data1.h"
#include "screens/reports/ConcepteurEtat.h"
#include "screens/reports/ExcelEtat.h"
#include "screens/reports/RenduEtat.h"
#include "core/Contexte.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>

namespace {

const QString SQL_LIRE = QStringLiteral("SELECT contenu FROM dbo.P_Modele_Lire(:p0)");
const QString SQL_ENREGISTRER = QStringLiteral("SELECT dbo.P_Modele_Enregistrer(:p0, :p1, :p2)");
const QString DROIT = QStringLiteral("MODELES_IMPRESSION");

} // namespace

QString MessageModeleIllisible(const QString &ALibelle, const QString &AProbleme)
{
    return QStringLiteral("Le modèle d'impression du rapport « %1 » ne peut pas être utilisé :\r\n%2.\r\n\r\n"
                          "Corrigez-le dans le concepteur ou remettez le modèle d'origine.")
        .arg(ALibelle, AProbleme);
}

TEtat::TEtat(const TJeuDonnees &ADataSet, const QString &ACode, const QString &ALibelle, TData1 *AData)
    : FCode(ACode), FLibelle(ALibelle), DS(ADataSet), Horloge([] { return MaintenantServeur(); }), FData(AData)
{
}

TEtat::~TEtat() = default;

namespace {
TData1 &Connexion(TData1 *d)
{
    if (!d)
        d = Data1();
    if (!d)
        throw EOrmizan(EOrmizan::Interne, QStringLiteral("Aucune connexion au serveur."));
    return *d;
}
} // namespace

TData1 &TEtat::Base() const { return Connexion(FData); }

void TEtat::Preparer(const QString &ATitre, const QString &ASousTitre, const QStringList &AColonnes)
{
    Variables = {{QStringLiteral("Titre"), ATitre}, {QStringLiteral("SousTitre"), ASousTitre}};
    Colonnes.clear();
    for (const TColonne &c : ColonnesEtat(AColonnes))
        if (DS.IndexColonne(c.Champ) >= 0) // like the grids: a column the data set lacks is left out
            Colonnes.append(c);

    Probleme.clear();
    const QVariant contenu = Base().Valeur(SQL_LIRE, {FCode});
    ModeleStocke = !contenu.isNull() && !contenu.toString().trimmed().isEmpty();
    if (!ModeleStocke) {
        R = ModeleStandard(Colonnes);
        return;
    }
    try {
        R = LireModeleEtat(contenu.toString());
        const TEtatLie verification(R, DS, Variables.keys()); // every expression checked against the data set
    } catch (const EOrmizan &e) {
        if (e.genre() != EOrmizan::Autre)
            throw;
        Probleme = MessageModeleIllisible(FLibelle, e.Message());
        throw EOrmizan(EOrmizan::Autre, Probleme);
    }
}

void TEtat::EnregistrerModele()
{
    Base().Executer(SQL_ENREGISTRER, {FCode, FLibelle, EcrireModeleEtat(R)});
    ModeleStocke = true;
}

std::unique_ptr<TRenduEtat> TEtat::Rendu() const
{
    return std::make_unique<TRenduEtat>(R, DS, Variables, Horloge());
}

void TEtat::ExporterPdf(const QString &AFichier) const { Rendu()->EcrirePdf(AFichier, FLibelle); }

void TEtat::ExporterExcel(const QString &AFichier) const
{
    const auto r = Rendu();
    r->Paginer(R.HauteurUtile()); // page numbers of the printed footer
    EcrireExcelEtat(*r, FLibelle, AFichier);
}

void MontrerApercu(TRenduEtat &ARendu, const QString &ALibelle, QWidget *AParent,
                   const std::function<void(QPrintPreviewDialog &)> &AOuvert)
{
    QPrinter imprimante(QPrinter::HighResolution);
    imprimante.setPageLayout(MiseEnPagePapier(ARendu.Modele().Page));
    imprimante.setDocName(ALibelle);
    QPrintPreviewDialog apercu(&imprimante, AParent);
    apercu.setWindowTitle(QStringLiteral("Aperçu - ") + ALibelle);
    apercu.resize(1200, 820);
    QObject::connect(&apercu, &QPrintPreviewDialog::paintRequested, &apercu, [&ARendu](QPrinter *p) {
        try {
            ARendu.Imprimer(*p);
        } catch (const std::exception &e) {
            Erreur(MessageErreur(e));
        }
    });
    if (AOuvert)
        QTimer::singleShot(0, &apercu, [&] { AOuvert(apercu); });
    apercu.exec();
}

void AfficherEtat(const TJeuDonnees &ADataSet, const QString &ACode, const QString &ALibelle,
                  const QStringList &AColonnes, const QString &ATitre, const QString &ASousTitre)
{
    TEtat etat(ADataSet, ACode, ALibelle);
    etat.Preparer(ATitre, ASousTitre, AColonnes);
    if (ModeAutoTest())
        return;
    MontrerApercu(*etat.Rendu(), ALibelle, QApplication::activeWindow());
}

void ConcevoirEtat(const TJeuDonnees &ADataSet, const QString &ACode, const QString &ALibelle,
                   const QStringList &AColonnes, const QString &ATitre, const QString &ASousTitre)
{
    if (!ADroitUI(DROIT))
        throw EOrmizan(EOrmizan::Autre,
                       QStringLiteral("Accès refusé : le droit « Modification des modèles d'impression » est requis."));
    TEtat etat(ADataSet, ACode, ALibelle);
    try {
        etat.Preparer(ATitre, ASousTitre, AColonnes);
    } catch (const EOrmizan &) {
        // A stored template that cannot be used: the designer may start again from the
        // standard one (nothing is stored until the user saves).
        if (etat.Probleme.isEmpty()
            || !Confirmer(etat.Probleme + QStringLiteral("\r\n\r\nOuvrir le concepteur sur le modèle d'origine ?")))
            throw;
        etat.R = ModeleStandard(etat.Colonnes);
    }
    if (ModeAutoTest())
        return;
    TFicheConcepteurEtat concepteur(etat, QApplication::activeWindow());
    // The save handler lives as long as the designer.
    concepteur.DefinirEnregistrement([&etat](const TModeleEtat &m) {
        etat.R = m;
        etat.EnregistrerModele();
    });
    concepteur.exec();
    concepteur.DefinirEnregistrement({});
}

void ExporterEtat(const TJeuDonnees &ADataSet, const QString &ACode, const QString &ALibelle,
                  const QStringList &AColonnes, const QString &ATitre, const QString &ASousTitre,
                  const QString &AFichier, bool APDF)
{
    TEtat etat(ADataSet, ACode, ALibelle);
    etat.Preparer(ATitre, ASousTitre, AColonnes);
    if (APDF)
        etat.ExporterPdf(AFichier);
    else
        etat.ExporterExcel(AFichier);
}

void ModeleOrigine(const QString &ACode, const QString &ALibelle)
{
    Connexion(nullptr).Executer(SQL_ENREGISTRER, {ACode, ALibelle, QVariant()});
}

bool ModeleModifie(const QString &ACode)
{
    const PJeuDonnees r = Connexion(nullptr).Ouvrir(SQL_LIRE, {ACode});
    return r->NbLignes() > 0 && !r->Valeur(0, 0).isNull();
}
