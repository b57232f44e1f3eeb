// Several workstations writing the same production file at the same moment, on real
// parallel connections: one file and one creation row per date and shift, distinct
// numbers for simultaneous die changes, and an entry racing a transmission either
// refused as locked or recorded before it, never after.
#include "BaseTest.h"
#include "base/Deploiement.h"
#include "data/Proprietaire.h"

#include <QtTest>
#include <latch>
#include <libpq-fe.h>
#include <thread>

namespace {

const QString Base = QStringLiteral("ORMIZAN_ESSAI_CONCURRENCE");

// Outcome of one statement: SQLSTATE ("" on success), message, first row.
struct TIssue {
    QString etat;
    QString message;
    QStringList ligne;
    bool Ok() const { return etat.isEmpty(); }
};

// One workstation: its own connection and session, usable from any one thread at a time.
class TPoste {
public:
    explicit TPoste(const QString &login = QString(), const QString &mdp = QString())
        : c(OuvrirConnexionPg({QStringLiteral("."), Base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()},
                              Base, 60000))
    {
        if (!login.isEmpty()) {
            const TIssue r = Exec("CALL dbo.P_Connexion($1, $2, 'essai', NULL, NULL, NULL, NULL, NULL, NULL)",
                                  {login.toUtf8(), mdp.toUtf8()});
            if (!r.Ok())
                qFatal("connexion de %s : %s", qPrintable(login), qPrintable(r.message));
        }
    }
    // A connection acting as the owner role, which alone may write the tables directly.
    struct TProprietaire {};
    explicit TPoste(TProprietaire)
        : c(OuvrirConnexionProprietaire({QStringLiteral("."), Base, false, Deploiement::UtilisateurSql(),
                                         Deploiement::MotDePasseSql()},
                                        Base, 60000))
    {
    }
    ~TPoste() { PQfinish(c); }
    TPoste(const TPoste &) = delete;
    TPoste &operator=(const TPoste &) = delete;

    TIssue Exec(const char *sql, const QList<QByteArray> &params = {})
    {
        QVector<const char *> v;
        for (const QByteArray &p : params)
            v << p.constData();
        PGresult *r = PQexecParams(c, sql, int(v.size()), nullptr, v.constData(), nullptr, nullptr, 0);
        TIssue issue;
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            issue.etat = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE));
            issue.message = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
            if (issue.etat.isEmpty())
                issue.etat = QStringLiteral("?");
        } else if (PQntuples(r) > 0) {
            for (int i = 0; i < PQnfields(r); ++i)
                issue.ligne << QString::fromUtf8(PQgetvalue(r, 0, i));
        }
        PQclear(r);
        return issue;
    }
    QString Valeur(const char *sql, const QList<QByteArray> &params = {})
    {
        const TIssue r = Exec(sql, params);
        if (!r.Ok())
            qFatal("%s : %s", sql, qPrintable(r.message));
        return r.ligne.value(0);
    }
    int Pid() { return Valeur("SELECT pg_backend_pid()").toInt(); }

private:
    PGconn *c;
};

QByteArray B(const QVariant &v) { return v.toString().toUtf8(); }

} // namespace

class TestConcurrenceDossiers : public QObject {
    Q_OBJECT
    std::unique_ptr<TPoste> admin;

    // True once the backend `pid` waits for a lock held by another transaction (seen from
    // `temoin`, by default the administrator's workstation, which sees its own login's backends).
    bool AttendUnVerrou(int pid, TPoste *temoin = nullptr)
    {
        for (int i = 0; i < 1000; ++i) {
            if ((temoin ? temoin : admin.get())->Valeur("SELECT count(*) FROM pg_stat_activity WHERE pid = $1 AND wait_event_type = 'Lock'",
                              {B(pid)}) == QLatin1String("1"))
                return true;
            QThread::msleep(10);
        }
        return false;
    }

