// The dashboard in a real headless Chromium: refused log-ins through the form, the tiles
// equal to the dashboard's statements run bare (all, then filtered on a team), a loading
// recorded through its procedure shown on the open page within a second, the Arabic page
// right to left, no horizontal scrolling at 360 px, and nothing asked of another host.
#include "NavigateurEssai.h"
#include "ServeurWebEssai.h"
#include "base/U_Langue.h"
#include "core/tableau/RequetesTableauBord.h"

using namespace EssaiWeb;

namespace {
const QString BASE = QStringLiteral("ORMIZAN_ESSAI_WEB_NAV");

// A number as shown in a tile ("12 480", "-"): its digits and sign; NaN for "-".
double Nombre(const QString &texte)
{
    QString chiffres;
    for (const QChar c : texte)
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char(','))
            chiffres += c == QLatin1Char(',') ? QLatin1Char('.') : c;
    bool ok = false;
    const double x = chiffres.toDouble(&ok);
    return ok ? x : qQNaN();
}
} // namespace

class TestWebNavigateur : public QObject {
    Q_OBJECT
    TCertificats *FCertificats = nullptr;
    TServeur *FServeur = nullptr;
    TNavigateur *FNavigateur = nullptr;
    TData1 FData;
    int FChargements = 0;

    QString Url(const QString &chemin) const { return FServeur->Url(chemin); }

    void Connecter(const QString &login, const QString &mdp, const QString &langue = QStringLiteral("FR"))
    {
        FNavigateur->Aller(Url(QStringLiteral("/connexion?langue=") + langue));
        FNavigateur->Saisir(QStringLiteral("#login"), login);
        FNavigateur->Saisir(QStringLiteral("#motdepasse"), mdp);
        FNavigateur->Cliquer(QStringLiteral("#entrer"));
    }

    // Waits for the next complete reload of the page's figures.
    bool Recharge(int delaiMs = 15000)
    {
        const bool ok = FNavigateur->Attendre(QStringLiteral("Number(document.body.dataset.chargements || 0) > %1").arg(FChargements),
                                              delaiMs)
                        >= 0;
        FChargements = FNavigateur->Script(QStringLiteral("return Number(document.body.dataset.chargements || 0);")).toInt();
        return ok;
    }

    void Choisir(const QString &id, const QString &valeur)
    {
        FNavigateur->Script(QStringLiteral("const e = document.getElementById(arguments[0]); e.value = arguments[1];"
                                           "e.dispatchEvent(new Event('change'));"),
                            {id, valeur});
    }

    QStringList Valeurs()
    {
        QStringList l;
        for (const QJsonValue &v : FNavigateur->Script(QStringLiteral(
                                                           "return [...document.querySelectorAll('.tuile .valeur')].map(e => e.textContent);"))
                                       .toArray())
            l << v.toString();
        return l;
    }

    // Figures of the tiles by the dashboard's statements, for the page's filter.
    QVector<double> Attendues(const TFiltreTableauBord &f)
    {
        QVariantList p = f.Parametres();
        for (const TProduit &pr : FData.Produits)
            p << pr.Code;
        const int n = int(FData.Produits.size());
        PJeuDonnees prod = FData.Ouvrir(RequeteTuilesProduction(n), p);
        PJeuDonnees exp = FData.Ouvrir(RequeteTuilesExpeditions(n), p);
        PJeuDonnees ctrl = FData.Ouvrir(RequeteTuilesControle(), f.Parametres());
        PJeuDonnees stocks = FData.Ouvrir(QStringLiteral("SELECT sum(stock_conforme), sum(stock_2c), sum(stock_recyclage), "
                                                         "sum(cumul_casses) FROM (") + RequeteTuilesStocks() + QStringLiteral(") s"));
        auto v = [](const PJeuDonnees &j, const char *c) {
            const QVariant x = j->Valeur(0, QLatin1String(c));
            return x.isNull() ? qQNaN() : x.toDouble();
        };
        return {v(prod, "fab"), v(prod, "def"), v(prod, "dep"), v(exp, "exp"), stocks->Valeur(0, 0).toDouble(),
                stocks->Valeur(0, 1).toDouble(), stocks->Valeur(0, 2).toDouble(), stocks->Valeur(0, 3).toDouble(),
                qRound(v(ctrl, "cm") * 100) / 100.0, v(ctrl, "alertes"), v(ctrl, "attente")};
    }

    void Comparer(const TFiltreTableauBord &f)
    {
        const QStringList montrees = Valeurs();
        const QVector<double> attendues = Attendues(f);
        QCOMPARE(montrees.size(), 11);
        for (int i = 0; i < 11; ++i) {
            // Tile 9 shows "cm %  /  cs %": its first figure is compared.
            const double montree = Nombre(i == 8 ? montrees.at(i).section(QLatin1Char('%'), 0, 0) : montrees.at(i));
            const double attendue = attendues.at(i);
            QVERIFY2((qIsNaN(montree) && qIsNaN(attendue)) || qAbs(montree - attendue) < 1e-6,
                     qPrintable(QStringLiteral("tuile %1 : montrée « %2 », attendue %3").arg(i + 1).arg(montrees.at(i)).arg(attendue)));
        }
    }

