// The main window's archive commands against the run's server and its backup service:
// archiving through the progress window, opening an archive (pages closed, session moved, dark red status bar with
// the archive's name, ribbon buttons flipped), closing it (archive database dropped), a
// refused opening that leaves everything as it was, and the self-test mode.
#include "BaseTest.h"
#include "EcransEssai.h"
#include "RepondeurModal.h"
#include "app/FicheProgression.h"
#include "app/U_PRINCIPAL.h"
#include "data/Archives.h"
#include "data/TravauxSauvegardes.h"
#include "zip/U_ZipMdp.h"
#include "ui/Application.h"
#include "ui/Messages.h"

#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {
const QString BASE = QStringLiteral("ORMIZAN_ARCHIVES_PRINCIPAL");
const QColor ROUGE_ARCHIVE(144, 32, 32);

QString Societe() { return Data1()->Valeur(QStringLiteral("SELECT valeur FROM dbo.parametres WHERE cle = 'SOCIETE'")).toString(); }
int Bases(const QString &nom)
{
    return Data1()->Valeur(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = :p0"), {nom}).toInt();
}
} // namespace

class TestArchivesPrincipal : public QObject {
    Q_OBJECT
    QTemporaryDir FDossier;
    std::unique_ptr<TData1> FData;
    QStringList FAEffacer; // archives written into the server's folder

    // Archive buttons shown: "Archiver la base", "Ouvrir une archive", "Fermer l'archive".
    static QList<bool> Boutons(TF_PRINCIPAL &w)
    {
        return {w.Ribbon->BoutonMontre(w.B_Archiver), w.Ribbon->BoutonMontre(w.B_OuvrirArchive),
                w.Ribbon->BoutonMontre(w.B_FermerArchive)};
    }

private Q_SLOTS:
    void initTestCase()
    {
        InstallerAfficheurErreurs();
        QVERIFY(FDossier.isValid());
        CloneModele(BASE);
        FData = std::make_unique<TData1>();
        ConnecterTest(*FData, BASE);
        FData->OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
    }

    void cleanupTestCase()
    {
        FData.reset();
        for (const QString &f : std::as_const(FAEffacer))
            QFile::remove(f);
    }

