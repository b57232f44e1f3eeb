#include "ui/LongueurChamp.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVariant>

namespace {
const char *const PROPRIETE = "ormizanLongueurMax";
} // namespace

void LimiterLongueur(QLineEdit *champ, int longueur)
{
    if (longueur > 0)
        champ->setMaxLength(longueur);
}

void LimiterLongueur(QPlainTextEdit *champ, int longueur)
{
    if (longueur <= 0)
        return;
    champ->setProperty(PROPRIETE, longueur);
    auto couper = [champ, longueur] {
        const int total = champ->document()->characterCount() - 1; // without the final paragraph mark
        if (total <= longueur)
            return;
        const int exces = total - longueur;
        QTextCursor c = champ->textCursor();
        const int fin = c.position();
        if (fin >= exces) { // what was just typed or pasted ends at the cursor
            c.setPosition(fin - exces);
            c.setPosition(fin, QTextCursor::KeepAnchor);
        } else {
            c.setPosition(longueur);
            c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        }
        c.removeSelectedText();
        champ->setTextCursor(c);
    };
    QObject::connect(champ, &QPlainTextEdit::textChanged, champ, couper);
    couper();
}

int LongueurMax(const QWidget *champ)
{
    if (auto *l = qobject_cast<const QLineEdit *>(champ))
        return l->maxLength() == 32767 ? 0 : l->maxLength(); // 32767: Qt's default, no limit set
    return champ ? champ->property(PROPRIETE).toInt() : 0;
}
