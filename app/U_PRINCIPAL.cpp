#include "app/U_PRINCIPAL.h"
#include "base/Deploiement.h"
#include "core/EntetePoste.h"
#include "cadre/Ecrans.h"
#include "cadre/Theme.h"
#include "core/U_Config.h"
#include "base/Erreurs.h"
#include "data/U_DATA_EV.h"
#include "data/U_Data1.h"
#include "ui/Apparence.h"
#include "ui/Controles.h"
#include "ui/Icones.h"
#include "ui/Messages.h"
#include "ui/TraductionFormes.h"
#include "base/U_Langue.h"

#include <QCloseEvent>
#include <QPointer>
#include <memory>
#include <optional>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TF_PRINCIPAL *principal = nullptr;

const QColor COULEUR_ETAT(80, 62, 44);
const QColor COULEUR_ETAT_ARCHIVE(144, 32, 32);
const QColor COULEUR_BRIQUE(180, 71, 46);

struct TLangue {
    const char *code;
    QString libelle;
};

const QVector<TLangue> &Langues()
{
    static const QVector<TLangue> l = {{"FR", QStringLiteral("Français")},
                                       {"AR", QString::fromUtf8("\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a")},
                                       {"FA", QStringLiteral("Fr + Ar")}};
    return l;
}

// A status bar label that ends with "..." when the window is too narrow for its text
// (the whole text stays in its tooltip).
class TEtiquetteReduite : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        const QString t = fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
        p.drawText(contentsRect(), int(alignment()), t);
    }
};

QLabel *EtiquetteEtat(QWidget *parent, const QColor &couleur, bool gras, bool reduite = false)
{
    QLabel *l = reduite ? new TEtiquetteReduite(parent) : new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(PoliceUI(11, gras));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, couleur);
    l->setPalette(p);
    return l;
}

void Texte(QLabel *l, const QString &t)
{
    l->setText(t);
    l->setToolTip(dynamic_cast<TEtiquetteReduite *>(l) ? t : QString());
    // A label in a layout gets its size from the layout: a size set here would stay
    // (beyond the window's edge) whenever the layout has nothing new to place.
    if (QWidget *p = l->parentWidget(); p && p->layout())
        p->layout()->invalidate();
    else
        l->adjustSize();
}

} // namespace

TF_PRINCIPAL *Principal() { return principal; }

QList<QObject *> FormesOuvertes()
{
    QList<QObject *> formes;
    if (TF_PRINCIPAL *p = principal) {
        formes << p;
        for (int i = 0; i < p->PAGE_PR->count(); ++i)
            if (QWidget *page = p->PAGE_PR->widget(i))
                if (QObject *ecran = page->property("ecran").value<QObject *>())
                    formes << ecran;
    }
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!formes.contains(w) && qobject_cast<IRefreshable *>(w))
            formes << w;
    return formes;
}

QObject *CreerEcouteurProgramme()
{
    TData1 *d = Data1();
    if (!d)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("aucune connexion au serveur."));
    auto *e = new TDATA_EV(d->Parametres());
    e->Destinataires = FormesOuvertes;
    // The data module reconnected (or switched database): the listener catches up.
    QObject::connect(d, &TData1::Reprise, e, [e, d] { e->Reprendre(d->Parametres()); });
    QObject::connect(e, &TDATA_EV::EtatChange, e, [](bool ecoute, const QString &raison) {
        if (TF_PRINCIPAL *p = Principal())
            p->TempsReel(ecoute, raison);
    });
    // A pass with a failing receiver is reported; a later pass with none clears it.
    auto echecs = std::make_shared<int>(0);
    QObject::connect(e, &TDATA_EV::RafraichissementEchoue, e, [echecs](const QString &table, const QString &message) {
        ++*echecs;
        if (TF_PRINCIPAL *p = Principal())
            p->EchecMiseAJour(table, message);
    });
    QObject::connect(e, &TDATA_EV::PasseLivree, e, [echecs] {
        if (*echecs == 0)
            if (TF_PRINCIPAL *p = Principal())
                p->PasseReussie();
        *echecs = 0;
    });
    return e;
}

