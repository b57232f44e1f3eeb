// The change listener against the run's server, with two real client connections: a
// change committed on one reaches the listening screens of the other once per table
// and commit, in numbered passes, on the interface thread; a receiver that fails or
// dies never stops the others; a listener whose connection is killed comes back by
// itself and delivers one full pass, changes made meanwhile included.
#include "BaseTest.h"
#include "core/EcouteurChangements.h"
#include "cadre/U_Base.h"
#include "data/U_DATA_EV.h"

#include <QLineEdit>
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
        // One wake-up, one read of EV (the two notifications of a commit arrive together).
        QCOMPARE(FEcoute->LecturesEV() - lectures0, 1);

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
        FRecepteurs.clear();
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
        FRecepteurs.clear();
    }

    // The listener's connection dies: it notices, reconnects by itself, LISTENs again and
    // delivers every table once, so a change made while it was away is not lost.
    void connexionPerdueEtReprise()
    {
        TRecepteur r;
        FRecepteurs = {&r};
        QSignalSpy etats(FEcoute.get(), &TDATA_EV::EtatChange);
        PGresult *pid = PQexec(FPoste.Connexion(), "SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                       "AND pid <> pg_backend_pid() AND (query LIKE 'LISTEN%' OR query LIKE 'SELECT TB, Date_EV%')");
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
        FRecepteurs.clear();
    }
};

QTEST_MAIN(TestDataEv)
#include "test_data_ev.moc"