    TFiltreTableauBord FiltrePage()
    {
        const QJsonArray v = FNavigateur->Script(QStringLiteral(
                                                     "return ['du','au','poste','equipe','produit'].map(i => document.getElementById(i).value);"))
                                 .toArray();
        return {QDate::fromString(v.at(0).toString(), Qt::ISODate), QDate::fromString(v.at(1).toString(), Qt::ISODate),
                v.at(2).toString(), v.at(3).toString(), v.at(4).toString()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        PreparerBase(BASE, 40);
        FCertificats = new TCertificats;
        FServeur = new TServeur(BASE, *FCertificats);
        FNavigateur = new TNavigateur(FCertificats->EmpreinteSpki());
        ConnecterTest(FData, BASE);
        FData.OuvrirSession(QStringLiteral("admin"), MDP);
    }

    void cleanupTestCase()
    {
        delete FNavigateur;
        delete FServeur;
        delete FCertificats;
    }

    void connexionRefusee_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("mdp");
        QTest::addColumn<QString>("message");
        QTest::newRow("mauvais mot de passe") << "direction" << "faux" << "Identifiant ou mot de passe incorrect.";
        QTest::newRow("sans le droit") << "chef.a" << MDP << "Ce compte n'a pas accès au tableau de bord.";
    }
    void connexionRefusee()
    {
        QFETCH(QString, login);
        QFETCH(QString, mdp);
        QFETCH(QString, message);
        Connecter(login, mdp);
        QVERIFY(FNavigateur->Attendre(QStringLiteral("document.getElementById('erreur')")) >= 0);
        QCOMPARE(FNavigateur->Script(QStringLiteral("return document.getElementById('erreur').textContent;")).toString(), message);
        // No session: the dashboard sends back to the form.
        FNavigateur->Aller(Url(QStringLiteral("/")));
        QVERIFY(FNavigateur->Url().contains(QLatin1String("/connexion")));
    }

    void tuiles()
    {
        Connecter(QStringLiteral("direction"), MDP);
        QVERIFY(Recharge());
        QVERIFY(FNavigateur->Url().endsWith(QLatin1String("/?langue=FR")));
        const TFiltreTableauBord f = FiltrePage();
        QCOMPARE(f.Au, FData.Valeur(QStringLiteral("SELECT CURRENT_DATE")).toDate());
        QCOMPARE(f.Du, f.Au.addDays(-30));
        Comparer(f);
        QVERIFY(Nombre(Valeurs().at(0)) > 0);
        // The latest files and the chart are there too.
        QVERIFY(FNavigateur->Script(QStringLiteral("return document.querySelectorAll('#dossiers tbody tr').length;")).toInt() > 0);
        QVERIFY(FNavigateur->Attendre(QStringLiteral("document.getElementById('evolution').complete && "
                                                     "document.getElementById('evolution').naturalWidth > 0"))
                >= 0);

        Choisir(QStringLiteral("equipe"), QStringLiteral("B"));
        QVERIFY(Recharge());
        const TFiltreTableauBord b = FiltrePage();
        QCOMPARE(b.Equipe, QStringLiteral("B"));
        Comparer(b);
        Choisir(QStringLiteral("equipe"), QString());
        QVERIFY(Recharge());
    }

    void changementEnDirect()
    {
        const double avant = Nombre(Valeurs().at(3));
        const int produit = FData.Produits.first().Id;
        // The stream is open once the page has loaded; the loading is recorded as a truck
        // loading would be, by its procedure.
        QVERIFY(FNavigateur->Attendre(QStringLiteral("!document.getElementById('direct').classList.contains('coupe')")) >= 0);
        QThread::msleep(300);
        const QString expediteur = FData.Valeur(QStringLiteral("SELECT min(u.login) FROM dbo.utilisateurs u JOIN dbo.role_droits rd "
                                                               "ON rd.role_id = u.role_id WHERE u.actif AND rd.droit_code = 'SAISIE_EXPEDITION'"))
                                       .toString();
        QVERIFY(!expediteur.isEmpty());
        TData1 poste;
        ConnecterTest(poste, BASE);
        poste.OuvrirSession(expediteur, MDP);
        poste.Valeur(QStringLiteral("SELECT mouvement_id FROM dbo.P_Ajouter_Mouvement_Stock('EXP', localtimestamp(0), :p0, 7, "
                                    "'WEB-1', NULL, NULL, gen_random_uuid())"),
                     {produit});
        const qint64 ms = FNavigateur->Attendre(
            QStringLiteral("document.querySelector('#K4 .valeur').dataset.nombre === '%1'").arg((qIsNaN(avant) ? 0 : avant) + 7), 5000);
        qInfo("chargement affiché %lld ms après sa validation", ms);
        QVERIFY2(ms >= 0 && ms <= 1000, qPrintable(QString::number(ms)));
        Recharge();
        Comparer(FiltrePage());
    }