    // A file whose mandatory sections and line 1's start-of-shift B08 segment are recorded.
    QString DossierSaisi(TPoste &chef, const QString &jour)
    {
        const QString d = chef.Valeur("SELECT id FROM dbo.P_Ouvrir_Dossier($1, 'M')", {jour.toUtf8()});
        for (const char *sql : {"SELECT 1 FROM dbo.P_Enregistrer_Fabrication($1, 1, 1, 150, 10000, 32, 100, 60)",
                                "SELECT 1 FROM dbo.P_Enregistrer_Fabrication($1, 2, 2, 100, 10000, 30, 100, 60)",
                                "SELECT 1 FROM dbo.P_Enregistrer_Sechage($1, 1, 1, 30)",
                                "SELECT 1 FROM dbo.P_Enregistrer_Sechage($1, 2, 2, 30)"})
            chef.Valeur(sql, {d.toUtf8()});
        return d;
    }

private Q_SLOTS:
    void initTestCase()
    {
        CloneModele(Base);
        admin = std::make_unique<TPoste>(QStringLiteral("admin"), QStringLiteral("admin"));
        admin->Valeur("SELECT count(*) FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'chef', 'Chef', 3, true, 'chef1234')");
        admin->Valeur("SELECT count(*) FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'four', 'Four', 2, true, 'four1234')");
        // A third product, so that two die changes may follow each other on one line
        // (written directly, as the owner role).
        TData1 proprietaire;
        ConnecterProprietaire(proprietaire, Base);
        proprietaire.Executer(QStringLiteral("INSERT INTO dbo.produits (id, code, designation) VALUES (3, 'B16', 'Brique B16')"));
        proprietaire.Executer(QStringLiteral(
            "INSERT INTO dbo.references_production (produit_id, date_effet, pieces_par_coupe, pieces_par_claie, "
            "pieces_par_butee, pieces_par_palette, briques_par_wagon, piles_par_wagon, poids_brique_kg, motif) "
            "VALUES (3, '2020-01-01', 16, 48, 24, 60, 3456, 3, 6.000, 'Essai')"));
    }

    // The second opening of a file being created waits for the first one's commit and then
    // reads its file; with many workstations at once, one file and one CREATION row.
    void ouvertureSimultanee()
    {
        TPoste a(QStringLiteral("chef"), QStringLiteral("chef1234"));
        TPoste b(QStringLiteral("four"), QStringLiteral("four1234"));
        QVERIFY(a.Exec("BEGIN").Ok());
        const TIssue premier = a.Exec("SELECT id FROM dbo.P_Ouvrir_Dossier('2026-10-28', 'N')");
        QVERIFY2(premier.Ok(), qPrintable(premier.message));
        TIssue second;
        const int pid = b.Pid();
        std::thread t([&] { second = b.Exec("SELECT id FROM dbo.P_Ouvrir_Dossier('2026-10-28', 'N')"); });
        const bool attend = AttendUnVerrou(pid);
        QVERIFY(a.Exec("COMMIT").Ok());
        t.join();
        QVERIFY(attend);
        QVERIFY2(second.Ok(), qPrintable(second.message));
        QCOMPARE(second.ligne.value(0), premier.ligne.value(0));

        // Eight workstations open the same ten new files at the same moment.
        const int n = 8;
        std::vector<std::unique_ptr<TPoste>> postes;
        for (int i = 0; i < n; ++i)
            postes.push_back(std::make_unique<TPoste>(QStringLiteral("chef"), QStringLiteral("chef1234")));
        for (int jour = 1; jour <= 10; ++jour) {
            const QByteArray date = QByteArray("2026-11-") + QByteArray::number(jour).rightJustified(2, '0');
            std::latch depart(n);
            std::vector<TIssue> issues(n);
            std::vector<std::thread> fils;
            for (int i = 0; i < n; ++i)
                fils.emplace_back([&, i] {
                    depart.arrive_and_wait();
                    issues[i] = postes[i]->Exec("SELECT id FROM dbo.P_Ouvrir_Dossier($1, 'A')", {date});
                });
            for (auto &f : fils)
                f.join();
            for (const TIssue &r : issues) {
                QVERIFY2(r.Ok(), qPrintable(r.etat + QLatin1Char(' ') + r.message));
                QCOMPARE(r.ligne.value(0), issues[0].ligne.value(0));
            }
        }
        QCOMPARE(admin->Valeur("SELECT count(*) FROM dbo.dossiers_production WHERE poste_id = 2 "
                               "AND date_operationnelle BETWEEN '2026-11-01' AND '2026-11-10'"),
                 QStringLiteral("10"));
        QCOMPARE(admin->Valeur("SELECT count(*) FROM dbo.validations v JOIN dbo.dossiers_production d ON d.id = v.dossier_id "
                               "WHERE v.action = 'CREATION' AND (d.poste_id = 2 OR d.date_operationnelle = '2026-10-28')"),
                 QStringLiteral("11"));
        QCOMPARE(admin->Valeur("SELECT count(*) FROM dbo.journal_audit WHERE table_nom = 'dossiers_production' "
                               "AND action = 'INSERT'"),
                 QStringLiteral("11"));
    }

