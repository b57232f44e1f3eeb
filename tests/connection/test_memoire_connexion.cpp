// The workstation's memory of servers and databases (Connection.xml).
#include "connection/MemoireConnexion.h"

#include <QFile>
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
