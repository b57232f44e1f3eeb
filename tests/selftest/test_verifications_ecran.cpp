// The self-test's generic checks of a window on its real geometry: overflowing texts,
// texts covered by a field, cut button captions, texts left in French, the screenshot
// with its control map.
#include "selftest/journal/JournalAutoTest.h"
#include "selftest/VerificationsEcran.h"
#include "base/U_Langue.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"
#include "ui/ModeleGrille.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QScopeGuard>
#include <QtTest>
#include <functional>

namespace {

// A fixed-size window holding the controls a case places.
struct TFenetre {
    QWidget w;
    TFenetre() { w.resize(300, 200); }
};

using TMontage = std::function<void(QWidget *)>;

} // namespace
Q_DECLARE_METATYPE(TMontage)

class TestVerificationsEcran : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void disposition_data()
    {
        QTest::addColumn<TMontage>("montage");
        QTest::addColumn<QStringList>("echecs");
        QTest::newRow("rien à redire") << TMontage([](QWidget *w) {
            auto *l = new QVBoxLayout(w);
            l->addWidget(new QLabel(QStringLiteral("Date du dossier"), w));
            l->addWidget(new QLineEdit(w));
            l->addWidget(new QPushButton(QStringLiteral("Enregistrer"), w));
        }) << QStringList();
        QTest::newRow("étiquette au-delà du cadre") << TMontage([](QWidget *w) {
            auto *l = new QLabel(QStringLiteral("Tonnage"), w);
            l->setGeometry(250, 10, 120, 20);
        }) << QStringList{QStringLiteral("ECHEC  F : texte qui déborde du cadre : « Tonnage »")};
        QTest::newRow("étiquette plus étroite que son texte") << TMontage([](QWidget *w) {
            auto *l = new QLabel(QStringLiteral("Palettes à recycler du dépilage"), w);
            l->setGeometry(10, 10, 40, 20);
        }) << QStringList{QStringLiteral("ECHEC  F : texte qui déborde du cadre : « Palettes à recycler du dépilage »")};
        QTest::newRow("étiquette abrégée exprès (texte entier en bulle)") << TMontage([](QWidget *w) {
            auto *l = new QLabel(QStringLiteral("Serveur : .   Base : ORMIZAN_TEST"), w);
            l->setToolTip(l->text());
            l->setGeometry(10, 10, 40, 20);
        }) << QStringList();
        QTest::newRow("étiquette à la ligne : pas de débordement") << TMontage([](QWidget *w) {
            auto *l = new QLabel(QStringLiteral("Palettes à recycler du dépilage"), w);
            l->setWordWrap(true);
            l->setGeometry(10, 10, 80, 60);
        }) << QStringList();
        QTest::newRow("texte recouvert par un champ") << TMontage([](QWidget *w) {
            (new QLabel(QStringLiteral("Wagons"), w))->setGeometry(10, 10, 80, 20);
            (new QLineEdit(w))->setGeometry(60, 12, 100, 24);
        }) << QStringList{QStringLiteral("ECHEC  F : texte recouvert par un champ : « Wagons »")};
        QTest::newRow("contact de 2 pixels toléré") << TMontage([](QWidget *w) {
            (new QLabel(QStringLiteral("Wagons"), w))->setGeometry(10, 10, 80, 20);
            (new QLineEdit(w))->setGeometry(88, 10, 100, 24);
        }) << QStringList();
        QTest::newRow("champ caché ignoré") << TMontage([](QWidget *w) {
            (new QLabel(QStringLiteral("Wagons"), w))->setGeometry(10, 10, 80, 20);
            auto *e = new QLineEdit(w);
            e->setGeometry(20, 12, 100, 24);
            e->hide();
        }) << QStringList();
        QTest::newRow("bouton coupé") << TMontage([](QWidget *w) {
            (new QPushButton(QStringLiteral("Transmettre à la Direction"), w))->setGeometry(10, 10, 60, 28);
        }) << QStringList{QStringLiteral("ECHEC  F : texte du bouton coupé : « Transmettre à la Direction »")};
        QTest::newRow("taille conseillée du style") << TMontage([](QWidget *w) {
            auto *b = new QPushButton(QStringLiteral("Télécharger et installer"), w);
            b->setGeometry(10, 10, b->sizeHint().width(), 28);
        }) << QStringList();
        QTest::newRow("esperluette non comptée") << TMontage([](QWidget *w) {
            auto *b = new QPushButton(QStringLiteral("&Ok"), w);
            b->setGeometry(10, 10, b->fontMetrics().horizontalAdvance(QStringLiteral("Ok")) + 12, 28);
        }) << QStringList();
        QTest::newRow("dans un onglet caché : rien") << TMontage([](QWidget *w) {
            auto *t = new QTabWidget(w);
            t->setGeometry(0, 0, 300, 200);
            t->addTab(new QWidget, QStringLiteral("Un"));
            auto *p = new QWidget;
            t->addTab(p, QStringLiteral("Deux"));
            (new QPushButton(QStringLiteral("Transmettre à la Direction"), p))->setGeometry(10, 10, 60, 28);
        }) << QStringList();
    }
    void disposition()
    {
        QFETCH(TMontage, montage);
        QFETCH(QStringList, echecs);
        TFenetre f;
        montage(&f.w);
        f.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.w));
        TJournalAutoTest j;
        VerifierDisposition(&f.w, QStringLiteral("F"), j);
        QCOMPARE(j.Textes(), echecs);
        QCOMPARE(j.Echecs(), echecs.size());
    }

    void largeurBouton()
    {
        QPushButton simple(QStringLiteral("Abc"));
        const int texte = simple.fontMetrics().horizontalAdvance(QStringLiteral("Abc"));
        QCOMPARE(LargeurBoutonNecessaire(&simple), texte + 12);
        QPushButton image(QIcon(QPixmap(16, 16)), QStringLiteral("Abc"));
        QCOMPARE(LargeurBoutonNecessaire(&image), texte + 32);
        QToolButton menu;
        menu.setText(QStringLiteral("Abc"));
        menu.setPopupMode(QToolButton::MenuButtonPopup);
        QCOMPARE(LargeurBoutonNecessaire(&menu), menu.fontMetrics().horizontalAdvance(QStringLiteral("Abc")) + 28);
    }

    // Every kind of text is read, with its context; data and Arabic texts pass.
    void traduction()
    {
        TFenetre f;
        auto *l = new QVBoxLayout(&f.w);
        l->addWidget(new QLabel(QStringLiteral("حفظ"), &f.w));
        l->addWidget(new QLabel(QStringLiteral("Enregistrer"), &f.w));
        auto *c = new QComboBox(&f.w);
        c->addItems({QStringLiteral("B08"), QStringLiteral("Tous")});
        l->addWidget(c);
        auto *t = new QTabWidget(&f.w);
        t->addTab(new QWidget, QStringLiteral("Séchoir"));
        l->addWidget(t);
        auto *m = new QStandardItemModel(1, 2, &f.w);
        m->setHorizontalHeaderLabels({QStringLiteral("Produit"), QStringLiteral("الكمية")});
        m->setItem(0, 0, new QStandardItem(QStringLiteral("B12")));
        m->setItem(0, 1, new QStandardItem(QStringLiteral("Brouillon")));
        auto *v = new QTreeView(&f.w);
        v->setModel(m);
        l->addWidget(v);
        f.w.show();
        TJournalAutoTest j;
        VerifierTraduction(&f.w, QStringLiteral("E"), j);
        QStringList lignes = j.Textes();
        lignes.sort();
        QCOMPARE(lignes, (QStringList{QStringLiteral("NON TRADUIT [E/colonne] Produit"), QStringLiteral("NON TRADUIT [E/onglet] Séchoir"),
                                      QStringLiteral("NON TRADUIT [E/valeur الكمية] Brouillon"), QStringLiteral("NON TRADUIT [E] Enregistrer"),
                                      QStringLiteral("NON TRADUIT [E] Tous")}));
        QCOMPARE(j.Echecs(), 0);
    }

    // In Arabic: a grid reports only its columns of the program's own texts left as they
    // are in French; what users typed, excluded controls and data labels never count.
    void traductionDonnees()
    {
        DefinirLangue(QStringLiteral("AR"));
        auto francais = qScopeGuard([] { DefinirLangue(QStringLiteral("FR")); });
        TFenetre f;
        auto *l = new QVBoxLayout(&f.w);
        auto *langue = new QPushButton(QStringLiteral("Français"), &f.w); // a language's own name
        NePasTraduire(langue);
        l->addWidget(langue);
        auto *nom = new QLabel(QStringLiteral("Chef de quart Benali"), &f.w);
        nom->setProperty("donnee", true);
        l->addWidget(nom);
        const QStringList champs = {"jour", "statut", "code", "destination", "modifs", "ancien"};
        const QVector<QMetaType> types(6, QMetaType(QMetaType::QString));
        QVector<QVariant> ligne = {QString(), QStringLiteral("Brouillon"), QStringLiteral("Zorglub inconnu"),
                                   QStringLiteral("Chantier Cité 300 logements"), QStringLiteral("Statut : Brouillon"),
                                   QStringLiteral("vendredi 18/12/2026")};
        QVector<QMetaType> typesDate = types;
        typesDate[0] = QMetaType(QMetaType::QDate);
        ligne[0] = QDate(2026, 12, 18);
        auto *vue = CreerGrille(&f.w);
        l->addWidget(vue->Grille());
        vue->Modele()->Charger(TJeuDonnees(champs, typesDate, {ligne}));
        PreparerColonnes(vue, {"jour|Date", "statut|Statut||T", "code|Action||T", "destination|Destination",
                               "modifs|Modifications", "ancien|Date"});
        vue->Modele()->DefinirMotifDate(QStringLiteral("jour"), QStringLiteral("dddd dd/MM/yyyy"));
        // A display that translates around the data / one that leaves its French names.
        vue->Modele()->DefinirAffichage(QStringLiteral("modifs"), [](QString t) {
            return t.replace(QStringLiteral("Statut"), Traduire(QStringLiteral("Statut")));
        });
        vue->Modele()->DefinirAffichage(QStringLiteral("ancien"), [](const QString &t) { return t; });
        f.w.show();
        QCOMPARE(vue->Modele()->Texte(0, 0), QStringLiteral("الجمعة 18/12/2026"));
        TJournalAutoTest j;
        VerifierTraduction(&f.w, QStringLiteral("E"), j);
        QStringList lignes = j.Textes();
        lignes.sort();
        QCOMPARE(lignes, (QStringList{QStringLiteral("NON TRADUIT [E/valeur %1] Zorglub inconnu").arg(Traduire(QStringLiteral("Action"))),
                                      QStringLiteral("NON TRADUIT [E/valeur %1] vendredi 18/12/2026").arg(Traduire(QStringLiteral("Date")))}));
    }

    // The picture and its map: visible controls only, positions relative to the window.
    void capture()
    {
        QTemporaryDir dossier;
        TFenetre f;
        auto *b = new QPushButton(QStringLiteral("Valider"), &f.w);
        b->setObjectName(QStringLiteral("B_Valider"));
        b->setGeometry(20, 30, 100, 28);
        auto *cache = new QLabel(QStringLiteral("caché"), &f.w);
        cache->hide();
        auto *dehors = new QLabel(QStringLiteral("dehors"), &f.w);
        dehors->setGeometry(400, 400, 50, 20);
        f.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.w));
        TJournalAutoTest j;
        const QString png = dossier.filePath(QStringLiteral("p_capture_01_Essai.png"));
        QVERIFY(CapturerFenetre(&f.w, png, j));
        QImage image(png);
        QCOMPARE(image.size(), f.w.size() * f.w.devicePixelRatio());
        QFile json(dossier.filePath(QStringLiteral("p_capture_01_Essai.json")));
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonArray carte = QJsonDocument::fromJson(json.readAll()).array();
        QCOMPARE(carte.size(), 1);
        const QJsonObject o = carte.at(0).toObject();
        QCOMPARE(o.value(QStringLiteral("n")).toString(), QStringLiteral("B_Valider"));
        QCOMPARE(o.value(QStringLiteral("c")).toString(), QStringLiteral("QPushButton"));
        QCOMPARE(o.value(QStringLiteral("t")).toString(), QStringLiteral("Valider"));
        QCOMPARE(o.value(QStringLiteral("x")).toInt(), 20);
        QCOMPARE(o.value(QStringLiteral("y")).toInt(), 30);
        QCOMPARE(o.value(QStringLiteral("w")).toInt(), 100);
        QCOMPARE(o.value(QStringLiteral("h")).toInt(), 28);
    }
};

QTEST_MAIN(TestVerificationsEcran)
#include "test_verifications_ecran.moc"
