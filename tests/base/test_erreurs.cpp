// Error texts shown to users, and the small shared helpers of the data unit.
#include "base/Erreurs.h"
#include "core/Formats.h"
#include "data/U_Data1.h"

#include <QtTest>

class TestErreurs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textes_data()
    {
        QTest::addColumn<QString>("etat");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("genre");
        QTest::addColumn<QString>("debutConseil"); // empty: the text alone
        QTest::addColumn<QString>("detail");
        const int base = EOrmizan::BaseDonnees;
        QTest::newRow("prefixes pilote + cle primaire")
            << QString() << "[FireDAC][Phys][ODBC][Microsoft][ODBC Driver 17 for SQL Server][SQL Server]Violation of PRIMARY KEY constraint 'PK_x'."
            << base << "Cet enregistrement existe déjà" << "Violation of PRIMARY KEY constraint 'PK_x'.";
        QTest::newRow("SQL state") << QString() << "SQL state 42000 [x] Invalid object name 'dbo.V_X'."
                                   << base << "La base de données n'est pas à jour" << "Invalid object name 'dbo.V_X'.";
        QTest::newRow("crochet sans prefixe") << QString() << "Valeur [a] hors limites" << int(EOrmizan::Autre) << QString()
                                              << "Valeur [a] hors limites";
        QTest::newRow("refus du serveur") << "50004" << "Les valeurs négatives sont interdites." << base << QString()
                                          << "Les valeurs négatives sont interdites.";
        QTest::newRow("50000 deadlock dans le texte") << "50000" << "deadlock" << base << QString() << "deadlock";
        QTest::newRow("fichier creation") << QString() << "x.pdf" << int(EOrmizan::FichierCreation)
                                          << "Le fichier ne peut pas être créé" << "x.pdf";
        QTest::newRow("fichier ouverture") << QString() << "x.zip" << int(EOrmizan::FichierOuverture)
                                           << "Le fichier ne peut pas être ouvert" << "x.zip";
        QTest::newRow("conversion") << QString() << "'12a' n'est pas un nombre" << int(EOrmizan::Conversion)
                                    << "Une valeur saisie n'est pas valide" << "'12a' n'est pas un nombre";
        QTest::newRow("interne") << QString() << "pointeur" << int(EOrmizan::Interne) << "Erreur interne du programme."
                                 << "pointeur";
        QTest::newRow("autre base") << "22012" << "division by zero" << base << "Le serveur PostgreSQL a refusé l'opération."
                                    << "division by zero";
        QTest::newRow("aiguille sauvegarde") << QString() << "pg_dump: error: could not open output file" << base
                                             << "La sauvegarde de la base est impossible" << "pg_dump: error: could not open output file";
        QTest::newRow("programme") << QString() << "Nombre de paramètres incorrect (3 attendus, 2 fournis)"
                                   << int(EOrmizan::Autre) << QString() << "Nombre de paramètres incorrect (3 attendus, 2 fournis)";
    }
    void textes()
    {
        QFETCH(QString, etat);
        QFETCH(QString, message);
        QFETCH(int, genre);
        QFETCH(QString, debutConseil);
        QFETCH(QString, detail);
        const QString t = genre == EOrmizan::BaseDonnees ? MessageErreur(EBaseDonnees(etat, message, message))
                                                         : MessageErreur(EOrmizan(EOrmizan::Genre(genre), message));
        if (debutConseil.isEmpty()) {
            QCOMPARE(t, detail);
        } else {
            QVERIFY2(t.startsWith(debutConseil), qPrintable(t));
            QVERIFY2(t.endsWith(QStringLiteral("\r\n\r\nDétail technique : ") + detail), qPrintable(t));
        }
    }

    void codes()
    {
        QCOMPARE(CodeErreur(EBaseDonnees(QStringLiteral("50010"), QStringLiteral("x"), QString())), 50010);
        QCOMPARE(CodeErreur(EBaseDonnees(QStringLiteral("42P01"), QStringLiteral("x"), QString())), 0);
        QCOMPARE(CodeErreur(EBaseDonnees(QStringLiteral("23505"), QStringLiteral("x"), QString())), 0);
        QCOMPARE(CodeErreur(EBaseDonnees(QStringLiteral("57014"), QStringLiteral("x"), QString())), 0);
        QCOMPARE(CodeErreur(EBaseDonnees(QStringLiteral("53100"), QStringLiteral("x"), QString())), 0);
        QCOMPARE(CodeErreur(EOrmizan(EOrmizan::Autre, QStringLiteral("x"))), 0);
        QCOMPARE(CodeErreur(std::runtime_error("x")), 0);
    }

    void natures()
    {
        // A lost server and a cancelled command are recognised by their kind alone.
        QVERIFY(MessageErreur(EBaseDonnees(QString(), QStringLiteral("x"), QString(), EBaseDonnees::ServeurParti))
                    .startsWith(QStringLiteral("Le serveur PostgreSQL ne répond pas")));
        QVERIFY(MessageErreur(EBaseDonnees(QString(), QStringLiteral("x"), QString(), EBaseDonnees::CommandeAnnulee))
                    .startsWith(QStringLiteral("L'opération a pris trop de temps")));
    }

    void gestionnaire()
    {
        QStringList vus;
        DefinirAfficheurErreur([&](const QString &t) { vus << t; });
        TraiterErreur(EOrmizan(EOrmizan::AbandonSilencieux, QString()));
        TraiterErreur(EBaseDonnees(QStringLiteral("50001"), QStringLiteral("Session non authentifiée."), QString()));
        DefinirAfficheurErreur({});
        QCOMPARE(vus, QStringList{QStringLiteral("Session non authentifiée.")});
    }

    void utilitaires()
    {
        QCOMPARE(VarEntier(QVariant(), 0), 0);
        QCOMPARE(VarEntier(QVariant(QString()), 7), 7);
        QCOMPARE(VarEntier(QVariant(QStringLiteral(" 42 ")), 0), 42);
        QCOMPARE(VarEntier(QVariant(QStringLiteral("4.5")), -1), -1);
        QCOMPARE(VarEntier(QVariant(4.5), -1), -1);
        QCOMPARE(VarEntier(QVariant(12), 0), 12);
        QCOMPARE(FormatNombre(QVariant(), 2), QStringLiteral("-"));
        QCOMPARE(FormatNombre(QVariant(QString()), 0), QStringLiteral("-"));
        QCOMPARE(FormatNombre(QVariant(1234567.891), 2), TexteNombre(1234567.891, 2)); // the one number format
        QCOMPARE(DateSQL(QDate(2026, 1, 5)), QStringLiteral("2026-01-05"));
        const QString g = NouveauGuid();
        QCOMPARE(g.size(), 36);
        QVERIFY(!g.contains(QLatin1Char('{')));
        QVERIFY(g != NouveauGuid());
        QVERIFY(VersionComplete().startsWith(VersionProduit() + QStringLiteral(" De ")));
        QCOMPARE(VersionCourte(QStringLiteral("1.2.3.4"), 2), QStringLiteral("1.2"));
    }
};

QTEST_GUILESS_MAIN(TestErreurs)
#include "test_erreurs.moc"