    void allerRetour()
    {
        TF_PRINCIPAL w;
        w.Demarrer();
        w.show();
        QCOMPARE(Boutons(w), (QList<bool>{true, true, false}));
        const QColor normal = w.P_Etat->palette().color(QPalette::Window);

        // Archiving runs behind a progress window; the interface keeps turning meanwhile.
        TRepondeur r;
        r.Ok();
        w.B_Archiver->click();
        QVERIFY(w.TravailArchiveEnCours());
        TFicheProgression *fiche = w.findChild<TFicheProgression *>();
        QVERIFY(fiche && fiche->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!w.TravailArchiveEnCours(), 120000);
        QTRY_VERIFY(r.Termine());
        QVERIFY(!w.findChild<TFicheProgression *>());
        QCOMPARE(r.Vus.size(), 1);
        // The box shows the message's line break as a plain one.
        const QString prefixe = QStringLiteral("INFO Sauvegarde réussie et vérifiée :\n");
        QVERIFY2(r.Vus.at(0).startsWith(prefixe), qPrintable(r.Vus.at(0)));
        const QString zip = r.Vus.at(0).mid(prefixe.size());
        FAEffacer << zip;
        QVERIFY2(zip.startsWith(DossierSauvegardesServeur() + QLatin1Char('/') + BASE) && zip.endsWith(QLatin1String(".zip")),
                 qPrintable(zip));
        QVERIFY(ZipVerifier(zip));

        Data1()->Executer(QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('SOCIETE', 'Après archive')"));
        QVERIFY(w.Afficher(ClasseEcran<TF_Essai>(), QStringLiteral("Liste"), QVariant()));
        w.OuvrirArchiveFichier(zip);
        QTRY_VERIFY_WITH_TIMEOUT(!w.TravailArchiveEnCours(), 120000);
        QCOMPARE(r.Inattendus, 0);
        const QString archive = BASE + QStringLiteral("_Restor_admin");
        QVERIFY(Data1()->ArchiveOuverte);
        QCOMPARE(Data1()->Parametres().Base, archive);
        QCOMPARE(Societe(), QStringLiteral("EURL ORMIZAN"));
        QCOMPARE(w.NombrePages(), 0);
        QCOMPARE(w.P_Etat->palette().color(QPalette::Window), ROUGE_ARCHIVE);
        QVERIFY(w.L_Archive->isVisible());
        QCOMPARE(w.L_Archive->text(), QStringLiteral("ARCHIVE ---> ") + QFileInfo(zip).fileName());
        QCOMPARE(w.L_Archive->toolTip(), zip);
        QCOMPARE(Boutons(w), (QList<bool>{false, false, true}));

        w.B_FermerArchive->click();
        QVERIFY(!Data1()->ArchiveOuverte);
        QCOMPARE(Data1()->Parametres().Base, BASE);
        QCOMPARE(Societe(), QStringLiteral("Après archive"));
        QCOMPARE(Bases(archive), 0);
        QCOMPARE(w.P_Etat->palette().color(QPalette::Window), normal);
        QVERIFY(!w.L_Archive->isVisible());
        QCOMPARE(Boutons(w), (QList<bool>{true, true, false}));
        QVERIFY(QDir(DossierSauvegardesServeur()).entryList({QStringLiteral(".ouverture*")}, QDir::Dirs | QDir::Hidden).isEmpty());
    }

    // An archive the server cannot read: the error, and the window stays on the working database.
    void ouvertureRefusee()
    {
        TF_PRINCIPAL w;
        w.Demarrer();
        const QString faux = FDossier.filePath(QStringLiteral("faux.ghbak"));
        QFile f(faux);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("rien de lisible");
        f.close();
        const QString zip = DossierSauvegardesServeur() + QLatin1Char('/') + BASE + QStringLiteral("_faux.zip");
        FAEffacer << zip;
        ZipCreer(faux, zip);
        QVERIFY(w.Afficher(ClasseEcran<TF_Essai>(), QStringLiteral("Liste"), QVariant()));
        TRepondeur r;
        r.Ok();
        w.OuvrirArchiveFichier(zip);
        QTRY_VERIFY_WITH_TIMEOUT(!w.TravailArchiveEnCours(), 60000);
        QTRY_VERIFY(r.Termine());
        QVERIFY2(r.Vus.value(0).startsWith(QStringLiteral("ERREUR Archive non ouverte :\n")), qPrintable(r.Vus.value(0)));
        QVERIFY(!Data1()->ArchiveOuverte);
        QCOMPARE(Data1()->Parametres().Base, BASE);
        QVERIFY(Data1()->EstConnecte());
        QCOMPARE(w.NombrePages(), 1); // nothing was switched, so nothing was closed
        QVERIFY(!w.L_Archive->isVisible());
        QCOMPARE(Boutons(w), (QList<bool>{true, true, false}));
        QVERIFY(QDir(DossierSauvegardesServeur()).entryList({QStringLiteral(".ouverture*")}, QDir::Dirs | QDir::Hidden).isEmpty());
    }

    // In self-test mode the two commands only write their line.
    void modeAutoTest()
    {
        TF_PRINCIPAL w;
        w.Demarrer();
        QStringList lignes;
        DefinirModeAutoTest(true, [&](const QString &l) { lignes << l; });
        w.B_Archiver->click();
        w.B_OuvrirArchive->click();
        DefinirModeAutoTest(false);
        QCOMPARE(lignes, (QStringList{QStringLiteral("DIALOGUE Archiver la base"), QStringLiteral("DIALOGUE Ouvrir une archive")}));
        QVERIFY(!w.TravailArchiveEnCours());
        QVERIFY(!w.findChild<TFicheProgression *>());
    }
};

QTEST_MAIN(TestArchivesPrincipal)
#include "test_archives_principal.moc"
