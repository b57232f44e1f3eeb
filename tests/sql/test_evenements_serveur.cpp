// Change events seen from real connections: a workstation LISTENing on "ormizan_ev" is woken
// within a second by a change committed on another connection, once per table; the
// deployment's own report; tables created and dropped later, followed at once when a
// superuser installed the automatic handling; the upgrade's redeployment.
#include "BaseTest.h"
#include "base/Erreurs.h"
#include "data/Installation.h"
#include "data/Proprietaire.h"
#include "data/ServeurLocal.h"

#include <QElapsedTimer>
#include <QHash>
#include <QScopeGuard>
#include <QtTest>

#include <libpq-fe.h>
#include <poll.h>

namespace {
const QString BASE = QStringLiteral("ORMIZAN_ESSAI_EV");

// Connection acting as the owner role: these cases write tables directly, which the
// software's login may not.
PGconn *Ouvrir(const QString &base)
{
    TParametresConnexion p{QStringLiteral("."), base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()};
    return OuvrirConnexionProprietaire(p, base);
}

// Connection of the cluster's superuser through the local server's socket (null when the
// socket is not where the local server puts short folders).
PGconn *OuvrirSuperutilisateur(const QString &base)
{
    const QByteArray socket = (ServeurLocal::Dossier() + QStringLiteral("/socket")).toUtf8();
    if (socket.size() >= 80)
        return nullptr;
    const QByteArray port = QByteArray::number(ServeurLocal::Port());
    const QByteArray nom = base.toUtf8();
    const char *cles[] = {"host", "port", "user", "dbname", nullptr};
    const char *valeurs[] = {socket.constData(), port.constData(), "postgres", nom.constData(), nullptr};
    PGconn *c = PQconnectdbParams(cles, valeurs, 0);
    if (PQstatus(c) != CONNECTION_OK) {
        PQfinish(c);
        return nullptr;
    }
    return c;
}

QString Executer(PGconn *c, const QString &sql)
{
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    auto liberer = qScopeGuard([r] { PQclear(r); });
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw ErreurPg(c, r);
    return st == PGRES_TUPLES_OK && PQntuples(r) && !PQgetisnull(r, 0, 0) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
}

// Notifications received within `delaiMs`, as "channel:table" in arrival order (the stamp
// a payload carries after a tab goes to `estampilles`, table → stamp, "" when none); stops
// at the first quiet period of `silenceMs` once something arrived.
QStringList Attendre(PGconn *c, int delaiMs, int silenceMs = 150, qint64 *premiere = nullptr,
                     QHash<QString, QString> *estampilles = nullptr)
{
    QStringList recues;
    QElapsedTimer t;
    t.start();
    qint64 derniere = -1;
    while (true) {
        const qint64 reste = derniere < 0 ? delaiMs - t.elapsed() : silenceMs - (t.elapsed() - derniere);
        if (reste <= 0)
            break;
        pollfd p{PQsocket(c), POLLIN, 0};
        if (::poll(&p, 1, int(reste)) <= 0)
            continue;
        PQconsumeInput(c);
        while (PGnotify *n = PQnotifies(c)) {
            if (recues.isEmpty() && premiere)
                *premiere = t.elapsed();
            const QString payload = QString::fromUtf8(n->extra);
            const QString table = payload.section(QLatin1Char('\t'), 0, 0);
            recues << QString::fromUtf8(n->relname) + QLatin1Char(':') + table;
            if (estampilles)
                estampilles->insert(table, payload.section(QLatin1Char('\t'), 1));
            PQfreemem(n);
            derniere = t.elapsed();
        }
    }
    return recues;
}

struct TNotices {
    QStringList lignes;
    static void Recevoir(void *moi, const PGresult *r)
    {
        static_cast<TNotices *>(moi)->lignes << QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
    }
};
} // namespace

