// ormizan-web: the dashboard for the browsers of the plant's network (see web/).
#include "base/Erreurs.h"
#include "core/U_Config.h"
#include "data/U_DATA_EV.h"
#include "web/ServeurWeb.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        std::fputs(AideWeb().toUtf8().constData(), stdout);
        return 0;
    }
    TConfig config;
    config.ChargerDepuis(QCoreApplication::applicationDirPath() + QStringLiteral("/ormizan.ini"));
    TOptionsWeb options;
    const QString erreur = LireOptionsWeb(arguments, {config.Serveur, config.Base, false, config.UtilisateurSQL, config.MotDePasseSQL},
                                          qEnvironmentVariable("ORMIZAN_SQL_PASSWORD"), options);
    if (!erreur.isEmpty()) {
        std::fprintf(stderr, "%s\n\n%s", erreur.toUtf8().constData(), AideWeb().toUtf8().constData());
        return 2;
    }
    TData1 programme; // the program's data module stays unconnected: each session has its own
    TServeurWeb serveur(options);
    std::unique_ptr<TDATA_EV> ecouteur;
    try {
        ecouteur = std::make_unique<TDATA_EV>(options.Connexion);
        QObject::connect(ecouteur.get(), &TDATA_EV::PasseLivree, &serveur,
                         [&serveur](int, const QStringList &tables) { serveur.Diffuser(tables); });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Serveur injoignable : %s\n", MessageErreur(e).toUtf8().constData());
        return 1;
    }
    const QString echec = serveur.Demarrer();
    if (!echec.isEmpty()) {
        std::fprintf(stderr, "%s\n", echec.toUtf8().constData());
        return 1;
    }
    std::fprintf(stdout, "Tableau de bord servi sur https://%s:%u/ (base « %s »)\n",
                 options.Adresse.protocol() == QAbstractSocket::IPv6Protocol
                     ? ("[" + options.Adresse.toString() + "]").toUtf8().constData()
                     : options.Adresse.toString().toUtf8().constData(),
                 unsigned(options.Port), options.Connexion.Base.toUtf8().constData());
    std::fflush(stdout);
    return app.exec();
}
