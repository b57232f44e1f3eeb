// Start-up of the workstation program, as the user waits for it: (1) from the process
// start to the login dialog shown with its server, database and user lists filled, and
// (2) from the login to the main window shown, each against the start of an empty Qt
// Widgets window (the fenetre_vide program), as separate processes alternating in one run
// on a database installed for the run on the local server ".".
// Argument: number of rounds (default 7). Internal modes: "connexion", "principal".
#include "../sql/OutilsBench.h"
#include "core/U_Config.h"
#include "app/U_PRINCIPAL.h"
#include "connection/MemoireConnexion.h"
#include "connection/ecrans/U_Connecter.h"
#include "screens/Ecrans.h"
#include "ui/Application.h"
#include "ui/Icones.h"
#include "base/U_Langue.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The login dialog lists only the databases whose name holds ORMIZAN.
const QString BASE = QStringLiteral("ORMIZAN_BENCH_DEMARRAGE");

// Runs events until `fait` holds (or 30 s have passed); false on time-out.
bool Attendre(const std::function<bool()> &fait)
{
    QElapsedTimer t;
    t.start();
    while (!fait()) {
        if (t.elapsed() > 30000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool Affichee(QWidget *w) { return w->windowHandle() && w->windowHandle()->isExposed(); }

// The program's own first steps (main.cpp), up to the data module.
void PremiersPas(const QString &memoire)
{
    QApplication::setApplicationName(QStringLiteral("QUELTA ORMIZAN"));
    QApplication::setQuitOnLastWindowClosed(false);
    {
        QLabel logo;
        logo.resize(64, 64);
        ChargerLogo(&logo);
        QApplication::setWindowIcon(QIcon(logo.pixmap()));
    }
    EnregistrerEcransProgramme();
    Config().Charger();
    Config().Serveur = QStringLiteral(".");
    Config().UtilisateurSQL = Deploiement::UtilisateurSql();
    Config().MotDePasseSQL = Deploiement::MotDePasseSql();
    ChoisirLangue(Config().Langue);
    TF_Connecter::CheminMemoire = memoire;
}

// Child: the login dialog until it has connected by itself and filled its user list.
int Connexion(int argc, char *argv[], const QString &memoire)
{
    TApplication app(argc, argv);
    PremiersPas(memoire);
    TData1 data;
    TF_Connecter f;
    f.show();
    const bool ok = Attendre([&] {
        return Affichee(&f) && f.FConnectedTo == QStringLiteral(".|") + BASE && f.CH->count() > 0
               && f.DBList->count() > 0;
    });
    if (!ok)
        fprintf(stderr, "connexion : %s, %d utilisateurs, %d bases\n", qPrintable(f.FConnectedTo), int(f.CH->count()),
                int(f.DBList->count()));
    return ok ? 0 : 2;
}

// Child: from the login (the dialog's own session opening) to the main window shown;
// prints that time in microseconds.
int Principal(int argc, char *argv[], const QString &memoire)
{
    TApplication app(argc, argv);
    PremiersPas(memoire);
    TData1 data;
    data.Connecter(QStringLiteral("."), BASE, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
    TF_PRINCIPAL::CreationEcouteur = CreerEcouteurProgramme;
    QElapsedTimer t;
    t.start();
    data.OuvrirSession(QStringLiteral("admin"), Deploiement::MotDePasseAdminInitial());
    auto *principal = new TF_PRINCIPAL;
    principal->Demarrer();
    principal->showMaximized();
    const bool ok = Attendre([&] { return Affichee(principal); });
    QApplication::processEvents();
    const qint64 us = t.nsecsElapsed() / 1000;
    printf("%lld\n", static_cast<long long>(us));
    fflush(stdout);
    principal->SansConfirmationFermeture = true;
    delete principal;
    QObject *ecouteur = EcouteurGlobal();
    EcouteurGlobal() = nullptr;
    delete ecouteur;
    data.FermerSession();
    return ok ? 0 : 2;
}

// Runs a program to its end; returns its wall time in microseconds and its output.
qint64 Lancer(const QString &programme, const QStringList &arguments, QByteArray *sortie = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(programme, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("%s %s : échec", qPrintable(programme), qPrintable(arguments.join(QLatin1Char(' '))));
    const qint64 us = t.nsecsElapsed() / 1000;
    if (sortie)
        *sortie = p.readAllStandardOutput();
    return us;
}

double Mediane(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? double(v[n / 2]) : (double(v[n / 2 - 1]) + double(v[n / 2])) / 2.0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("connexion"))
        return Connexion(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (mode == QLatin1String("principal"))
        return Principal(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    const int tours = argc > 1 ? qMax(1, atoi(argv[1])) : 7;
    QTemporaryDir dossier;
    const QString memoire = dossier.filePath(QStringLiteral("Connection.xml"));
    {
        TData1 d;
        NouvelleBase(d, BASE);
        TMemoireConnexion m(memoire);
        m.MemoriserServeur(QStringLiteral("."));
        m.MemoriserConnexion(BASE, QStringLiteral("admin"));
    }
    const QString moi = QCoreApplication::applicationFilePath();
    // One round of each first (files cached, server warm), then the measured rounds.
    Lancer(QStringLiteral(FENETRE_VIDE), {});
    Lancer(moi, {QStringLiteral("connexion"), memoire});
    Lancer(moi, {QStringLiteral("principal"), memoire});
    std::vector<qint64> vide, connexion, principal;
    for (int i = 0; i < tours; ++i) {
        vide.push_back(Lancer(QStringLiteral(FENETRE_VIDE), {}));
        connexion.push_back(Lancer(moi, {QStringLiteral("connexion"), memoire}));
        QByteArray sortie;
        Lancer(moi, {QStringLiteral("principal"), memoire}, &sortie);
        principal.push_back(sortie.trimmed().toLongLong());
    }
    SupprimerBase(BASE);
    const double mVide = Mediane(vide);
    printf("Démarrage jusqu'à la fenêtre de connexion remplie / fenêtre Qt vide : %.2f  (%.0f ms / %.0f ms, médianes de %d)\n",
           Mediane(connexion) / mVide, Mediane(connexion) / 1000, mVide / 1000, tours);
    printf("Connexion jusqu'à la fenêtre principale affichée / fenêtre Qt vide : %.2f  (%.0f ms / %.0f ms, médianes de %d)\n",
           Mediane(principal) / mVide, Mediane(principal) / 1000, mVide / 1000, tours);
    return 0;
}
