#include "connection/ecrans/U_Serveur_Deconnecte.h"
#include "data/ConfianceServeur.h"
#include "ui/Apparence.h"
#include "ui/Messages.h"
#include "base/U_Langue.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <thread>

namespace {

TF_Serveur_Deconnecte *enCours = nullptr;

const QColor ESSAI(245, 158, 11), RETOUR(16, 185, 129), ABANDON(239, 68, 68);
const QColor CONTOUR(203, 213, 224), PISTE(237, 242, 247), TRAIT(74, 85, 104);

double Frac(double x) { return x - std::floor(x); }

// Draws `dessin` on an off-screen image and copies it in one operation (no flicker).
template <class F> void PeindreHorsEcran(QWidget *w, F dessin)
{
    QImage image(w->size() * w->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(w->devicePixelRatioF());
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        dessin(p);
    }
    QPainter(w).drawImage(0, 0, image);
}

// The remaining-time bar.
class TBarre : public QWidget {
public:
    TBarre(TF_Serveur_Deconnecte *f, QWidget *parent) : QWidget(parent), F(f) { setFixedSize(300, 6); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        PeindreHorsEcran(this, [this](QPainter &p) {
            const double h = height();
            p.setPen(Qt::NoPen);
            p.setBrush(PISTE);
            p.drawRoundedRect(QRectF(rect()), h / 2, h / 2);
            const double f = F->FEtat.Fraction(F->Maintenant());
            if (f > 0) {
                p.setBrush(F->CouleurEtat());
                // (the remaining time shrinks towards the start of the reading direction)
                const double l = qMax(h, f * width());
                p.drawRoundedRect(QRectF(isRightToLeft() ? width() - l : 0, 0, l, h), h / 2, h / 2);
            }
        });
    }

private:
    TF_Serveur_Deconnecte *F;
};

// The workstation, the server, the line between them and the badge at the centre,
// drawn in a 400 x 120 design space scaled to the box.
class TAnimation : public QWidget {
public:
    TAnimation(TF_Serveur_Deconnecte *f, QWidget *parent) : QWidget(parent), F(f) { setFixedSize(400, 120); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        PeindreHorsEcran(this, [this](QPainter &p) {
            p.scale(width() / 400.0, height() / 120.0);
            const double t = F->Secondes();
            const TReconnectState etat = F->FEtat.Etat();
            const QColor c = F->CouleurEtat();
            // Workstation: screen and stand.
            p.setPen(QPen(TRAIT, 2));
            p.setBrush(PISTE);
            p.drawRoundedRect(QRectF(30, 30, 80, 52), 5, 5);
            p.drawLine(QPointF(70, 82), QPointF(70, 94));
            p.drawLine(QPointF(52, 96), QPointF(88, 96));
            // Server: three stacked units with their lights.
            for (int i = 0; i < 3; ++i) {
                p.setPen(QPen(TRAIT, 2));
                p.setBrush(PISTE);
                p.drawRoundedRect(QRectF(296, 24 + i * 26, 74, 22), 4, 4);
                QColor l = c;
                l.setAlphaF(etat == rsTrying ? 0.25 + 0.75 * std::fabs(std::sin(0.9 * i + 3 * t)) : 1.0);
                p.setPen(Qt::NoPen);
                p.setBrush(l);
                p.drawEllipse(QPointF(356, 35 + i * 26), 3.5, 3.5);
            }
            // The line between them.
            const double x0 = 118, x1 = 288, y = 60;
            if (etat == rsTrying) {
                QPen pointilles(CONTOUR, 2, Qt::DashLine);
                p.setPen(pointilles);
                p.drawLine(QPointF(x0, y), QPointF(x1, y));
                p.setPen(Qt::NoPen);
                for (int i = 0; i < 3; ++i) {
                    const double pos = Frac(i / 3.0 + t / 1.6);
                    QColor d = c;
                    d.setAlphaF(std::sin(M_PI * pos));
                    p.setBrush(d);
                    p.drawEllipse(QPointF(x0 + pos * (x1 - x0), y), 4, 4);
                }
            } else {
                p.setPen(QPen(c, 3));
                p.drawLine(QPointF(x0, y), QPointF(x1, y));
            }
            // Badge.
            const QPointF centre(200, 60);
            if (etat == rsTrying) {
                const double halo = Frac(t / 1.4);
                QColor h = c;
                h.setAlphaF(0.35 * (1 - halo));
                p.setPen(Qt::NoPen);
                p.setBrush(h);
                p.drawEllipse(centre, 20 + 12 * halo, 20 + 12 * halo);
                p.setBrush(Qt::white);
                p.setPen(QPen(CONTOUR, 4));
                p.drawEllipse(centre, 18, 18);
                p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap));
                const double debut = 360 * Frac(1.1 * t), etendue = 70 + 200 * std::fabs(std::sin(1.7 * t));
                p.drawArc(QRectF(centre.x() - 18, centre.y() - 18, 36, 36), int(-debut * 16), int(-etendue * 16));
            } else {
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawEllipse(centre, 20, 20);
                p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                if (etat == rsBack) {
                    p.drawPolyline(QPolygonF({QPointF(191, 60), QPointF(198, 67), QPointF(210, 53)}));
                } else {
                    p.drawLine(QPointF(193, 53), QPointF(207, 67));
                    p.drawLine(QPointF(207, 53), QPointF(193, 67));
                }
            }
        });
    }