QObject *&EcouteurGlobal()
{
    static QObject *ecouteur = nullptr;
    return ecouteur;
}

std::function<QObject *()> TF_PRINCIPAL::CreationEcouteur;
std::function<void(TF_PRINCIPAL &)> TF_PRINCIPAL::VerificationVersion;

TF_PRINCIPAL::TF_PRINCIPAL(QWidget *AOwner) : QWidget(AOwner)
{
    principal = this;
    ServicesPrincipal().OuvrirDossier = [this](int ADossierId) { OuvrirDossier(ADossierId); };
    Horloge = [] { return MaintenantServeur(); };
    setAttribute(Qt::WA_DeleteOnClose, false);
    setProperty("formeOrmizan", true);
    setWindowTitle(Traduire(QStringLiteral("QUELTA ORMIZAN - Suivi et gestion de la production - EURL ORMIZAN")));
    AppliquerAspectForme(this);
    resize(1366, 800);
    if (const QScreen *ecran = QGuiApplication::primaryScreen())
        move(ecran->availableGeometry().center() - rect().center());
    setWindowState(windowState() | Qt::WindowMaximized);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    Ribbon = new TRuban(this);
    l->addWidget(Ribbon);
    ConstruireRuban();

    FCorps = new QWidget(this);
    auto *corps = new QVBoxLayout(FCorps);
    corps->setContentsMargins(0, 0, 0, 0);
    corps->setSpacing(0);
    l->addWidget(FCorps, 1);

    ConstruireAccueil();
    corps->addWidget(P_Accueil);

    PAGE_PR = new QTabWidget(FCorps);
    PAGE_PR->setTabsClosable(true);
    PAGE_PR->setProperty("ongletsLibres", true); // each page tab as wide as its own caption
    PAGE_PR->setMovable(false);
    PAGE_PR->setDocumentMode(true);
    PAGE_PR->setFont(PoliceUI(10));
    PAGE_PR->hide();
    corps->addWidget(PAGE_PR);
    // A page is never destroyed inside the event that asked for it: the request is
    // posted and handled once that event has finished.
    connect(PAGE_PR, &QTabWidget::tabCloseRequested, this, [this](int index) {
        QPointer<QWidget> page = PAGE_PR->widget(index);
        QMetaObject::invokeMethod(
            this, [this, page] { if (page) FermerPage(page); }, Qt::QueuedConnection);
    });
    ThemePrincipal(PAGE_PR);

    ConstruireEtat();
    l->addWidget(P_Etat);

    FMinuteurPoste = new QTimer(this);
    FMinuteurPoste->setSingleShot(true);
    connect(FMinuteurPoste, &QTimer::timeout, this, &TF_PRINCIPAL::VerifierFinPoste);

    AjouterSelecteurLangue();
}

TF_PRINCIPAL::~TF_PRINCIPAL()
{
    if (principal == this) {
        principal = nullptr;
        ServicesPrincipal().OuvrirDossier = nullptr;
    }
}

void TF_PRINCIPAL::ConstruireEtat()
{
    P_Etat = new QWidget(this);
    PeindreFond(P_Etat, COULEUR_ETAT);
    P_Etat->setFixedHeight(32);
    auto *h = new QHBoxLayout(P_Etat);
    h->setContentsMargins(10, 0, 12, 0);
    h->setSpacing(18);
    L_EtatUser = EtiquetteEtat(P_Etat, Qt::white, false);
    L_EtatPoste = EtiquetteEtat(P_Etat, Qt::white, true, true); // long bilingual texts end with "..."
    L_Archive = EtiquetteEtat(P_Etat, QColor(255, 215, 0), true);
    L_Archive->hide();
    L_EtatServeur = EtiquetteEtat(P_Etat, QColor(208, 208, 208), false, true);
    h->addWidget(L_EtatUser);
    h->addWidget(L_EtatPoste);
    h->addWidget(L_Archive);
    // The server text gives way first when the window is narrow.
    L_EtatServeur->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    L_EtatServeur->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(L_EtatServeur, 1);
}

