#include "core/Formats.h"
#include "base/U_Langue.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTime>
#include <cmath>

TGenreValeur GenreDeType(const QMetaType &type)
{
    switch (type.id()) {
    case QMetaType::Bool: return TGenreValeur::Booleen;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float: return TGenreValeur::Nombre;
    case QMetaType::QDate: return TGenreValeur::Date;
    case QMetaType::QDateTime: return TGenreValeur::DateHeure;
    case QMetaType::QTime: return TGenreValeur::Heure;
    default: return TGenreValeur::Texte;
    }
}

TSpecColonne LireSpecColonne(const QString &definition)
{
    const QStringList p = definition.split(QLatin1Char('|'));
    TSpecColonne s;
    s.Champ = p.value(0).trimmed();
    s.Titre = p.value(1);
    s.Format = p.value(2).trimmed().toUpper();
    const QString flags = p.value(3).toUpper();
    for (int i = 0; i < flags.size(); ++i) {
        const QChar c = flags.at(i);
        if (c == QLatin1Char('T'))
            s.Traduire = true;
        else if (c == QLatin1Char('G'))
            s.Groupe = true;
        else if (c == QLatin1Char('S'))
            s.Resumes.append(TResume::Somme);
        else if (c == QLatin1Char('M'))
            s.Resumes.append(TResume::Moyenne);
        else if (c == QLatin1Char('C'))
            s.Resumes.append(TResume::Compte);
        else if (c == QLatin1Char('L') && i + 1 < flags.size() && flags.at(i + 1) == QLatin1Char('=')) {
            int j = i + 2;
            QString chiffres;
            while (j < flags.size() && flags.at(j).isDigit() && chiffres.size() < 4)
                chiffres += flags.at(j++);
            s.LargeurMin = chiffres.toInt();
            i = j - 1;
        }
    }
    return s;
}

bool EstChampIdentifiant(const QString &nom)
{
    static const QSet<QString> noms = {
        "id", "ligne", "four", "sechoir", "numero", "ligne_associee", "ordre", "dossier_id",
        "enregistrement_id", "nb_reouvertures", "rotation_code", "equipe", "poste", "poste_code", "produit",
        "produit_l1", "produit_l2", "code", "type", "niveau", "action", "statut", "statut_libelle",
        "equipe_matin", "equipe_apres_midi", "equipe_nuit", "equipe_repos", "matin", "apres_midi", "nuit",
        "repos", "role_libelle", "login", "section"};
    return noms.contains(nom.trimmed().toLower());
}

QString MasqueNombre(const QString &code)
{
    if (code == QLatin1String("N0"))
        return QStringLiteral("#,##0");
    if (code == QLatin1String("N2"))
        return QStringLiteral("#,##0.00");
    if (code == QLatin1String("N3"))
        return QStringLiteral("#,##0.000");
    if (code == QLatin1String("N4"))
        return QStringLiteral("#,##0.0000");
    if (code == QLatin1String("P"))
        return QStringLiteral("0.000 %");
    return QStringLiteral("0.###");
}

QString MasqueResume(TResume resume, const QString &code)
{
    if (resume == TResume::Compte || code == QLatin1String("N0"))
        return QStringLiteral("#,##0");
    if (code == QLatin1String("N3"))
        return QStringLiteral("#,##0.000");
    if (code == QLatin1String("P"))
        return QStringLiteral("0.000 %");
    return QStringLiteral("#,##0.00");
}

namespace {
TSeparateursNombres &SeparateursImposes()
{
    static TSeparateursNombres s;
    return s;
}
} // namespace

TSeparateursNombres SeparateursNombres()
{
    if (!SeparateursImposes().Decimale.isEmpty())
        return SeparateursImposes();
    // (the default locale: the workstation's, unless the program chose another)
    const QLocale poste;
    if (poste.language() == QLocale::C)
        return TSeparateursNombres{QStringLiteral(","), QString(QChar(0x00A0))};
    return TSeparateursNombres{poste.decimalPoint(), poste.groupSeparator()};
}

QLocale LocaleNombres()
{
    const QLocale poste;
    return poste.language() == QLocale::C ? QLocale(QLocale::French, QLocale::France) : poste;
}

void DefinirSeparateursNombres(const TSeparateursNombres &separateurs) { SeparateursImposes() = separateurs; }

