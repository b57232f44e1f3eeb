#include "ui/GrilleParties.h"
#include "ui/Apparence.h"
#include "ui/Grille.h"
#include "base/U_Langue.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace {
constexpr int MargeTexte = 4;

QPushButton *PetitBouton(QWidget *parent, const QString &texte)
{
    auto *b = new QPushButton(Traduire(texte), parent);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #c8d0dc;border-radius:3px;background:white;"
                                    "padding:2px 8px}QPushButton:hover{background:#e5f4ff}"));
    return b;
}
} // namespace

// ---------------------------------------------------------------- header

TEnteteGrille::TEnteteGrille(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setStretchLastSection(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setTextElideMode(Qt::ElideNone);
    connect(this, &QHeaderView::sectionResized, this, [this] { updateGeometry(); });
}

QSize TEnteteGrille::sectionSizeFromContents(int logicalIndex) const
{
    QSize s = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (!model())
        return s;
    const QString texte = model()->headerData(logicalIndex, Qt::Horizontal).toString();
    const int largeur = qMax(20, sectionSize(logicalIndex) - 2 * MargeTexte - 14);
    const QRect r = fontMetrics().boundingRect(QRect(0, 0, largeur, 10000), Qt::AlignCenter | Qt::TextWordWrap, texte);
    s.setHeight(qMax(s.height(), r.height() + 10));
    return s;
}

const char *const TEnteteGrille::TypeGlisse = "application/x-ormizan-colonne";

void TEnteteGrille::mousePressEvent(QMouseEvent *event)
{
    FSectionPressee = event->button() == Qt::LeftButton ? logicalIndexAt(event->position().toPoint()) : -1;
    FPointPresse = event->position().toPoint();
    QHeaderView::mousePressEvent(event);
}

// Leaving the header upwards turns the press into a drag towards the group-by box;
// the header first ends its own move of the section where it started.
void TEnteteGrille::mouseMoveEvent(QMouseEvent *event)
{
    if (FSectionPressee >= 0 && (event->buttons() & Qt::LeftButton) && event->position().y() < -8) {
        const int section = FSectionPressee;
        FSectionPressee = -1;
        QMouseEvent relache(QEvent::MouseButtonRelease, QPointF(FPointPresse), QPointF(mapToGlobal(FPointPresse)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QHeaderView::mouseReleaseEvent(&relache);
        auto *donnees = new QMimeData;
        donnees->setData(QString::fromLatin1(TypeGlisse), QByteArray::number(section));
        auto *glisse = new QDrag(this);
        glisse->setMimeData(donnees);
        const QRect r(sectionViewportPosition(section), 0, sectionSize(section), height());
        glisse->setPixmap(viewport()->grab(r));
        glisse->exec(Qt::MoveAction);
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

QSize TEnteteGrille::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    int h = s.height();
    for (int i = 0; i < count(); ++i)
        if (!isSectionHidden(i))
            h = qMax(h, sectionSizeFromContents(i).height());
    s.setHeight(h);
    return s;
}

// ---------------------------------------------------------------- cells

void TDelegueGrille::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool booleen = index.data(TModeleGrille::RoleGenre).toInt() == int(TGenreValeur::Booleen)
                         && !index.data(TModeleGrille::RoleGroupe).toBool();
    if (!booleen) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget *w = option.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    const QVariant v = index.data(TModeleGrille::RoleValeur);
    if (v.isNull())
        return;
    QStyleOptionButton case_;
    const int cote = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w);
    case_.rect = QRect(opt.rect.center().x() - cote / 2, opt.rect.center().y() - cote / 2, cote, cote);
    case_.state = QStyle::State_Enabled | QStyle::State_ReadOnly | (v.toBool() ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &case_, painter, w);
}

QSize TDelegueGrille::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Wrapped text is measured in the column's width.
    QStyleOptionViewItem opt = option;
    if (const auto *vue = qobject_cast<const TVueGrille *>(option.widget)) {
        int largeur = vue->header()->sectionSize(index.column());
        if (vue->header()->visualIndex(index.column()) == 0)
            for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
                largeur -= vue->indentation();
        opt.rect = QRect(0, 0, qMax(1, largeur), qMax(1, option.rect.height())); // a valid rect wraps
        opt.features |= QStyleOptionViewItem::WrapText;
    }
    QSize s = QStyledItemDelegate::sizeHint(opt, index);
    s.setHeight(qMax(s.height(), 24));
    if (index.data(TModeleGrille::RoleGroupe).toBool()) {
        const auto *vue = qobject_cast<const TVueGrille *>(option.widget);
        const int ligne = option.fontMetrics.height() + 10;
        int lignes = 1;
        if (vue) {
            int resumes = 0;
            for (int c = 0; c < vue->Modele()->NbColonnes(); ++c)
                resumes = qMax(resumes, int(vue->Modele()->Colonne(c).Definition.Resumes.size()));
            lignes = qMax(1, resumes) + (vue->GroupeSurDeuxLignes(index.siblingAtColumn(0)) ? 1 : 0);
        }
        s.setHeight(qMax(s.height(), lignes * (ligne - 6) + 10));
    }
    return s;
}

// ---------------------------------------------------------------- row indicator

TIndicateurLigne::TIndicateurLigne(TVueGrille *vue) : QWidget(vue), FVue(vue)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TIndicateurLigne::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(228, 232, 238));
    p.setPen(QColor(200, 206, 214));
    p.drawLine(width() - 1, 0, width() - 1, height());
    const QModelIndex i = FVue->currentIndex();
    if (!i.isValid())
        return;
    const QRect r = FVue->visualRect(i);
    if (!r.isValid() || r.bottom() < 0 || r.top() > height())
        return;
    const int y = r.center().y();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(7, 20, 105));
    const QPointF pointe[3] = {QPointF(4, y - 5), QPointF(10, y), QPointF(4, y + 5)};
    p.drawPolygon(pointe, 3);
}

