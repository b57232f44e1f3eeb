// QUELTA ORMIZAN: start-up and shutdown of the workstation program.
#include "app/U_Config.h"
#include "data/Erreurs.h"
#include "data/U_Data1.h"
#include "ui/U_Langue.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QUELTA ORMIZAN"));
    Config().Charger();
    ChoisirLangue(Config().Langue);
    TData1 data;

    const TOptionsLigne options = AnalyserLigneCommande(app.arguments());
    if (options.SelfTest) {
        fprintf(stderr, "%s\n", qPrintable(Traduire(QStringLiteral("L'auto-test n'est pas disponible dans cette version."))));
        return 1;
    }

    // Until the login dialog exists: connect with the configured SQL account and say
    // which server and database answered.
    try {
        const TConfig &c = Config();
        data.Connecter(c.Serveur, c.Base, c.AuthWindows, c.UtilisateurSQL, c.MotDePasseSQL);
        const QString version = data.Valeur(QStringLiteral("SELECT version()")).toString();
        printf("%s\n", qPrintable(QStringLiteral("QUELTA ORMIZAN %1 : connecté au serveur « %2 », base « %3 ».\n%4")
                                      .arg(VersionComplete(), c.Serveur, c.Base, version)));
        return 0;
    } catch (const std::exception &e) {
        fprintf(stderr, "%s\n", qPrintable(MessageErreur(e)));
        return 1;
    }
}
