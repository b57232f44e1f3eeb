// Statements sent ahead of their answers on the run's server: answers come back whole and
// in the order sent, a refusal is the server's own (SQLSTATE, message) and stops nothing
// but itself or its group, and a lost server leaves the pipeline closed, not hanging.
#include "BaseTest.h"
#include "data/PipelinePg.h"

#include <QtTest>

namespace {

TParametresConnexion Parametres()
{
    return {QStringLiteral("."), QStringLiteral("postgres"), false, Deploiement::UtilisateurSql(),
            Deploiement::MotDePasseSql()};
}

// SQLSTATE of the EBaseDonnees `f` throws ("" when it throws none, "autre" for another error).
template <class F> QString Etat(F &&f)
{
    try {
        f();
    } catch (const EBaseDonnees &e) {
        return e.EtatSql();
    } catch (...) {
        return QStringLiteral("autre");
    }
    return QString();
}

} // namespace

class TestPipelinePg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Many statements in flight, of varying sizes: each answer is the one of its
    // statement, with every row and column, NULL as "" and UTF-8 intact.
    void reponsesDansLOrdreEtCompletes()
    {
        TPipelinePg p(Parametres(), QStringLiteral("postgres"));
        const int n = 300;
        for (int i = 0; i < n; ++i)
            p.EnvoyerSeul(QStringLiteral("SELECT :p0::int AS numero, k, repeat('é', :p0::int * 37) AS texte, NULL::text AS vide "
                                         "FROM generate_series(1, :p0::int % 5) k ORDER BY k"),
                          {i});
        QCOMPARE(p.EnAttente(), n);
        for (int i = 0; i < n; ++i) {
            const TLignesPg r = p.Recevoir();
            QCOMPARE(r.colonnes, (QStringList{"numero", "k", "texte", "vide"}));
            QCOMPARE(r.lignes.size(), i % 5);
            for (int k = 0; k < r.lignes.size(); ++k) {
                QCOMPARE(r.lignes[k][0], QString::number(i));
                QCOMPARE(r.lignes[k][1], QString::number(k + 1));
                QCOMPARE(r.lignes[k][2], QString(i * 37, QChar(0xE9)));
                QCOMPARE(r.lignes[k][3], QString());
            }
        }
        QCOMPARE(p.EnAttente(), 0);
        // One large answer, then an empty one: nothing cut, nothing left over.
        p.EnvoyerSeul(QStringLiteral("SELECT g, md5(g::text) FROM generate_series(1, 20000) g"));
        p.EnvoyerSeul(QStringLiteral("SELECT 1 WHERE false"));
        const TLignesPg grand = p.Recevoir();
        QCOMPARE(grand.lignes.size(), 20000);
        QCOMPARE(grand.lignes.last().at(0), QStringLiteral("20000"));
        QCOMPARE(p.Recevoir().lignes.size(), 0);
        QCOMPARE(Etat([&] { p.Recevoir(); }), QStringLiteral("autre")); // nothing left to collect
    }

    // A refusal inside the pipeline: the server's SQLSTATE and message, and the next
    // answers still belong to their statements.
    void refusPuisSuite()
    {
        struct TCas {
            const char *sql;
            QVariantList params;
            const char *etat;
        };
        const QList<TCas> cas = {
            {"SELECT 1 / :p0::int", {0}, "22012"},
            {"SELECT :p0::int", {QStringLiteral("douze")}, "22P02"},
            {"SELECT * FROM table_qui_n_existe_pas", {}, "42P01"},
            {"DO $$BEGIN RAISE EXCEPTION 'Dossier déjà validé' USING ERRCODE = '50005'; END$$", {}, "50005"},
        };
        TPipelinePg p(Parametres(), QStringLiteral("postgres"));
        for (const TCas &c : cas) {
            p.EnvoyerSeul(QStringLiteral("SELECT 'avant'"));
            p.EnvoyerSeul(QString::fromUtf8(c.sql), c.params);
            p.EnvoyerSeul(QStringLiteral("SELECT 'après'"));
        }
        for (const TCas &c : cas) {
            QCOMPARE(p.Recevoir().lignes.value(0).value(0), QStringLiteral("avant"));
            try {
                p.Recevoir();
                QFAIL(c.sql);
            } catch (const EBaseDonnees &e) {
                QCOMPARE(e.EtatSql(), QString::fromLatin1(c.etat));
                QCOMPARE(e.nature(), EBaseDonnees::Serveur);
                QVERIFY(!e.MessageServeur().isEmpty());
                if (QByteArray(c.etat) == "50005") {
                    QCOMPARE(e.MessageServeur(), QStringLiteral("Dossier déjà validé"));
                    QCOMPARE(CodeErreur(e), 50005);
                }
            }
            QCOMPARE(p.Recevoir().lignes.value(0).value(0), QStringLiteral("après"));
        }
        // Outside pipeline mode too, and the connection goes on.
        QCOMPARE(Etat([&] { p.Executer(QStringLiteral("SELECT 1 / 0")); }), QStringLiteral("22012"));
        QCOMPARE(p.Executer(QStringLiteral("SELECT :p0::text || 'x'"), {QStringLiteral("ok")}).lignes.value(0).value(0),
                 QStringLiteral("okx"));
    }

    // Statements between two synchronisation points are one transaction: a failure undoes
    // the ones before it and the ones after it are skipped (25P02); the next group runs.
    void groupeEtTransaction()
    {
        TPipelinePg p(Parametres(), QStringLiteral("postgres"));
        p.Executer(QStringLiteral("CREATE TEMP TABLE essai (x int)"));
        p.Envoyer(QStringLiteral("INSERT INTO essai VALUES (1)"));
        p.Envoyer(QStringLiteral("INSERT INTO essai VALUES (1 / 0)"));
        p.Envoyer(QStringLiteral("INSERT INTO essai VALUES (3)"));
        p.Synchroniser();
        p.Envoyer(QStringLiteral("INSERT INTO essai VALUES (4)"));
        p.Envoyer(QStringLiteral("INSERT INTO essai VALUES (5) RETURNING x"));
        // no synchronisation point: collecting sends one
        QCOMPARE(Etat([&] { p.Recevoir(); }), QString());
        QCOMPARE(Etat([&] { p.Recevoir(); }), QStringLiteral("22012"));
        QCOMPARE(Etat([&] { p.Recevoir(); }), QStringLiteral("25P02"));
        QCOMPARE(Etat([&] { p.Recevoir(); }), QString());
        QCOMPARE(p.Recevoir().lignes, (QVector<QStringList>{{"5"}}));
        QCOMPARE(p.Executer(QStringLiteral("SELECT string_agg(x::text, ',' ORDER BY x) FROM essai")).lignes.value(0).value(0),
                 QStringLiteral("4,5"));
    }

    // Misuse is refused before anything is sent, and leaves the pipeline as it was.
    void usagesRefuses()
    {
        TPipelinePg p(Parametres(), QStringLiteral("postgres"));
        QCOMPARE(Etat([&] { p.EnvoyerSeul(QStringLiteral("SELECT :p0, :p1"), {1}); }), QStringLiteral("autre"));
        QCOMPARE(p.EnAttente(), 0);
        p.EnvoyerSeul(QStringLiteral("SELECT 7"));
        // A plain statement waits for every answer to be collected first.
        QCOMPARE(Etat([&] { p.Executer(QStringLiteral("SELECT 8")); }), QStringLiteral("autre"));
        QCOMPARE(Etat([&] { p.QuitterPipeline(); }), QStringLiteral("autre"));
        QCOMPARE(p.Recevoir().lignes.value(0).value(0), QStringLiteral("7"));
        p.Synchroniser(); // a synchronisation point alone is collected on the way out
        QCOMPARE(p.Executer(QStringLiteral("SELECT 8")).lignes.value(0).value(0), QStringLiteral("8"));
    }

    // The server ends the connection: reported as ServeurParti, every later use too,
    // and closing does not wait.
    void serveurParti()
    {
        TPipelinePg observateur(Parametres(), QStringLiteral("postgres"));
        auto p = std::make_unique<TPipelinePg>(Parametres(), QStringLiteral("postgres"));
        const QString pid = p->Executer(QStringLiteral("SELECT pg_backend_pid()")).lignes.value(0).value(0);
        p->EnvoyerSeul(QStringLiteral("SELECT 1"));
        QCOMPARE(p->Recevoir().lignes.value(0).value(0), QStringLiteral("1"));
        QCOMPARE(observateur.Executer(QStringLiteral("SELECT pg_terminate_backend(:p0::int, 5000)"), {pid}).lignes.value(0).value(0),
                 QStringLiteral("t"));
        const auto nature = [](const auto &f) {
            try {
                f();
            } catch (const EBaseDonnees &e) {
                return int(e.nature());
            }
            return -1;
        };
        QCOMPARE(nature([&] {
                     p->EnvoyerSeul(QStringLiteral("SELECT 2"));
                     p->Recevoir();
                 }),
                 int(EBaseDonnees::ServeurParti));
        QCOMPARE(nature([&] { p->EnvoyerSeul(QStringLiteral("SELECT 3")); }), int(EBaseDonnees::ServeurParti));
        QCOMPARE(nature([&] { p->Executer(QStringLiteral("SELECT 4")); }), int(EBaseDonnees::ServeurParti));
        QElapsedTimer t;
        t.start();
        p.reset();
        QVERIFY(t.elapsed() < 2000);
    }
};

QTEST_GUILESS_MAIN(TestPipelinePg)
#include "test_pipeline_pg.moc"
