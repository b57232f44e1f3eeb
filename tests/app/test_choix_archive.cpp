// The archive chooser: which archives of the server's list it shows, in which order and with
// which texts; the messages of a missing or empty folder; the selection and the result.
#include "app/U_Choix_Archive.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
const QString DOSSIER = QStringLiteral("/var/lib/ormizan/local/sauvegardes");

struct TFichierEssai {
    QString nom;
    int taille;
    int ageMinutes;
};

// The list the server's service would give for these files.
TListeArchives Liste(const QList<TFichierEssai> &fichiers, bool existe = true)
{
    TListeArchives l{DOSSIER, existe, {}};
    for (const TFichierEssai &f : fichiers)
        l.Archives << TArchiveServeur{f.nom, f.taille, QDateTime::currentDateTime().addSecs(-60 * f.ageMinutes)};
    return l;
}
} // namespace

Q_DECLARE_METATYPE(QList<TFichierEssai>)

class TestChoixArchive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void liste_data()
    {
        QTest::addColumn<QList<TFichierEssai>>("fichiers");
        QTest::addColumn<QStringList>("lignes"); // "name|type|size", newest first
        QTest::newRow("zip et ghbak mêlés, du plus récent au plus ancien")
            << QList<TFichierEssai>{{"B__1.ghbak", 1, 30}, {"B__2.zip", 1024, 10}, {"B__3.ZIP", 1025, 20}}
            << QStringList{"B__2.zip|ZIP (nouvelle méthode)|1 Ko", "B__3.ZIP|ZIP (nouvelle méthode)|2 Ko",
                           "B__1.ghbak|Ancienne méthode (.ghbak)|1 Ko"};
        QTest::newRow("seulement d'anciennes sauvegardes")
            << QList<TFichierEssai>{{"A.ghbak", 0, 5}, {"C.GHBAK", 3000, 1}}
            << QStringList{"C.GHBAK|Ancienne méthode (.ghbak)|3 Ko", "A.ghbak|Ancienne méthode (.ghbak)|0 Ko"};
    }
    void liste()
    {
        QFETCH(QList<TFichierEssai>, fichiers);
        QFETCH(QStringList, lignes);
        TFicheChoix c(Liste(fichiers));
        QCOMPARE(c.FDossier->text(), DOSSIER);
        QStringList vues;
        for (int i = 0; i < c.FListe->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *it = c.FListe->topLevelItem(i);
            vues << it->text(0) + QLatin1Char('|') + it->text(1) + QLatin1Char('|') + it->text(3);
            QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$")).match(it->text(2)).hasMatch());
        }
        QCOMPARE(vues, lignes);
        // The newest is selected, so "Ouvrir" is available and the choice is its full path.
        QVERIFY(c.FVide->isHidden());
        QVERIFY(c.FOk->isEnabled());
        QCOMPARE(c.Choix, QDir(DOSSIER).filePath(lignes.first().section(QLatin1Char('|'), 0, 0)));
        c.FListe->setCurrentItem(c.FListe->topLevelItem(1));
        QCOMPARE(c.Choix, QDir(DOSSIER).filePath(lignes.at(1).section(QLatin1Char('|'), 0, 0)));
        c.FListe->clearSelection();
        QVERIFY(!c.FOk->isEnabled());
        QVERIFY(c.Choix.isEmpty());
    }

    void dossiersSansArchive_data()
    {
        QTest::addColumn<bool>("existe");
        QTest::addColumn<QString>("message");
        QTest::newRow("dossier absent") << false << "Dossier introuvable : %1 sur le serveur.";
        QTest::newRow("dossier vide") << true << "Aucune archive (.zip ou .ghbak) dans le dossier des sauvegardes du serveur.";
    }
    void dossiersSansArchive()
    {
        QFETCH(bool, existe);
        QFETCH(QString, message);
        TFicheChoix c(Liste({}, existe));
        c.show();
        QCOMPARE(c.FListe->topLevelItemCount(), 0);
        QVERIFY(c.FVide->isVisible());
        QCOMPARE(c.FVide->text(), message.contains(QLatin1String("%1")) ? message.arg(DOSSIER) : message);
        QVERIFY(!c.FOk->isEnabled());
        // Filling again with a folder that holds an archive hides the message.
        c.Remplir(Liste({{QStringLiteral("X.zip"), 10, 1}}));
        QVERIFY(!c.FVide->isVisible());
        QCOMPARE(c.FListe->topLevelItemCount(), 1);
    }

    // A double click opens the row; the result is the chosen path.
    void doubleClic()
    {
        TFicheChoix c(Liste({{QStringLiteral("Y.zip"), 10, 1}, {QStringLiteral("Z.zip"), 10, 5}}));
        c.show();
        QTreeWidgetItem *it = c.FListe->topLevelItem(1);
        Q_EMIT c.FListe->itemDoubleClicked(it, 0);
        QCOMPARE(c.result(), int(QDialog::Accepted));
        QCOMPARE(c.Choix, QDir(DOSSIER).filePath(QStringLiteral("Z.zip")));
    }
};

QTEST_MAIN(TestChoixArchive)
#include "test_choix_archive.moc"
