#include "selftest/journal/ParametresAutoTest.h"

#include <QRegularExpression>

namespace {

// The argument names switch `nom`: its value after '=' in `valeur` (null when none).
bool EstCommutateur(const QString &argument, const QString &nom, QString &valeur)
{
    if (argument.size() < 2 || (argument.at(0) != QLatin1Char('-') && argument.at(0) != QLatin1Char('/')))
        return false;
    const QString corps = argument.mid(1);
    const qsizetype egal = corps.indexOf(QLatin1Char('='));
    const QString nomArgument = egal < 0 ? corps : corps.left(egal);
    if (nomArgument.compare(nom, Qt::CaseInsensitive) != 0)
        return false;
    valeur = egal < 0 ? QString() : corps.mid(egal + 1);
    return true;
}

bool EstUnCommutateur(const QString &argument)
{
    return argument.size() >= 2 && (argument.at(0) == QLatin1Char('-') || argument.at(0) == QLatin1Char('/'));
}

} // namespace

QString ParametreAutoTest(const QStringList &arguments, const QString &nom, const QString &defaut)
{
    for (int i = 1; i < arguments.size(); ++i) {
        QString valeur;
        if (!EstCommutateur(arguments.at(i), nom, valeur))
            continue;
        if (!valeur.isNull())
            return valeur.isEmpty() ? defaut : valeur;
        if (i + 1 < arguments.size() && !EstUnCommutateur(arguments.at(i + 1)))
            return arguments.at(i + 1);
        return defaut;
    }
    return defaut;
}

bool CommutateurAutoTest(const QStringList &arguments, const QString &nom)
{
    for (int i = 1; i < arguments.size(); ++i) {
        QString valeur;
        if (EstCommutateur(arguments.at(i), nom, valeur))
            return true;
    }
    return false;
}

bool EstBaseProduction(const QString &base) { return base.trimmed().compare(QLatin1String("ORMIZAN"), Qt::CaseInsensitive) == 0; }

int ScenarioSeul(const QString &valeur)
{
    static const QStringList noms = {QStringLiteral("coupure"), QStringLiteral("archive"), QStringLiteral("maj"),
                                     QStringLiteral("langue"), QStringLiteral("guide")};
    static const int numeros[] = {8, 9, 5, 7, 6};
    for (int i = 0; i < noms.size(); ++i)
        if (noms.at(i).compare(valeur.trimmed(), Qt::CaseInsensitive) == 0)
            return numeros[i];
    return 0;
}

bool TexteEnFrancais(const QString &texte)
{
    static const QRegularExpression mots(QStringLiteral(
        "(\\w*_\\w*|QUELTA|ORMIZAN|B08|B12|PDF|PostgreSQL|SQL|admin|xlsx|pdf|Excel|test|Test|chef|four|dir|"
        "Chef de poste test|Opérateur four test|Direction test|Administrateur)"));
    static const QRegularExpression latin(QStringLiteral("[A-Za-zÀ-ÿ]{3,}"));
    QString reste = texte;
    reste.remove(mots);
    return reste.contains(latin);
}

QString NomCaptureVerification(const QString &nom)
{
    QString n = nom;
    n.remove(QLatin1Char('\r'));
    n.remove(QLatin1Char('\''));
    n.remove(QChar(0x2019));
    n.replace(QLatin1Char('\n'), QLatin1Char('_'));
    n.replace(QLatin1Char(' '), QLatin1Char('_'));
    n.replace(QLatin1Char('/'), QLatin1Char('_'));
    return n;
}

QString NomFichierCapture(const QString &nom)
{
    QString n = nom;
    for (const QChar c : QStringLiteral(":*?\"<>|\\/"))
        n.replace(c, QLatin1Char('_'));
    return n;
}

QString CheminCapture(const QString &prefixe, int numero, const QString &nom)
{
    return prefixe + QStringLiteral("_capture_%1_").arg(numero, 2, 10, QLatin1Char('0')) + NomFichierCapture(nom)
           + QStringLiteral(".png");
}

QString ChaineJson(const QString &texte)
{
    QString s = QStringLiteral("\"");
    for (const QChar c : texte) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('"'))
            s += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\\'))
            s += QStringLiteral("\\\\");
        else if (u < 32 || u > 127)
            s += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            s += c;
    }
    return s + QLatin1Char('"');
}
