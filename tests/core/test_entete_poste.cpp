// Shift header of the main window: texts from the server's row, end of the shift and
// when a change notification refreshes the header.
#include "core/EntetePoste.h"
#include "data/JeuDonnees.h"

#include <QtTest>

class TestEntetePoste : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void finDePoste_data()
    {
        QTest::addColumn<QDate>("jour");
        QTest::addColumn<QString>("debut");
        QTest::addColumn<QString>("fin");
        QTest::addColumn<QDateTime>("attendu");
        const QDate j(2026, 12, 10);
        QTest::newRow("matin") << j << "06:00" << "14:00" << QDateTime(j, QTime(14, 0));
        QTest::newRow("après-midi") << j << "14:00" << "22:00" << QDateTime(j, QTime(22, 0));
        QTest::newRow("nuit : lendemain matin") << j << "22:00" << "06:00" << QDateTime(j.addDays(1), QTime(6, 0));
        QTest::newRow("nuit de la Saint-Sylvestre") << QDate(2026, 12, 31) << "22:00" << "06:00"
                                                    << QDateTime(QDate(2027, 1, 1), QTime(6, 0));
        QTest::newRow("début égal à la fin") << j << "06:00" << "06:00" << QDateTime(j.addDays(1), QTime(6, 0));
    }
    void finDePoste()
    {
        QFETCH(QDate, jour);
        QFETCH(QString, debut);
        QFETCH(QString, fin);
        QFETCH(QDateTime, attendu);
        QCOMPARE(FinDePoste(jour, debut, fin), attendu);
    }

    void rafraichissement_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QDateTime>("maintenant");
        QTest::addColumn<QDateTime>("finPoste");
        QTest::addColumn<bool>("attendu");
        const QDate j(2026, 12, 10);
        const QDateTime fin(j, QTime(22, 0));
        QTest::newRow("dossier à 21:59:59") << "dossiers_production" << QDateTime(j, QTime(21, 59, 59)) << fin << false;
        QTest::newRow("dossier à 22:00:00") << "dossiers_production" << QDateTime(j, QTime(22, 0)) << fin << true;
        QTest::newRow("dossier après la fin") << "DOSSIERS_PRODUCTION" << QDateTime(j, QTime(23, 10)) << fin << true;
        QTest::newRow("fin de poste inconnue") << "dossiers_production" << QDateTime(j, QTime(8, 0)) << QDateTime() << true;
        for (const char *t : {"rotations", "postes", "parametres", "Equipes"})
            QTest::newRow(t) << t << QDateTime(j, QTime(8, 0)) << fin << true;
        QTest::newRow("autre table") << "fabrication" << QDateTime(j, QTime(23, 0)) << fin << false;
    }
    void rafraichissement()
    {
        QFETCH(QString, table);
        QFETCH(QDateTime, maintenant);
        QFETCH(QDateTime, finPoste);
        QFETCH(bool, attendu);
        QCOMPARE(RafraichirEntetePour(table, maintenant, finPoste), attendu);
    }

    // The end-of-shift timer: until half a second past the end, between 1 s and 1 min.
    void delaiVerification_data()
    {
        QTest::addColumn<QDateTime>("maintenant");
        QTest::addColumn<QDateTime>("fin");
        QTest::addColumn<int>("attendu");
        const QDate j(2026, 12, 10);
        QTest::newRow("13:59:58 avant 14:00") << QDateTime(j, QTime(13, 59, 58)) << QDateTime(j, QTime(14, 0)) << 2500;
        QTest::newRow("13:59:59.900") << QDateTime(j, QTime(13, 59, 59, 900)) << QDateTime(j, QTime(14, 0)) << 1000;
        QTest::newRow("à l'heure pile") << QDateTime(j, QTime(22, 0)) << QDateTime(j, QTime(22, 0)) << 1000;
        QTest::newRow("déjà passée") << QDateTime(j, QTime(22, 5)) << QDateTime(j, QTime(22, 0)) << 1000;
        QTest::newRow("loin : une minute") << QDateTime(j, QTime(8, 0)) << QDateTime(j, QTime(14, 0)) << 60000;
        QTest::newRow("nuit, 05:59:30 le lendemain") << QDateTime(j.addDays(1), QTime(5, 59, 30))
                                                    << QDateTime(j.addDays(1), QTime(6, 0)) << 30500;
        QTest::newRow("fin inconnue") << QDateTime(j, QTime(8, 0)) << QDateTime() << 60000;
    }
    void delaiVerification()
    {
        QFETCH(QDateTime, maintenant);
        QFETCH(QDateTime, fin);
        QFETCH(int, attendu);
        QCOMPARE(DelaiVerificationPoste(maintenant, fin), attendu);
    }

    void textesDuPosteDeNuit()
    {
        const QStringList noms = {"date_operationnelle", "libelle", "equipe_code", "chef_equipe", "rotation_code", "debut",
                                  "fin", "equipe_matin", "equipe_apres_midi", "equipe_nuit", "equipe_repos"};
        QVector<QMetaType> types(noms.size(), QMetaType(QMetaType::QString));
        types[0] = QMetaType(QMetaType::QDate);
        QVector<QVector<QVariant>> lignes = {{QDate(2026, 12, 10), "Nuit", "C", "K. Chef", "R2", "22:00", "06:00", "A",
                                              "B", "C", "D"}};
        const TJeuDonnees jeu(noms, types, lignes);
        const TEntetePoste e = CalculerEntetePoste(jeu);
        QCOMPARE(e.TextePoste, QStringLiteral("Poste en cours : Nuit (22:00 - 06:00)  -  Équipe C  -  R2  -  jeudi 10/12/2026"));
        QCOMPARE(e.TextePlanning, QStringLiteral("Planning du jour (R2) :   Matin A   -   Après-midi B   -   Nuit C   -   "
                                                 "Repos D        Chef d'équipe du poste : K. Chef"));
        QCOMPARE(e.FinPoste, QDateTime(QDate(2026, 12, 11), QTime(6, 0)));
    }
};

QTEST_APPLESS_MAIN(TestEntetePoste)
#include "test_entete_poste.moc"
