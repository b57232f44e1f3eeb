// The production file screen: header, tabs, loading of the whole file, reload on
// another workstation's change, rights and lock, state lines.
#include "screens/production/U_Dossier.h"
#include "screens/production/U_Dossier_Requetes.h"
#include "cadre/Theme.h"
#include "base/DatesLangue.h"
#include "core/Formats.h"
#include "base/Erreurs.h"
#include "data/U_Data1.h"
#include "screens/production/U_Dossier_Outils.h"
#include "ui/Apparence.h"
#include "ui/Controles.h"
#include "ui/Disposition.h"
#include "ui/EditeursChamps.h"
#include "core/Requete.h"
#include "ui/TraductionFormes.h"
#include "base/U_Langue.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QTabBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

using namespace Dossier;

// ---------------------------------------------------------------- number display

QString TexteEntier(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("-");
    return TexteNombre(double(v.toLongLong()));
}

QString TexteDecimal3(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("-");
    return TexteNombre(v.toDouble(), 3);
}

QString TexteHeures(const QVariant &secondes)
{
    if (!secondes.isValid() || secondes.isNull())
        return QStringLiteral("-");
    return FormaterMasque(secondes.toDouble() / 3600.0, QStringLiteral("0.00"));
}

// ---------------------------------------------------------------- building

namespace {

// Keeps a top panel as high as its content needs at its width (wrapped captions take
// more lines in a longer language), never lower than its design height.
class THauteurSelonContenu : public QObject {
public:
    THauteurSelonContenu(QWidget *panneau, int hauteurMin) : QObject(panneau), FPanneau(panneau), FMin(hauteurMin)
    {
        panneau->installEventFilter(this);
    }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == FPanneau && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest))
            Ajuster();
        return false;
    }

private:
    void Ajuster()
    {
        QLayout *l = FPanneau->layout();
        if (!l)
            return;
        const int voulue = l->hasHeightForWidth() ? l->totalHeightForWidth(FPanneau->width()) : l->totalSizeHint().height();
        const int h = qMax(FMin, voulue);
        if (h != FPanneau->height())
            FPanneau->setFixedHeight(h);
    }

    QWidget *FPanneau;
    int FMin;
};

} // namespace

TF_Dossier::TF_Dossier(QWidget *AOwner) : TF_Base(AOwner) {}

QStringList TF_Dossier::CodesOnglets()
{
    return {QStringLiteral("FAB1"), QStringLiteral("FAB2"), QStringLiteral("SEC1"),  QStringLiteral("SEC2"),
            QStringLiteral("DEP"),  QStringLiteral("FOURS"), QStringLiteral("CONTROLE"), QStringLiteral("HISTO")};
}

void TF_Dossier::Construire()
{
    ConstruireEntete();
    Pages = new QTabWidget(this);
    Pages->setDocumentMode(true);
    TPalette palette = PaletteEcrans();
    palette.TabHeight = 30;
    AppliquerTheme(Pages, palette);
    Aligner(Pages, TAlignement::Client);
    for (int n = 1; n <= 2; ++n)
        Pages->addTab(ConstruireFabrication(n), Traduire(QStringLiteral("Fabrication ligne ")) + QString::number(n));
    for (int n = 1; n <= 2; ++n)
        Pages->addTab(ConstruireSechage(n), Traduire(QStringLiteral("Séchoir ")) + QString::number(n));
    Pages->addTab(ConstruireDepilage(), Traduire(QStringLiteral("Dépilage")));
    Pages->addTab(ConstruireFours(), Traduire(QStringLiteral("Sorties des fours")));
    Pages->addTab(ConstruireControle(), Traduire(QStringLiteral("Contrôle et validation")));
    Pages->addTab(ConstruireHistorique(), Traduire(QStringLiteral("Historique")));
    AjusterOnglets(Pages);
    connect(Pages, &QTabWidget::currentChanged, this, [this](int i) {
        const QString code = CodesOnglets().value(i);
        if (!FGrillesAJour && FId > 0 && (code == QLatin1String("CONTROLE") || code == QLatin1String("HISTO")))
            Protege([this] {
                TDrapeau chargement(FChargement);
                ChargerGrilles();
            });
    });
}