void TF_PRINCIPAL::ConstruireAccueil()
{
    P_Accueil = new QWidget(FCorps);
    PeindreFond(P_Accueil, CouleurFond());
    L_Bienvenue = Etiquette(P_Accueil, QString(), COULEUR_ETAT, true, 22, 48, 48);
    L_Poste = Etiquette(P_Accueil, QString(), COULEUR_BRIQUE, false, 14, 100, 48);
    L_Planning = Etiquette(P_Accueil, QString(), CouleurGrise(), false, 11, 140, 48);
    QLabel *conseil = Etiquette(
        P_Accueil,
        QStringLiteral("Utilisez le ruban ci-dessus : dossier du poste en cours, liste des dossiers, tableau de bord."),
        CouleurGrise(), false, 10, 190, 48);
    conseil->setProperty("libelleFR", conseil->text());
}

// ------------------------------------------------------------------ session

void TF_PRINCIPAL::Demarrer()
{
    AppliquerDroits();
    TData1 *d = Data1();
    if (d) {
        Texte(L_EtatUser, d->NomComplet + QStringLiteral("  (") + d->Login + QStringLiteral(")  -  ")
                              + Traduire(d->RoleLibelle));
        QString serveur = Traduire(QStringLiteral("Serveur :")) + QLatin1Char(' ') + Config().Serveur
                          + QStringLiteral("   ") + Traduire(QStringLiteral("Base :")) + QLatin1Char(' ')
                          + d->Parametres().Base + QStringLiteral("   ")
                          + TraduireFormat(QStringLiteral("Version %s du %s"), {VersionProduit(), DateMAJ()});
        const QString telephone = Deploiement::Valeur(QStringLiteral("EDITEUR"), QStringLiteral("Telephone"));
        if (!telephone.isEmpty())
            serveur += QStringLiteral("   ") + Traduire(QStringLiteral("Contact :")) + QLatin1Char(' ') + telephone;
        Texte(L_EtatServeur, serveur);
        Texte(L_Bienvenue, Traduire(QStringLiteral("Bonjour")) + QLatin1Char(' ') + d->NomComplet);
    }
    if (!EcouteurGlobal() && CreationEcouteur) {
        try {
            EcouteurGlobal() = CreationEcouteur();
        } catch (const std::exception &e) {
            Texte(L_EtatServeur, L_EtatServeur->text() + QStringLiteral("   ")
                                     + Traduire(QStringLiteral("Temps réel indisponible :")) + QLatin1Char(' ')
                                     + MessageErreur(e));
        }
    }
    FTexteServeur = L_EtatServeur->text();
    RafraichirPoste();
    MettreAJourPages();
    MettreAJourArchive();
    AppliquerTraductionForme(this);
    PlacerSelecteurLangue();
    if (VerificationVersion)
        VerificationVersion(*this);
}

void TF_PRINCIPAL::RafraichirPoste()
{
    TData1 *d = Data1();
    if (!d || !d->EstConnecte())
        return;
    try {
        PJeuDonnees r = d->Ouvrir(RequeteEntetePoste());
        if (r->NbLignes() == 0) {
            Texte(L_EtatPoste, QString());
            Texte(L_Poste, QString());
            Texte(L_Planning, QString());
            FFinPoste = QDateTime();
            return;
        }
        const TEntetePoste e = CalculerEntetePoste(*r);
        Texte(L_EtatPoste, e.TextePoste);
        Texte(L_Poste, e.TextePoste);
        Texte(L_Planning, e.TextePlanning);
        FFinPoste = e.FinPoste;
        FMinuteurPoste->start(DelaiVerificationPoste(Horloge ? Horloge() : MaintenantServeur(), FFinPoste));
    } catch (const std::exception &e) {
        Texte(L_EtatPoste, Traduire(QStringLiteral("Serveur injoignable :")) + QLatin1Char(' ') + MessageErreur(e));
        FMinuteurPoste->start(DelaiVerificationPoste(QDateTime(), QDateTime()));
    }
}

