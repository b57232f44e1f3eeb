#pragma once
// Long work (archive backups and restores) on a worker thread, with a small window that
// shows its step, its progress and the time spent. The interface keeps running while it
// works; "Masquer" hides the window and the work goes on to its end.
#include <QDialog>
#include <QElapsedTimer>
#include <exception>
#include <functional>

class QLabel;
class QProgressBar;
class QTimer;

class TFicheProgression : public QDialog {
    Q_OBJECT
public:
    explicit TFicheProgression(const QString &ATitre, QWidget *parent = nullptr);

    // Shows a step and its percentage (-1: not measurable, the bar runs without end).
    void Etape(const QString &texte, int pourcent);

    QLabel *FEtape = nullptr;
    QLabel *FDuree = nullptr;
    QProgressBar *FBarre = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    QElapsedTimer FChrono;
    QTimer *FMinuteur = nullptr;
};

// Progress report given to the work, callable from the worker thread.
using TRapportProgression = std::function<void(const QString &etape, int pourcent)>;

// Runs `travail` on a worker thread with a progress window titled `titre`; when it ends,
// `fin` runs on the interface thread with the error the work threw (null on success) and
// the window goes. Returns at once.
void LancerAvecProgression(const QString &titre, std::function<void(const TRapportProgression &)> travail,
                           std::function<void(std::exception_ptr)> fin, QWidget *parent = nullptr);
