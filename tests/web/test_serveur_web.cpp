// ormizan-web seen from HTTPS clients: nothing but the log-in page without a session
// (forged, malformed, closed and expired cookies included), refused log-ins, read-only
// methods, security headers and cookie attributes, and /api/tableau equal to the
// dashboard's statements run bare on the same data.
#include "ServeurWebEssai.h"
#include "core/tableau/RequetesTableauBord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

using namespace EssaiWeb;

namespace {
const QString BASE = QStringLiteral("ORMIZAN_ESSAI_WEB");
const int INACTIVITE_S = 3;

const QStringList ADRESSES_PROTEGEES{"/api/tableau", "/api/tableau?du=2026-01-01&au=2026-01-31", "/api/dossiers",
                                     "/api/alertes", "/api/evolution.svg", "/api/textes?langue=AR", "/api/session",
                                     "/api/evenements", "/tableau.js"};
} // namespace

class TestServeurWeb : public QObject {
    Q_OBJECT
    TCertificats *FCertificats = nullptr;
    TServeur *FServeur = nullptr;
    TClient *FClient = nullptr;
    TData1 FData; // the test's own session, for the bare statements

    QString Url(const QString &chemin) const { return FServeur->Url(chemin); }

private Q_SLOTS:
    void initTestCase()
    {
        PreparerBase(BASE, 40);
        FCertificats = new TCertificats;
        FServeur = new TServeur(BASE, *FCertificats, INACTIVITE_S);
        FClient = new TClient(*FCertificats);
        ConnecterTest(FData, BASE);
        FData.OuvrirSession(QStringLiteral("admin"), MDP);
        // A disabled account of management, for the server's own refusal.
        FData.Valeur(QStringLiteral("SELECT r.id FROM dbo.utilisateurs u, "
                                    "dbo.P_Admin_Enregistrer_Utilisateur(u.id, u.login, u.nom_complet, u.role_id, false) r "
                                    "WHERE u.login = 'dir.production'"));
    }

    void cleanupTestCase()
    {
        delete FClient;
        delete FServeur;
        delete FCertificats;
    }

    void sansSession_data()
    {
        QTest::addColumn<QString>("chemin");
        QTest::addColumn<QByteArray>("cookie");
        const QByteArray forge = "ormizan_session=" + QByteArray(43, 'A');
        for (const QString &c : ADRESSES_PROTEGEES) {
            QTest::addRow("aucun cookie %s", qPrintable(c)) << c << QByteArray();
            QTest::addRow("cookie forgé %s", qPrintable(c)) << c << forge;
        }
        QTest::addRow("cookie mal formé") << QStringLiteral("/api/tableau") << QByteArray("ormizan_session=../../x");
        QTest::addRow("cookie vide") << QStringLiteral("/api/tableau") << QByteArray("ormizan_session=");
    }
    void sansSession()
    {
        QFETCH(QString, chemin);
        QFETCH(QByteArray, cookie);
        const TReponseHttp r = FClient->Get(Url(chemin), cookie);
        QCOMPARE(r.statut, 401);
        QVERIFY(!r.corps.contains("\"tuiles\""));
    }

    void pagesPubliques()
    {
        // The dashboard page sends to the log-in form; the form and its style are public.
        TReponseHttp r = FClient->Get(Url(QStringLiteral("/")));
        QCOMPARE(r.statut, 303);
        QVERIFY(r.Entete("Location").startsWith("/connexion"));
        r = FClient->Get(Url(QStringLiteral("/connexion")));
        QCOMPARE(r.statut, 200);
        QVERIFY(r.corps.contains("name=\"login\"") && r.corps.contains("name=\"motdepasse\""));
        QVERIFY(!r.corps.contains("<script"));
        QCOMPARE(FClient->Get(Url(QStringLiteral("/style.css"))).statut, 200);
    }