// ---------------------------------------------------------------- footer

TPiedGrille::TPiedGrille(TGrille *grille) : QWidget(grille), FGrille(grille)
{
    setFont(PoliceUI(10, true));
}

QSize TPiedGrille::sizeHint() const
{
    int lignes = 1;
    const TModeleGrille *m = FGrille->Modele();
    for (int c = 0; c < m->NbColonnes(); ++c)
        lignes = qMax(lignes, int(m->Colonne(c).Definition.Resumes.size()));
    return QSize(100, lignes * fontMetrics().height() + 10);
}

void TPiedGrille::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(228, 232, 238));
    p.setPen(QColor(200, 206, 214));
    p.drawLine(0, 0, width(), 0);
    const TVueGrille *vue = FGrille->Vue();
    const TModeleGrille *m = vue->Modele();
    const int decalage = vue->viewport()->mapTo(FGrille, QPoint(0, 0)).x() - x();
    p.setPen(QColor(7, 20, 105));
    p.setClipRect(QRect(decalage, 0, vue->viewport()->width(), height()));
    for (int c = 0; c < m->NbColonnes(); ++c) {
        if (vue->header()->isSectionHidden(c) || m->Colonne(c).Definition.Resumes.isEmpty())
            continue;
        const QRect r(decalage + vue->header()->sectionViewportPosition(c) + MargeTexte, 4,
                      vue->header()->sectionSize(c) - 2 * MargeTexte, height() - 8);
        p.drawText(r, Qt::AlignCenter, m->TexteResumes(QModelIndex(), c));
    }
}

// ---------------------------------------------------------------- group-by box

TBoiteGroupes::TBoiteGroupes(TGrille *grille) : QFrame(grille), FGrille(grille)
{
    PeindreFond(this, QColor(228, 232, 238));
    FDisposition = new QHBoxLayout(this);
    FDisposition->setContentsMargins(8, 4, 8, 4);
    FDisposition->setSpacing(6);
    FAide = new QLabel(this);
    QPalette pal = FAide->palette();
    pal.setColor(QPalette::WindowText, CouleurGrise());
    FAide->setPalette(pal);
    FDisposition->addWidget(FAide);
    FDisposition->addStretch(1);
    setMinimumHeight(34);
    setAcceptDrops(true);
    MettreAJour();
}

void TBoiteGroupes::dragEnterEvent(QDragEnterEvent *event)
{
    // A column of another grid is refused.
    const QObject *source = event->source();
    if (event->mimeData()->hasFormat(QString::fromLatin1(TEnteteGrille::TypeGlisse))
        && (!source || source == FGrille->Vue()->header()))
        event->acceptProposedAction();
}

void TBoiteGroupes::dropEvent(QDropEvent *event)
{
    if (event->source() && event->source() != FGrille->Vue()->header())
        return;
    bool ok = false;
    const int colonne = event->mimeData()->data(QString::fromLatin1(TEnteteGrille::TypeGlisse)).toInt(&ok);
    TModeleGrille *m = FGrille->Modele();
    if (!ok || colonne < 0 || colonne >= m->NbColonnes() || m->ColonnesGroupes().contains(colonne))
        return;
    m->Grouper(colonne, int(m->ColonnesGroupes().size()));
    event->acceptProposedAction();
}