    // Two die changes on one line at the same moment get different numbers: the second one
    // waits for the first one's file lock and then reads the number it took.
    void changementsDeFiliereSimultanes()
    {
        TPoste a(QStringLiteral("chef"), QStringLiteral("chef1234"));
        TPoste b(QStringLiteral("chef"), QStringLiteral("chef1234"));
        const QString d = DossierSaisi(a, QStringLiteral("2026-10-29"));
        const char *changement = "SELECT ordre FROM dbo.P_Enregistrer_Fabrication($1, 1, $2, 10, 1000, 3, 10, 5, NULL, NULL, $3)";
        QVERIFY(a.Exec("BEGIN").Ok());
        const TIssue premier = a.Exec(changement, {d.toUtf8(), "2", "10:00"});
        QVERIFY2(premier.Ok(), qPrintable(premier.message));
        TIssue second;
        const int pid = b.Pid();
        std::thread t([&] { second = b.Exec(changement, {d.toUtf8(), "3", "11:00"}); });
        const bool attend = AttendUnVerrou(pid);
        QVERIFY(a.Exec("COMMIT").Ok());
        t.join();
        QVERIFY(attend);
        QVERIFY2(second.Ok(), qPrintable(second.message));
        QCOMPARE(premier.ligne.value(0), QStringLiteral("2"));
        QCOMPARE(second.ligne.value(0), QStringLiteral("3"));

        // Truly simultaneous: whichever comes second gets the next number; it is refused only
        // when its time breaks the chronology. Never the same number, never a key violation.
        for (int essai = 0; essai < 15; ++essai) {
            const QString e = DossierSaisi(a, QDate(2025, 1, 1).addDays(essai).toString(Qt::ISODate));
            std::latch depart(2);
            TIssue ra, rb;
            std::thread ta([&] { depart.arrive_and_wait(); ra = a.Exec(changement, {e.toUtf8(), "2", "10:00"}); });
            std::thread tb([&] { depart.arrive_and_wait(); rb = b.Exec(changement, {e.toUtf8(), "3", "11:00"}); });
            ta.join();
            tb.join();
            QVERIFY2(rb.Ok(), qPrintable(rb.message));
            if (ra.Ok()) {
                QCOMPARE(QSet<QString>({ra.ligne.value(0), rb.ligne.value(0)}), QSet<QString>({QStringLiteral("2"), QStringLiteral("3")}));
            } else {
                QCOMPARE(ra.etat, QStringLiteral("50004"));
                QCOMPARE(ra.message, QStringLiteral("L'heure du changement doit respecter la chronologie des changements de produit."));
                QCOMPARE(rb.ligne.value(0), QStringLiteral("2"));
            }
            QCOMPARE(admin->Valeur("SELECT count(*) = count(DISTINCT ordre) FROM dbo.fabrication WHERE dossier_id = $1 AND ligne = 1",
                                   {e.toUtf8()}),
                     QStringLiteral("t"));
        }
    }

