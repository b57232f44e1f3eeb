// The workstation's memory of servers and databases (Connection.xml).
#include "connection/MemoireConnexion.h"
#include "base/Erreurs.h"
#include "data/CertificatsServeur.h"
#include "data/EmpreinteCertificat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {
void Ecrire(const QString &chemin, const QByteArray &xml)
{
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(xml);
}
QString Lire(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
// Element names of the file, in document order (a cheap structural fingerprint).
QStringList Elements(const QString &chemin)
{
    QFile f(chemin);
    f.open(QIODevice::ReadOnly);
    QXmlStreamReader x(&f);
    QStringList r;
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement)
            r << x.name().toString();
    return r;
}
} // namespace

class TestMemoireConnexion : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString chemin() const { return dir.filePath(QStringLiteral("QUELTA_DOC/Connection.xml")); }

private Q_SLOTS:
    void init() { QFile::remove(chemin()); }

    void fichierInitial()
    {
        TMemoireConnexion m(chemin());
        QCOMPARE(m.DernierServeur(), QStringLiteral("127.0.0.1"));
        QCOMPARE(m.DerniereBase(), QStringLiteral("ORMIZAN"));
        QCOMPARE(m.DernierUtilisateur(), QString());
        QCOMPARE(Elements(chemin()), QStringList({"QUELTA", "LASTIP", "LASTDB", "LASTUSER", "SERVERS"}));
        QVERIFY(Lire(chemin()).startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    }

    void normalisationALOuverture()
    {
        // Only LASTIP: LASTDB and LASTUSER are inserted right after it; a server left
        // without databases disappears; the other server stays.
        Ecrire(chemin(), "<?xml version=\"1.0\"?><QUELTA><LASTIP IP=\" 10.0.0.5 \"/><SERVERS>"
                         "<SERVER IP=\"vide\"/><SERVER IP=\"SRV01\"><DATABASE>ORMIZAN</DATABASE></SERVER>"
                         "</SERVERS></QUELTA>");
        TMemoireConnexion m(chemin());
        QCOMPARE(m.DernierServeur(), QStringLiteral("10.0.0.5"));
        QCOMPARE(Elements(chemin()),
                 QStringList({"QUELTA", "LASTIP", "LASTDB", "LASTUSER", "SERVERS", "SERVER", "DATABASE"}));
        QCOMPARE(m.ServeursAvecBases(), QStringList{QStringLiteral("SRV01")});
    }

    void basesMasqueesEtCasse()
    {
        TMemoireConnexion m(chemin());
        m.FusionnerBases(QStringLiteral("SRV01"), {QStringLiteral("ORMIZAN"), QStringLiteral("ORMIZAN_2025")});
        m.FusionnerBases(QStringLiteral("srv01"), {QStringLiteral("ormizan"), QStringLiteral("ORMIZAN_DEMO")});
        QCOMPARE(m.BasesVisibles(QStringLiteral("Srv01")),
                 QStringList({"ORMIZAN", "ORMIZAN_2025", "ORMIZAN_DEMO"}));
        m.HideDatabase(QStringLiteral("SRV01"), QStringLiteral("ormizan_2025"));
        // A later discovery does not bring a hidden database back...
        m.FusionnerBases(QStringLiteral("SRV01"), {QStringLiteral("ORMIZAN_2025")});
        QCOMPARE(m.BasesVisibles(QStringLiteral("SRV01")), QStringList({"ORMIZAN", "ORMIZAN_DEMO"}));
        // ...only creating it again does.
        m.AddDatabase(QStringLiteral("SRV01"), QStringLiteral("ORMIZAN_2025"));
        QCOMPARE(m.BasesVisibles(QStringLiteral("SRV01")), QStringList({"ORMIZAN", "ORMIZAN_2025", "ORMIZAN_DEMO"}));
        QCOMPARE(m.ServeursAvecBases(), QStringList{QStringLiteral("SRV01")});
        // Hiding on an unknown server creates nothing.
        m.HideDatabase(QStringLiteral("INCONNU"), QStringLiteral("X"));
        QVERIFY(!Lire(chemin()).contains(QStringLiteral("INCONNU")));
    }

    void serveursSansBaseVisible()
    {
        TMemoireConnexion m(chemin());
        m.FusionnerBases(QStringLiteral("A"), {QStringLiteral("ORMIZAN")});
        m.FusionnerBases(QStringLiteral("B"), {QStringLiteral("ORMIZAN")});
        m.HideDatabase(QStringLiteral("B"), QStringLiteral("ORMIZAN"));
        QCOMPARE(m.ServeursAvecBases(), QStringList{QStringLiteral("A")});
        m.DeleteIP(QStringLiteral("a"));
        QCOMPARE(m.ServeursAvecBases(), QStringList());
        QVERIFY(!Lire(chemin()).contains(QStringLiteral("IP=\"A\"")));
    }

    void derniersChoix()
    {
        TMemoireConnexion m(chemin());
        m.MemoriserServeur(QStringLiteral("   "));
        QCOMPARE(m.DernierServeur(), QStringLiteral("127.0.0.1"));
        m.MemoriserServeur(QStringLiteral(" srv-usine "));
        m.MemoriserConnexion(QStringLiteral(" ORMIZAN_DEMO "), QStringLiteral(" chef "));
        TMemoireConnexion relu(chemin());
        QCOMPARE(relu.DernierServeur(), QStringLiteral("srv-usine"));
        QCOMPARE(relu.DerniereBase(), QStringLiteral("ORMIZAN_DEMO"));
        QCOMPARE(relu.DernierUtilisateur(), QStringLiteral("chef"));
    }

    // Damaged files are set aside and the initial file rebuilt: broken XML, and a
    // nesting far deeper than the file's own (which would exhaust the stack).
    void fichierAbime_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("XML interrompu") << QByteArray("<QUELTA><LASTIP IP=\"x\"><SERVERS>");
        QTest::newRow("200 000 niveaux") << QByteArray("<QUELTA><LASTDB DATABASE=\"AUTRE\"/>") + QByteArray("<a>").repeated(200000)
                                                + QByteArray("</a>").repeated(200000) + QByteArray("</QUELTA>");
        QTest::newRow("33 niveaux") << QByteArray("<QUELTA><LASTDB DATABASE=\"AUTRE\"/>") + QByteArray("<a>").repeated(32)
                                           + QByteArray("</a>").repeated(32) + QByteArray("</QUELTA>");
    }
    void fichierAbime()
    {
        QFETCH(QByteArray, xml);
        QFile::remove(chemin() + QStringLiteral(".abime"));
        Ecrire(chemin(), xml);
        TMemoireConnexion m(chemin());
        QCOMPARE(m.DerniereBase(), QStringLiteral("ORMIZAN"));
        QVERIFY(QFile::exists(chemin() + QStringLiteral(".abime")));
    }

    // An approved authority round-trips with its server's entry (case of the name aside),
    // survives the normalisation without any database, gets a file of its own for the
    // PostgreSQL client, is replaced by a later approval, and goes with "forget" or with
    // the server's entry.
    void autoriteApprouvee()
    {
        const QDateTime t = QDateTime::currentDateTime();
        const QByteArray a = CertificatsServeur::CreerAutorite(QStringLiteral("Usine A"), t).certificatPem;
        const QByteArray b = CertificatsServeur::CreerAutorite(QStringLiteral("Usine B"), t).certificatPem;
        TMemoireConnexion m(chemin());
        QVERIFY(m.Autorite(QStringLiteral("10.0.0.5")).Vide());
        m.ApprouverAutorite(QStringLiteral("10.0.0.5"), a);
        const TAutoriteApprouvee relue = TMemoireConnexion(chemin()).Autorite(QStringLiteral(" 10.0.0.5 "));
        QCOMPARE(relue.Empreinte, EmpreintePem(a));
        QCOMPARE(DerDuPem(relue.Pem), DerDuPem(a));
        QCOMPARE(QFileInfo(relue.Fichier).dir().absolutePath(), dir.filePath(QStringLiteral("QUELTA_DOC/autorites")));
        QFile f(relue.Fichier);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(EmpreintePem(f.readAll()), relue.Empreinte);
        QVERIFY(f.permissions().testFlag(QFileDevice::ReadOther));
        QVERIFY(!f.permissions().testFlag(QFileDevice::WriteOther) && !f.permissions().testFlag(QFileDevice::WriteGroup));
        f.close();
        // A file damaged or removed is written again from the memory.
        QFile::remove(relue.Fichier);
        QVERIFY(QFile::exists(m.Autorite(QStringLiteral("10.0.0.5")).Fichier));
        // No database yet: the server's entry stays for its authority.
        QVERIFY(Elements(chemin()).contains(QStringLiteral("AUTORITE")));
        QCOMPARE(m.ServeursAvecBases(), QStringList());

        m.FusionnerBases(QStringLiteral("10.0.0.5"), {QStringLiteral("ORMIZAN")});
        m.ApprouverAutorite(QStringLiteral("10.0.0.5"), b);
        QCOMPARE(m.Autorite(QStringLiteral("10.0.0.5")).Empreinte, EmpreintePem(b));
        QCOMPARE(Elements(chemin()).count(QStringLiteral("AUTORITE")), 1);
        QVERIFY(m.Autorite(QStringLiteral("10.0.0.6")).Vide());
        m.OublierAutorite(QStringLiteral("10.0.0.5"));
        QVERIFY(m.Autorite(QStringLiteral("10.0.0.5")).Vide());
        QCOMPARE(m.BasesVisibles(QStringLiteral("10.0.0.5")), QStringList{QStringLiteral("ORMIZAN")});
        m.ApprouverAutorite(QStringLiteral("10.0.0.5"), a);
        m.DeleteIP(QStringLiteral("10.0.0.5"));
        QVERIFY(m.Autorite(QStringLiteral("10.0.0.5")).Vide());
        QVERIFY_THROWS_EXCEPTION(EOrmizan, m.ApprouverAutorite(QStringLiteral("10.0.0.5"), "pas un certificat"));
    }

    // An entry whose certificate does not give its recorded fingerprint is not trusted.
    void autoriteAlteree()
    {
        const QByteArray a = CertificatsServeur::CreerAutorite(QStringLiteral("Usine A"), QDateTime::currentDateTime()).certificatPem;
        TMemoireConnexion(chemin()).ApprouverAutorite(QStringLiteral("SRV"), a);
        QString xml = Lire(chemin());
        const QString empreinte = EmpreintePem(a);
        xml.replace(empreinte, QString(empreinte).replace(0, 2, empreinte.startsWith(QLatin1String("00")) ? QStringLiteral("11")
                                                                                                         : QStringLiteral("00")));
        Ecrire(chemin(), xml.toUtf8());
        QVERIFY(TMemoireConnexion(chemin()).Autorite(QStringLiteral("SRV")).Vide());
    }

    // The memory of the process: the one both the login dialog and the data layer read.
    void memoireCommune()
    {
        const QString avant = TMemoireConnexion::CheminCommun;
        auto retablir = qScopeGuard([&] { TMemoireConnexion::CheminCommun = avant; });
        TMemoireConnexion::CheminCommun = chemin();
        QCOMPARE(TMemoireConnexion().Chemin(), chemin());
        TMemoireConnexion::CheminCommun.clear();
        qputenv("ORMIZAN_MEMOIRE", dir.filePath(QStringLiteral("autre.xml")).toUtf8());
        QCOMPARE(TMemoireConnexion().Chemin(), dir.filePath(QStringLiteral("autre.xml")));
        qunsetenv("ORMIZAN_MEMOIRE");
        QCOMPARE(TMemoireConnexion().Chemin(), QCoreApplication::applicationDirPath() + QStringLiteral("/QUELTA_DOC/Connection.xml"));
    }

    // The file's own depth and a little more still read as they are.
    void imbricationOrdinaireLue()
    {
        Ecrire(chemin(), QByteArray("<QUELTA><LASTDB DATABASE=\"AUTRE\"/>") + QByteArray("<a>").repeated(30)
                             + QByteArray("</a>").repeated(30) + QByteArray("</QUELTA>"));
        QFile::remove(chemin() + QStringLiteral(".abime"));
        TMemoireConnexion m(chemin());
        QCOMPARE(m.DerniereBase(), QStringLiteral("AUTRE"));
        QVERIFY(!QFile::exists(chemin() + QStringLiteral(".abime")));
    }
};

QTEST_GUILESS_MAIN(TestMemoireConnexion)
#include "test_memoire_connexion.moc"
