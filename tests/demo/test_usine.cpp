// Plant model of the demonstration history, without database: reproducible draws, and
// figures that the server's rules accept and that look like a brick works (moulding
// counters close to but never above one shift, breakage of a few percent, die changes
// inside the shift, kiln output following the moulding, stocks never negative).
#include "demo/Hasard.h"
#include "demo/Usine.h"

#include <QtTest>

namespace {

QVector<TReferenceUsine> References()
{
    TReferenceUsine b08{1, QStringLiteral("B08"), 32, 96, 48, 176, 6912, 3, 4.0};
    TReferenceUsine b12{2, QStringLiteral("B12"), 24, 72, 32, 92, 4608, 3, 5.0};
    return {b08, b12};
}

// Everything the model produces over `postes` shifts, as text (to compare two runs).
QString Trace(quint64 graine, int postes)
{
    TUsine u(References(), 1, 2);
    THasard racine(graine);
    QString t;
    for (int i = 0; i < postes; ++i) {
        THasard h = racine.Branche(quint64(i));
        for (int l = 1; l <= 2; ++l) {
            for (const TSegmentMoulage &s : u.Mouler(h, l, QTime(6, 0)).segments)
                t += QStringLiteral("%1/%2/%3/%4/%5/%6/%7;").arg(s.produitId).arg(s.compteurMouleuseSec).arg(s.compteurCoupeur)
                         .arg(s.nbClaiesChargees).arg(s.compteurButee).arg(s.claiesDechargees).arg(s.heureChangement.toString());
            for (const TDepilageProduit &d : u.Depiler(h, u.Cuire(h, l)))
                t += QStringLiteral("D%1/%2/%3;").arg(d.produitId).arg(d.nbPalettes).arg(d.nbPalettesRecycler);
        }
    }
    return t;
}

} // namespace

