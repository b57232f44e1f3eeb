// Paths named by the server or by a file: a bare name, or a full path said to be in the
// chosen folder, admitted only when it really lies there (links followed, ".." and absolute
// names refused); the folder itself may be reached through a link.
#include "base/CheminsSurs.h"
#include "base/Erreurs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The admitted path, or "refusé" with the message checked.
QString Resultat(const std::function<QString()> &f)
{
    try {
        return f();
    } catch (const EOrmizan &e) {
        return e.Message().startsWith(QStringLiteral("Chemin refusé : « ")) ? QStringLiteral("refusé") : e.Message();
    }
}
} // namespace

class TestCheminsSurs : public QObject {
    Q_OBJECT
    QTemporaryDir FRacine;
    QString FDossier; // the chosen folder (real path)

private Q_SLOTS:
    // racine/dossier: the chosen folder, with a file, a link to it, a link leaving the
    // folder, a broken link, a subfolder and a link to a folder outside;
    // racine/lien-dossier: a link to the chosen folder; racine/dehors: outside.
    void initTestCase()
    {
        QVERIFY(FRacine.isValid());
        const QString r = QFileInfo(FRacine.path()).canonicalFilePath();
        FDossier = r + QStringLiteral("/dossier");
        QVERIFY(QDir().mkpath(FDossier + QStringLiteral("/sous")) && QDir().mkpath(r + QStringLiteral("/dehors")));
        for (const QString &f : {FDossier + QStringLiteral("/present.bak"), r + QStringLiteral("/dehors/cible.bak")}) {
            QFile x(f);
            QVERIFY(x.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(FDossier + QStringLiteral("/present.bak"), FDossier + QStringLiteral("/lien-interne.bak")));
        QVERIFY(QFile::link(r + QStringLiteral("/dehors/cible.bak"), FDossier + QStringLiteral("/lien-sortant.bak")));
        QVERIFY(QFile::link(r + QStringLiteral("/dehors/absent.bak"), FDossier + QStringLiteral("/lien-casse.bak")));
        QVERIFY(QFile::link(r + QStringLiteral("/dehors"), FDossier + QStringLiteral("/lien-dehors")));
        QVERIFY(QFile::link(FDossier, r + QStringLiteral("/lien-dossier")));
    }

    // %1: the chosen folder, %2: the test's root.
    void nomDansDossier_data()
    {
        QTest::addColumn<QString>("dossier");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("attendu"); // the path, or "refusé"
        QTest::newRow("nouveau fichier") << "%1" << "neuf.bak" << "%1/neuf.bak";
        QTest::newRow("fichier présent") << "%1" << "present.bak" << "%1/present.bak";
        QTest::newRow("lien vers le dossier même") << "%1" << "lien-interne.bak" << "%1/lien-interne.bak";
        QTest::newRow("dossier donné par un lien") << "%2/lien-dossier" << "neuf.bak" << "%1/neuf.bak";
        QTest::newRow("dossier donné avec ..") << "%1/sous/.." << "neuf.bak" << "%1/neuf.bak";
        QTest::newRow("lien sortant") << "%1" << "lien-sortant.bak" << "refusé";
        QTest::newRow("lien cassé") << "%1" << "lien-casse.bak" << "refusé";
        QTest::newRow("remontée") << "%1" << "../dehors/x.bak" << "refusé";
        QTest::newRow("parent") << "%1" << ".." << "refusé";
        QTest::newRow("point") << "%1" << "." << "refusé";
        QTest::newRow("absolu") << "%1" << "/etc/passwd" << "refusé";
        QTest::newRow("sous-dossier") << "%1" << "sous/x.bak" << "refusé";
        QTest::newRow("par un lien de dossier") << "%1" << "lien-dehors/x.bak" << "refusé";
        QTest::newRow("séparateur windows") << "%1" << "..\\x.bak" << "refusé";
        QTest::newRow("lecteur windows") << "%1" << "C:x.bak" << "refusé";
        QTest::newRow("nul") << "%1" << QStringLiteral("x.bak") + QChar(0) + QStringLiteral("/../y") << "refusé";
        QTest::newRow("vide") << "%1" << "" << "refusé";
        QTest::newRow("sans dossier") << "" << "x.bak" << "refusé";
    }
    void nomDansDossier()
    {
        QFETCH(QString, dossier);
        QFETCH(QString, nom);
        QFETCH(QString, attendu);
        const QString racine = QFileInfo(FRacine.path()).canonicalFilePath();
        const auto remplir = [&](QString t) { return t.replace(QLatin1String("%1"), FDossier).replace(QLatin1String("%2"), racine); };
        QCOMPARE(Resultat([&] { return CheminDansDossier(remplir(dossier), nom); }), remplir(attendu));
    }

    // Full paths a server's procedure returns for the chosen folder %1 (%2: the test's root).
    void cheminSousDossier_data()
    {
        QTest::addColumn<QString>("chemin");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("dans le dossier") << "%1/neuf.bak" << "%1/neuf.bak";
        QTest::newRow("dossier écrit avec une barre de plus") << "%1//neuf.bak" << "%1/neuf.bak";
        QTest::newRow("dossier écrit par un lien") << "%2/lien-dossier/neuf.bak" << "%1/neuf.bak";
        QTest::newRow("remontée") << "%1/../neuf.bak" << "refusé";
        QTest::newRow("remontée qui revient") << "%1/../dossier/neuf.bak" << "refusé";
        QTest::newRow("autre dossier") << "%2/dehors/neuf.bak" << "refusé";
        QTest::newRow("sous-dossier") << "%1/sous/neuf.bak" << "refusé";
        QTest::newRow("par un lien de dossier") << "%1/lien-dehors/neuf.bak" << "refusé";
        QTest::newRow("lien sortant") << "%1/lien-sortant.bak" << "refusé";
        QTest::newRow("relatif") << "neuf.bak" << "refusé";
        QTest::newRow("vide") << "" << "refusé";
    }
    void cheminSousDossier()
    {
        QFETCH(QString, chemin);
        QFETCH(QString, attendu);
        const QString racine = QFileInfo(FRacine.path()).canonicalFilePath();
        const auto remplir = [&](QString t) { return t.replace(QLatin1String("%1"), FDossier).replace(QLatin1String("%2"), racine); };
        QCOMPARE(Resultat([&] { return CheminSousDossier(FDossier, remplir(chemin)); }), remplir(attendu));
    }

    // The message names the path and the folder as the user reads them.
    void message()
    {
        try {
            CheminDansDossier(FDossier, QStringLiteral("../x.bak"));
            QFAIL("aucune erreur");
        } catch (const EOrmizan &e) {
            QCOMPARE(e.Message(), QStringLiteral("Chemin refusé : « ../x.bak » n'est pas dans le dossier %1.").arg(FDossier));
        }
    }
};

QTEST_GUILESS_MAIN(TestCheminsSurs)
#include "test_chemins_surs.moc"
