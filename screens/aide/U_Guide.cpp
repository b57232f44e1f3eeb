#include "screens/aide/U_Guide.h"

#include "screens/aide/ChapitresGuide.h"
#include "screens/aide/PoliceGuide.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QTextOption>
#include <QVBoxLayout>

namespace {

const QColor COULEUR_LISTE(221, 233, 243);
const QColor COULEUR_BANDE(30, 60, 110);
const QColor COULEUR_ARABE(250, 248, 240);

// Text box whose margins around the text are set from outside.
class TBoiteTexte : public QTextEdit {
public:
    using QTextEdit::QTextEdit;
    using QAbstractScrollArea::setViewportMargins;
};

// One of the two read-only text boxes: no border, word-wrapped, vertical scroll bar.
QTextEdit *BoiteTexte(QWidget *parent, bool arabe)
{
    auto *t = new TBoiteTexte(parent);
    t->setReadOnly(true);
    t->setFrameShape(QFrame::NoFrame);
    t->setLineWrapMode(QTextEdit::WidgetWidth);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setFont(PoliceGuide(16));
    // Margins: left 12, top 8, right 8, bottom 12.
    t->setViewportMargins(12, 8, 8, 12);
    t->document()->setDocumentMargin(0);
    QPalette p = t->palette();
    const QColor fond = arabe ? COULEUR_ARABE : QColor(Qt::white);
    p.setColor(QPalette::Base, fond);
    p.setColor(QPalette::Window, fond);
    t->setPalette(p);
    t->setAutoFillBackground(true);
    if (arabe) {
        t->setLayoutDirection(Qt::RightToLeft);
        QTextOption o = t->document()->defaultTextOption();
        o.setTextDirection(Qt::RightToLeft);
        o.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        t->document()->setDefaultTextOption(o);
    } else {
        t->setLayoutDirection(Qt::LeftToRight);
    }
    return t;
}

QPushButton *BoutonBarre(QWidget *parent, const QString &texte)
{
    auto *b = new QPushButton(texte, parent);
    b->setFlat(true);
    b->setFixedWidth(160);
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(PoliceGuide(15, true));
    return b;
}

} // namespace

// ------------------------------------------------------------------ scaled picture

