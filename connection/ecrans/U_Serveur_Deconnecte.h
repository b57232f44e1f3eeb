#pragma once
// The window that holds the program while the server is unreachable: a countdown, a
// remaining-time bar and an animation of a workstation and a server, while throw-away
// trial connections run on worker threads until one succeeds or the deadline passes.
// Escape gives up. And the program's answer to a lost server, plugged into the data
// module at start-up: wait through this window, or end the program soundly (message,
// clean close, non-zero exit code).
#include "connection/U_Serveur_Deconnecte_Etat.h"
#include "data/U_Data1.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>

class QLabel;
class QTimer;
class QWidget;

class TF_Serveur_Deconnecte : public QDialog {
    Q_OBJECT
public:
    explicit TF_Serveur_Deconnecte(QWidget *AOwner = nullptr);
    ~TF_Serveur_Deconnecte() override;

    // Shows the window modally; true exactly when a trial connection succeeded in time. A
    // server that answers but is not trusted closes the window at once, and its
    // ERefusServeur is thrown (nothing to wait for).
    static bool WaitForServer(QWidget *AOwner, const TParametresConnexion &AParams, int ATimeoutSeconds);
    // The window being shown by WaitForServer (null when none).
    static TF_Serveur_Deconnecte *EnCours();

    // The trial (a throw-away connection by default; tests give their own). Runs on a
    // worker thread; may throw ERefusServeur.
    static std::function<bool(const TParametresConnexion &)> Essai;

    TParametresConnexion FParams;
    TAttenteReconnexion FEtat;
    QLabel *L_Title = nullptr, *L_Message = nullptr, *L_Countdown = nullptr, *L_Hint = nullptr;
    QWidget *PB_Anim = nullptr, *PB_Progress = nullptr;

    quint64 Maintenant() const { return quint64(FHorloge.elapsed()); }
    QColor CouleurEtat() const;
    double Secondes() const { return double(FHorloge.elapsed()) / 1000.0; }

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void Tick();
    void StartProbe();
    void MettreAJourTexte();
    void Refuser(std::exception_ptr refus);

    QElapsedTimer FHorloge;
    QTimer *FTic = nullptr;
    struct TRecepteur;
    std::shared_ptr<TRecepteur> FRecepteur;
    std::exception_ptr FRefus; // the untrusted server's refusal that closed the window
};

// The program's answer to a lost server, plugged into the data module for the whole
// run: while a session is open every loss goes through TF_Serveur_Deconnecte; when the
// user gives up or the deadline passes it tells the user that the program will close,
// runs `AvantFermeture` (the main window drops its close question) and asks every event
// loop to end with CODE_FIN. A server that comes back but is not trusted ends the program
// the same way, its refusal shown instead. Later losses are given up at once, silently.
class TPerteServeur : public IAttenteServeur {
public:
    static constexpr int CODE_FIN = 3;
    static const QString TEXTE_FIN;

    explicit TPerteServeur(TData1 &d);
    ~TPerteServeur() override;

    bool AttendreServeur(const TParametresConnexion &parametres, int secondes) override;
    bool EnCours() const override;
    bool Fin() const { return FFin; }

    // The wait itself (the window by default; tests script it).
    std::function<bool(const TParametresConnexion &, int)> Attente;
    std::function<void()> AvantFermeture;

private:
    void Terminer(const QString &texte = TEXTE_FIN);
    QPointer<TData1> FData;
    bool FFin = false;
    bool FEnAttente = false;
};
