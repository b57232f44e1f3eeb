// Every screen of the ribbon opened as each profile opens it (administrator, kiln operator,
// shift chief, management), on a ten-year plant history: the first opening of each screen
// in a fresh program and its reopening (page closed, button pressed again), quiet and with
// two other processes keeping both cores busy. Each opening is split into widgets (building
// the screen), queries (the server's statements and their rows), filling (the rest of the
// loading), layout and drawing. Goals: first opening at most 500 ms and reopening at most
// 200 ms quiet, 1 s and 400 ms busy.
//
// History: the pg_dump -Fc file named by ORMIZAN_HISTOIRE_10ANS restored into a database of
// the run as the program restores an archive (statistics gathered at the end), else generated (argument: days,
// default 3 650; several minutes). Each profile runs in a program of its own (internal mode
// "profil LOGIN MOT_DE_PASSE"); "occuper" is one of the busy processes; "exporter BASE FICHIER"
// writes a database's dump (bench/lancer.sh keeps the run's history so).
#include "../outils/RestaurationBench.h"
#include "../sql/OutilsBench.h"
#include "app/U_PRINCIPAL.h"
#include "cadre/Ecrans.h"
#include "demo/Generateur.h"
#include "demo/PreparationBase.h"
#include "screens/Ecrans.h"
#include "ui/Application.h"
#include "ui/Messages.h"

#include <QFile>
#include <QProcess>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <map>

namespace {

const QString BASE = QStringLiteral("BENCH_ECRANS");
const QSize TAILLE(1366, 768);

// Commands that open a dialog or leave the session, not a screen.
const QStringList EXCLUS = {QStringLiteral("Quitter"),          QStringLiteral("Changer d'utilisateur"),
                            QStringLiteral("Changer le mot de passe"), QStringLiteral("Guide"),
                            QStringLiteral("Mise à jour"),       QStringLiteral("À propos"),
                            QStringLiteral("Archiver la base"),  QStringLiteral("Ouvrir une archive"),
                            QStringLiteral("Fermer l'archive"),  QStringLiteral("Ouvrir un dossier")};

// One opening: its parts in milliseconds.
struct TOuverture {
    double total = 0, widgets = 0, requetes = 0, remplissage = 0, disposition = 0, dessin = 0;

    QString PartPrincipale() const
    {
        const std::pair<double, const char *> parts[] = {
            {widgets, "widgets"}, {requetes, "requêtes"}, {remplissage, "remplissage"}, {disposition, "mise en page"}, {dessin, "dessin"}};
        return QString::fromUtf8(std::max_element(std::begin(parts), std::end(parts))->second);
    }
    QString Detail() const
    {
        return QStringLiteral("widgets %1, requêtes %2, remplissage %3, mise en page %4, dessin %5")
            .arg(widgets, 0, 'f', 0)
            .arg(requetes, 0, 'f', 0)
            .arg(remplissage, 0, 'f', 0)
            .arg(disposition, 0, 'f', 0)
            .arg(dessin, 0, 'f', 0);
    }
};

QString Charge()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QStringLiteral("?");
}

