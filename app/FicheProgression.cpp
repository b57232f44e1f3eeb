#include "app/FicheProgression.h"
#include "ui/Apparence.h"
#include "ui/TraductionFormes.h"
#include "base/U_Langue.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

TFicheProgression::TFicheProgression(const QString &ATitre, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(Traduire(ATitre));
    setFont(PoliceUI(10));
    PeindreFond(this, CouleurFond());
    setWindowModality(Qt::NonModal);
    resize(480, 150);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(16, 14, 16, 12);
    FEtape = new QLabel(this);
    FEtape->setFont(PoliceUI(10, true));
    FEtape->setWordWrap(true);
    FBarre = new QProgressBar(this);
    FBarre->setRange(0, 0);
    FBarre->setTextVisible(true);
    FDuree = new QLabel(this);
    FDuree->setStyleSheet(QStringLiteral("color:#707070"));
    auto *bas = new QHBoxLayout;
    bas->addWidget(FDuree, 1);
    auto *masquer = new QPushButton(QStringLiteral("Masquer"), this);
    masquer->setToolTip(QStringLiteral("Le travail continue ; un message s'affichera à la fin."));
    masquer->setFixedSize(120, 30);
    connect(masquer, &QPushButton::clicked, this, &QWidget::hide);
    bas->addWidget(masquer);
    l->addWidget(FEtape);
    l->addWidget(FBarre);
    l->addLayout(bas);
    FChrono.start();
    FMinuteur = new QTimer(this);
    auto duree = [this] {
        const qint64 s = FChrono.elapsed() / 1000;
        FDuree->setText(Traduire(QStringLiteral("Durée :")) + QLatin1Char(' ')
                        + QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0')));
    };
    duree();
    connect(FMinuteur, &QTimer::timeout, this, duree);
    FMinuteur->start(500);
    AppliquerTraductionForme(this);
}

void TFicheProgression::Etape(const QString &texte, int pourcent)
{
    FEtape->setText(Traduire(texte));
    if (pourcent < 0) {
        FBarre->setRange(0, 0);
    } else {
        FBarre->setRange(0, 100);
        FBarre->setValue(qBound(0, pourcent, 100));
    }
}

// Closing the window only hides it: the work is never left half done.
void TFicheProgression::closeEvent(QCloseEvent *e)
{
    e->ignore();
    hide();
}

void TFicheProgression::reject() { hide(); }

void LancerAvecProgression(const QString &titre, std::function<void(const TRapportProgression &)> travail,
                           std::function<void(std::exception_ptr)> fin, QWidget *parent)
{
    auto *fiche = new TFicheProgression(titre, parent);
    fiche->setAttribute(Qt::WA_DeleteOnClose, false);
    fiche->show();
    QPointer<TFicheProgression> garde(fiche);
    // Progress is queued to the interface thread and dropped once the window is gone.
    TRapportProgression rapport = [garde](const QString &etape, int pourcent) {
        QMetaObject::invokeMethod(
            qApp, [garde, etape, pourcent] { if (garde) garde->Etape(etape, pourcent); }, Qt::QueuedConnection);
    };
    auto erreur = std::make_shared<std::exception_ptr>();
    QThread *t = QThread::create([travail, rapport, erreur] {
        try {
            travail(rapport);
        } catch (...) {
            *erreur = std::current_exception();
        }
    });
    QObject::connect(t, &QThread::finished, qApp, [t, garde, fin, erreur] {
        t->deleteLater();
        if (garde)
            delete garde.data();
        if (fin)
            fin(*erreur);
    });
    t->start();
}
