#include "ui/Application.h"
#include "data/Erreurs.h"
#include "ui/Messages.h"

#include <new>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) { InstallerAfficheurErreurs(); }

bool TApplication::notify(QObject *destinataire, QEvent *evenement)
{
    bool resultat = false;
    ExecuterProtege([&] { resultat = QApplication::notify(destinataire, evenement); });
    return resultat;
}

void InstallerAfficheurErreurs()
{
    DefinirAfficheurErreur([](const QString &texte) { Erreur(texte); });
}

bool ExecuterProtege(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const std::exception &e) {
        TraiterErreur(e);
    } catch (...) {
        TraiterErreur(EOrmizan(EOrmizan::Interne, QStringLiteral("Erreur inattendue du programme.")));
    }
    return false;
}
