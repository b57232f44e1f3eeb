#include "connection/ecrans/ControlesConnexion.h"
#include "ui/Apparence.h"
#include "base/U_Langue.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

TImageCliquable::TImageCliquable(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TImageCliquable::mouseReleaseEvent(QMouseEvent *evenement)
{
    if (evenement->button() == Qt::LeftButton && isEnabled() && rect().contains(evenement->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(evenement);
}

TIndicateurActivite::TIndicateurActivite(QWidget *parent) : QWidget(parent), FMinuterie(new QTimer(this))
{
    FMinuterie->setInterval(120);
    connect(FMinuterie, &QTimer::timeout, this, [this] {
        FPas = (FPas + 1) % 5;
        update();
    });
}

void TIndicateurActivite::showEvent(QShowEvent *evenement)
{
    FMinuterie->start();
    QWidget::showEvent(evenement);
}

void TIndicateurActivite::hideEvent(QHideEvent *evenement)
{
    FMinuterie->stop();
    QWidget::hideEvent(evenement);
}

void TIndicateurActivite::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int n = 5;
    const qreal d = qMin<qreal>(height() - 2, 8);
    const qreal ecart = (width() - n * d) / (n + 1);
    for (int i = 0; i < n; ++i) {
        QColor c(180, 71, 46);
        c.setAlphaF(i == FPas ? 1.0 : 0.25);
        p.setBrush(c);
        p.drawEllipse(QRectF(ecart + i * (d + ecart), (height() - d) / 2, d, d));
    }
}

QPixmap ImageConnexion(bool active, const QSize &taille)
{
    const qreal echelle = 2;
    QPixmap image(taille * echelle);
    image.setDevicePixelRatio(echelle);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, taille.width() - 1, taille.height() - 1);
    QPainterPath forme;
    forme.addRoundedRect(r, 6, 6);
    if (active) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(198, 88, 60));
        g.setColorAt(1, QColor(164, 60, 38));
        p.fillPath(forme, g);
    } else {
        p.fillPath(forme, QColor(214, 214, 214));
    }
    const QColor texte = active ? Qt::white : QColor(150, 150, 150);
    p.setPen(texte);
    p.setFont(PoliceUI(11, true));
    p.drawText(r.adjusted(0, 0, -34, 0), Qt::AlignCenter, Traduire(QStringLiteral("Se connecter")));
    // Arrow in a circle on the right-hand side
    const QPointF centre(r.right() - 22, r.center().y());
    p.setPen(QPen(texte, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 10, 10);
    p.drawLine(centre + QPointF(-5, 0), centre + QPointF(5, 0));
    p.drawLine(centre + QPointF(1, -4), centre + QPointF(5, 0));
    p.drawLine(centre + QPointF(1, 4), centre + QPointF(5, 0));
    return image;
}
