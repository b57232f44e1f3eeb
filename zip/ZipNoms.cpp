#include "zip/ZipNoms.h"

#include <QStringList>

namespace {

// Characters of code page 437 for the bytes 0x80 to 0xFF (the lower half is ASCII).
const char16_t CP437_HAUT[] =
    u"\u00C7\u00FC\u00E9\u00E2\u00E4\u00E0\u00E5\u00E7\u00EA\u00EB\u00E8\u00EF\u00EE\u00EC\u00C4\u00C5"
    u"\u00C9\u00E6\u00C6\u00F4\u00F6\u00F2\u00FB\u00F9\u00FF\u00D6\u00DC\u00A2\u00A3\u00A5\u20A7\u0192"
    u"\u00E1\u00ED\u00F3\u00FA\u00F1\u00D1\u00AA\u00BA\u00BF\u2310\u00AC\u00BD\u00BC\u00A1\u00AB\u00BB"
    u"\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563\u2551\u2557\u255D\u255C\u255B\u2510"
    u"\u2514\u2534\u252C\u251C\u2500\u253C\u255E\u255F\u255A\u2554\u2569\u2566\u2560\u2550\u256C\u2567"
    u"\u2568\u2564\u2565\u2559\u2558\u2552\u2553\u256B\u256A\u2518\u250C\u2588\u2584\u258C\u2590\u2580"
    u"\u03B1\u00DF\u0393\u03C0\u03A3\u03C3\u00B5\u03C4\u03A6\u0398\u03A9\u03B4\u221E\u03C6\u03B5\u2229"
    u"\u2261\u00B1\u2265\u2264\u2320\u2321\u00F7\u2248\u00B0\u2219\u00B7\u221A\u207F\u00B2\u25A0\u00A0";
static_assert(sizeof(CP437_HAUT) / sizeof(char16_t) == 129);

} // namespace

QString NomDepuisOctets(const QByteArray &octets, bool utf8)
{
    if (utf8)
        return QString::fromUtf8(octets);
    QString nom;
    nom.reserve(octets.size());
    for (char c : octets) {
        const quint8 o = quint8(c);
        nom.append(o < 0x80 ? QChar(o) : QChar(CP437_HAUT[o - 0x80]));
    }
    return nom;
}

QString NomFichierSansDossier(const QString &nom)
{
    const qsizetype coupure = qMax(nom.lastIndexOf(QLatin1Char('/')), nom.lastIndexOf(QLatin1Char('\\')));
    const QString fichier = nom.mid(coupure + 1);
    if (fichier.isEmpty() || fichier == QLatin1String(".") || fichier == QLatin1String("..")
        || fichier.contains(QChar(0)))
        return QString();
#ifdef Q_OS_WIN
    // "C:nom" would name a file of another drive's current folder.
    if (fichier.contains(QLatin1Char(':')))
        return QString();
#endif
    return fichier;
}

bool NomHorsDossier(const QString &nom)
{
    const QString unifie = QString(nom).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (unifie.startsWith(QLatin1Char('/')) || (unifie.size() >= 2 && unifie.at(1) == QLatin1Char(':')))
        return true;
    return unifie.split(QLatin1Char('/')).contains(QLatin1String(".."));
}