// Child: the main window of `login`, every screen button pressed twice; one line per button
// on the standard output: caption, then both openings' parts.
int Profil(int argc, char *argv[], const QString &login, const QString &mdp)
{
    // The offscreen platform says at every window that it cannot pass size hints on.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &m) {
        if (!m.contains(QLatin1String("propagateSizeHints")) && !m.contains(QLatin1String("XDG_RUNTIME_DIR")))
            fprintf(stderr, "%s\n", qPrintable(m));
        if (type == QtFatalMsg)
            abort();
    });
    TApplication app(argc, argv);
    EnregistrerEcransProgramme();
    QStringList messages;
    DefinirModeAutoTest(true, [&](const QString &l) { messages << l; });
    double create = 0, initialiser = 0;
    ServicesPrincipal().JournalAutoTest = [&](const QString &l) {
        const QStringList m = l.simplified().split(QLatin1Char(' '));
        if (m.size() >= 3 && m.at(1) == QLatin1String("Create"))
            create = m.value(m.size() - 2).toDouble();
        else if (m.size() >= 3 && m.at(1) == QLatin1String("Initialiser"))
            initialiser = m.value(m.size() - 2).toDouble();
    };
    TData1 data;
    data.Connecter(QStringLiteral("."), BASE, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
    data.OuvrirSession(login, mdp);
    auto *p = new TF_PRINCIPAL;
    p->SansConfirmationFermeture = true;
    p->Demarrer();
    p->resize(TAILLE);
    p->show();
    QApplication::processEvents();

    for (const TBoutonDroits &b : p->Ribbon->Boutons()) {
        const QString libelle = TRuban::Libelle(b.Bouton);
        if (EXCLUS.contains(libelle) || !p->Ribbon->BoutonMontre(b.Bouton))
            continue;
        QStringList ligne{libelle};
        for (int passe = 0; passe < 2; ++passe) {
            p->FermerPages();
            QApplication::processEvents();
            messages.clear();
            create = initialiser = 0;
            const qint64 requetesAvant = data.DureeRequetesNs;
            QElapsedTimer t;
            t.start();
            p->Ribbon->ActiverOnglet(b.Onglet);
            b.Bouton->click();
            QApplication::processEvents();
            QApplication::processEvents();
            const double total = t.nsecsElapsed() / 1e6;
            TF_Base *e = p->EcranCourant();
            if (!e || p->NombrePages() == 0) {
                ligne << QStringLiteral("-");
                fprintf(stderr, "%s : aucun écran (%s)\n", qPrintable(libelle), qPrintable(messages.join(QLatin1String(" / "))));
                break;
            }
            // Drawing alone: the page painted once more, as it is shown.
            t.restart();
            p->PAGE_PR->currentWidget()->grab();
            TOuverture o;
            o.total = total;
            o.widgets = create;
            o.requetes = (data.DureeRequetesNs - requetesAvant) / 1e6;
            o.remplissage = qMax(0.0, initialiser - o.requetes);
            o.dessin = qMin(t.nsecsElapsed() / 1e6, qMax(0.0, total - create - initialiser));
            o.disposition = qMax(0.0, total - o.widgets - o.requetes - o.remplissage - o.dessin);
            ligne << QStringLiteral("%1;%2;%3;%4;%5;%6;%7")
                         .arg(o.total, 0, 'f', 1)
                         .arg(o.widgets, 0, 'f', 1)
                         .arg(o.requetes, 0, 'f', 1)
                         .arg(o.remplissage, 0, 'f', 1)
                         .arg(o.disposition, 0, 'f', 1)
                         .arg(o.dessin, 0, 'f', 1)
                         .arg(QString::fromLatin1(e->metaObject()->className()));
        }
        printf("%s\n", qPrintable(ligne.join(QLatin1Char('|'))));
        fflush(stdout);
    }
    p->FermerPages();
    delete p;
    data.FermerSession();
    return 0;
}

TOuverture LireOuverture(const QString &texte, QString *classe)
{
    const QStringList v = texte.split(QLatin1Char(';'));
    TOuverture o;
    if (v.size() < 7)
        return o;
    o = {v.at(0).toDouble(), v.at(1).toDouble(), v.at(2).toDouble(), v.at(3).toDouble(), v.at(4).toDouble(), v.at(5).toDouble()};
    if (classe)
        *classe = v.at(6);
    return o;
}

struct TMesure {
    QString profil, bouton, classe;
    TOuverture premiere, reouverture;
    bool ouvert = false;
};

