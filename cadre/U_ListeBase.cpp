#include "cadre/U_ListeBase.h"
#include "base/Erreurs.h"
#include "ui/Apparence.h"
#include "core/Contexte.h"
#include "ui/Controles.h"
#include "ui/Export.h"
#include "ui/Grille.h"
#include "ui/Messages.h"
#include "base/U_Langue.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {
const QColor TEXTE_FILTRE(40, 40, 40);

QDateEdit *BoiteDate(QWidget *parent, const QDate &date)
{
    auto *e = new QDateEdit(parent);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setFont(PoliceUI(11));
    e->setAlignment(Qt::AlignCenter);
    e->setDate(date);
    e->resize(150, 34);
    return e;
}
} // namespace

TF_ListeBase::TF_ListeBase(QWidget *AOwner) : TF_Base(AOwner) {}

int TF_ListeBase::LargeurTravail() const
{
    const QScreen *s = screen();
    return s ? s->availableGeometry().width() : 1366;
}

void TF_ListeBase::RetourLigne(int largeur)
{
    if (FX > 14 && FX + largeur > LargeurTravail() - 60) {
        FX = 14;
        FY += 44;
        P_Filtres->setFixedHeight(FY + 62);
    }
}

void TF_ListeBase::CreerFiltres(bool avecPeriode, int jours)
{
    P_Filtres = Panneau(this, TAlignement::Haut, Qt::white, 62);
    P_Corps = Panneau(this, TAlignement::Client, CouleurFond(), 0);
    auto *corps = new TDispositionAlignee(P_Corps);
    corps->setContentsMargins(8, 8, 8, 8);
    FX = 14;
    FY = 0;
    if (!avecPeriode)
        return;
    const QDate aujourdhui = AujourdhuiUI();
    E_Du = AjouterDate(QStringLiteral("Du"), aujourdhui.addDays(-jours));
    E_Au = AjouterDate(QStringLiteral("au"), aujourdhui);
}

QDateEdit *TF_ListeBase::AjouterDate(const QString &libelle, const QDate &date)
{
    QLabel *l = Etiquette(P_Filtres, libelle, TEXTE_FILTRE, false, 11, 0, 0);
    RetourLigne(l->width() + 8 + 150);
    l->move(FX, FY + 20);
    QDateEdit *e = BoiteDate(P_Filtres, date);
    e->move(l->x() + l->width() + 8, FY + 14);
    connect(e, &QDateEdit::dateChanged, this, &TF_ListeBase::FiltreChange);
    FX += l->width() + 184;
    return e;
}

QComboBox *TF_ListeBase::AjouterListe(const QString &libelle, const QStringList &elements, int largeurMin)
{
    auto *liste = new QComboBox(P_Filtres);
    liste->setFont(PoliceUI(11));
    int largeur = largeurMin;
    const QFontMetrics fm(liste->font());
    for (const QString &e : elements) {
        liste->addItem(Traduire(e));
        largeur = qMax(largeur, fm.horizontalAdvance(Traduire(e)) + 46);
    }
    QLabel *l = Etiquette(P_Filtres, libelle, TEXTE_FILTRE, false, 11, 0, 0);
    RetourLigne(l->width() + 8 + largeur);
    l->move(FX, FY + 20);
    liste->setGeometry(l->x() + l->width() + 8, FY + 14, largeur, 34);
    if (liste->count() > 0)
        liste->setCurrentIndex(0);
    connect(liste, &QComboBox::currentIndexChanged, this, &TF_ListeBase::FiltreChange);
    FX += l->width() + largeur + 34;
    return liste;
}

QPushButton *TF_ListeBase::AjouterBoutonFiltre(const QString &libelle, const QString &icone, int largeur,
                                               std::function<void()> action)
{
    QPushButton *b = Bouton(P_Filtres, libelle, largeur, std::move(action), icone);
    RetourLigne(b->width());
    b->setFixedHeight(34);
    b->move(FX, FY + 14);
    FX += b->width() + 10;
    return b;
}

void TF_ListeBase::AjouterBoutonsExport()
{
    if (!ADroitUI(QStringLiteral("EXPORT")) && !ADroitUI(QStringLiteral("CONSULTATION_DOSSIERS"))
        && !ADroitUI(QStringLiteral("CONSULTATION_AUDIT")))
        return;
    AjouterBoutonFiltre(QStringLiteral("Excel"), QStringLiteral("excel"), 82, [this] {
        if (TGrille *g = GrilleExport())
            ExporterGrille(g, TitreExport(), false);
    });
    AjouterBoutonFiltre(QStringLiteral("PDF"), QStringLiteral("pdf"), 78, [this] {
        if (TGrille *g = GrilleExport())
            ExporterGrille(g, TitreExport(), true);
    });
}

QString TF_ListeBase::DuSQL() const { return E_Du ? E_Du->date().toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

QString TF_ListeBase::AuSQL() const { return E_Au ? E_Au->date().toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

void TF_ListeBase::Recharger()
{
    try {
        RafraichirFige();
    } catch (const std::exception &e) {
        const auto *o = dynamic_cast<const EOrmizan *>(&e);
        if (!o || o->genre() != EOrmizan::AbandonSilencieux)
            Erreur(MessageErreur(e));
    }
}

void TF_ListeBase::FiltreChange()
{
    if (FInitialise)
        Recharger();
}

QString TF_ListeBase::TitreExport()
{
    QString t = Traduire(windowTitle());
    const QString format = QStringLiteral("dd-MM-yyyy");
    if (E_Du && E_Au)
        t += QStringLiteral(" du ") + E_Du->date().toString(format) + QStringLiteral(" au ") + E_Au->date().toString(format);
    else if (E_Du)
        t += QStringLiteral(" à partir du ") + E_Du->date().toString(format);
    return t;
}