TImageAjustee::TImageAjustee(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(1, 1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void TImageAjustee::DefinirImage(const QPixmap &AImage)
{
    FImage = AImage;
    Ajuster();
}

void TImageAjustee::Ajuster()
{
    if (FImage.isNull()) {
        clear();
        return;
    }
    const QSize cible = FImage.size().scaled(size(), Qt::KeepAspectRatio);
    if (cible.isEmpty())
        return;
    setPixmap(FImage.scaled(cible, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TImageAjustee::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    Ajuster();
}

void TImageAjustee::mouseReleaseEvent(QMouseEvent *e)
{
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Q_EMIT Clique();
}

// ------------------------------------------------------------------ guide window

TFicheGuide::TFicheGuide(const QString &ACle, QWidget *AOwner) : QDialog(AOwner)
{
    Construire();
    AfficherChapitre(IndexChapitreGuide(ACle));
}

void TFicheGuide::Construire()
{
    setWindowTitle(QStringLiteral("Guide du programme  /  دليل البرنامج"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(PoliceGuide(15));
    // A bilingual window: the same layout in every language (the Arabic text box reads
    // right to left on its own).
    setLayoutDirection(Qt::LeftToRight);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    resize(1100, 660);

    auto *racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->setSpacing(0);
    auto *corps = new QHBoxLayout;
    corps->setSpacing(0);
    racine->addLayout(corps, 1);

    // Left: the chapter list.
    Liste = new QListWidget(this);
    Liste->setFixedWidth(440);
    Liste->setFrameShape(QFrame::NoFrame);
    Liste->setFont(PoliceGuide(15, true));
    Liste->setLayoutDirection(Qt::LeftToRight);
    Liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Liste->setStyleSheet(QStringLiteral("QListWidget{background:rgb(221,233,243);outline:0}"
                                        "QListWidget::item{padding-left:2px}"
                                        "QListWidget::item:selected{background:rgb(30,60,110);color:white}"));
    for (const TChapitreGuide &c : ChapitresGuide()) {
        auto *item = new QListWidgetItem(QStringLiteral("  ") + c.Titre, Liste);
        item->setSizeHint(QSize(0, 28));
        item->setToolTip(c.Titre);
        // A title longer than the list is written a little smaller rather than cut.
        QFont f = Liste->font();
        while (f.pixelSize() > 11 && QFontMetrics(f).horizontalAdvance(item->text()) > Liste->width() - 12)
            f.setPixelSize(f.pixelSize() - 1);
        if (f != Liste->font())
            item->setFont(f);
    }
    connect(Liste, &QListWidget::currentRowChanged, this, [this](int r) {
        if (r >= 0 && r != FChapitre)
            AfficherChapitre(r);
    });
    corps->addWidget(Liste);

    // Right: title band, picture and its bar, splitter, texts.
    auto *droite = new QVBoxLayout;
    droite->setSpacing(0);
    corps->addLayout(droite, 1);

    LTitre = new QLabel(this);
    LTitre->setFixedHeight(52);
    LTitre->setAlignment(Qt::AlignCenter);
    LTitre->setFont(PoliceGuide(19, true));
    LTitre->setLayoutDirection(Qt::LeftToRight);
    QPalette pt = LTitre->palette();
    pt.setColor(QPalette::Window, COULEUR_BANDE);
    pt.setColor(QPalette::WindowText, Qt::white);
    LTitre->setPalette(pt);
    LTitre->setAutoFillBackground(true);
    droite->addWidget(LTitre);

    Separateur = new QSplitter(Qt::Vertical, this);
    Separateur->setHandleWidth(4);
    Separateur->setChildrenCollapsible(false);
    droite->addWidget(Separateur, 1);

    auto *haut = new QWidget(Separateur);
    auto *lh = new QVBoxLayout(haut);
    lh->setContentsMargins(0, 0, 0, 0);
    lh->setSpacing(0);
    Photo = new TImageAjustee(haut);
    Photo->setCursor(Qt::PointingHandCursor);
    connect(Photo, &TImageAjustee::Clique, this, [this] { Agrandir(); });
    lh->addWidget(Photo, 1);

    Barre = new QWidget(haut);
    Barre->setFixedHeight(38);
    Barre->setLayoutDirection(Qt::LeftToRight);
    auto *lb = new QHBoxLayout(Barre);
    lb->setContentsMargins(4, 0, 4, 0);
    B_Precedente = BoutonBarre(Barre, QStringLiteral("< Image"));
    B_Suivante = BoutonBarre(Barre, QStringLiteral("Image >"));
    LNum = new QLabel(Barre);
    LNum->setAlignment(Qt::AlignCenter);
    lb->addWidget(B_Precedente);
    lb->addWidget(LNum, 1);
    lb->addWidget(B_Suivante);
    connect(B_Precedente, &QPushButton::clicked, this, [this] { AfficherImage(FNum - 1); });
    connect(B_Suivante, &QPushButton::clicked, this, [this] { AfficherImage(FNum + 1); });
    lh->addWidget(Barre);

    Textes = new QWidget(Separateur);
    Textes->setLayoutDirection(Qt::LeftToRight);
    auto *lt = new QHBoxLayout(Textes);
    lt->setContentsMargins(0, 0, 0, 0);
    lt->setSpacing(1);
    Fr = BoiteTexte(Textes, false);
    Ar = BoiteTexte(Textes, true);
    lt->addWidget(Fr, 1);
    lt->addWidget(Ar, 1);

    Separateur->addWidget(haut);
    Separateur->addWidget(Textes);
    Separateur->setStretchFactor(0, 1);
    Separateur->setStretchFactor(1, 0);
    Separateur->setSizes({660 - 52 - 44 - 230, 230});

    B_Fermer = new QPushButton(QStringLiteral("Fermer  /  إغلاق"), this);
    B_Fermer->setFixedHeight(44);
    B_Fermer->setFont(PoliceGuide(15, true));
    B_Fermer->setAutoDefault(false);
    connect(B_Fermer, &QPushButton::clicked, this, &QDialog::accept);
    racine->addWidget(B_Fermer);
}

void TFicheGuide::AfficherChapitre(int AIndex)
{
    const QVector<TChapitreGuide> &chapitres = ChapitresGuide();
    if (AIndex < 0 || AIndex >= chapitres.size())
        AIndex = 0;
    FChapitre = AIndex;
    const TChapitreGuide &c = chapitres.at(AIndex);
    if (Liste->currentRow() != AIndex)
        Liste->setCurrentRow(AIndex);
    LTitre->setText(c.Titre);
    DemiHauteurTextes();
    Fr->setPlainText(c.Fr);
    Ar->setPlainText(c.Ar);
    FImages.clear();
    for (const QString &n : c.Images.split(QLatin1Char(','), Qt::SkipEmptyParts))
        FImages << n.trimmed();
    FNum = 0;
    AfficherImage(0);
}

// The texts panel takes half of the window's client height, the picture the rest.
void TFicheGuide::DemiHauteurTextes()
{
    const int total = height() - LTitre->height() - B_Fermer->height() - Separateur->handleWidth();
    const int textes = qBound(80, height() / 2, qMax(80, total - 120));
    Separateur->setSizes({qMax(80, total - textes), textes});
}

void TFicheGuide::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Maximizing changed the height since the chapter was shown.
    if (!FMontree) {
        FMontree = true;
        DemiHauteurTextes();
    }
}

void TFicheGuide::AfficherImage(int I)
{
    const int n = static_cast<int>(FImages.size());
    if (n == 0)
        return;
    FNum = ((I % n) + n) % n;
    const QString chemin = RessourceImageGuide(FImages.at(FNum));
    Photo->DefinirImage(chemin.isEmpty() ? QPixmap() : QPixmap(chemin));
    LNum->setText(QStringLiteral("Image %1 / %2  -  cliquer pour agrandir").arg(FNum + 1).arg(n));
}

QDialog *TFicheGuide::CreerAgrandissement()
{
    auto *d = new QDialog(this);
    d->setWindowTitle(QStringLiteral("Echap ou clic pour fermer"));
    d->setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    QPalette p = d->palette();
    p.setColor(QPalette::Window, Qt::white);
    d->setPalette(p);
    d->setAutoFillBackground(true);
    auto *l = new QVBoxLayout(d);
    l->setContentsMargins(0, 0, 0, 0);
    auto *image = new TImageAjustee(d);
    image->setObjectName(QStringLiteral("Agrandie"));
    image->setCursor(Qt::PointingHandCursor);
    image->DefinirImage(Photo->Image());
    connect(image, &TImageAjustee::Clique, d, &QDialog::accept);
    l->addWidget(image);
    d->resize(size());
    d->setWindowState(Qt::WindowMaximized);
    return d;
}

void TFicheGuide::Agrandir()
{
    if (Photo->Image().isNull())
        return;
    QDialog *d = CreerAgrandissement();
    d->exec();
    delete d;
}

void TFicheGuide::Ouvrir(const QString &ACle, QWidget *AParent)
{
    auto *f = new TFicheGuide(ACle, AParent);
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    if (ModeAutoTest()) {
        f->show();
        QApplication::processEvents();
        CapturerMessage(QStringLiteral("DIALOGUE Guide ") + ChapitresGuide().at(f->ChapitreCourant()).Cle);
        delete f;
        return;
    }
    f->setWindowState(Qt::WindowMaximized);
    f->exec();
    delete f;
}