// Tabs keep the width of the widest caption while they all fit; on a narrower screen
// each takes the width of its own caption, so that every tab stays in sight.
void TF_Dossier::resizeEvent(QResizeEvent *event)
{
    TF_Base::resizeEvent(event);
    if (!Pages)
        return;
    QTabBar *barre = Pages->tabBar();
    const int voulue = barre->property("largeurVoulue").isValid() ? barre->property("largeurVoulue").toInt()
                                                                  : barre->property("largeurOnglet").toInt();
    barre->setProperty("largeurVoulue", voulue);
    // 0: each tab as wide as its own caption needs.
    const int largeur = voulue * Pages->count() <= width() - 4 ? voulue : 0;
    if (largeur == barre->property("largeurOnglet").toInt())
        return;
    barre->setProperty("largeurOnglet", largeur);
    QEvent changement(QEvent::StyleChange);
    QApplication::sendEvent(barre, &changement);
    barre->updateGeometry();
}

void TF_Dossier::ConstruireEntete()
{
    P_Entete = Panneau(this, TAlignement::Haut, Qt::white, 84);
    new THauteurSelonContenu(P_Entete, 84);
    auto *h = new QHBoxLayout(P_Entete);
    h->setContentsMargins(16, 6, 16, 6);
    auto *gauche = new QVBoxLayout;
    gauche->setSpacing(2);
    L_Titre = Texte(QString(), true, QColor(80, 62, 44), 16);
    L_SousTitre = Texte(QString(), false, Gris(), 10);
    L_Correction = Texte(QString(), true, Rouge(), 10);
    // The left block takes the width the status leaves; its lines wrap there (the title
    // in French and Arabic side by side is wider than the screen).
    for (QLabel *l : {L_Titre, L_SousTitre, L_Correction}) {
        l->setMinimumWidth(0);
        QSizePolicy politique(QSizePolicy::Ignored, QSizePolicy::Preferred);
        politique.setHeightForWidth(true);
        l->setSizePolicy(politique);
        l->setWordWrap(true);
        gauche->addWidget(l);
    }
    gauche->addStretch();
    h->addLayout(gauche, 1);

    auto *droite = new QVBoxLayout;
    droite->setSpacing(6);
    P_Statut = new QWidget;
    auto *hs = new QHBoxLayout(P_Statut);
    hs->setContentsMargins(14, 4, 14, 4);
    L_Statut = Texte(QString(), true, Qt::white, 11);
    L_Statut->setAlignment(Qt::AlignCenter);
    hs->addWidget(L_Statut);
    droite->addWidget(P_Statut, 0, Qt::AlignRight);
    L_MAJ = Texte(QString(), false, Gris(), 9);
    L_MAJ->setAlignment(Qt::AlignRight);
    droite->addWidget(L_MAJ, 0, Qt::AlignRight);
    droite->addStretch();
    h->addLayout(droite);
}

void TF_Dossier::BrancherClavier(const QList<QWidget *> &champs, QPushButton *enregistrer)
{
    new TClavierSection(champs, enregistrer, this);
}

void TF_Dossier::SuivreModifications(QWidget *editeur, std::function<void()> marquer)
{
    auto quandModifie = [this, marquer] {
        if (!FChargement)
            marquer();
    };
    if (auto *c = qobject_cast<QComboBox *>(editeur))
        connect(c, &QComboBox::currentIndexChanged, this, quandModifie);
    else if (auto *e = qobject_cast<QLineEdit *>(editeur))
        connect(e, &QLineEdit::textChanged, this, quandModifie);
}

void TF_Dossier::AllerA(const QString &ACode)
{
    const int i = int(CodesOnglets().indexOf(ACode.trimmed().toUpper()));
    if (i >= 0)
        Pages->setCurrentIndex(i);
}

