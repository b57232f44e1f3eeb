// Stock entries from several workstations at the same moment, on real parallel connections:
// one stock day per date and product, one movement per operation identifier, and a chain of
// days that stays consistent when a movement and a 06:00 entry of the same product cross.
#include "BaseTest.h"
#include "base/Deploiement.h"

#include <QElapsedTimer>
#include <QThread>
#include <QUuid>
#include <QtTest>
#include <libpq-fe.h>
#include <thread>

namespace {

const QString Base = QStringLiteral("ORMIZAN_ESSAI_CONCURRENCE_STOCKS");

// One workstation: its own connection and session (shift chief), used by one thread at a time.
class TPoste {
public:
    TPoste()
        : c(OuvrirConnexionPg({QStringLiteral("."), Base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()},
                              Base, 60000))
    {
        Valeur("CALL dbo.P_Connexion('chef', 'mdp12345', 'essai', NULL, NULL, NULL, NULL, NULL, NULL)");
    }
    ~TPoste() { PQfinish(c); }
    TPoste(const TPoste &) = delete;
    TPoste &operator=(const TPoste &) = delete;

    // First value of the first row; an error ends the test run with its message.
    QString Valeur(const char *sql, const QList<QByteArray> &params = {})
    {
        QVector<const char *> v;
        for (const QByteArray &p : params)
            v << p.constData();
        PGresult *r = PQexecParams(c, sql, int(v.size()), nullptr, v.constData(), nullptr, nullptr, 0);
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            qFatal("%s : %s", sql, PQresultErrorMessage(r));
        const QString v0 = st == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
        PQclear(r);
        return v0;
    }
    QByteArray Pid() { return Valeur("SELECT pg_backend_pid()").toUtf8(); }

private:
    PGconn *c;
};

// Waits until the backend `pid` is blocked on a lock (at most 5 s).
bool Bloque(TPoste &observateur, const QByteArray &pid)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        if (observateur.Valeur("SELECT wait_event_type FROM pg_stat_activity WHERE pid = $1", {pid}) == QLatin1String("Lock"))
            return true;
        QThread::msleep(20);
    }
    return false;
}

QByteArray Jour(int n) { return QDate::currentDate().addDays(n - 30).toString(Qt::ISODate).toUtf8(); }

} // namespace

class TestConcurrenceStocks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        CloneModele(Base);
        TData1 d;
        ConnecterTest(d, Base);
        d.OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
        d.Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'chef', 'Chef', 3, true, 'mdp12345')"));
        d.Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('DATE_DEBUT_STOCKS', :p0)"), {QString::fromUtf8(Jour(0))});
    }

    // The second entry of the same day waits for the first and updates its row.
    void memeJournee()
    {
        TPoste a, b, obs;
        a.Valeur("BEGIN");
        a.Valeur("SELECT id FROM dbo.P_Enregistrer_Stock_Journee($1, 1, 0, 0, 10, NULL, NULL)", {Jour(5)});
        const QByteArray pid = b.Pid();
        QString id;
        std::thread t([&] { id = b.Valeur("SELECT id FROM dbo.P_Enregistrer_Stock_Journee($1, 1, 0, 0, 20, NULL, NULL)", {Jour(5)}); });
        const bool bloque = Bloque(obs, pid);
        a.Valeur("COMMIT");
        t.join();
        QVERIFY(bloque);
        QCOMPARE(obs.Valeur("SELECT count(*) || '|' || max(id) || '|' || max(inv_conforme) || '|' || bool_and(modifie_le IS NOT NULL)"
                            " FROM dbo.stock_journees WHERE date_operationnelle = $1 AND produit_id = 1", {Jour(5)}),
                 QStringLiteral("1|%1|20|true").arg(id));
    }

    // The same operation sent twice at once: one movement, returned to both; when the first
    // sending is rolled back, the second one stores its own.
    void memeOperation()
    {
        for (const char *fin : {"COMMIT", "ROLLBACK"}) {
            TPoste a, b, obs;
            const QByteArray guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8();
            const QByteArray instant = Jour(6) + " 10:00";
            a.Valeur("BEGIN");
            const QString premier = a.Valeur("SELECT mouvement_id FROM dbo.P_Ajouter_Mouvement_Stock('EXP', $1, 1, 4, 'T', NULL, NULL, $2)",
                                             {instant, guid});
            const QByteArray pid = b.Pid();
            QString second;
            std::thread t([&] {
                second = b.Valeur("SELECT mouvement_id || '|' || camion_ou_destination FROM dbo.P_Ajouter_Mouvement_Stock('EXP', $1, 1, 4, 'U', NULL, NULL, $2)",
                                  {instant, guid});
            });
            const bool bloque = Bloque(obs, pid);
            a.Valeur(fin);
            t.join();
            QVERIFY(bloque);
            const bool valide = QByteArray(fin) == "COMMIT";
            QCOMPARE(second, valide ? premier + QStringLiteral("|T") : second.section(QLatin1Char('|'), 0, 0) + QStringLiteral("|U"));
            QCOMPARE(obs.Valeur("SELECT count(*) || '|' || min(camion) FROM dbo.expeditions WHERE op_guid = $1", {guid}),
                     valide ? QStringLiteral("1|T") : QStringLiteral("1|U"));
        }
    }

    // A 06:00 entry changes the count of day 10 while a loading of day 11 recomputes the chain
    // from day 10: the loading waits for the entry, so day 10's gap is that of the new count
    // and day 12 starts from it.
    void chaineCoherente()
    {
        TPoste a, b, obs;
        a.Valeur("SELECT id FROM dbo.P_Enregistrer_Stock_Journee($1, 2, 0, 0, 30, NULL, NULL)", {Jour(10)});
        a.Valeur("SELECT id FROM dbo.P_Enregistrer_Stock_Journee($1, 2, 0, 0, NULL, NULL, NULL)", {Jour(12)});
        a.Valeur("BEGIN");
        a.Valeur("SELECT id FROM dbo.P_Enregistrer_Stock_Journee($1, 2, 0, 0, 50, NULL, NULL)", {Jour(10)});
        const QByteArray pid = b.Pid();
        std::thread t([&] {
            b.Valeur("SELECT mouvement_id FROM dbo.P_Ajouter_Mouvement_Stock('EXP', $1, 2, 7, NULL, NULL, NULL, gen_random_uuid())",
                     {Jour(11) + " 10:00"});
        });
        const bool bloque = Bloque(obs, pid);
        a.Valeur("COMMIT");
        t.join();
        QVERIFY(bloque);
        QCOMPARE(obs.Valeur("SELECT string_agg(concat_ws(':', charges_camion, prec_conforme, theo_conforme, coalesce(ecart_conforme::text, '-')),"
                            " ',' ORDER BY date_operationnelle) FROM dbo.stock_journees WHERE produit_id = 2"),
                 QStringLiteral("0:0:0:50,7:50:43:-"));
    }
};

QTEST_GUILESS_MAIN(TestConcurrenceStocks)
#include "test_concurrence_stocks.moc"