class TestEvenementsServeur : public QObject {
    Q_OBJECT
    PGconn *FEcoute = nullptr;
    PGconn *FPoste = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        CloneModele(BASE);
        FEcoute = Ouvrir(BASE);
        FPoste = Ouvrir(BASE);
        Executer(FEcoute, QStringLiteral("LISTEN ormizan_ev"));
    }

    void cleanupTestCase()
    {
        PQfinish(FEcoute);
        PQfinish(FPoste);
    }

    void reveil_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("attendues");
        QTest::newRow("une table") << "UPDATE dbo.produits SET designation = designation WHERE id = 1"
                                   << QStringList{"ormizan_ev:produits"};
        QTest::newRow("instruction sans ligne") << "UPDATE dbo.equipes SET nom = nom WHERE false"
                                                << QStringList{"ormizan_ev:equipes"};
        QTest::newRow("une procédure, deux tables, une fois chacune")
            << "BEGIN; UPDATE dbo.produits SET designation = designation; UPDATE dbo.produits SET actif = actif;"
               " UPDATE dbo.parametres SET valeur = valeur WHERE cle = 'SOCIETE'; COMMIT"
            << QStringList{"ormizan_ev:parametres", "ormizan_ev:produits"};
        QTest::newRow("journal seul") << "INSERT INTO dbo.journal_audit (table_nom, action) VALUES ('x', 'ESSAI')" << QStringList{};
    }

    // A change committed on another connection wakes the listening one within a second.
    void reveil()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, attendues);
        qint64 premiere = -1;
        QElapsedTimer t;
        t.start();
        Executer(FPoste, sql);
        const qint64 envoi = t.elapsed();
        QHash<QString, QString> estampilles;
        QStringList recues = Attendre(FEcoute, attendues.isEmpty() ? 500 : 1000, 200, &premiere, &estampilles);
        recues.sort();
        QCOMPARE(recues, attendues);
        // Each notification carries the stamp its table now has in EV, in a fixed-width form.
        for (auto it = estampilles.cbegin(); it != estampilles.cend(); ++it)
            QCOMPARE(it.value(), Executer(FPoste, QStringLiteral("SELECT to_char(Date_EV, 'YYYY-MM-DD HH24:MI:SS.MS') FROM dbo.EV"
                                                                 " WHERE TB = '%1'").arg(it.key())));
        if (!attendues.isEmpty())
            QVERIFY2(envoi + premiere < 1000, qPrintable(QStringLiteral("%1 ms").arg(envoi + premiere)));
    }

    // Nothing is sent before the commit, nor for a change rolled back.
    void rienAvantValidation()
    {
        Executer(FPoste, QStringLiteral("BEGIN"));
        Executer(FPoste, QStringLiteral("UPDATE dbo.produits SET designation = designation WHERE id = 1"));
        QCOMPARE(Attendre(FEcoute, 300), QStringList());
        Executer(FPoste, QStringLiteral("ROLLBACK"));
        QCOMPARE(Attendre(FEcoute, 300), QStringList());
    }

    // The deployment reports each step; without superuser it says that later tables wait for
    // the next deployment.
    void compteRenduDuDeploiement()
    {
        TNotices n;
        PQsetNoticeReceiver(FPoste, &TNotices::Recevoir, &n);
        auto retablir = qScopeGuard([this] { PQsetNoticeReceiver(FPoste, [](void *, const PGresult *) {}, nullptr); });
        Executer(FPoste, QStringLiteral("SELECT dbo.QUELTA_CREATE_EV(true)"));
        QVERIFY(n.lignes.size() > 20);
        QCOMPARE(n.lignes.first(), QStringLiteral("Notifications (LISTEN/NOTIFY) : OK -> %1").arg(BASE));
        QVERIFY(n.lignes.contains(QStringLiteral("OK : stock_journees")));
        QVERIFY(!n.lignes.contains(QStringLiteral("OK : journal_audit")));
        QVERIFY(n.lignes.filter(QStringLiteral("TR_DB_AUTO_EV : non installé (le rôle « %1 » n'est pas superutilisateur)")
                                    .arg(Deploiement::RoleProprietaire())).size() == 1);
        QCOMPARE(n.lignes.last(), QStringLiteral("Deploiement termine sur : %1").arg(BASE));
        n.lignes.clear();
        Executer(FPoste, QStringLiteral("SELECT dbo.QUELTA_CREATE_EV(false)"));
        QVERIFY(!n.lignes.first().startsWith(QLatin1String("Notifications")));
        Attendre(FEcoute, 300); // drop the notifications of the deleted rows, if any
    }

    // With the automatic handling installed by a superuser, a table created in dbo is watched
    // at once and a dropped one leaves EV; other schemas and excluded names never are.
    void tablesCreeesPlusTard()
    {
        PGconn *su = OuvrirSuperutilisateur(BASE);
        if (!su)
            QSKIP("superutilisateur du serveur local inaccessible");
        auto fermer = qScopeGuard([su] { PQfinish(su); });
        TNotices n;
        PQsetNoticeReceiver(su, &TNotices::Recevoir, &n);
        Executer(su, QStringLiteral("SELECT dbo.QUELTA_CREATE_EV(false)"));
        QVERIFY2(n.lignes.contains(QStringLiteral("TR_DB_AUTO_EV : OK")), qPrintable(n.lignes.join(QLatin1Char('\n'))));

        Executer(FPoste, QStringLiteral("CREATE TABLE dbo.essai_auto (id integer)"));
        QCOMPARE(Executer(FPoste, QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgname = 'essai_auto_ev'")), QStringLiteral("1"));
        QCOMPARE(Attendre(FEcoute, 1000), QStringList{"ormizan_ev:essai_auto"});
        Executer(FPoste, QStringLiteral("INSERT INTO dbo.essai_auto VALUES (1)"));
        QCOMPARE(Attendre(FEcoute, 1000), QStringList{"ormizan_ev:essai_auto"});
        Executer(FPoste, QStringLiteral("CREATE SCHEMA autre; CREATE TABLE autre.t (id integer); CREATE TABLE dbo.\"JOURNAL_AUDIT\" (id integer)"));
        QCOMPARE(Executer(FPoste, QStringLiteral("SELECT string_agg(tb, ',') FROM dbo.EV WHERE tb IN ('t', 'JOURNAL_AUDIT')")), QString());
        QCOMPARE(Executer(FPoste, QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgname IN ('t_ev', 'JOURNAL_AUDIT_ev')")),
                 QStringLiteral("0"));
        Executer(FPoste, QStringLiteral("DROP TABLE dbo.essai_auto"));
        QCOMPARE(Executer(FPoste, QStringLiteral("SELECT count(*) FROM dbo.EV WHERE tb = 'essai_auto'")), QStringLiteral("0"));
        // The row is gone: the name comes alone.
        QHash<QString, QString> estampilles;
        QCOMPARE(Attendre(FEcoute, 1000, 150, nullptr, &estampilles), QStringList{"ormizan_ev:essai_auto"});
        QCOMPARE(estampilles.value(QStringLiteral("essai_auto"), QStringLiteral("?")), QString());

        // The software's login redeploys without touching what the superuser installed.
        TNotices n2;
        PQsetNoticeReceiver(FPoste, &TNotices::Recevoir, &n2);
        Executer(FPoste, QStringLiteral("SELECT dbo.QUELTA_CREATE_EV(false)"));
        PQsetNoticeReceiver(FPoste, [](void *, const PGresult *) {}, nullptr);
        QVERIFY(n2.lignes.contains(QStringLiteral("TR_DB_AUTO_EV : déjà installé par un superutilisateur, conservé")));
        QCOMPARE(Executer(FPoste, QStringLiteral("SELECT count(*) FROM pg_event_trigger WHERE evtname LIKE 'tr_db_auto_ev%'")),
                 QStringLiteral("2"));
        Attendre(FEcoute, 300);
    }

    // The upgrade's path (object section, then redeployment without reset) gives a database
    // that lost the print-template right its right back, once, and keeps every trigger.
    void miseANiveau()
    {
        const QString base = BASE + QStringLiteral("_MAJ");
        CloneModele(base);
        PGconn *c = Ouvrir(base);
        auto fermer = qScopeGuard([c] { PQfinish(c); });
        Executer(c, QStringLiteral("DELETE FROM dbo.role_droits WHERE droit_code = 'MODELES_IMPRESSION';"
                                   "DELETE FROM dbo.droits WHERE code = 'MODELES_IMPRESSION'"));
        const QString declencheurs = QStringLiteral("SELECT count(*) FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid"
                                                    " WHERE t.tgname = c.relname || '_ev'");
        const QString avant = Executer(c, declencheurs);
        for (int passage = 0; passage < 2; ++passage) {
            Executer(c, QStringLiteral("BEGIN"));
            ExecuterScript(c, QStringLiteral("CREE_ORMIZAN"), QStringLiteral("-- @@DEBUT_OBJETS"), QStringLiteral("-- @@FIN_OBJETS"));
            Executer(c, QStringLiteral("SELECT dbo.QUELTA_CREATE_EV(false)"));
            Executer(c, QStringLiteral("COMMIT"));
            QCOMPARE(Executer(c, QStringLiteral("SELECT string_agg(role_id::text, ',' ORDER BY role_id) FROM dbo.role_droits"
                                                " WHERE droit_code = 'MODELES_IMPRESSION'")),
                     QStringLiteral("1,4"));
            QCOMPARE(Executer(c, declencheurs), avant);
        }
    }
};

QTEST_GUILESS_MAIN(TestEvenementsServeur)
#include "test_evenements_serveur.moc"
