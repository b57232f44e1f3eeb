#pragma once
// Two small controls of the login dialog: a picture that acts as a button, and the
// horizontal dots shown while the network is being searched.
#include <QLabel>
#include <QPixmap>
#include <QWidget>

class QTimer;

class TImageCliquable : public QLabel {
    Q_OBJECT
public:
    explicit TImageCliquable(QWidget *parent = nullptr);
Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *evenement) override;
};

class TIndicateurActivite : public QWidget {
    Q_OBJECT
public:
    explicit TIndicateurActivite(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {54, 14}; }

protected:
    void paintEvent(QPaintEvent *evenement) override;
    void showEvent(QShowEvent *evenement) override;
    void hideEvent(QHideEvent *evenement) override;

private:
    QTimer *FMinuterie;
    int FPas = 0;
};

// Pictures of the login button: active (connected) and inactive.
QPixmap ImageConnexion(bool active, const QSize &taille);
