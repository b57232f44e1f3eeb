#include "ui/U_Langue.h"

namespace {
QString langue = QStringLiteral("FR");
}

QString LangueCourante() { return langue; }

void ChoisirLangue(const QString &code)
{
    const QString c = code.trimmed().toUpper();
    langue = (c == QLatin1String("AR") || c == QLatin1String("FA")) ? c : QStringLiteral("FR");
}

// The dictionary arrives with the translation work; until then texts show as written.
QString Traduire(const QString &texte) { return texte; }
