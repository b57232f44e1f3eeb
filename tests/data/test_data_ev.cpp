// The change listener against the run's server, with two real client connections: a
// change committed on one reaches the listening screens of the other once per table
// and commit, in numbered passes, on the interface thread, without a read of EV; a
// server whose notifications carry no stamp is still followed, through reads of EV;
// notifications that arrive behind a read, and reads that overlap commits, never lose or
// repeat a delivery; a receiver that fails or dies never stops the others; a listener
// whose connection is killed comes back by itself and delivers one full pass, changes
// made meanwhile included.
#include "BaseTest.h"
#include "core/EcouteurChangements.h"
#include "cadre/U_Base.h"
#include "data/U_DATA_EV.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QtTest>
#include <libpq-fe.h>

namespace {
const QString BASE = QStringLiteral("ORMIZAN_ESSAI_ECOUTE");

// Changes that keep every value, made as the administrator through the server's
// procedures (the software's login has no direct write right).
const QString PRODUITS = QStringLiteral("SELECT dbo.P_Admin_Modifier_Produit(p.id, p.designation, p.actif) FROM dbo.produits p");
const QString PARAMETRE = QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre(p.cle, p.valeur) FROM dbo.parametres p WHERE p.cle = 'SOCIETE'");
const QString EQUIPES = QStringLiteral("SELECT dbo.P_Admin_Modifier_Equipe(e.id, e.nom, e.chef_equipe) FROM dbo.equipes e");
const QString POSTES = QStringLiteral("SELECT dbo.P_Admin_Modifier_Poste(p.id, p.heure_debut, p.heure_fin) FROM dbo.postes p");
// The listener's own queries, as the server shows them (to find its session).
const QString SESSION_ECOUTE = QStringLiteral("(query LIKE 'LISTEN%' OR query LIKE 'SELECT TB,%FROM dbo.EV')");

TParametresConnexion Parametres()
{
    return {QStringLiteral("."), BASE, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()};
}

// A screen following a few tables, noting (pass, table) for each reload.
class TF_Suivi : public TF_Base {
    Q_OBJECT
public:
    using TF_Base::TF_Base;
    QStringList Vus;
    QLineEdit *Saisie = nullptr;
    void Construire() override
    {
        Saisie = new QLineEdit(this);
        EcouterAction({QStringLiteral("produits")}, [this] { Noter(QStringLiteral("produits")); });
        EcouterAction({QStringLiteral("parametres")}, [this] { Noter(QStringLiteral("parametres")); });
        // One action following two tables runs once per pass.
        EcouterAction({QStringLiteral("equipes"), QStringLiteral("postes")}, [this] { Noter(QStringLiteral("equipes+postes")); });
    }
    void Noter(const QString &quoi)
    {
        QVERIFY(QThread::currentThread() == qApp->thread());
        Vus << QStringLiteral("%1:%2").arg(EcouteurChangements()->Passe()).arg(quoi);
    }
};

// A receiver that is not a screen: every table, and an optional failure.
class TRecepteur : public QObject, public IRefreshable {
    Q_OBJECT
    Q_INTERFACES(IRefreshable)
public:
    QStringList Tables;
    std::function<void(const QString &)> Avant;
    void RefreshFor(const QString &t) override
    {
        if (Avant)
            Avant(t);
        Tables << t;
    }
};
} // namespace

class TestDataEv : public QObject {
    Q_OBJECT
    TData1 FPoste; // the other workstation, working through the server's procedures
    std::unique_ptr<TDATA_EV> FEcoute;
    QList<QObject *> FRecepteurs;

    void Executer(const QString &sql) { FPoste.Executer(sql); }

    // Sends a notification on the listener's channel as a server would (its own commit).
    void Notifier(const QString &payload)
    {
        FPoste.Executer(QStringLiteral("SELECT pg_notify('ormizan_ev', :p0)"), {payload});
    }

    // The current stamp of a table in EV, in the form the notifications carry.
    QString Estampille(const QString &table)
    {
        return FPoste.Valeur(QStringLiteral("SELECT to_char(Date_EV, 'YYYY-MM-DD HH24:MI:SS.MS') FROM dbo.EV WHERE TB = :p0"), {table})
            .toString();
    }

