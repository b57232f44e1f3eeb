// Text side of the translator: the table, the dictionary, the phrase list, the cache
// and the reverse dictionary. QtCore only.
#include "base/U_Langue.h"
#include "base/TraductionTable.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>

namespace {

constexpr int LIMITE_CACHE = 20000;
constexpr int LIMITE_INVERSE = 60000;
constexpr QChar ESPACE_INSECABLE(0x00A0);

// Everything the translator knows, built once at first use.
struct TTraducteur {
    QMutex verrou;
    QString langue = QStringLiteral("FR");
    bool construit = false;
    QString tableImposee; // test/start-up table replacing the resources
    QHash<QString, QString> dictionnaire;
    QVector<QPair<QString, QString>> phrases; // longest French side first
    QHash<QString, QString> cache;
    QHash<QString, QString> inverse;
    QString texteGroupement;
    QString texteVide;
};

TTraducteur &T()
{
    static TTraducteur t;
    return t;
}

// Reads one resource file as text; a missing file gives an empty text.
QString LireRessource(const QString &chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Builds the dictionary and the phrase list (caller holds the lock).
void Construire(TTraducteur &t)
{
    if (t.construit)
        return;
    QString texte = t.tableImposee;
    if (texte.isEmpty())
        texte = LireRessource(QStringLiteral(":/traduction/table_ar.txt")) + QLatin1Char('\n')
                + LireRessource(QStringLiteral(":/traduction/table_ar_programme.txt"));
    t.dictionnaire = LireTableTraduction(texte);
    AjouterJoursEtMois(t.dictionnaire);
    // The grid's two standard texts, unless the table gives its own.
    t.dictionnaire.insert(QStringLiteral("Glissez un en-tête de colonne ici pour regrouper par cette colonne"),
                          t.dictionnaire.value(QStringLiteral("Glissez un en-tête de colonne ici pour regrouper par cette colonne"),
                                               QStringLiteral("اسحب عنوان عمود إلى هنا للتجميع حسب هذا العمود")));
    t.dictionnaire.insert(QStringLiteral("<Aucune donnée>"),
                          t.dictionnaire.value(QStringLiteral("<Aucune donnée>"), QStringLiteral("<لا توجد بيانات>")));
    t.phrases = ListePhrases(t.dictionnaire);
    t.construit = true;
}

// Dictionary/phrase lookup of a text (no-break spaces already replaced), with the cache.
QString Rechercher(TTraducteur &t, const QString &texte)
{
    Construire(t);
    auto c = t.cache.constFind(texte);
    if (c != t.cache.constEnd())
        return c.value();
    QString r;
    const QString nu = texte.trimmed();
    auto d = t.dictionnaire.constFind(nu);
    if (d != t.dictionnaire.constEnd()) {
        r = d.value();
        if (texte.startsWith(QLatin1Char(' ')))
            r.prepend(QLatin1Char(' '));
        if (texte.endsWith(QLatin1Char(' ')))
            r.append(QLatin1Char(' '));
    } else {
        r = RemplacerPhrases(texte, t.phrases);
    }
    if (t.cache.size() > LIMITE_CACHE)
        t.cache.clear();
    t.cache.insert(texte, r);
    return r;
}

void RetenirSource(TTraducteur &t, const QString &resultat, const QString &source)
{
    if (resultat != source && t.inverse.size() < LIMITE_INVERSE)
        t.inverse.insert(resultat, source);
}

QString EspacesDebut(const QString &s)
{
    int i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.left(i);
}

QString EspacesFin(const QString &s)
{
    int i = s.size();
    while (i > 0 && s.at(i - 1).isSpace())
        --i;
    return s.mid(i);
}

// Translation of a text for a given language (caller holds the lock).
QString TraduireSous(TTraducteur &t, const QString &texte)
{
    if (t.langue == QLatin1String("FR") || texte.isEmpty())
        return texte;
    QString source = texte;
    source.replace(ESPACE_INSECABLE, QLatin1Char(' '));
    if (ContientArabe(source))
        return texte;
    const QString trouve = Rechercher(t, source);
    QString r;
    if (t.langue == QLatin1String("AR"))
        r = trouve;
    else if (trouve != source && ContientArabe(trouve))
        r = EspacesDebut(source) + source.trimmed() + QStringLiteral(" / ") + trouve.trimmed() + EspacesFin(source);
    else
        r = texte;
    RetenirSource(t, r, texte);
    return r;
}

// A Delphi-style format ("%s", "%d", "%.2f", "%%") filled with the values in order.
QString Remplir(const QString &format, const QVariantList &valeurs)
{
    QString r;
    r.reserve(format.size() + 16);
    int v = 0;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            r += c;
            continue;
        }
        if (format.at(i + 1) == QLatin1Char('%')) {
            r += QLatin1Char('%');
            ++i;
            continue;
        }
        int j = i + 1;
        int precision = -1;
        while (j < format.size() && (format.at(j).isDigit() || format.at(j) == QLatin1Char('-')))
            ++j;
        if (j < format.size() && format.at(j) == QLatin1Char('.')) {
            int k = j + 1;
            while (k < format.size() && format.at(k).isDigit())
                ++k;
            precision = format.mid(j + 1, k - j - 1).toInt();
            j = k;
        }
        if (j >= format.size()) {
            r += format.mid(i);
            break;
        }
        const QChar type = format.at(j).toLower();
        if (QStringLiteral("sdufgenx").contains(type)) {
            const QVariant val = v < valeurs.size() ? valeurs.at(v) : QVariant();
            ++v;
            if ((type == QLatin1Char('f') || type == QLatin1Char('n')) && val.canConvert<double>())
                r += QString::number(val.toDouble(), 'f', precision < 0 ? 2 : precision);
            else if (type == QLatin1Char('x'))
                r += QString::number(val.toLongLong(), 16).toUpper();
            else
                r += val.toString();
            i = j;
        } else {
            r += c;
        }
    }
    return r;
}

} // namespace