void TBoiteGroupes::MettreAJour()
{
    qDeleteAll(FPuces);
    FPuces.clear();
    const TModeleGrille *m = FGrille->Modele();
    const QVector<int> groupes = m->ColonnesGroupes();
    FAide->setText(Traduire(QStringLiteral("Glissez un en-tête de colonne ici pour regrouper par cette colonne")));
    FAide->setVisible(groupes.isEmpty());
    for (int niveau = 0; niveau < groupes.size(); ++niveau) {
        const int colonne = groupes.at(niveau);
        QPushButton *b = PetitBouton(this, m->TitreColonne(colonne) + QStringLiteral("  \u2715"));
        b->setToolTip(Traduire(QStringLiteral("Ne plus grouper par cette colonne")));
        connect(b, &QPushButton::clicked, this, [this, colonne] { FGrille->Modele()->Degrouper(colonne); });
        FDisposition->insertWidget(1 + niveau, b);
        FPuces.append(b);
    }
}

QStringList TBoiteGroupes::Libelles() const
{
    QStringList r;
    for (int colonne : FGrille->Modele()->ColonnesGroupes())
        r.append(FGrille->Modele()->TitreColonne(colonne));
    return r;
}

// ---------------------------------------------------------------- find panel

TPanneauRecherche::TPanneauRecherche(TGrille *grille) : QFrame(grille), FGrille(grille)
{
    PeindreFond(this, Qt::white);
    auto *d = new QHBoxLayout(this);
    d->setContentsMargins(8, 4, 8, 4);
    d->setSpacing(6);
    d->addWidget(new QLabel(Traduire(QStringLiteral("Rechercher :")), this));
    FSaisie = new QLineEdit(this);
    FSaisie->setClearButtonEnabled(true);
    FSaisie->setMinimumWidth(260);
    FSaisie->installEventFilter(this);
    d->addWidget(FSaisie);
    QPushButton *chercher = PetitBouton(this, QStringLiteral("Rechercher"));
    QPushButton *effacer = PetitBouton(this, QStringLiteral("Effacer"));
    d->addWidget(chercher);
    d->addWidget(effacer);
    d->addStretch(1);
    auto *fermer = new QToolButton(this);
    fermer->setText(QStringLiteral("\u2715"));
    fermer->setAutoRaise(true);
    fermer->setToolTip(Traduire(QStringLiteral("Fermer")));
    d->addWidget(fermer);

    FDelai.setSingleShot(true);
    FDelai.setInterval(300);
    connect(&FDelai, &QTimer::timeout, this, &TPanneauRecherche::Appliquer);
    connect(FSaisie, &QLineEdit::textChanged, this, [this] { FDelai.start(); });
    connect(chercher, &QPushButton::clicked, this, &TPanneauRecherche::Appliquer);
    connect(effacer, &QPushButton::clicked, this, [this] {
        FSaisie->clear();
        Appliquer();
    });
    connect(fermer, &QToolButton::clicked, this, [this] { FGrille->AfficherRecherche(false); });
}

void TPanneauRecherche::Appliquer()
{
    FDelai.stop();
    FGrille->Modele()->DefinirRecherche(FSaisie->text());
}

bool TPanneauRecherche::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == FSaisie && evenement->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(evenement);
        if (k->key() == Qt::Key_Escape) {
            if (FSaisie->text().isEmpty())
                FGrille->AfficherRecherche(false);
            else {
                FSaisie->clear();
                Appliquer();
            }
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Appliquer();
            return true;
        }
        if (k->key() == Qt::Key_Down) {
            FGrille->Vue()->setFocus();
            return true;
        }
    }
    return QFrame::eventFilter(objet, evenement);
}

// ---------------------------------------------------------------- filter bar

TBarreFiltre::TBarreFiltre(TGrille *grille) : QFrame(grille), FGrille(grille)
{
    PeindreFond(this, QColor(255, 250, 230));
    auto *d = new QHBoxLayout(this);
    d->setContentsMargins(8, 3, 8, 3);
    d->setSpacing(8);
    QPushButton *effacer = PetitBouton(this, QStringLiteral("Effacer le filtre"));
    d->addWidget(effacer);
    FTexte = new QLabel(this);
    FTexte->setTextFormat(Qt::PlainText);
    d->addWidget(FTexte, 1);
    connect(effacer, &QPushButton::clicked, this, [this] { FGrille->Modele()->EffacerFiltres(); });
    MettreAJour();
}

void TBarreFiltre::MettreAJour()
{
    const QString t = FGrille->Modele()->TexteFiltre();
    FTexte->setText(t.isEmpty() ? QString() : Traduire(QStringLiteral("Filtre :")) + QLatin1Char(' ') + t);
    setVisible(!t.isEmpty());
}

QString TBarreFiltre::Texte() const { return FTexte->text(); }
