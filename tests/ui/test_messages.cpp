// Message boxes, the self-test capture mode and the application-wide error handler.
#include "base/Erreurs.h"
#include "ui/Application.h"
#include "ui/Messages.h"
#include "base/U_Langue.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

struct TCapture {
    QStringList lignes;
    TCapture()
    {
        DefinirModeAutoTest(true, [this](const QString &l) { lignes << l; });
    }
    ~TCapture() { DefinirModeAutoTest(false); }
};

struct TBoiteVue {
    QString titre, texte;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QStringList boutons;
    Qt::LayoutDirection sens = Qt::LeftToRight;
    Qt::TextFormat format = Qt::AutoText;
};

// Reads the next message box when it shows, then presses the button with that caption.
void Repondre(TBoiteVue &vue, const QString &bouton)
{
    QTimer::singleShot(0, [&vue, bouton] {
        auto *b = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(b);
        vue.titre = b->windowTitle();
        vue.texte = b->text();
        vue.icone = b->icon();
        vue.sens = b->layoutDirection();
        vue.format = b->textFormat();
        for (QAbstractButton *x : b->buttons())
            vue.boutons << x->text();
        for (QAbstractButton *x : b->buttons())
            if (x->text() == bouton)
                x->click();
    });
}

class TObjetFautif : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw EOrmizan(EOrmizan::Autre, QStringLiteral("Valeur refusée par le serveur."));
        if (e->type() == QEvent::User + 1)
            throw EOrmizan(EOrmizan::AbandonSilencieux, QStringLiteral("abandon"));
        if (e->type() == QEvent::User + 2)
            throw 42;
        return QObject::event(e);
    }
};

} // namespace

class TestMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ChoisirLangue(QStringLiteral("FR")); }
    void capture_data();
    void capture();
    void boites_data();
    void boites();
    void droiteAGauche_data();
    void droiteAGauche();
    void erreursNonTraitees();
};

void TestMessages::capture_data()
{
    QTest::addColumn<int>("genre");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("ligne");
    QTest::newRow("info") << 0 << "Mot de passe modifié." << "INFO     Mot de passe modifié.";
    QTest::newRow("erreur") << 1 << "Dossier introuvable." << "ERREUR   Dossier introuvable.";
    QTest::newRow("attention") << 2 << "Commentaire vide." << "ATTENTION Commentaire vide.";
    QTest::newRow("confirmer, retours à la ligne")
        << 3 << "Fichier enregistré :\r\nC:\\a.pdf\r\n\r\nOuvrir le fichier ?"
        << "CONFIRMER Fichier enregistré : C:\\a.pdf  Ouvrir le fichier ?";
}

void TestMessages::capture()
{
    QFETCH(int, genre);
    QFETCH(QString, texte);
    QFETCH(QString, ligne);
    TCapture c;
    switch (genre) {
    case 0: Info(texte); break;
    case 1: Erreur(texte); break;
    case 2: Attention(texte); break;
    default: QVERIFY(!Confirmer(texte)); break; // the self-test answers No
    }
    QCOMPARE(c.lignes, QStringList{ligne});
    QVERIFY(QApplication::topLevelWidgets().isEmpty() || !QApplication::activeModalWidget());
}

void TestMessages::boites_data()
{
    QTest::addColumn<int>("genre");
    QTest::addColumn<QString>("bouton");
    QTest::addColumn<int>("icone");
    QTest::addColumn<QStringList>("boutons");
    QTest::addColumn<bool>("resultat");
    QTest::newRow("info") << 0 << "OK" << int(QMessageBox::Information) << QStringList{"OK"} << false;
    QTest::newRow("erreur") << 1 << "OK" << int(QMessageBox::Critical) << QStringList{"OK"} << false;
    QTest::newRow("attention") << 2 << "OK" << int(QMessageBox::Warning) << QStringList{"OK"} << false;
    QTest::newRow("confirmer oui") << 3 << "Oui" << int(QMessageBox::Question) << QStringList{"Oui", "Non"} << true;
    QTest::newRow("confirmer non") << 3 << "Non" << int(QMessageBox::Question) << QStringList{"Oui", "Non"} << false;
}

void TestMessages::boites()
{
    QFETCH(int, genre);
    QFETCH(QString, bouton);
    QFETCH(int, icone);
    QFETCH(QStringList, boutons);
    QFETCH(bool, resultat);
    TBoiteVue vue;
    Repondre(vue, bouton);
    const QString texte = QStringLiteral("Première ligne\r\n<b>pas du HTML</b>");
    bool r = false;
    switch (genre) {
    case 0: Info(texte); break;
    case 1: Erreur(texte); break;
    case 2: Attention(texte); break;
    default: r = Confirmer(texte); break;
    }
    QCOMPARE(vue.titre, QStringLiteral("QUELTA ORMIZAN"));
    QCOMPARE(int(vue.icone), icone);
    QCOMPARE(vue.texte, QStringLiteral("Première ligne\n<b>pas du HTML</b>"));
    QCOMPARE(vue.format, Qt::PlainText);
    vue.boutons.sort();
    boutons.sort();
    QCOMPARE(vue.boutons, boutons);
    QCOMPARE(r, resultat);
}

void TestMessages::droiteAGauche_data()
{
    QTest::addColumn<QString>("langue");
    QTest::addColumn<int>("sens");
    QTest::newRow("français") << "FR" << int(Qt::LeftToRight);
    QTest::newRow("arabe") << "AR" << int(Qt::RightToLeft);
    QTest::newRow("bilingue") << "FA" << int(Qt::LeftToRight);
}

void TestMessages::droiteAGauche()
{
    QFETCH(QString, langue);
    ChoisirLangue(langue);
    TBoiteVue vue;
    Repondre(vue, Traduire(QStringLiteral("OK")));
    Info(QStringLiteral("Connexion au serveur réussie."));
    QFETCH(int, sens);
    QCOMPARE(int(vue.sens), sens);
    QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight); // forms keep the application's order
}

void TestMessages::erreursNonTraitees()
{
    TCapture c;
    TObjetFautif objet;
    QCoreApplication::postEvent(&objet, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&objet, new QEvent(QEvent::Type(QEvent::User + 1)));
    QCoreApplication::postEvent(&objet, new QEvent(QEvent::Type(QEvent::User + 2)));
    QTimer::singleShot(0, [] { throw std::runtime_error("panne du minuteur"); });
    QTest::qWait(50);
    QCOMPARE(c.lignes.size(), 3); // the silent abort shows nothing
    QCOMPARE(c.lignes.at(0), QStringLiteral("ERREUR   Valeur refusée par le serveur."));
    QVERIFY2(c.lignes.at(1).startsWith(QStringLiteral("ERREUR   Erreur interne du programme.")), qPrintable(c.lignes.at(1)));
    QVERIFY2(c.lignes.at(2).endsWith(QStringLiteral("panne du minuteur")), qPrintable(c.lignes.at(2)));
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestMessages t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_messages.moc"