    // A kiln exit racing the transmission of the same file: recorded before it (the
    // transmission is then refused, the chief's validation having lapsed) or refused as
    // locked; never recorded on a transmitted file.
    void saisieContreTransmission()
    {
        TPoste chef(QStringLiteral("chef"), QStringLiteral("chef1234"));
        TPoste four(QStringLiteral("four"), QStringLiteral("four1234"));
        const char *sortie = "SELECT id FROM dbo.P_Ajouter_Sortie_Four($1, 1, 1, 5, gen_random_uuid())";
        const char *transmission = "SELECT dbo.P_Transmettre_Direction($1)";
        auto valide = [&](const QString &jour) {
            const QString d = DossierSaisi(chef, jour);
            chef.Valeur("SELECT dbo.P_Valider_Chef($1, NULL, true)", {d.toUtf8()});
            return d;
        };

        // The entry holds the file first: the transmission waits, then finds the chief's
        // validation gone.
        QString d = valide(QStringLiteral("2026-10-30"));
        QVERIFY(four.Exec("BEGIN").Ok());
        QVERIFY(four.Exec(sortie, {d.toUtf8()}).Ok());
        TIssue t1;
        int pid = chef.Pid();
        std::thread t([&] { t1 = chef.Exec(transmission, {d.toUtf8()}); });
        bool attend = AttendUnVerrou(pid);
        QVERIFY(four.Exec("COMMIT").Ok());
        t.join();
        QVERIFY(attend);
        QCOMPARE(t1.etat, QStringLiteral("50003"));
        QCOMPARE(admin->Valeur("SELECT statut FROM dbo.dossiers_production WHERE id = $1", {d.toUtf8()}), QStringLiteral("READY"));

        // The transmission holds the file first: the entry waits, then finds it locked.
        d = valide(QStringLiteral("2026-10-31"));
        QVERIFY(chef.Exec("BEGIN").Ok());
        QVERIFY(chef.Exec(transmission, {d.toUtf8()}).Ok());
        TIssue s1;
        pid = four.Pid();
        std::thread u([&] { s1 = four.Exec(sortie, {d.toUtf8()}); });
        attend = AttendUnVerrou(pid);
        QVERIFY(chef.Exec("COMMIT").Ok());
        u.join();
        QVERIFY(attend);
        QCOMPARE(s1.etat, QStringLiteral("50002"));
        QCOMPARE(s1.message, QStringLiteral("Dossier verrouillé (statut « Transmis à la Direction ») : modification impossible."));

        // Truly simultaneous, many times: exactly one of the two succeeds, and a transmitted
        // file never holds the exit.
        for (int essai = 0; essai < 20; ++essai) {
            d = valide(QDate(2025, 3, 1).addDays(essai).toString(Qt::ISODate));
            std::latch depart(2);
            TIssue rs, rt;
            std::thread ts([&] { depart.arrive_and_wait(); rs = four.Exec(sortie, {d.toUtf8()}); });
            std::thread tt([&] { depart.arrive_and_wait(); rt = chef.Exec(transmission, {d.toUtf8()}); });
            ts.join();
            tt.join();
            QVERIFY2(rs.Ok() != rt.Ok(), qPrintable(rs.message + QLatin1String(" / ") + rt.message));
            const QString etat = admin->Valeur("SELECT statut || ':' || (SELECT count(*) FROM dbo.sorties_fours s WHERE s.dossier_id = d.id) "
                                               "FROM dbo.dossiers_production d WHERE d.id = $1",
                                               {d.toUtf8()});
            if (rs.Ok()) {
                QCOMPARE(rt.etat, QStringLiteral("50003"));
                QCOMPARE(etat, QStringLiteral("READY:1"));
            } else {
                QCOMPARE(rs.etat, QStringLiteral("50002"));
                QCOMPARE(etat, QStringLiteral("SUBMITTED:0"));
            }
        }
    }

