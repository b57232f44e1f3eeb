#include "app/U_Choix_Archive.h"
#include "core/Formats.h"
#include "ui/Apparence.h"
#include "ui/TraductionFormes.h"
#include "base/U_Langue.h"

#include <QDateTime>
#include <algorithm>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QPainter>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The folder's path, shortened in the middle when it is wider than the label.
class TEtiquetteChemin : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width()));
    }
};
} // namespace

QString TypeArchive(const QString &fichier)
{
    return fichier.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) ? QStringLiteral("ZIP (nouvelle méthode)")
                                                                         : QStringLiteral("Ancienne méthode (.ghbak)");
}

QString TailleKo(qint64 octets) { return TexteNombre(double((octets + 1023) / 1024)) + QStringLiteral(" Ko"); }

TFicheChoix::TFicheChoix(const TListeArchives &AListe, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Ouvrir une archive"));
    setFont(PoliceUI(10));
    setSizeGripEnabled(true);
    resize(1060, 480);
    if (const QScreen *ecran = QGuiApplication::primaryScreen())
        move(ecran->availableGeometry().center() - rect().center());
    PeindreFond(this, CouleurFond());

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    auto *haut = new QWidget(this);
    haut->setFixedHeight(44);
    auto *h = new QHBoxLayout(haut);
    h->setContentsMargins(12, 8, 12, 8);
    FDossier = new TEtiquetteChemin(haut);
    FDossier->setTextFormat(Qt::PlainText);
    FDossier->setMinimumWidth(50);
    FDossier->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(FDossier, 1);
    l->addWidget(haut);

    FListe = new QTreeWidget(this);
    FListe->setRootIsDecorated(false);
    FListe->setSelectionMode(QAbstractItemView::SingleSelection);
    FListe->setSelectionBehavior(QAbstractItemView::SelectRows);
    FListe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FListe->setAlternatingRowColors(true);
    FListe->setStyleSheet(QStringLiteral("QTreeWidget::item{border-right:1px solid #d8d8d8;border-bottom:1px solid #e4e4e4}"
                                         "QTreeWidget::item:selected{background:#cfe0f5;color:#000000}"));
    FListe->setHeaderLabels({QStringLiteral("Fichier"), QStringLiteral("Type"), QStringLiteral("Date"), QStringLiteral("Taille")});
    const int largeurs[] = {400, 290, 160, 110};
    for (int i = 0; i < 4; ++i)
        FListe->setColumnWidth(i, largeurs[i]);
    FListe->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    l->addWidget(FListe, 1);

    FVide = new QLabel(this);
    FVide->setAlignment(Qt::AlignCenter);
    FVide->setWordWrap(true);
    FVide->setFont(PoliceUI(10, true));
    FVide->setStyleSheet(QStringLiteral("color:#800000;padding:6px"));
    FVide->hide();
    l->addWidget(FVide);

    auto *bas = new QWidget(this);
    bas->setFixedHeight(52);
    auto *b = new QHBoxLayout(bas);
    b->setContentsMargins(12, 10, 12, 10);
    b->addStretch(1);
    FOk = new QPushButton(QStringLiteral("Ouvrir"), bas);
    FOk->setFixedSize(120, 32);
    FOk->setDefault(true);
    FOk->setEnabled(false);
    auto *annuler = new QPushButton(QStringLiteral("Annuler"), bas);
    annuler->setFixedSize(120, 32);
    annuler->setAutoDefault(false);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    b->addWidget(FOk);
    b->addWidget(annuler);
    l->addWidget(bas);

    connect(FListe, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem *> s = FListe->selectedItems();
        FOk->setEnabled(!s.isEmpty());
        Choix = s.isEmpty() ? QString() : QDir(FDir).filePath(s.first()->text(0));
    });
    connect(FListe, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *it) {
        if (it) {
            Choix = QDir(FDir).filePath(it->text(0));
            accept();
        }
    });

    Remplir(AListe);
    AppliquerTraductionForme(this);
}

void TFicheChoix::Remplir(const TListeArchives &AListe)
{
    FDir = AListe.Dossier;
    FListe->clear();
    FOk->setEnabled(false);
    Choix.clear();
    FVide->hide();
    MontrerDossier();
    if (!AListe.Existe) {
        FVide->setText(Traduire(QStringLiteral("Dossier introuvable : ")) + AListe.Dossier
                       + Traduire(QStringLiteral(" sur le serveur.")));
        FVide->show();
        return;
    }
    // Newest first.
    QList<TArchiveServeur> archives = AListe.Archives;
    std::stable_sort(archives.begin(), archives.end(),
                     [](const TArchiveServeur &a, const TArchiveServeur &b) { return a.Date > b.Date; });
    for (const TArchiveServeur &a : archives) {
        auto *it = new QTreeWidgetItem(FListe);
        it->setText(0, a.Nom);
        it->setText(1, Traduire(TypeArchive(a.Nom)));
        it->setText(2, a.Date.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
        it->setText(3, TailleKo(a.Taille));
        it->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (archives.isEmpty()) {
        FVide->setText(Traduire(QStringLiteral("Aucune archive (.zip ou .ghbak) dans le dossier des sauvegardes du serveur.")));
        FVide->show();
    } else {
        FListe->setCurrentItem(FListe->topLevelItem(0));
        FListe->topLevelItem(0)->setSelected(true);
    }
}

void TFicheChoix::MontrerDossier()
{
    FDossier->setText(FDir);
    FDossier->setToolTip(FDir);
}

QString ChoisirArchive(const TListeArchives &AListe)
{
    TFicheChoix f(AListe);
    if (f.exec() == QDialog::Accepted && !f.Choix.isEmpty())
        return f.Choix;
    return QString();
}