private:
    TF_Serveur_Deconnecte *F;
};

QLabel *Libelle(QWidget *parent, const QString &texte, double points, QFont::Weight poids, const QColor &couleur)
{
    auto *l = new QLabel(texte, parent);
    QFont f = PoliceUI(points);
    f.setWeight(poids);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, couleur);
    l->setPalette(pal);
    return l;
}

} // namespace

// Trial results reach the window only while it exists.
struct TF_Serveur_Deconnecte::TRecepteur {
    QMutex verrou;
    TF_Serveur_Deconnecte *fenetre = nullptr;
};

std::function<bool(const TParametresConnexion &)> TF_Serveur_Deconnecte::Essai = EssaiConnexion;

TF_Serveur_Deconnecte::TF_Serveur_Deconnecte(QWidget *AOwner)
    : QDialog(AOwner, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog),
      FRecepteur(std::make_shared<TRecepteur>())
{
    FRecepteur->fenetre = this;
    FHorloge.start();
    setWindowTitle(Traduire(QStringLiteral("Serveur déconnecté")));
    setFixedSize(440, 312);
    setModal(true);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(20, 22, 20, 16);
    l->setSpacing(6);
    L_Title = Libelle(this, Traduire(QStringLiteral("Serveur déconnecté")), 12, QFont::Bold, QColor(45, 55, 72));
    QFont titre = L_Title->font();
    titre.setPixelSize(21);
    L_Title->setFont(titre);
    L_Message = Libelle(this, Traduire(QStringLiteral("La connexion au serveur a été perdue.")), 10, QFont::Normal, TRAIT);
    PB_Anim = new TAnimation(this, this);
    L_Countdown = Libelle(this, Traduire(QStringLiteral("Reconnexion en cours...")), 10.5, QFont::DemiBold, QColor(45, 55, 72));
    PB_Progress = new TBarre(this, this);
    L_Hint = Libelle(this, Traduire(QStringLiteral("Échap : fermer le programme")), 9, QFont::Normal, QColor(140, 140, 140));
    l->addWidget(L_Title);
    l->addWidget(L_Message);
    l->addWidget(PB_Anim, 0, Qt::AlignHCenter);
    l->addWidget(L_Countdown);
    l->addWidget(PB_Progress, 0, Qt::AlignHCenter);
    l->addSpacing(4);
    l->addWidget(L_Hint);
    // About thirty frames a second; a late tick is merged with the next one.
    FTic = new QTimer(this);
    FTic->setInterval(33);
    connect(FTic, &QTimer::timeout, this, &TF_Serveur_Deconnecte::Tick);
    if (const QScreen *e = QGuiApplication::primaryScreen())
        move(e->availableGeometry().center() - rect().center());
}

TF_Serveur_Deconnecte::~TF_Serveur_Deconnecte()
{
    QMutexLocker verrou(&FRecepteur->verrou);
    FRecepteur->fenetre = nullptr;
}

TF_Serveur_Deconnecte *TF_Serveur_Deconnecte::EnCours() { return enCours; }

QColor TF_Serveur_Deconnecte::CouleurEtat() const
{
    switch (FEtat.Etat()) {
    case rsBack: return RETOUR;
    case rsGivingUp: return ABANDON;
    case rsTrying: break;
    }
    return ESSAI;
}

