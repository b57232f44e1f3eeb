// ormizan-admin: administration of QUELTA ORMIZAN servers and databases from a terminal.
#include "app/Deploiement.h"
#include "app/U_Config.h"
#include "data/Erreurs.h"
#include "data/ServeurLocal.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

QTextStream &Sortie()
{
    static QTextStream s(stdout);
    return s;
}

void Ligne(const QString &t)
{
    Sortie() << t << Qt::endl;
}

const char *const AIDE =
    "Utilisation : ormizan-admin <commande> [options]\n"
    "\n"
    "Serveur local \".\" (grappe PostgreSQL gérée par le logiciel) :\n"
    "  local start [--rapide]     crée au besoin puis démarre le serveur local\n"
    "                             (--rapide : sans fsync, pour les essais uniquement)\n"
    "  local stop [--supprimer]   arrête le serveur local (--supprimer : efface aussi ses données)\n"
    "  local status               indique l'état, le dossier et le port du serveur local\n"
    "\n"
    "Le dossier du serveur local est $ORMIZAN_LOCAL_DIR, sinon /var/lib/ormizan/local pour root,\n"
    "sinon ~/.local/share/ormizan/local.\n";

int Local(const QStringList &args)
{
    const QString action = args.value(0);
    auto journal = [](const QString &t) { Ligne(t); };
    if (action == QLatin1String("start")) {
        ServeurLocal::Demarrer(journal, args.contains(QLatin1String("--rapide")));
        const auto e = ServeurLocal::Etat();
        Ligne(QStringLiteral("Serveur local démarré : 127.0.0.1:%1 (%2)").arg(e.port).arg(e.dossier));
        return 0;
    }
    if (action == QLatin1String("stop")) {
        ServeurLocal::Arreter(journal, args.contains(QLatin1String("--supprimer")));
        Ligne(QStringLiteral("Serveur local arrêté."));
        return 0;
    }
    if (action == QLatin1String("status")) {
        const auto e = ServeurLocal::Etat();
        Ligne(QStringLiteral("Dossier : %1").arg(e.dossier));
        Ligne(QStringLiteral("État : %1").arg(!e.initialise ? QStringLiteral("non créé")
                                               : e.actif   ? QStringLiteral("démarré")
                                                           : QStringLiteral("arrêté")));
        if (e.port)
            Ligne(QStringLiteral("Port : %1").arg(e.port));
        return e.actif ? 0 : 3;
    }
    fputs(AIDE, stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString commande = args.value(0);
    if (commande.isEmpty() || commande == QLatin1String("--help") || commande == QLatin1String("-h")
        || commande == QLatin1String("aide")) {
        fputs(AIDE, commande.isEmpty() ? stderr : stdout);
        return commande.isEmpty() ? 2 : 0;
    }
    try {
        if (commande == QLatin1String("local"))
            return Local(args.mid(1));
        fprintf(stderr, "Commande inconnue : %s\n\n%s", qPrintable(commande), AIDE);
        return 2;
    } catch (const std::exception &e) {
        fprintf(stderr, "%s\n", MessageErreur(e).toLocal8Bit().constData());
        return 1;
    }
}