// ---------------------------------------------------------------- loading

// The file's row of V_Dossiers with its shift's times, the header's source.
void TF_Dossier::ChargerEntete()
{
    TData1 *d = Data1();
    PJeuDonnees r = d->Ouvrir(DossierSql::Entete(),
                              {FId});
    if (r->NbLignes() == 0)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Dossier introuvable."));
    FStatut = r->Valeur(0, QStringLiteral("statut")).toString();
    FModifiable = r->Valeur(0, QStringLiteral("modifiable")).toBool();
    FDate = r->Valeur(0, QStringLiteral("date_operationnelle")).toDate();

    L_Titre->setText(Traduire(QStringLiteral("Dossier n° ")) + QString::number(FId) + QStringLiteral("  -  ")
                     + DateEnLangue(FDate, QStringLiteral("dddd dd/MM/yyyy"))
                     + Traduire(QStringLiteral("  -  Poste ")) + Traduire(r->Valeur(0, QStringLiteral("poste")).toString())
                     + QStringLiteral(" (") + r->Valeur(0, QStringLiteral("debut")).toString() + QStringLiteral(" - ")
                     + r->Valeur(0, QStringLiteral("fin")).toString() + QLatin1Char(')'));
    const QString chef = r->Valeur(0, QStringLiteral("chef_equipe")).toString().trimmed();
    L_SousTitre->setText(Traduire(QStringLiteral("Équipe ")) + r->Valeur(0, QStringLiteral("equipe")).toString()
                         + (chef.isEmpty() ? QString() : QStringLiteral(" (") + chef + QLatin1Char(')'))
                         + QStringLiteral("   -   ") + Traduire(QStringLiteral("Rotation "))
                         + r->Valeur(0, QStringLiteral("rotation_code")).toString().trimmed() + QStringLiteral("   -   ")
                         + Traduire(QStringLiteral("Utilisateur : ")) + d->NomComplet + QStringLiteral(" (")
                         + d->RoleLibelle + QLatin1Char(')'));
    L_Statut->setText(Traduire(r->Valeur(0, QStringLiteral("statut_libelle")).toString()));
    PeindreFond(P_Statut, CouleurStatut(FStatut));

    QString bandeau;
    if (FStatut == QLatin1String("RETURNED")) {
        const QVariant t = d->Valeur(QStringLiteral("SELECT coalesce(section || ' : ', '') || texte FROM dbo.commentaires "
                                                    "WHERE dossier_id = :p0 AND type = 'CORRECTION' ORDER BY id DESC LIMIT 1"),
                                     {FId});
        bandeau = Traduire(QStringLiteral("Correction demandée par la Direction : ")) + t.toString();
    } else if (FStatut == QLatin1String("REOPENED")) {
        const QVariant t = d->Valeur(QStringLiteral("SELECT texte FROM dbo.commentaires WHERE dossier_id = :p0 "
                                                    "AND type = 'REOUVERTURE' ORDER BY id DESC LIMIT 1"),
                                     {FId});
        bandeau = Traduire(QStringLiteral("Dossier réouvert : ")) + t.toString();
    }
    L_Correction->setText(bandeau);
    L_Correction->setToolTip(bandeau);
    L_Correction->setVisible(!bandeau.isEmpty());
}

// After a section's save only the status can have moved: the whole header is read again
// when it did, otherwise the lock alone is taken from the server.
void TF_Dossier::ChargerEtatEntete()
{
    PJeuDonnees r = Data1()->Ouvrir(DossierSql::EtatEntete(), {FId});
    if (r->NbLignes() == 0)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Dossier introuvable."));
    if (r->Valeur(0, QStringLiteral("statut")).toString() != FStatut) {
        ChargerEntete();
        return;
    }
    FModifiable = r->Valeur(0, QStringLiteral("modifiable")).toBool();
    L_Statut->setText(Traduire(r->Valeur(0, QStringLiteral("statut_libelle")).toString()));
}

