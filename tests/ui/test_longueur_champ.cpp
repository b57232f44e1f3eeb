// Text fields stopping at their column's length: typed, pasted and initial texts of the
// input dialog's one-line and multi-line fields never go past the limit.
#include "ui/Dialogue.h"
#include "ui/LongueurChamp.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {
// Text of a field, whichever its kind.
QString TexteDe(QWidget *e)
{
    if (auto *l = qobject_cast<QLineEdit *>(e))
        return l->text();
    return static_cast<QPlainTextEdit *>(e)->toPlainText();
}
} // namespace

class TestLongueurChamp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saisiesAuDela_data()
    {
        QTest::addColumn<int>("genre");
        QTest::addColumn<int>("longueur");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("tape");   // typed at the end
        QTest::addColumn<QString>("colle");  // then pasted at the start
        QTest::addColumn<QString>("attendu");
        QTest::newRow("ligne : frappe") << int(gcTexte) << 5 << "" << "abcdefgh" << "" << "abcde";
        QTest::newRow("ligne : collage") << int(gcTexte) << 5 << "abc" << "" << "XYZW" << "XYabc";
        QTest::newRow("ligne : texte initial") << int(gcTexte) << 4 << "abcdef" << "" << "" << "abcd";
        QTest::newRow("mot de passe") << int(gcMotDePasse) << 3 << "" << "secret" << "" << "sec";
        QTest::newRow("mémo : frappe") << int(gcMemo) << 5 << "" << "abcdefgh" << "" << "abcde";
        QTest::newRow("mémo : collage au début") << int(gcMemo) << 6 << "abc" << "" << "WXYZ" << "WXYabc";
        QTest::newRow("mémo : texte initial") << int(gcMemo) << 4 << "abcdef" << "" << "" << "abcd";
        QTest::newRow("mémo : retours à la ligne comptés") << int(gcMemo) << 5 << "" << "ab\ncd\nef" << "" << "ab\ncd";
        QTest::newRow("mémo : sans limite") << int(gcMemo) << 0 << "abc" << "defgh" << "" << "abcdefgh";
        QTest::newRow("ligne : à la limite") << int(gcTexte) << 3 << "" << "abc" << "" << "abc";
    }
    void saisiesAuDela()
    {
        QFETCH(int, genre);
        QFETCH(int, longueur);
        QFETCH(QString, initial);
        QFETCH(QString, tape);
        QFETCH(QString, colle);
        QFETCH(QString, attendu);
        const QVector<TChamp> champs{
            Limite(Champ(QStringLiteral("Texte"), TGenreChamp(genre), initial.isEmpty() ? QVariant() : QVariant(initial)),
                   longueur)};
        TDialogueForm f(QStringLiteral("Essai"), champs, QString(), 420);
        f.show();
        QWidget *e = f.Editeurs.at(0);
        QCOMPARE(LongueurMax(e), longueur);
        e->setFocus();
        if (auto *l = qobject_cast<QLineEdit *>(e))
            l->end(false);
        else
            static_cast<QPlainTextEdit *>(e)->moveCursor(QTextCursor::End);
        for (const QChar c : tape) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(e, Qt::Key_Return);
            else
                QTest::keyClicks(e, QString(c));
        }
        if (!colle.isEmpty()) {
            QApplication::clipboard()->setText(colle);
            if (auto *l = qobject_cast<QLineEdit *>(e)) {
                l->home(false);
                l->paste();
            } else {
                auto *m = static_cast<QPlainTextEdit *>(e);
                m->moveCursor(QTextCursor::Start);
                m->paste();
            }
        }
        QCOMPARE(TexteDe(e), attendu);
        f.Valider();
        QCOMPARE(f.Champs.at(0).Valeur.toString(), attendu);
    }
};

QTEST_MAIN(TestLongueurChamp)
#include "test_longueur_champ.moc"