bool TF_Serveur_Deconnecte::WaitForServer(QWidget *AOwner, const TParametresConnexion &AParams, int ATimeoutSeconds)
{
    auto *f = new TF_Serveur_Deconnecte(AOwner);
    f->FParams = AParams;
    f->FEtat = TAttenteReconnexion(ATimeoutSeconds);
    TF_Serveur_Deconnecte *precedent = enCours;
    enCours = f;
    const int r = f->exec();
    enCours = precedent;
    const std::exception_ptr refus = f->FRefus;
    delete f;
    if (refus)
        std::rethrow_exception(refus);
    return r == QDialog::Accepted;
}

void TF_Serveur_Deconnecte::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    raise();
    MettreAJourTexte();
    if (!FEtat.Demarre()) {
        FEtat.Demarrer(Maintenant());
        FTic->start();
        StartProbe();
    }
}

void TF_Serveur_Deconnecte::StartProbe()
{
    if (!FEtat.LancerEssai())
        return;
    MettreAJourTexte();
    auto essai = Essai;
    std::thread([recepteur = FRecepteur, p = FParams, essai] {
        bool ok = false;
        std::exception_ptr refus;
        try {
            ok = essai && essai(p);
        } catch (const ERefusServeur &) {
            refus = std::current_exception();
        } catch (...) {
            ok = false;
        }
        QMutexLocker verrou(&recepteur->verrou);
        if (TF_Serveur_Deconnecte *f = recepteur->fenetre)
            QMetaObject::invokeMethod(
                f,
                [f, ok, refus] {
                    if (refus)
                        return f->Refuser(refus);
                    f->FEtat.ResultatEssai(ok, f->Maintenant());
                    f->MettreAJourTexte();
                    f->update();
                },
                Qt::QueuedConnection);
    }).detach();
}

void TF_Serveur_Deconnecte::Refuser(std::exception_ptr refus)
{
    if (FRefus || FEtat.Etat() != rsTrying || !isVisible())
        return;
    FRefus = refus;
    FTic->stop();
    FEtat.Abandonner();
    done(QDialog::Rejected);
}

void TF_Serveur_Deconnecte::Tick()
{
    switch (FEtat.Tick(Maintenant())) {
    case TAttenteReconnexion::TAction::LancerEssai: StartProbe(); break;
    case TAttenteReconnexion::TAction::Fermer:
        FTic->stop();
        done(FEtat.Succes() ? QDialog::Accepted : QDialog::Rejected);
        return;
    case TAttenteReconnexion::TAction::Rien: break;
    }
    MettreAJourTexte();
    PB_Anim->update();
    PB_Progress->update();
    update();
}

void TF_Serveur_Deconnecte::MettreAJourTexte()
{
    const QString t = FEtat.TexteCompte(Maintenant());
    if (L_Countdown->text() != t)
        L_Countdown->setText(t);
}

void TF_Serveur_Deconnecte::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        FTic->stop();
        FEtat.Abandonner();
        done(QDialog::Rejected);
        return;
    }
    QDialog::keyPressEvent(e);
}

void TF_Serveur_Deconnecte::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(0, 0, width(), 5), CouleurEtat());
    p.setPen(CONTOUR);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ------------------------------------------------------------------ the program's answer

const QString TPerteServeur::TEXTE_FIN = QStringLiteral(
    "Le serveur ne répond plus : le programme va se fermer.\r\n"
    "Que faire : vérifiez le réseau et le serveur, puis relancez le programme.");

TPerteServeur::TPerteServeur(TData1 &d) : FData(&d)
{
    Attente = [](const TParametresConnexion &p, int secondes) {
        return TF_Serveur_Deconnecte::WaitForServer(QApplication::activeWindow(), p, secondes);
    };
    FData->DefinirAttente(this);
    FData->Terminer = [this] { Terminer(); };
}

TPerteServeur::~TPerteServeur()
{
    if (!FData)
        return;
    FData->DefinirAttente(nullptr);
    FData->Terminer = [] { QCoreApplication::exit(CODE_FIN); };
}

bool TPerteServeur::AttendreServeur(const TParametresConnexion &parametres, int secondes)
{
    if (FFin || !Attente)
        return false;
    FEnAttente = true;
    bool r = false;
    try {
        r = Attente(parametres, secondes);
    } catch (const ERefusServeur &e) {
        FEnAttente = false;
        Terminer(e.Message());
        return false;
    }
    FEnAttente = false;
    return r;
}

bool TPerteServeur::EnCours() const { return FEnAttente || TF_Serveur_Deconnecte::EnCours(); }

void TPerteServeur::Terminer(const QString &texte)
{
    if (FFin)
        return;
    FFin = true;
    Erreur(texte);
    if (AvantFermeture)
        AvantFermeture();
    QCoreApplication::exit(CODE_FIN);
}