void TF_PRINCIPAL::TempsReel(bool AEcoute, const QString &ARaison)
{
    FTempsReel = AEcoute ? QString()
                         : QStringLiteral("   ") + Traduire(QStringLiteral("Temps réel interrompu :")) + QLatin1Char(' ')
                               + ARaison;
    Texte(L_EtatServeur, FTexteServeur + FTempsReel + FEchecMiseAJour);
}

void TF_PRINCIPAL::EchecMiseAJour(const QString &ATable, const QString &AMessage)
{
    FEchecMiseAJour = QStringLiteral("   ") + Traduire(QStringLiteral("Mise à jour automatique en échec :"))
                      + QLatin1Char(' ') + AMessage;
    Texte(L_EtatServeur, FTexteServeur + FTempsReel + FEchecMiseAJour);
    if (ModeAutoTest())
        CapturerMessage(QStringLiteral("ATTENTION Mise à jour automatique en échec (") + ATable + QStringLiteral(") : ") + AMessage);
}

void TF_PRINCIPAL::PasseReussie()
{
    if (FEchecMiseAJour.isEmpty())
        return;
    FEchecMiseAJour.clear();
    Texte(L_EtatServeur, FTexteServeur + FTempsReel);
}

void TF_PRINCIPAL::VerifierFinPoste()
{
    const QDateTime maintenant = Horloge ? Horloge() : MaintenantServeur();
    if (!FFinPoste.isValid() || maintenant >= FFinPoste)
        RafraichirPoste();
    else
        FMinuteurPoste->start(DelaiVerificationPoste(maintenant, FFinPoste));
}

void TF_PRINCIPAL::RefreshFor(const QString &ATable)
{
    if (RafraichirEntetePour(ATable, Horloge ? Horloge() : MaintenantServeur(), FFinPoste))
        RafraichirPoste();
}

void TF_PRINCIPAL::MettreAJourArchive()
{
    const bool archive = Data1() && Data1()->ArchiveOuverte;
    PeindreFond(P_Etat, archive ? COULEUR_ETAT_ARCHIVE : COULEUR_ETAT);
    if (archive) {
        Texte(L_Archive, Traduire(QStringLiteral("ARCHIVE ---> ")) + QFileInfo(FichierArchive).fileName());
        L_Archive->setToolTip(FichierArchive);
    }
    L_Archive->setVisible(archive);
}

// ------------------------------------------------------------------ pages

QWidget *TF_PRINCIPAL::PageDeCle(const QString &cle) const
{
    for (int i = 0; i < PAGE_PR->count(); ++i)
        if (PAGE_PR->widget(i)->property("cle").toString() == cle)
            return PAGE_PR->widget(i);
    return nullptr;
}

TF_Base *TF_PRINCIPAL::EcranDePage(QWidget *page)
{
    return page ? qobject_cast<TF_Base *>(page->property("ecran").value<QObject *>()) : nullptr;
}

