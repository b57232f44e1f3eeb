// Shift header of the main window: texts from the server's row, end of the shift and
// when a change notification refreshes the header.
#include "app/EntetePoste.h"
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
