#include "screens/aide/U_A_propos.h"

#include "base/Deploiement.h"
#include "data/U_Data1.h"
#include "screens/aide/PoliceGuide.h"
#include "ui/Icones.h"
#include "ui/Messages.h"
#include "base/U_Langue.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString EDITEUR = QStringLiteral("EDITEUR");

// Label of one or more lines, centred, in the given pixel size.
QLabel *Ligne(QWidget *parent, const QString &texte, int pixels, bool gras = false)
{
    auto *l = new QLabel(texte, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setFont(PoliceGuide(pixels, gras));
    return l;
}
} // namespace

QStringList LignesEditeur()
{
    QStringList lignes;
    for (int i = 1; i <= 9; ++i) {
        const QString l = Deploiement::Valeur(EDITEUR, QStringLiteral("Ligne%1").arg(i)).trimmed();
        if (!l.isEmpty())
            lignes << l;
    }
    const QString tel = Deploiement::Valeur(EDITEUR, QStringLiteral("Telephone")).trimmed();
    if (!tel.isEmpty())
        lignes << Traduire(QStringLiteral("Tél. :")) + QLatin1Char(' ') + tel;
    const QString courriel = Deploiement::Valeur(EDITEUR, QStringLiteral("Courriel")).trimmed();
    if (!courriel.isEmpty())
        lignes << Traduire(QStringLiteral("Courriel :")) + QLatin1Char(' ') + courriel;
    return lignes;
}

QString SiteEditeur()
{
    const QString site = Deploiement::Valeur(EDITEUR, QStringLiteral("SiteWeb")).trimmed();
    const QUrl url(site, QUrl::StrictMode);
    // Only a web address is ever handed to the desktop.
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return QString();
    return url.toString();
}

TFicheAPropos::TFicheAPropos(QWidget *AOwner) : QDialog(AOwner)
{
    setWindowTitle(Traduire(QStringLiteral("À propos")) + QStringLiteral(" . . ."));
    // Single border, no system buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(385, 497);
    setFont(PoliceGuide(16));
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 10);
    l->setSpacing(4);

    Logo = new QLabel(this);
    Logo->setFixedSize(381, 275);
    ChargerLogo(Logo);
    l->addWidget(Logo, 0, Qt::AlignHCenter);

    LNom = Ligne(this, QStringLiteral(" QUELTA ORMIZAN "), 24, true);
    QPalette pn = LNom->palette();
    pn.setColor(QPalette::WindowText, QColor(0, 70, 170));
    LNom->setPalette(pn);
    l->addWidget(LNom);

    LVersion = Ligne(this, QStringLiteral("Version ") + VersionComplete(), 13);
    l->addWidget(LVersion);

    LEditeur = Ligne(this, LignesEditeur().join(QLatin1Char('\n')), 13);
    l->addWidget(LEditeur);

    auto *site = new QHBoxLayout;
    site->setSpacing(6);
    site->addStretch(1);
    auto *lsite = Ligne(this, Traduire(QStringLiteral("Site :")), 13);
    lsite->setWordWrap(false);
    site->addWidget(lsite);
    const QString adresse = SiteEditeur();
    QString affichee = adresse;
    affichee.remove(QRegularExpression(QStringLiteral("^https?://"))).remove(QRegularExpression(QStringLiteral("/$")));
    LSite = Ligne(this, QString(), 13);
    LSite->setWordWrap(false);
    LSite->setTextFormat(Qt::PlainText);
    LSite->setText(affichee);
    if (!adresse.isEmpty()) {
        LSite->setCursor(Qt::PointingHandCursor);
        LSite->setToolTip(adresse);
        QFont f = LSite->font();
        f.setUnderline(true);
        LSite->setFont(f);
        QPalette pl = LSite->palette();
        pl.setColor(QPalette::WindowText, QColor(0, 90, 200));
        LSite->setPalette(pl);
        LSite->setProperty("adresse", adresse);
        LSite->installEventFilter(this);
    }
    site->addWidget(LSite);
    site->addStretch(1);
    l->addLayout(site);
    l->addStretch(1);

    B_Fermer = new QPushButton(Traduire(QStringLiteral("Fermer")), this);
    B_Fermer->setFlat(true);
    B_Fermer->setDefault(true);
    B_Fermer->setAutoDefault(true);
    B_Fermer->setMinimumWidth(120);
    B_Fermer->setCursor(Qt::PointingHandCursor);
    connect(B_Fermer, &QPushButton::clicked, this, &QDialog::accept);
    l->addWidget(B_Fermer, 0, Qt::AlignHCenter);

    OuvrirAdresse = [](const QUrl &u) { QDesktopServices::openUrl(u); };
    if (const QScreen *ecran = QGuiApplication::primaryScreen())
        move(ecran->availableGeometry().center() - rect().center());
}

bool TFicheAPropos::eventFilter(QObject *objet, QEvent *evenement)
{
    // A single click on the link opens the publisher's site.
    if (objet == LSite && evenement->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(evenement)->button() == Qt::LeftButton) {
        const QString adresse = LSite->property("adresse").toString();
        if (!adresse.isEmpty() && OuvrirAdresse)
            OuvrirAdresse(QUrl(adresse));
        return true;
    }
    return QDialog::eventFilter(objet, evenement);
}

void TFicheAPropos::Afficher(QWidget *AParent)
{
    if (ModeAutoTest()) {
        CapturerMessage(QStringLiteral("DIALOGUE À propos"));
        return;
    }
    TFicheAPropos f(AParent);
    f.exec();
}