TF_Base *TF_PRINCIPAL::Afficher(const TF_BaseClass &AClass, const QString &ATitre, const QVariant &AParam)
{
    const QString cle = AClass.Cle(AParam);
    if (QWidget *page = PageDeCle(cle)) {
        PAGE_PR->setCurrentWidget(page);
        return EcranDePage(page);
    }
    // The screen is built in French and translated once at the end.
    std::optional<TEnFrancais> francais(std::in_place);
    QElapsedTimer chrono;
    chrono.start();
    qint64 creation = 0, initialisation = 0;
    QPointer<QWidget> page;
    bool suspendu = false;
    try {
        page = new QWidget;
        page->setProperty("cle", cle);
        page->setProperty("titreFR", ATitre); // the guide finds its chapter from the French title
        PAGE_PR->addTab(page, Traduire(ATitre));
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        TF_Base *ecran = AClass.Creer(page);
        creation = chrono.elapsed();
        l->addWidget(ecran);
        page->setProperty("ecran", QVariant::fromValue<QObject *>(ecran));

        MettreAJourPages();
        PAGE_PR->setUpdatesEnabled(false);
        suspendu = true;
        PAGE_PR->setCurrentWidget(page);
        ecran->show();
        ecran->Initialiser(AParam);
        initialisation = chrono.elapsed() - creation;

        francais.reset();
        AppliquerTraductionForme(ecran);
        PAGE_PR->setTabText(PAGE_PR->indexOf(page), Traduire(ATitre)); // was added while French was forced
        PAGE_PR->setUpdatesEnabled(true);
        suspendu = false;
        PAGE_PR->repaint();
        if (ModeAutoTest() && ServicesPrincipal().JournalAutoTest) {
            ServicesPrincipal().JournalAutoTest(QStringLiteral("PROFIL   Create %1 %2 ms").arg(AClass.Nom()).arg(creation));
            ServicesPrincipal().JournalAutoTest(QStringLiteral("PROFIL   Initialiser %1 ms").arg(initialisation));
            ServicesPrincipal().JournalAutoTest(QStringLiteral("PROFIL   Dessin %1 ms").arg(chrono.elapsed() - creation - initialisation));
        }
        return ecran;
    } catch (const std::exception &e) {
        francais.reset();
        if (suspendu)
            PAGE_PR->setUpdatesEnabled(true);
        if (page) {
            const int i = PAGE_PR->indexOf(page);
            if (i >= 0)
                PAGE_PR->removeTab(i);
            delete page;
        }
        MettreAJourPages();
        Erreur(MessageErreur(e));
        return nullptr;
    }
}

void TF_PRINCIPAL::FermerPage(QWidget *page)
{
    const int index = PAGE_PR->indexOf(page);
    if (TF_Base *ecran = EcranDePage(page); ecran && index >= 0 && !ecran->AccepterAbandonSaisie(PAGE_PR->tabText(index)))
        return;
    for (int i = PAGE_PR->count() - 1; i >= 0; --i)
        if (PAGE_PR->widget(i) == page) {
            PAGE_PR->removeTab(i);
            delete page;
            break;
        }
    MettreAJourPages();
}

bool TF_PRINCIPAL::AbandonSaisiePages()
{
    for (int i = 0; i < PAGE_PR->count(); ++i) {
        TF_Base *ecran = EcranDePage(PAGE_PR->widget(i));
        if (!ecran || ecran->SectionsNonEnregistrees().isEmpty())
            continue;
        PAGE_PR->setCurrentIndex(i); // the page asked about is the one in sight
        if (!ecran->AccepterAbandonSaisie(PAGE_PR->tabText(i)))
            return false;
    }
    return true;
}

void TF_PRINCIPAL::FermerPages()
{
    while (PAGE_PR->count() > 0) {
        QWidget *page = PAGE_PR->widget(0);
        PAGE_PR->removeTab(0);
        delete page;
    }
    MettreAJourPages();
}

void TF_PRINCIPAL::MettreAJourPages()
{
    const bool pages = PAGE_PR->count() > 0;
    PAGE_PR->setVisible(pages);
    P_Accueil->setVisible(!pages);
    QMetaObject::invokeMethod(this, [this] { MettreAJourRuban(); }, Qt::QueuedConnection);
}