// Highest journal line of the file: it moves with every change of its entries,
// status and comments.
qint64 TF_Dossier::LireTampon() const
{
    return Data1()
        ->Valeur(DossierSql::Tampon(), {FId})
        .toLongLong();
}

// After an action the status and lock, and the grids when they are shown.
void TF_Dossier::ChargerPartiesEntete()
{
    TDrapeau chargement(FChargement);
    ChargerEtatEntete();
    ChargerGrillesMontrees();
    AppliquerDroits();
}

// The control, comments and history grids are read now when one of their tabs is shown,
// otherwise when one of them is next shown (nobody waits for grids nobody looks at).
void TF_Dossier::ChargerGrillesMontrees()
{
    FGrillesAJour = false;
    const QString onglet = CodesOnglets().value(Pages->currentIndex());
    if (onglet == QLatin1String("CONTROLE") || onglet == QLatin1String("HISTO"))
        ChargerGrilles();
}

void TF_Dossier::ChargerGrilles()
{
    ChargerControle();
    ChargerCommentaires();
    ChargerHistorique();
    FGrillesAJour = true;
}

void TF_Dossier::Rafraichir()
{
    FId = VarEntier(Param(), 0);
    TDrapeau chargement(FChargement);
    ChargerEntete();
    for (int n = 1; n <= 2; ++n) {
        ChargerLigne(n);
        ChargerSechoir(n);
        ChargerDepilage(n);
    }
    ChargerFours();
    ChargerTotauxFours();
    ChargerGrillesMontrees();
    AppliquerDroits();
    AppliquerTraductionForme(this);
    FTampon = LireTampon();
    if (FGuidSortie.isEmpty())
        FGuidSortie = NouveauGuid();
}

QStringList TF_Dossier::SectionsNonEnregistrees() const
{
    QStringList s;
    for (int n = 1; n <= 2; ++n)
        if (FabNonEnregistree(n))
            s << QStringLiteral("Fabrication ligne ") + QString::number(n);
    for (int n = 1; n <= 2; ++n)
        if (Sec[n - 1].Modifie)
            s << QStringLiteral("Séchoir ") + QString::number(n);
    for (int n = 1; n <= 2; ++n)
        if (Dep[n - 1].Modifie)
            s << QStringLiteral("Dépilage ligne ") + QString::number(n);
    return s;
}

bool TF_Dossier::EnregistrerSections()
{
    for (int n = 1; n <= 2; ++n) {
        if (FabNonEnregistree(n) && !EnregistrerFabrication(n))
            return false;
        if (Sec[n - 1].Modifie && !EnregistrerSechage(n))
            return false;
        if (Dep[n - 1].Modifie && !EnregistrerDepilage(n))
            return false;
    }
    return true;
}

void TF_Dossier::RefreshFor(const QString &)
{
    if (FId <= 0)
        return;
    const qint64 tampon = LireTampon();
    if (tampon == FTampon)
        return;
    Geler();
    try {
        TDrapeau chargement(FChargement);
        ChargerEntete();
        for (int n = 1; n <= 2; ++n) {
            if (!FabNonEnregistree(n))
                ChargerLigne(n);
            if (!Sec[n - 1].Modifie)
                ChargerSechoir(n);
            if (!Dep[n - 1].Modifie)
                ChargerDepilage(n);
        }
        ChargerFours();
        ChargerGrillesMontrees();
        ChargerTotauxFours();
        AppliquerDroits();
        L_MAJ->setText(Traduire(QStringLiteral("Mis à jour automatiquement à "))
                       + MaintenantServeur().time().toString(QStringLiteral("HH:mm:ss")));
        AppliquerTraductionForme(this);
        FTampon = tampon;
    } catch (...) {
        // The status and lock as last read (the previous ones when the header could not
        // be read) are applied to every input whatever failed after them: a file locked
        // meanwhile shows locked. The mark stays, so the next notification reads again.
        // The failure goes on to the change listener, which reports it.
        try {
            AppliquerDroits();
        } catch (...) {
        }
        Degeler();
        throw;
    }
    Degeler();
}

