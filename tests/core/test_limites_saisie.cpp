// The limits the screens stop their fields at are the server's: the client's table
// (core/LimitesSaisie.h) and the view dbo.V_Limites_Saisie of a freshly installed
// database hold the same keys with the same ranges.
#include "BaseTest.h"
#include "core/LimitesSaisie.h"
#include "data/JeuDonnees.h"

#include <QMap>
#include <QPair>
#include <QtTest>

class TestLimitesSaisie : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void memesLimitesQueLeServeur()
    {
        const QString base = QStringLiteral("ORMIZAN_ESSAI_LIMITES");
        CloneModele(base);
        TData1 d;
        ConnecterTest(d, base);
        QMap<QString, QPair<double, double>> serveur, client;
        PJeuDonnees r = d.Ouvrir(QStringLiteral("SELECT cle, minimum, maximum FROM dbo.V_Limites_Saisie"));
        for (int i = 0; i < r->NbLignes(); ++i)
            serveur.insert(r->Valeur(i, 0).toString(), {r->Valeur(i, 1).toDouble(), r->Valeur(i, 2).toDouble()});
        for (const TLimiteSaisie &l : LIMITES_SAISIE) {
            QVERIFY2(!client.contains(QString::fromLatin1(l.Cle)), l.Cle);
            client.insert(QString::fromLatin1(l.Cle), {l.Min, l.Max});
        }
        QCOMPARE(client.keys(), serveur.keys());
        for (auto it = serveur.cbegin(); it != serveur.cend(); ++it)
            QVERIFY2(client.value(it.key()) == it.value(), qPrintable(it.key()));
    }
};

QTEST_GUILESS_MAIN(TestLimitesSaisie)
#include "test_limites_saisie.moc"