    void connexionRefusee_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("mdp");
        QTest::addColumn<int>("statut");
        QTest::addColumn<QString>("message");
        QTest::newRow("mauvais mot de passe") << "direction" << "faux" << 401 << "Identifiant ou mot de passe incorrect.";
        QTest::newRow("compte inconnu") << "personne" << MDP << 401 << "Identifiant ou mot de passe incorrect.";
        QTest::newRow("sans le droit") << "four.a" << MDP << 403 << "Ce compte n'a pas accès au tableau de bord.";
        QTest::newRow("champs vides") << "" << "" << 401 << "Identifiant ou mot de passe incorrect.";
        QTest::newRow("compte désactivé") << "dir.production" << MDP << 401 << "Ce compte est désactivé. Contactez l'administrateur.";
    }
    void connexionRefusee()
    {
        QFETCH(QString, login);
        QFETCH(QString, mdp);
        QFETCH(int, statut);
        QFETCH(QString, message);
        TReponseHttp r;
        QVERIFY(FClient->Connexion(*FServeur, login, mdp, &r).isEmpty());
        QCOMPARE(r.statut, statut);
        QVERIFY2(QString::fromUtf8(r.corps).contains(QString(message).replace(QLatin1Char('\''), QLatin1String("&#39;")))
                     || QString::fromUtf8(r.corps).contains(message),
                 r.corps.constData());
        QVERIFY(r.Entete("Set-Cookie").isEmpty());
    }

    void formulaireVenuDAilleurs()
    {
        TReponseHttp r = FClient->Envoyer("POST", Url(QStringLiteral("/connexion")), {},
                                      "login=direction&motdepasse=" + MDP.toUtf8(), {{"Origin", "https://ailleurs.example"}});
        QCOMPARE(r.statut, 403);
        QVERIFY(r.Entete("Set-Cookie").isEmpty());
    }

    void cookieEtEntetes()
    {
        TReponseHttp r;
        const QByteArray cookie = FClient->Connexion(*FServeur, QStringLiteral("direction"), MDP, &r);
        QVERIFY(!cookie.isEmpty());
        const QByteArray attributs = r.Entete("Set-Cookie");
        for (const char *a : {"HttpOnly", "Secure", "SameSite=Strict", "Path=/"})
            QVERIFY2(attributs.contains(a), attributs.constData());
        const TReponseHttp page = FClient->Get(Url(QStringLiteral("/")), cookie);
        QCOMPARE(page.statut, 200);
        QVERIFY(!page.corps.contains("<script>")); // scripts come from files only
        const QByteArray csp = page.Entete("Content-Security-Policy");
        QVERIFY(csp.contains("script-src 'self'") && csp.contains("frame-ancestors 'none'"));
        QVERIFY(!csp.contains("unsafe-inline") && !csp.contains("unsafe-eval"));
        QCOMPARE(page.Entete("X-Frame-Options"), QByteArray("DENY"));
        QCOMPARE(page.Entete("X-Content-Type-Options"), QByteArray("nosniff"));
    }

    // After the log-in form, nothing but GET is answered, session or not.
    void lectureSeule_data()
    {
        QTest::addColumn<QByteArray>("methode");
        QTest::addColumn<QString>("chemin");
        for (const char *m : {"POST", "PUT", "DELETE", "PATCH"})
            for (const char *c : {"/api/tableau", "/", "/api/evenements"})
                QTest::addRow("%s %s", m, c) << QByteArray(m) << QString::fromLatin1(c);
        QTest::newRow("PUT /connexion") << QByteArray("PUT") << QStringLiteral("/connexion");
    }
    void lectureSeule()
    {
        QFETCH(QByteArray, methode);
        QFETCH(QString, chemin);
        const QByteArray cookie = FClient->Connexion(*FServeur, QStringLiteral("direction"), MDP);
        QVERIFY(!cookie.isEmpty());
        const TReponseHttp r = FClient->Envoyer(methode, Url(chemin), cookie, "x=1");
        QCOMPARE(r.statut, 405);
    }

    void sessionFermee()
    {
        const QByteArray cookie = FClient->Connexion(*FServeur, QStringLiteral("direction"), MDP);
        QCOMPARE(FClient->Get(Url(QStringLiteral("/api/session")), cookie).statut, 200);
        QCOMPARE(FClient->Get(Url(QStringLiteral("/deconnexion")), cookie).statut, 303);
        QCOMPARE(FClient->Get(Url(QStringLiteral("/api/session")), cookie).statut, 401);
    }

    void sessionExpiree()
    {
        const QByteArray active = FClient->Connexion(*FServeur, QStringLiteral("direction"), MDP);
        const QByteArray oubliee = FClient->Connexion(*FServeur, QStringLiteral("direction"), MDP);
        QVERIFY(!active.isEmpty() && !oubliee.isEmpty());
        // Used every second, a session outlives the delay; left alone, it ends.
        for (int i = 0; i < INACTIVITE_S + 2; ++i) {
            QThread::msleep(1000);
            QCOMPARE(FClient->Get(Url(QStringLiteral("/api/session")), active).statut, 200);
        }
        const TReponseHttp r = FClient->Get(Url(QStringLiteral("/api/tableau")), oubliee);
        QCOMPARE(r.statut, 401);
        QCOMPARE(FClient->Get(Url(QStringLiteral("/api/evenements")), oubliee).statut, 401);
    }

    void filtreInvalide_data()
    {
        QTest::addColumn<QString>("requete");
        QTest::newRow("date illisible") << "du=2026-13-01&au=2026-12-31";
        QTest::newRow("format") << "du=01/11/2026";
        QTest::newRow("ordre") << "du=2026-12-01&au=2026-11-01";
        QTest::newRow("poste") << "poste=X";
        QTest::newRow("injection") << "produit=B08'%20OR%20'1'='1";
    }
    void filtreInvalide()
    {
        QFETCH(QString, requete);
        const QByteArray cookie = FClient->Connexion(*FServeur, QStringLiteral("direction"), MDP);
        QCOMPARE(FClient->Get(Url(QStringLiteral("/api/tableau?") + requete), cookie).statut, 400);
    }

    // The figures of /api/tableau are those of the dashboard's statements, as plain numbers.
    void tableauEgalAuxInstructions_data()
    {
        QTest::addColumn<QString>("equipe");
        QTest::addColumn<QString>("produit");
        QTest::addColumn<QString>("poste");
        QTest::newRow("tout") << "" << "" << "";
        QTest::newRow("équipe B") << "B" << "" << "";
        QTest::newRow("produit et nuit") << "" << "B12" << "N";
    }
    void tableauEgalAuxInstructions()
    {
        QFETCH(QString, equipe);
        QFETCH(QString, produit);
        QFETCH(QString, poste);
        const QDate au = FData.Valeur(QStringLiteral("SELECT CURRENT_DATE")).toDate(), du = au.addDays(-30);
        const QByteArray cookie = FClient->Connexion(*FServeur, QStringLiteral("direction"), MDP);
        const QString requete = QStringLiteral("/api/tableau?du=%1&au=%2&equipe=%3&produit=%4&poste=%5")
                                    .arg(DateSQL(du), DateSQL(au), equipe, produit, poste);
        const TReponseHttp r = FClient->Get(Url(requete), cookie);
        QCOMPARE(r.statut, 200);
        QVERIFY(r.Entete("Content-Type").startsWith("application/json"));
        const QJsonObject json = QJsonDocument::fromJson(r.corps).object();
        const QJsonObject t = json.value(QStringLiteral("tuiles")).toObject();

        TFiltreTableauBord f{du, au, poste, equipe, produit};
        QVariantList p = f.Parametres();
        for (const TProduit &pr : FData.Produits)
            p << pr.Code;
        const int n = int(FData.Produits.size());
        PJeuDonnees prod = FData.Ouvrir(RequeteTuilesProduction(n), p);
        PJeuDonnees exp = FData.Ouvrir(RequeteTuilesExpeditions(n), p);
        PJeuDonnees ctrl = FData.Ouvrir(RequeteTuilesControle(), f.Parametres());
        auto egal = [](const QJsonValue &j, const QVariant &v, const char *nom) {
            if (v.isNull())
                QVERIFY2(j.isNull(), nom);
            else {
                QVERIFY2(j.isDouble(), nom); // a JSON number: no separators, no text
                QVERIFY2(qAbs(j.toDouble() - v.toDouble()) < 1e-6, nom);
            }
        };
        for (const char *nom : {"fab", "fab_l1", "fab_l2", "fab_v", "def", "def_t", "def_f1", "def_f2", "def_v", "dep",
                                "dep_d1", "dep_d2", "dep_tr", "dep_v"})
            egal(t.value(QLatin1String(nom)), prod->Valeur(0, QLatin1String(nom)), nom);
        for (int i = 0; i < n; ++i)
            egal(t.value(QStringLiteral("fab_p")).toArray().at(i), prod->Valeur(0, QStringLiteral("fab_p%1").arg(i)), "fab_p");
        egal(t.value(QStringLiteral("exp")), exp->Valeur(0, QStringLiteral("exp")), "exp");
        egal(t.value(QStringLiteral("chargements")), exp->Valeur(0, QStringLiteral("nb")), "chargements");
        for (const char *nom : {"cm", "cs", "alertes", "attente", "nbv"})
            egal(t.value(QLatin1String(nom)), ctrl->Valeur(0, QLatin1String(nom)), nom);
        egal(t.value(QStringLiteral("dossiers")), ctrl->Valeur(0, QStringLiteral("nb")), "dossiers");
        const QVariant stock = FData.Valeur(QStringLiteral("SELECT sum(stock_conforme) FROM dbo.V_Stock_Courant"));
        egal(t.value(QStringLiteral("stock_conforme")), stock, "stock_conforme");
        // An independent reading of the same view: the bricks made of the filter.
        const QVariant fab = FData.Valeur(QStringLiteral("SELECT sum(quantite) FROM dbo.V_Indicateurs WHERE indicateur = 'FABRIQUE' AND")
                                              + ConditionTableauBord(true),
                                          f.Parametres());
        egal(t.value(QStringLiteral("fab")), fab, "fab (V_Indicateurs)");
        if (equipe.isEmpty() && produit.isEmpty())
            QVERIFY(t.value(QStringLiteral("fab")).toDouble() > 0); // the history is in the period
    }

    void droitRetire()
    {
        const QByteArray cookie = FClient->Connexion(*FServeur, QStringLiteral("direction"), MDP);
        QCOMPARE(FClient->Get(Url(QStringLiteral("/api/tableau")), cookie).statut, 200);
        // Taken away from the role by the administrators' procedure, then given back.
        const QString droit = QStringLiteral("SELECT dbo.P_Admin_Droit_Role(role_id, 'TABLEAU_BORD', %1) FROM dbo.utilisateurs "
                                             "WHERE login = 'direction'");
        FData.Valeur(droit.arg(QLatin1String("false")));
        auto remettre = qScopeGuard([&] { FData.Valeur(droit.arg(QLatin1String("true"))); });
        QCOMPARE(FClient->Get(Url(QStringLiteral("/api/tableau")), cookie).statut, 403);
        QCOMPARE(FClient->Get(Url(QStringLiteral("/api/tableau")), cookie).statut, 401); // the session is over
    }
};

QTEST_GUILESS_MAIN(TestServeurWeb)
#include "test_serveur_web.moc"