    // A direct write racing a status change (made outside the procedures, by the owner):
    // the lock trigger share-locks the file row, so the write waits for a transmission in
    // progress and is then refused, and a transmission waits for a write in progress and
    // lands after it. Never a changed row on a transmitted file.
    void ecritureDirecteContreTransmission()
    {
        TPoste chef(QStringLiteral("chef"), QStringLiteral("chef1234"));
        TPoste four(QStringLiteral("four"), QStringLiteral("four1234"));
        TPoste direct{TPoste::TProprietaire{}};
        TPoste temoin{TPoste::TProprietaire{}}; // sees every backend's wait (the owner reads the statistics)
        const char *transmission = "SELECT dbo.P_Transmettre_Direction($1)";
        const char *ecriture = "UPDATE dbo.sorties_fours SET nb_wagons = nb_wagons + 1 WHERE dossier_id = $1";
        auto valide = [&](const QString &jour) {
            const QString d = DossierSaisi(chef, jour);
            four.Valeur("SELECT id FROM dbo.P_Ajouter_Sortie_Four($1, 1, 1, 5, gen_random_uuid())", {d.toUtf8()});
            chef.Valeur("SELECT dbo.P_Valider_Chef($1, NULL, true)", {d.toUtf8()});
            return d;
        };
        auto etat = [&](const QString &d) {
            return admin->Valeur("SELECT statut || ':' || (SELECT sum(nb_wagons) FROM dbo.sorties_fours s WHERE s.dossier_id = d.id) "
                                 "FROM dbo.dossiers_production d WHERE d.id = $1",
                                 {d.toUtf8()});
        };

        // The transmission first: the write waits, then is refused.
        QString d = valide(QStringLiteral("2025-06-01"));
        QVERIFY(chef.Exec("BEGIN").Ok());
        QVERIFY(chef.Exec(transmission, {d.toUtf8()}).Ok());
        TIssue e;
        int pid = direct.Pid();
        std::thread t([&] { e = direct.Exec(ecriture, {d.toUtf8()}); });
        bool attend = AttendUnVerrou(pid, &temoin);
        QVERIFY(chef.Exec("COMMIT").Ok());
        t.join();
        QVERIFY(attend);
        QCOMPARE(e.etat, QStringLiteral("50002"));
        QCOMPARE(e.message, QStringLiteral("Dossier verrouillé : modification directe interdite."));
        QCOMPARE(etat(d), QStringLiteral("SUBMITTED:5"));

        // The write first: the transmission waits for it and lands after it.
        d = valide(QStringLiteral("2025-06-02"));
        QVERIFY(direct.Exec("BEGIN").Ok());
        QVERIFY(direct.Exec(ecriture, {d.toUtf8()}).Ok());
        TIssue r;
        pid = chef.Pid();
        std::thread u([&] { r = chef.Exec(transmission, {d.toUtf8()}); });
        attend = AttendUnVerrou(pid);
        QVERIFY(direct.Exec("COMMIT").Ok());
        u.join();
        QVERIFY(attend);
        QVERIFY2(r.Ok(), qPrintable(r.message));
        QCOMPARE(etat(d), QStringLiteral("SUBMITTED:6"));
        QCOMPARE(direct.Exec(ecriture, {d.toUtf8()}).etat, QStringLiteral("50002"));
    }

    void cleanupTestCase()
    {
        admin.reset();
        TData1 maitre;
        ConnecterProprietaire(maitre);
        maitre.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(Base));
    }
};

QTEST_GUILESS_MAIN(TestConcurrenceDossiers)
#include "test_concurrence_dossiers.moc"