QString TexteNombre(double valeur, int decimales)
{
    const int d = qBound(0, decimales, 10);
    return FormaterMasque(valeur, d == 0 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.") + QString(d, QLatin1Char('0')));
}

QString FormaterMasque(double valeur, const QString &masque)
{
    // Split the mask: integer part, decimals, literal suffix.
    int i = 0;
    bool milliers = false;
    while (i < masque.size() && QStringLiteral("#0,").contains(masque.at(i))) {
        milliers = milliers || masque.at(i) == QLatin1Char(',');
        ++i;
    }
    int fixes = 0, optionnelles = 0;
    if (i < masque.size() && masque.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < masque.size() && (masque.at(i) == QLatin1Char('0') || masque.at(i) == QLatin1Char('#'))) {
            if (masque.at(i) == QLatin1Char('0'))
                ++fixes;
            else
                ++optionnelles;
            ++i;
        }
    }
    const QString suffixe = masque.mid(i);
    const int decimales = fixes + optionnelles;

    if (!std::isfinite(valeur))
        return QString();
    QString t = QString::number(std::fabs(valeur), 'f', decimales);
    const bool negatif = valeur < 0 && t.contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString entier = t.section(QLatin1Char('.'), 0, 0);
    QString fraction = t.section(QLatin1Char('.'), 1);
    while (fraction.size() > fixes && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    const TSeparateursNombres separateurs = SeparateursNombres();
    if (milliers)
        for (int pos = entier.size() - 3; pos > 0; pos -= 3)
            entier.insert(pos, separateurs.Milliers);
    QString r = negatif ? QStringLiteral("-") : QString();
    r += entier;
    if (!fraction.isEmpty())
        r += separateurs.Decimale + fraction;
    return r + suffixe;
}

bool DateAvecHeure(TGenreValeur genre, const QString &code)
{
    return genre == TGenreValeur::Heure || code == QLatin1String("DT") || code == QLatin1String("H");
}

QString MotifDate(TGenreValeur genre, const QString &code)
{
    if (code == QLatin1String("DT"))
        return QStringLiteral("dd/MM/yyyy HH:mm");
    if (code == QLatin1String("H") || (genre == TGenreValeur::Heure && code != QLatin1String("D")))
        return QStringLiteral("HH:mm");
    return QStringLiteral("dd/MM/yyyy");
}

namespace {
QString TexteDate(const QVariant &v, TGenreValeur genre, const QString &code)
{
    const QString motif = MotifDate(genre, code);
    // The patterns name no zone: a date or a time is written from a UTC moment, which the
    // C library is never asked about (local time would be, for every cell).
    switch (v.typeId()) {
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC).toString(motif);
    case QMetaType::QTime: return QDateTime(QDate(2000, 1, 1), v.toTime(), Qt::UTC).toString(motif);
    default: return v.toDateTime().toString(motif);
    }
}

QString TexteNombreBrut(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return FormaterMasque(v.toDouble(), QStringLiteral("0.##########"));
    return v.toString();
}
} // namespace

QString TexteValeur(const QVariant &valeur, TGenreValeur genre, const QString &code, bool identifiant,
                    bool traduire)
{
    if (valeur.isNull())
        return QString();
    QString t;
    switch (genre) {
    case TGenreValeur::Booleen:
        t = Traduire(valeur.toBool() ? QStringLiteral("Oui") : QStringLiteral("Non"));
        break;
    case TGenreValeur::Date:
    case TGenreValeur::DateHeure:
    case TGenreValeur::Heure: t = TexteDate(valeur, genre, code); break;
    case TGenreValeur::Nombre:
        if (identifiant && MasqueNombre(code) == QLatin1String("0.###"))
            t = TexteNombreBrut(valeur);
        else
            t = FormaterMasque(valeur.toDouble(), MasqueNombre(code));
        break;
    case TGenreValeur::Texte: t = valeur.toString(); break;
    }
    return traduire ? Traduire(t) : t;
}

QString TexteResume(const QVariant &valeur, TResume resume, const QString &code)
{
    if (valeur.isNull() || !valeur.isValid())
        return QString();
    return FormaterMasque(valeur.toDouble(), MasqueResume(resume, code));
}

QString NomResume(TResume resume)
{
    switch (resume) {
    case TResume::Somme: return QStringLiteral("Somme");
    case TResume::Moyenne: return QStringLiteral("Moyenne");
    case TResume::Compte: return QStringLiteral("Nombre");
    }
    return QString();
}