// ------------------------------------------------------------------ table parsing

QHash<QString, QString> LireTableTraduction(const QString &texte)
{
    QHash<QString, QString> d;
    const QStringList lignes = texte.split(QLatin1Char('\n'));
    for (QString ligne : lignes) {
        if (ligne.endsWith(QLatin1Char('\r')))
            ligne.chop(1);
        const QString nue = ligne.trimmed();
        if (nue.isEmpty() || nue.startsWith(QLatin1Char('#')))
            continue;
        int sep = -1;
        if (ligne.contains(QLatin1String("*."))) {
            const int premier = ligne.indexOf(QLatin1Char('|'));
            sep = premier < 0 ? -1 : ligne.indexOf(QLatin1Char('|'), premier + 1);
        } else {
            sep = ligne.lastIndexOf(QLatin1Char('|'));
        }
        if (sep < 0)
            continue;
        const QString fr = ligne.left(sep).trimmed();
        const QString ar = ligne.mid(sep + 1).trimmed();
        if (fr.isEmpty() || ar.isEmpty())
            continue;
        d.insert(fr, ar);
    }
    return d;
}

void AjouterJoursEtMois(QHash<QString, QString> &dictionnaire)
{
    static const char *const noms[][2] = {
        {"dimanche", "الأحد"},    {"lundi", "الإثنين"},    {"mardi", "الثلاثاء"},   {"mercredi", "الأربعاء"},
        {"jeudi", "الخميس"},      {"vendredi", "الجمعة"},  {"samedi", "السبت"},     {"janvier", "جانفي"},
        {"février", "فيفري"},     {"mars", "مارس"},        {"avril", "أفريل"},      {"mai", "ماي"},
        {"juin", "جوان"},         {"juillet", "جويلية"},   {"août", "أوت"},         {"septembre", "سبتمبر"},
        {"octobre", "أكتوبر"},    {"novembre", "نوفمبر"},  {"décembre", "ديسمبر"},
    };
    for (const auto &n : noms)
        dictionnaire.insert(QString::fromUtf8(n[0]), QString::fromUtf8(n[1]));
}

QVector<QPair<QString, QString>> ListePhrases(const QHash<QString, QString> &dictionnaire)
{
    QVector<QPair<QString, QString>> p;
    for (auto it = dictionnaire.constBegin(); it != dictionnaire.constEnd(); ++it)
        if (it.key().size() > 2)
            p.append({it.key(), it.value()});
    // Longest first; equal lengths in a fixed order so results never depend on hashing.
    std::sort(p.begin(), p.end(), [](const auto &a, const auto &b) {
        return a.first.size() != b.first.size() ? a.first.size() > b.first.size() : a.first < b.first;
    });
    return p;
}

QString RemplacerPhrases(const QString &texte, const QVector<QPair<QString, QString>> &phrases)
{
    QString r = texte;
    for (const auto &[fr, ar] : phrases) {
        int i = r.indexOf(fr);
        if (i < 0)
            continue;
        const bool debutLettre = fr.front().isLetter();
        const bool finLettre = fr.back().isLetter();
        while (i >= 0) {
            const bool avantOk = !debutLettre || i == 0 || !r.at(i - 1).isLetter();
            const int fin = i + fr.size();
            const bool apresOk = !finLettre || fin >= r.size() || !r.at(fin).isLetter();
            if (avantOk && apresOk) {
                r.replace(i, fr.size(), ar);
                i = r.indexOf(fr, i + ar.size());
            } else {
                i = r.indexOf(fr, i + 1);
            }
        }
    }
    return r;
}

// ------------------------------------------------------------------ public text API

bool ContientArabe(const QString &texte)
{
    for (const QChar c : texte)
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF)
            return true;
    return false;
}

QString LangueCourante()
{
    QMutexLocker l(&T().verrou);
    return T().langue;
}