    void arabe()
    {
        Choisir(QStringLiteral("langue"), QStringLiteral("AR"));
        QVERIFY(FNavigateur->Attendre(QStringLiteral("document.documentElement.dir === 'rtl'")) >= 0);
        QVERIFY(Recharge());
        const QString titre = FNavigateur->Script(QStringLiteral("return document.querySelector('#K1 .titre').textContent;")).toString();
        QVERIFY2(ContientArabe(titre), qPrintable(titre));
        QCOMPARE(FNavigateur->Script(QStringLiteral("return getComputedStyle(document.body).direction;")).toString(), QStringLiteral("rtl"));
        // The language stays with the page when it is opened again.
        FNavigateur->Aller(Url(QStringLiteral("/")));
        QVERIFY(FNavigateur->Attendre(QStringLiteral("document.documentElement.dir === 'rtl'")) >= 0);
        FChargements = 0;
        QVERIFY(Recharge());
        Comparer(FiltrePage());
        Choisir(QStringLiteral("langue"), QStringLiteral("FR"));
        QVERIFY(FNavigateur->Attendre(QStringLiteral("document.documentElement.dir === 'ltr'")) >= 0);
        QVERIFY(Recharge());
    }

    void telephone_data()
    {
        QTest::addColumn<QString>("langue");
        QTest::newRow("français") << "FR";
        QTest::newRow("arabe") << "AR";
        QTest::newRow("bilingue") << "FA";
    }
    void telephone()
    {
        QFETCH(QString, langue);
        FNavigateur->Telephone(360);
        FNavigateur->Aller(Url(QStringLiteral("/?langue=") + langue));
        FChargements = 0;
        QVERIFY(Recharge());
        QVERIFY(FNavigateur->Attendre(QStringLiteral("document.getElementById('evolution').complete")) >= 0);
        const QJsonArray l = FNavigateur->Script(QStringLiteral("return [window.innerWidth, document.documentElement.scrollWidth,"
                                                                " document.body.scrollWidth];"))
                                 .toArray();
        FNavigateur->Telephone(0);
        QCOMPARE(l.at(0).toInt(), 360);
        QVERIFY2(l.at(1).toInt() <= 360 && l.at(2).toInt() <= 360,
                 qPrintable(QStringLiteral("largeur du contenu %1 / %2").arg(l.at(1).toInt()).arg(l.at(2).toInt())));
    }

    void rienDAutreQueLeServeur()
    {
        const QJsonArray adresses = FNavigateur->Script(QStringLiteral(
                                                            "return performance.getEntriesByType('resource').map(e => e.name);"))
                                        .toArray();
        QVERIFY(!adresses.isEmpty());
        for (const QJsonValue &a : adresses)
            QVERIFY2(a.toString().startsWith(Url(QStringLiteral("/"))), qPrintable(a.toString()));
    }

    // Statuses of every endpoint asked from the page, with the browser's own cookies.
    QJsonObject Statuts()
    {
        return FNavigateur
            ->ScriptAsync(QStringLiteral(
                "const fini = arguments[arguments.length - 1];"
                "const adresses = ['/api/tableau', '/api/tableau?du=2026-01-01&au=2026-01-31', '/api/dossiers', '/api/alertes',"
                " '/api/evolution.svg', '/api/textes', '/api/session', '/api/evenements', '/tableau.js'];"
                "Promise.all(adresses.map(a => fetch(a, {redirect: 'manual'}).then(r => [a, r.status])))"
                ".then(l => fini(Object.fromEntries(l)), e => fini({erreur: String(e)}));"))
            .toObject();
    }

    void deconnexion()
    {
        FNavigateur->Cliquer(QStringLiteral("#deconnexion"));
        QVERIFY(FNavigateur->Attendre(QStringLiteral("location.pathname === '/connexion'")) >= 0);
        FNavigateur->Aller(Url(QStringLiteral("/")));
        QVERIFY(FNavigateur->Url().contains(QLatin1String("/connexion")));
        // Every endpoint refuses the browser without a session, then with a forged cookie.
        for (const bool forge : {false, true}) {
            if (forge)
                FNavigateur->Cookie(QStringLiteral("ormizan_session"), QString(43, QLatin1Char('A')));
            const QJsonObject statuts = Statuts();
            QVERIFY2(statuts.size() == 9, QJsonDocument(statuts).toJson().constData());
            for (auto it = statuts.begin(); it != statuts.end(); ++it)
                QVERIFY2(it.value().toInt() == 401, qPrintable(it.key() + QStringLiteral(" : ") + QString::number(it.value().toInt())));
        }
    }
};

QTEST_GUILESS_MAIN(TestWebNavigateur)
#include "test_web_navigateur.moc"
