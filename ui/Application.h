#pragma once
// The program's application object: every exception that escapes an event handler
// (a button's action, a timer, a posted call) is caught here and shown through the
// application-wide error handler instead of ending the process.
#include <QApplication>
#include <functional>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *destinataire, QEvent *evenement) override;
};

// Plugs the error box into the application-wide error handler (done by TApplication;
// exposed for programs and tests that use a plain QApplication).
void InstallerAfficheurErreurs();
// Inside a catch block: hands the exception being handled to the application-wide handler.
void TraiterExceptionCourante();
// Runs an action and hands any exception to the application-wide handler.
// Returns false when the action raised.
bool ExecuterProtege(const std::function<void()> &action);