namespace {
// Sets the language; the user's changes empty the cache, the temporary French of a
// screen build does not (the cache holds lookups, which do not depend on the language).
void PoserLangue(const QString &code, bool viderCache)
{
    const QString c = code.trimmed().toUpper();
    TTraducteur &t = T();
    QMutexLocker l(&t.verrou);
    t.langue = (c == QLatin1String("AR") || c == QLatin1String("FA")) ? c : QStringLiteral("FR");
    if (viderCache)
        t.cache.clear();
}
} // namespace

void DefinirLangue(const QString &code)
{
    PoserLangue(code, true);
    const QString groupement = Bilingue(QStringLiteral("Glissez un en-tête de colonne ici pour regrouper par cette colonne"),
                                        QStringLiteral("اسحب عنوان عمود إلى هنا للتجميع حسب هذا العمود"));
    const QString vide = Bilingue(QStringLiteral("<Aucune donnée>"), QStringLiteral("<لا توجد بيانات>"));
    QMutexLocker l(&T().verrou);
    T().texteGroupement = groupement;
    T().texteVide = vide;
}

void ChoisirLangue(const QString &code) { DefinirLangue(code); }

QString Traduire(const QString &texte)
{
    TTraducteur &t = T();
    QMutexLocker l(&t.verrou);
    return TraduireSous(t, texte);
}

QString TraduireSiConnu(const QString &texte)
{
    TTraducteur &t = T();
    QMutexLocker l(&t.verrou);
    if (t.langue == QLatin1String("FR") || texte.trimmed().isEmpty())
        return texte;
    Construire(t);
    QString source = texte;
    source.replace(ESPACE_INSECABLE, QLatin1Char(' '));
    if (!t.dictionnaire.contains(source.trimmed()))
        return texte;
    return TraduireSous(t, texte);
}

QString TraduireFormat(const QString &format, const QVariantList &valeurs)
{
    const QString francais = Remplir(format, valeurs);
    TTraducteur &t = T();
    QMutexLocker l(&t.verrou);
    if (t.langue == QLatin1String("FR") || format.isEmpty())
        return francais;
    QString source = format;
    source.replace(ESPACE_INSECABLE, QLatin1Char(' '));
    const QString traduit = ContientArabe(source) ? source : Rechercher(t, source);
    QString r;
    if (t.langue == QLatin1String("AR"))
        r = Remplir(traduit, valeurs);
    else if (traduit != source && ContientArabe(traduit))
        r = francais + QStringLiteral(" / ") + Remplir(traduit, valeurs);
    else
        r = francais;
    RetenirSource(t, r, francais);
    return r;
}

QString SelonLangue(const QString &francais, const QString &arabe)
{
    return LangueCourante() == QLatin1String("AR") ? arabe : francais;
}

QString Bilingue(const QString &francais, const QString &arabe)
{
    const QString l = LangueCourante();
    if (l == QLatin1String("AR"))
        return arabe;
    if (l == QLatin1String("FA"))
        return francais + QStringLiteral(" / ") + arabe;
    return francais;
}

QString TraductionArabe(const QString &francais)
{
    if (francais.isEmpty() || ContientArabe(francais))
        return {};
    QString source = francais;
    source.replace(ESPACE_INSECABLE, QLatin1Char(' '));
    TTraducteur &t = T();
    QMutexLocker l(&t.verrou);
    const QString r = Rechercher(t, source);
    return r != source && ContientArabe(r) ? r.trimmed() : QString();
}

QString SourceFrancaise(const QString &texte)
{
    TTraducteur &t = T();
    QMutexLocker l(&t.verrou);
    return t.inverse.value(texte, texte);
}

QString TexteGroupementGrille()
{
    QMutexLocker l(&T().verrou);
    if (T().texteGroupement.isEmpty())
        return QStringLiteral("Glissez un en-tête de colonne ici pour regrouper par cette colonne");
    return T().texteGroupement;
}

QString TexteGrilleVide()
{
    QMutexLocker l(&T().verrou);
    return T().texteVide.isEmpty() ? QStringLiteral("<Aucune donnée>") : T().texteVide;
}

void EnFrancais(const std::function<void()> &action)
{
    TEnFrancais francais;
    if (action)
        action();
}

TEnFrancais::TEnFrancais() : FLangue(LangueCourante())
{
    if (FLangue != QLatin1String("FR"))
        PoserLangue(QStringLiteral("FR"), false);
}

TEnFrancais::~TEnFrancais()
{
    if (FLangue != LangueCourante())
        PoserLangue(FLangue, false);
}

void DefinirTableTraduction(const QString &table)
{
    TTraducteur &t = T();
    QMutexLocker l(&t.verrou);
    t.tableImposee = table;
    t.construit = false;
    t.dictionnaire.clear();
    t.phrases.clear();
    t.cache.clear();
    t.inverse.clear();
}

int TailleCacheTraduction()
{
    QMutexLocker l(&T().verrou);
    return int(T().cache.size());
}

int TailleInverseTraduction()
{
    QMutexLocker l(&T().verrou);
    return int(T().inverse.size());
}

int TailleDictionnaireTraduction()
{
    TTraducteur &t = T();
    QMutexLocker l(&t.verrou);
    Construire(t);
    return int(t.dictionnaire.size());
}
