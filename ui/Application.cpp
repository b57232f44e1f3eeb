#include "ui/Application.h"
#include "base/Erreurs.h"
#include "ui/Messages.h"

#include <new>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) { InstallerAfficheurErreurs(); }

bool TApplication::notify(QObject *destinataire, QEvent *evenement)
{
    try {
        return QApplication::notify(destinataire, evenement);
    } catch (...) {
        TraiterExceptionCourante();
    }
    return false;
}

void InstallerAfficheurErreurs()
{
    DefinirAfficheurErreur([](const QString &texte) { Erreur(texte); });
}

void TraiterExceptionCourante()
{
    try {
        throw;
    } catch (const std::exception &e) {
        TraiterErreur(e);
    } catch (...) {
        TraiterErreur(EOrmizan(EOrmizan::Interne, QStringLiteral("Erreur inattendue du programme.")));
    }
}

bool ExecuterProtege(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (...) {
        TraiterExceptionCourante();
    }
    return false;
}