// ---------------------------------------------------------------- rights and lock

void TF_Dossier::AppliquerDroits()
{
    TData1 *d = Data1();
    auto droit = [&](const char *code) { return FModifiable && d && d->ADroit(QString::fromLatin1(code)); };
    const bool fab = droit("SAISIE_FABRICATION"), sec = droit("SAISIE_SECHAGE"), dep = droit("SAISIE_DEPILAGE"),
               four = droit("SAISIE_FOURS");
    for (TFab &f : Fab) {
        for (QWidget *w : std::initializer_list<QWidget *>{f.Produit, f.Heure, f.Piles, f.Mouleuse, f.Claies, f.Coupeur,
                                                           f.Butee, f.Obs})
            w->setEnabled(fab);
        f.Segment->setEnabled(true);
        f.B_Save->setVisible(fab);
        f.B_Filiere->setVisible(fab && !f.Ordres.isEmpty());
        f.B_AnnulerSeg->setVisible(fab && f.Ordres.size() >= 2 && f.Ordre > 0 && f.Ordres.contains(f.Ordre));
    }
    for (TSec &s : Sec) {
        for (QWidget *w : s.Claies)
            w->setEnabled(sec);
        s.Obs->setEnabled(sec);
        s.B_Save->setVisible(sec);
    }
    for (TDep &x : Dep) {
        for (QWidget *w : x.Palettes)
            w->setEnabled(dep);
        for (QWidget *w : x.Recycler)
            w->setEnabled(dep);
        x.B_Save->setVisible(dep);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{C_Four, C_ProduitFour, E_Wagons, B_AjouterSortie})
        w->setEnabled(four);
    B_AjouterSortie->setVisible(four);
    B_ModifierSortie->setVisible(four);
    B_AnnulerSortie->setVisible(four);
    AppliquerBoutonsCircuit();
}

// ---------------------------------------------------------------- state lines

void TF_Dossier::Etat(QLabel *l, const QString &texte, const QColor &couleur)
{
    l->setText(Traduire(texte));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, couleur);
    l->setPalette(p);
}

void TF_Dossier::EtatEnregistre(QLabel *l, const QVariant &saisiLe, const QVariant &saisiPar, const QVariant &modifieLe,
                                const QVariant &modifiePar)
{
    const bool modifie = !modifieLe.isNull() && modifieLe.isValid();
    const QDateTime quand = (modifie ? modifieLe : saisiLe).toDateTime();
    const QString qui = (modifie && !modifiePar.isNull() ? modifiePar : saisiPar).toString();
    Etat(l, Remplir(Traduire(QStringLiteral("Enregistré le %s par %s")), {quand.toString(QStringLiteral("dd/MM HH:mm")), qui}),
         Vert());
}

void TF_Dossier::MarquerFab(int n)
{
    Fab[n - 1].Modifie = true;
    Etat(Fab[n - 1].L_Etat, QStringLiteral("Modifications non enregistrées"), Orange());
}

void TF_Dossier::MarquerSec(int n)
{
    Sec[n - 1].Modifie = true;
    Etat(Sec[n - 1].L_Etat, QStringLiteral("Modifications non enregistrées"), Orange());
}

void TF_Dossier::MarquerDep(int n)
{
    Dep[n - 1].Modifie = true;
    Etat(Dep[n - 1].L_Etat, QStringLiteral("Modifications non enregistrées"), Orange());
}

bool TF_Dossier::FabNonEnregistree(int n) const { return Fab[n - 1].Modifie || Fab[n - 1].Ordre == 0; }

bool TF_Dossier::ChoisirProduit(QComboBox *liste, int produitId)
{
    const int i = liste->findData(produitId);
    liste->setCurrentIndex(i);
    return i >= 0;
}