    // Whether the listener's read of EV waits for a lock.
    bool LectureBloquee()
    {
        return FPoste.Valeur(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                                            " AND wait_event_type = 'Lock' AND ")
                             + SESSION_ECOUTE)
                   .toInt()
               > 0;
    }

    // Waits until the listener has been quiet (no pass) for `silenceMs`.
    void Calme(int silenceMs = 400)
    {
        int passe = FEcoute->Passe();
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(silenceMs);
            if (FEcoute->Passe() == passe)
                return;
            passe = FEcoute->Passe();
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        CloneModele(BASE);
        ConnecterTest(FPoste, BASE);
        FPoste.OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
        FEcoute = std::make_unique<TDATA_EV>(Parametres());
        FEcoute->DelaiReconnexionMs = 100;
        FEcoute->Destinataires = [this] { return FRecepteurs; };
        QCOMPARE(EcouteurChangements(), static_cast<IEcouteurChangements *>(FEcoute.get()));
    }

    void cleanupTestCase()
    {
        FEcoute.reset();
        QCOMPARE(EcouteurChangements(), nullptr);
    }

    // Whatever a case left behind (a failed check returns early), no later pass reaches its
    // receivers, which are gone.
    void cleanup()
    {
        FRecepteurs.clear();
        Calme(200);
    }

    // A listener that cannot start says why (here: a database that does not exist).
    void creationImpossible()
    {
        TParametresConnexion p = Parametres();
        p.Base = QStringLiteral("BASE_ABSENTE_EV");
        const QString t = Texte([&] { TDATA_EV e(p); });
        QVERIFY2(t.startsWith(QStringLiteral("La base de données choisie n'existe pas")), qPrintable(t));
    }

    void uneFoisParTableEtValidation()
    {
        std::unique_ptr<TF_Suivi> ecran(TF_Base::Creer<TF_Suivi>());
        FRecepteurs = {ecran.get()};
        ecran->Saisie->setText(QStringLiteral("en cours de frappe"));
        const int p0 = FEcoute->Passe();
        const int lectures0 = FEcoute->LecturesEV();

        // One commit touching two followed tables and the journal: one pass.
        Executer(QStringLiteral("BEGIN; ") + PRODUITS + QStringLiteral("; ") + PRODUITS + QStringLiteral("; ") + PARAMETRE
                 + QStringLiteral("; COMMIT"));
        QTRY_COMPARE_WITH_TIMEOUT(ecran->Vus.size(), 2, 10000);
        Calme();
        QCOMPARE(ecran->Vus, (QStringList{QStringLiteral("%1:parametres").arg(p0 + 1), QStringLiteral("%1:produits").arg(p0 + 1)}));
        // The notifications carry the stamps: a wake-up reads nothing back.
        QCOMPARE(FEcoute->LecturesEV() - lectures0, 0);

        // Two tables followed by one action, changed together: the action runs once.
        ecran->Vus.clear();
        Executer(QStringLiteral("BEGIN; ") + EQUIPES + QStringLiteral("; ") + POSTES + QStringLiteral("; COMMIT"));
        QTRY_COMPARE_WITH_TIMEOUT(ecran->Vus.size(), 1, 10000);
        Calme();
        QCOMPARE(ecran->Vus.size(), 1);
        QVERIFY(ecran->Vus.at(0).endsWith(QLatin1String(":equipes+postes")));

        // Two commits on the same table: delivered for each commit, never twice in a pass.
        ecran->Vus.clear();
        Executer(PRODUITS);
        QTRY_COMPARE_WITH_TIMEOUT(ecran->Vus.size(), 1, 10000);
        Executer(PRODUITS);
        QTRY_COMPARE_WITH_TIMEOUT(ecran->Vus.size(), 2, 10000);
        Calme();
        QCOMPARE(ecran->Vus.size(), 2);
        QVERIFY(ecran->Vus.at(0).section(QLatin1Char(':'), 0, 0) != ecran->Vus.at(1).section(QLatin1Char(':'), 0, 0));

        // A rolled-back change and the audit journal alone deliver nothing.
        ecran->Vus.clear();
        Executer(QStringLiteral("BEGIN; ") + PRODUITS + QStringLiteral("; ROLLBACK"));
        // A log-in writes the log-in log (and the journal), which are never shown live.
        FPoste.OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
        QTest::qWait(600);
        QCOMPARE(ecran->Vus, QStringList());
        // The user's typing was never touched.
        QCOMPARE(ecran->Saisie->text(), QStringLiteral("en cours de frappe"));
    }

    // A database deployed by an earlier version notifies the table's name alone: each
    // wake-up then reads EV once, and what moved is still delivered once.
    void serveurSansEstampille()
    {
        TData1 proprio;
        ConnecterProprietaire(proprio, BASE);
        const QString definition = proprio.Valeur(QStringLiteral("SELECT pg_get_functiondef('dbo.tr_ev_notifier'::regproc)")).toString();
        QVERIFY(definition.contains(QLatin1String("to_char")));
        auto retablir = qScopeGuard([&] { proprio.Executer(definition); });
        proprio.Executer(QStringLiteral("CREATE OR REPLACE FUNCTION dbo.TR_EV_Notifier() RETURNS trigger LANGUAGE plpgsql AS $$"
                                        " BEGIN PERFORM pg_notify('ormizan_ev', NEW.TB); RETURN NULL; END; $$"));
        TRecepteur r;
        FRecepteurs = {&r};
        const int lectures0 = FEcoute->LecturesEV();
        Executer(QStringLiteral("BEGIN; ") + PRODUITS + QStringLiteral("; ") + PARAMETRE + QStringLiteral("; COMMIT"));
        QTRY_COMPARE_WITH_TIMEOUT(r.Tables.size(), 2, 10000);
        Calme();
        QCOMPARE(r.Tables, (QStringList{QStringLiteral("parametres"), QStringLiteral("produits")}));
        QCOMPARE(FEcoute->LecturesEV() - lectures0, 1);
        // Back to stamped notifications: the stamps the reads recorded hold.
        retablir.dismiss();
        proprio.Executer(definition);
        r.Tables.clear();
        Executer(PRODUITS);
        QTRY_COMPARE_WITH_TIMEOUT(r.Tables, QStringList{QStringLiteral("produits")}, 10000);
        Calme();
        QCOMPARE(r.Tables, QStringList{QStringLiteral("produits")});
        QCOMPARE(FEcoute->LecturesEV() - lectures0, 1);
    }

    void notificationsDerriereUneLecture_data()
    {
        QTest::addColumn<QStringList>("payloads"); // "{produits}" stands for produits' current stamp
        QTest::addColumn<QStringList>("livrees");
        QTest::addColumn<int>("lectures");       // reads of EV after the held one
        const QString t = QStringLiteral("\t");
        QTest::newRow("table nouvelle") << QStringList{QStringLiteral("essai_a") + t + QStringLiteral("2030-01-01 00:00:00.000")}
                                        << QStringList{QStringLiteral("essai_a")} << 0;
        QTest::newRow("même estampille deux fois")
            << QStringList{QStringLiteral("essai_b") + t + QStringLiteral("2030-01-01 00:00:00.000"),
                           QStringLiteral("essai_b") + t + QStringLiteral("2030-01-01 00:00:00.000")}
            << QStringList{QStringLiteral("essai_b")} << 0;
        QTest::newRow("estampille plus ancienne ensuite")
            << QStringList{QStringLiteral("essai_c") + t + QStringLiteral("2030-01-01 00:00:00.002"),
                           QStringLiteral("essai_c") + t + QStringLiteral("2030-01-01 00:00:00.001")}
            << QStringList{QStringLiteral("essai_c")} << 0;
        QTest::newRow("estampille déjà lue") << QStringList{QStringLiteral("produits") + t + QStringLiteral("{produits}")}
                                             << QStringList{} << 0;
        QTest::newRow("nom seul") << QStringList{QStringLiteral("produits")} << QStringList{} << 1;
        QTest::newRow("deux tables, un nom seul")
            << QStringList{QStringLiteral("essai_d") + t + QStringLiteral("2030-01-01 00:00:00.000"), QStringLiteral("produits"),
                           QStringLiteral("essai_e") + t + QStringLiteral("2030-01-01 00:00:00.000")}
            << QStringList{QStringLiteral("essai_d"), QStringLiteral("essai_e")} << 1;
    }

    // Notifications committed while the listener's read of EV waits (here behind a lock)
    // reach it right behind the read's result, often in the same data: each is settled
    // once, by its stamp, and none waits for a later wake-up.
    void notificationsDerriereUneLecture()
    {
        QFETCH(QStringList, payloads);
        QFETCH(QStringList, livrees);
        QFETCH(int, lectures);
        TRecepteur r;
        FRecepteurs = {&r};
        TData1 proprio;
        ConnecterProprietaire(proprio, BASE);
        const QString produits = Estampille(QStringLiteral("produits"));
        proprio.Executer(QStringLiteral("BEGIN"));
        proprio.Executer(QStringLiteral("LOCK TABLE dbo.EV IN ACCESS EXCLUSIVE MODE"));
        auto liberer = qScopeGuard([&] { proprio.Executer(QStringLiteral("ROLLBACK")); });
        const int lectures0 = FEcoute->LecturesEV();
        FEcoute->Reprendre(Parametres()); // same database: one read of EV
        QTRY_VERIFY_WITH_TIMEOUT(LectureBloquee(), 10000);
        QCOMPARE(FEcoute->LecturesEV() - lectures0, 1);
        for (QString p : payloads)
            Notifier(p.replace(QLatin1String("{produits}"), produits));
        liberer.dismiss();
        proprio.Executer(QStringLiteral("ROLLBACK"));
        QTRY_COMPARE_WITH_TIMEOUT(FEcoute->LecturesEV() - lectures0, 1 + lectures, 10000);
        if (!livrees.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(r.Tables.size(), livrees.size(), 10000);
        Calme();
        r.Tables.sort();
        QCOMPARE(r.Tables, livrees);
        QCOMPARE(FEcoute->LecturesEV() - lectures0, 1 + lectures);
    }

    // Commits on a few tables, with reads of EV sent just before a commit, just after it,
    // or not at all, and replays of a stamp already seen: each commit is delivered exactly
    // once, and never before it is visible (each one waits for its delivery).
    void uneLivraisonParValidation()
    {
        const QStringList tables{QStringLiteral("produits"), QStringLiteral("parametres"), QStringLiteral("equipes")};
        const QStringList changements{PRODUITS, PARAMETRE, EQUIPES};
        TRecepteur r;
        FRecepteurs = {&r};
        QHash<QString, int> validations;
        for (int i = 0; i < 45; ++i) {
            const int k = i % 3, mode = (i / 3) % 4;
            if (mode == 1) { // a read on its way while the commit lands
                FEcoute->Reprendre(Parametres());
                QCoreApplication::processEvents();
            } else if (mode == 2) { // a read sent after the commit, before its notification is read
                FEcoute->Reprendre(Parametres());
            }
            const int avant = r.Tables.count(tables[k]);
            Executer(changements[k]);
            ++validations[tables[k]];
            if (mode == 3) // the same stamp notified again
                Notifier(tables[k] + QLatin1Char('\t') + Estampille(tables[k]));
            QTRY_COMPARE_WITH_TIMEOUT(r.Tables.count(tables[k]), avant + 1, 10000);
        }
        Calme();
        for (const QString &t : tables)
            QCOMPARE(r.Tables.count(t), validations.value(t));
        QCOMPARE(r.Tables.size(), 45);
    }

    // One failing receiver, and one destroyed by another during the pass, never keep
    // the rest from being told.
    void recepteursEnPanneOuDetruits()
    {
        TRecepteur enPanne, temoin;
        auto *detruit = new TRecepteur;
        enPanne.Avant = [&](const QString &) {
            delete detruit;
            throw EOrmizan(EOrmizan::Autre, QStringLiteral("panne"));
        };
        FRecepteurs = {&enPanne, detruit, &temoin};
        Executer(EQUIPES);
        QTRY_COMPARE_WITH_TIMEOUT(temoin.Tables, QStringList{QStringLiteral("equipes")}, 10000);
        QCOMPARE(enPanne.Tables, QStringList());
    }

    // The listener's connection dies: it notices, reconnects by itself, LISTENs again and
    // delivers every table once, so a change made while it was away is not lost.
    void connexionPerdueEtReprise()
    {
        TRecepteur r;
        FRecepteurs = {&r};
        QSignalSpy etats(FEcoute.get(), &TDATA_EV::EtatChange);
        PGresult *pid = PQexec(FPoste.Connexion(), ("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                                    "AND pid <> pg_backend_pid() AND " + SESSION_ECOUTE).toUtf8().constData());
        QVERIFY(PQntuples(pid) >= 1);
        QString liste;
        for (int i = 0; i < PQntuples(pid); ++i)
            liste += (i ? QStringLiteral(",") : QString()) + QString::fromLatin1(PQgetvalue(pid, i, 0));
        PQclear(pid);
        TData1 maitre;
        ConnecterTest(maitre, BASE);
        maitre.Executer(QStringLiteral("SELECT pg_terminate_backend(p) FROM unnest('{%1}'::int[]) p").arg(liste));
        QTRY_VERIFY_WITH_TIMEOUT(!etats.isEmpty(), 10000);
        QCOMPARE(etats.at(0).at(0).toBool(), false);
        QVERIFY(!etats.at(0).at(1).toString().isEmpty());
        // A change while nobody listens.
        Executer(EQUIPES);
        QTRY_COMPARE_WITH_TIMEOUT(etats.size(), 2, 15000);
        QCOMPARE(etats.at(1).at(0).toBool(), true);
        QTRY_VERIFY_WITH_TIMEOUT(r.Tables.contains(QStringLiteral("equipes")), 10000);
        Calme();
        // The full pass: every watched table once.
        PGresult *n = PQexec(FPoste.Connexion(), "SELECT count(*) FROM dbo.EV");
        const int tables = QByteArray(PQgetvalue(n, 0, 0)).toInt();
        PQclear(n);
        QCOMPARE(r.Tables.size(), tables);
        QCOMPARE(QSet<QString>(r.Tables.begin(), r.Tables.end()).size(), tables);
        // And it listens again.
        r.Tables.clear();
        Executer(PRODUITS);
        QTRY_COMPARE_WITH_TIMEOUT(r.Tables, QStringList{QStringLiteral("produits")}, 10000);
    }
};

QTEST_MAIN(TestDataEv)
#include "test_data_ev.moc"