void TF_PRINCIPAL::MettreAJourRuban() { Ribbon->Replier(PAGE_PR->count() > 0); }

bool TF_PRINCIPAL::EstOuverte(const QWidget *AForme) const
{
    for (int i = 0; i < PAGE_PR->count(); ++i)
        if (AForme && EcranDePage(PAGE_PR->widget(i)) == AForme)
            return true;
    return false;
}

int TF_PRINCIPAL::NombrePages() const { return PAGE_PR->count(); }

QString TF_PRINCIPAL::TitreOngletCourant() const
{
    const int i = PAGE_PR->currentIndex();
    return i < 0 ? QString() : PAGE_PR->tabText(i);
}

TF_Base *TF_PRINCIPAL::EcranCourant() const { return EcranDePage(PAGE_PR->currentWidget()); }

// ------------------------------------------------------------------ closing

void TF_PRINCIPAL::closeEvent(QCloseEvent *evenement)
{
    if (SansConfirmationFermeture
        || (Confirmer(QStringLiteral("Quitter QUELTA ORMIZAN ?")) && AbandonSaisiePages()))
        evenement->accept();
    else
        evenement->ignore();
}

// ------------------------------------------------------------------ language selector

void TF_PRINCIPAL::AjouterSelecteurLangue()
{
    P_Langue = new QWidget(this);
    PeindreFond(P_Langue, Qt::white);
    for (int i = 0; i < 3; ++i) {
        const TLangue &l = Langues().at(i);
        auto *b = new QPushButton(l.libelle, P_Langue);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        b->setProperty("codeLangue", QString::fromLatin1(l.code));
        connect(b, &QPushButton::clicked, this, [this, code = QString::fromLatin1(l.code)] { SelectionnerLangue(code); });
        B_Langue[i] = b;
        NePasTraduire(b);
    }
    // Every form built from now on is translated; a change of language restyles the buttons.
    InstallerTraductionFormes();
    DefinirRappelLangue([fenetre = QPointer<TF_PRINCIPAL>(this)] {
        if (fenetre) {
            fenetre->StylerBoutonsLangue();
            fenetre->PlacerSelecteurLangue();
        }
    });
    StylerBoutonsLangue();
}

void TF_PRINCIPAL::StylerBoutonsLangue()
{
    int x = 4;
    for (QPushButton *b : B_Langue) {
        const bool courant = b->property("codeLangue").toString() == LangueCourante();
        b->setFont(PoliceUI(10, courant));
        b->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #e0d8d0;border-radius:4px;background:#ffffff;"
                                        "padding:0 10px;color:%1}"
                                        "QPushButton:hover{background:#f6efe9;border-color:#b4472e}")
                             .arg(courant ? QStringLiteral("#b4472e") : palette().color(QPalette::WindowText).name()));
        const int largeur = qMax(90, QFontMetrics(b->font()).horizontalAdvance(b->text()) + 24);
        b->setGeometry(x, 3, largeur, 28);
        x += largeur + 4;
    }
    P_Langue->resize(x, 34);
}

void TF_PRINCIPAL::PlacerSelecteurLangue()
{
    if (!P_Langue)
        return;
    // At the end of the ribbon's tab row in the reading order, in the corner the ribbon
    // keeps free for it (no tab hides under it).
    const bool droiteAGauche = Ribbon ? Ribbon->isRightToLeft() : isRightToLeft();
    P_Langue->move(droiteAGauche ? 12 : width() - P_Langue->width() - 12, 2);
    if (Ribbon)
        Ribbon->ReserverCoin(P_Langue->width() + 24);
    P_Langue->raise();
}

void TF_PRINCIPAL::resizeEvent(QResizeEvent *evenement)
{
    QWidget::resizeEvent(evenement);
    PlacerSelecteurLangue();
}

void TF_PRINCIPAL::SelectionnerLangue(const QString &ACode)
{
    ChangerLangue(ACode);
}