QList<TMesure> MesurerProfil(const QString &moi, const QString &login, const QString &mdp)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(moi, {QStringLiteral("profil"), login, mdp});
    if (!p.waitForFinished(1800000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("profil %s : échec", qPrintable(login));
    QList<TMesure> r;
    for (const QByteArray &l : p.readAllStandardOutput().split('\n')) {
        const QStringList c = QString::fromUtf8(l).split(QLatin1Char('|'));
        if (c.size() < 2)
            continue;
        TMesure m{login, c.at(0), QString(), {}, {}, c.size() >= 3};
        if (m.ouvert) {
            m.premiere = LireOuverture(c.at(1), &m.classe);
            m.reouverture = LireOuverture(c.at(2), nullptr);
        }
        r << m;
    }
    return r;
}

// Two processes keeping both cores busy, until the object goes.
class TOccupation {
public:
    explicit TOccupation(const QString &moi)
    {
        for (QProcess &p : FProcessus)
            p.start(moi, {QStringLiteral("occuper")});
    }
    ~TOccupation()
    {
        for (QProcess &p : FProcessus) {
            p.kill();
            p.waitForFinished(5000);
        }
    }

private:
    QProcess FProcessus[2];
};

void PreparerHistoire(int jours)
{
    const QString dump = qEnvironmentVariable("ORMIZAN_HISTOIRE_10ANS");
    if (!dump.isEmpty()) {
        const QByteArray erreurs = RestaurerDump(BASE, dump);
        if (!erreurs.trimmed().isEmpty())
            fprintf(stderr, "pg_restore : %s\n", erreurs.constData());
        printf("Historique restauré depuis %s\n", qPrintable(dump));
        return;
    }
    const TParametresConnexion s{QStringLiteral("."), BASE, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()};
    PreparerBaseVide(s, BASE, true, QString());
    TOptionsDemo o;
    o.jours = jours;
    o.graine = 1;
    o.mdpAdmin = Deploiement::MotDePasseAdminInitial();
    o.mdpComptes = Deploiement::Valeur(QStringLiteral("DEMO"), QStringLiteral("MotDePasse"));
    const TBilanDemo b = GenererDemo(s, BASE, o);
    printf("Historique généré : %d jours, %d dossiers\n", b.jours, b.dossiers);
}

QString Ms(double v) { return QString::number(v, 'f', 0); }

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("occuper")) {
        volatile unsigned long long x = 0;
        for (;;)
            x = x + 1;
    }
    if (mode == QLatin1String("profil") && argc > 3)
        return Profil(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (mode == QLatin1String("exporter") && argc > 3) {
        // bench/lancer.sh: the history made by "ormizan-admin demo" kept as a dump for the run.
        QCoreApplication app(argc, argv);
        const QString base = QString::fromLocal8Bit(argv[2]);
        SauvegarderBase({QStringLiteral("."), base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()}, base,
                        QString::fromLocal8Bit(argv[3]));
        return 0;
    }

    QCoreApplication app(argc, argv);
    const int jours = argc > 1 ? atoi(argv[1]) : 3650;
    PreparerHistoire(jours > 0 ? jours : 3650);
    QString mdpDemo = Deploiement::Valeur(QStringLiteral("DEMO"), QStringLiteral("MotDePasse"));
    if (mdpDemo.isEmpty())
        mdpDemo = QStringLiteral("demo");
    // One account of each role: administrator, kiln operator, shift chief, management (the
    // history's generator gave the administrator the accounts' password at its first login).
    QList<QPair<QString, QString>> profils{{QStringLiteral("admin"), mdpDemo}};
    for (int role : {2, 3, 4})
        for (const TCompteDemo &c : ComptesDemo())
            if (c.role == role) {
                profils << qMakePair(QString::fromLatin1(c.login), mdpDemo);
                break;
            }
    {
        TData1 d;
        d.Connecter(QStringLiteral("."), BASE, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
        printf("Base : %d dossiers, %d journées de stock, %d chargements\n",
               d.Valeur(QStringLiteral("SELECT count(*) FROM dbo.dossiers_production")).toInt(),
               d.Valeur(QStringLiteral("SELECT count(*) FROM dbo.stock_journees")).toInt(),
               d.Valeur(QStringLiteral("SELECT count(*) FROM dbo.expeditions")).toInt());
    }

    const QString moi = QCoreApplication::applicationFilePath();
    struct TVariante {
        const char *nom;
        bool occupe;
        double objectifPremiere, objectifReouverture;
        QList<TMesure> mesures;
        QString chargeAvant, chargeApres;
    };
    TVariante variantes[] = {{"calme", false, 500, 200, {}, {}, {}}, {"occupé (2 processus sur les 2 cœurs)", true, 1000, 400, {}, {}, {}}};
    for (TVariante &v : variantes) {
        std::unique_ptr<TOccupation> occupation;
        if (v.occupe) {
            occupation = std::make_unique<TOccupation>(moi);
            QThread::sleep(2);
        }
        v.chargeAvant = Charge();
        for (const auto &p : std::as_const(profils))
            v.mesures << MesurerProfil(moi, p.first, p.second);
        v.chargeApres = Charge();
    }

    int horsObjectif = 0;
    for (const TVariante &v : variantes) {
        printf("\nÉcrans du ruban, %s (charge %s au début, %s à la fin) ; objectifs %s ms / %s ms\n", v.nom,
               qPrintable(v.chargeAvant), qPrintable(v.chargeApres), qPrintable(Ms(v.objectifPremiere)),
               qPrintable(Ms(v.objectifReouverture)));
        for (const TMesure &m : v.mesures) {
            if (!m.ouvert) {
                printf("  %-10s %-28s aucun écran ouvert\n", qPrintable(m.profil), qPrintable(m.bouton));
                continue;
            }
            const bool okP = m.premiere.total <= v.objectifPremiere, okR = m.reouverture.total <= v.objectifReouverture;
            printf("  %-10s %-28s première %5s ms%s  réouverture %5s ms%s\n", qPrintable(m.profil), qPrintable(m.bouton),
                   qPrintable(Ms(m.premiere.total)), okP ? "  " : " !", qPrintable(Ms(m.reouverture.total)), okR ? "  " : " !");
            if (!okP || !okR) {
                ++horsObjectif;
                const TOuverture &o = okP ? m.reouverture : m.premiere;
                printf("      %s au-dessus de l'objectif, surtout : %s (%s)\n", qPrintable(m.classe), qPrintable(o.PartPrincipale()),
                       qPrintable(o.Detail()));
            }
        }
    }
    printf("\nOuvertures au-dessus de l'objectif : %d\n", horsObjectif);
    try {
        SupprimerBase(BASE);
    } catch (const std::exception &) {
        // a restored history belongs to the software's login
        TData1 maitre;
        maitre.Connecter(QStringLiteral("."), QStringLiteral("postgres"), false, Deploiement::UtilisateurSql(),
                         Deploiement::MotDePasseSql());
        maitre.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(BASE));
    }
    return 0;
}