class TestUsine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hasardReproductible()
    {
        // The same seed gives the same values everywhere: a changed generator would
        // silently change every demonstration history built from a seed.
        THasard a(42), b(42), c(43);
        QVector<quint64> va, vb, vc;
        for (int i = 0; i < 100; ++i) {
            va << a.Suivant();
            vb << b.Suivant();
            vc << c.Suivant();
        }
        QCOMPARE(va, vb);
        QVERIFY(va != vc);
        QCOMPARE(THasard(1).Suivant(), Q_UINT64_C(0xb3f2af6d0fc710c5));
        // Branches are independent of the draws made on the trunk.
        THasard tronc(5);
        const quint64 avant = tronc.Branche(9).Suivant();
        tronc.Suivant();
        QCOMPARE(tronc.Branche(9).Suivant(), avant);
        QVERIFY(tronc.Branche(9).Suivant() != tronc.Branche(10).Suivant());
    }

    void tiragesBornes()
    {
        THasard h(7);
        bool min = false, max = false;
        for (int i = 0; i < 20000; ++i) {
            const int n = h.Entier(-3, 4);
            QVERIFY(n >= -3 && n <= 4);
            min |= n == -3;
            max |= n == 4;
            const double t = h.Triangle(0.01, 0.02, 0.05);
            QVERIFY(t >= 0.01 && t <= 0.05);
            const double r = h.Reel();
            QVERIFY(r >= 0.0 && r < 1.0);
        }
        QVERIFY(min && max);
        QCOMPARE(h.Entier(5, 5), 5);
    }

    void memeGraineMemesChiffres()
    {
        QCOMPARE(Trace(11, 200), Trace(11, 200));
        QVERIFY(Trace(11, 200) != Trace(12, 200));
    }

    void moulageRealisteEtAccepteParLeServeur()
    {
        TUsine u(References(), 1, 2);
        THasard racine(3);
        int postesLigne = 0, presquePleins = 0, changements = 0, anomalies = 0;
        double casseTotale = 0;
        int segmentsSains = 0;
        const QTime debuts[3] = {QTime(6, 0), QTime(14, 0), QTime(22, 0)};
        for (int i = 0; i < 6000; ++i) {
            THasard h = racine.Branche(quint64(i));
            const QTime debut = debuts[i % 3];
            for (int l = 1; l <= 2; ++l) {
                const TMoulageLigne m = u.Mouler(h, l, debut);
                ++postesLigne;
                int total = 0;
                for (const TSegmentMoulage &s : m.segments) {
                    const TReferenceUsine &r = u.Reference(s.produitId);
                    total += s.compteurMouleuseSec;
                    QVERIFY(s.nbPiles >= 0 && s.nbClaiesChargees >= 0 && s.compteurCoupeur >= 0 && s.compteurButee >= 0);
                    const int theorique = s.compteurCoupeur * r.piecesParCoupe;
                    const int charge = s.nbClaiesChargees * r.piecesParClaie;
                    const int sortie = s.claiesDechargees * r.piecesParClaie;
                    const int apresTri = s.compteurButee * r.piecesParButee;
                    // The anomaly flags say exactly when the server will report one.
                    QCOMPARE(s.anomalieMouleuse, theorique == 0 || charge > theorique);
                    QCOMPARE(s.anomalieSechoir, sortie == 0 || apresTri > sortie);
                    if (s.anomalieMouleuse || s.anomalieSechoir) {
                        ++anomalies;
                    } else {
                        casseTotale += 100.0 * (theorique - charge) / theorique;
                        ++segmentsSains;
                    }
                    if (s.ordre == 2) {
                        ++changements;
                        // A die change inside the shift, to another product than the previous one.
                        const int ecart = debut.secsTo(s.heureChangement);
                        QVERIFY((ecart + 86400) % 86400 >= 3600 && (ecart + 86400) % 86400 <= 7 * 3600);
                        QVERIFY(s.produitId != m.segments.first().produitId);
                    }
                }
                QVERIFY2(total <= DureePosteSec, qPrintable(QString::number(total)));
                presquePleins += total >= 25000;
                // A die change typed by mistake takes part of the start-of-shift counter.
                if (m.saisieErronee)
                    QVERIFY(m.compteurErrone > 0 && m.compteurErrone < m.segments.first().compteurMouleuseSec);
            }
        }
        QVERIFY(presquePleins > postesLigne * 9 / 10);
        const double casseMoyenne = casseTotale / segmentsSains;
        QVERIFY2(casseMoyenne > 1.0 && casseMoyenne < 5.0, qPrintable(QString::number(casseMoyenne)));
        QVERIFY(changements > postesLigne / 100 && changements < postesLigne / 10);
        QVERIFY(anomalies > 0 && anomalies < postesLigne / 50);
    }

    void fourSuitLeMoulage()
    {
        // Over a year, what leaves the kilns is what the lines moulded (two days in the kiln).
        TUsine u(References(), 1, 2);
        THasard racine(8);
        double moule = 0, cuit = 0;
        int arrets = 0;
        for (int i = 0; i < 1095; ++i) {
            THasard h = racine.Branche(quint64(i));
            for (int l = 1; l <= 2; ++l) {
                for (const TSegmentMoulage &s : u.Mouler(h, l, QTime(6, 0)).segments)
                    moule += double(s.compteurButee * u.Reference(s.produitId).piecesParButee) / u.Reference(s.produitId).briquesParWagon;
                const QVector<TSortieFour> sorties = u.Cuire(h, l);
                arrets += sorties.isEmpty();
                for (const TSortieFour &s : sorties) {
                    QVERIFY(s.nbWagons > 0);
                    cuit += s.nbWagons;
                }
                for (const TDepilageProduit &d : u.Depiler(h, sorties)) {
                    QVERIFY(d.nbPalettes > 0);
                    QVERIFY(d.nbPalettesRecycler >= 0 && d.nbPalettesRecycler <= d.nbPalettes);
                }
            }
        }
        QVERIFY2(qAbs(cuit - moule) / moule < 0.05, qPrintable(QStringLiteral("%1 / %2").arg(cuit).arg(moule)));
        QVERIFY(arrets < 30);
    }

    void comptagesDeStock()
    {
        TUsine u(References(), 1, 2);
        THasard racine(21);
        int ecarts = 0, jours = 0;
        for (int i = 0; i < 400; ++i) {
            THasard h = racine.Branche(quint64(i));
            TStockProduit &s = u.Stock(1);
            s.transferes += h.Entier(0, 300);
            s.aRecycler += h.Entier(0, 5);
            s.charges += qMin(s.ConformeDisponible(), h.Entier(0, 300));
            s.sorties2c += qMin(s.DeuxiemeChoixDisponible(), h.Entier(0, 3));
            s.recycles += qMin(s.RecyclageDisponible(), h.Entier(0, 4));
            const TStockProduit avant = s;
            for (const TComptageStock &c : u.Compter(h, i == 0)) {
                if (c.produitId != 1)
                    continue;
                ++jours;
                // The server's arithmetic, and never a negative theoretical stock.
                QCOMPARE(c.theoConforme, avant.conforme + avant.transferes - avant.charges - c.declasses - c.casses);
                QCOMPARE(c.theo2c, avant.deuxiemeChoix + c.declasses - avant.sorties2c);
                QCOMPARE(c.theoRecyclage, avant.recyclage + avant.aRecycler - avant.recycles);
                QVERIFY(c.theoConforme >= 0 && c.theo2c >= 0 && c.theoRecyclage >= 0);
                const int voulus = int(c.invConforme >= 0 && c.invConforme != c.theoConforme)
                                   + int(c.inv2c >= 0 && c.inv2c != c.theo2c)
                                   + int(c.invRecyclage >= 0 && c.invRecyclage != c.theoRecyclage);
                QCOMPARE(c.ecartsVoulus, voulus);
                ecarts += voulus;
                // The count closes the day: counted where counted, else theoretical.
                QCOMPARE(u.Stock(1).conforme, c.invConforme >= 0 ? c.invConforme : c.theoConforme);
                QCOMPARE(u.Stock(1).transferes, 0);
                if (i == 0)
                    QVERIFY(c.invConforme > c.theoConforme); // opening inventory of the yard
            }
        }
        // Counts mostly match the theoretical stock, sometimes differ.
        QVERIFY(ecarts > 0 && ecarts < jours / 5);
    }
};

QTEST_GUILESS_MAIN(TestUsine)
#include "test_usine.moc"
