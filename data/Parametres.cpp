#include "data/Parametres.h"
#include "base/Erreurs.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>

namespace {
bool DebutIdent(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool SuiteIdent(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
} // namespace

TSqlTraduit TraduireParametres(const QString &sql)
{
    TSqlTraduit r;
    QString sortie;
    sortie.reserve(sql.size() + 8);
    QHash<QString, int> numeros;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copierJusqua = [&](qsizetype fin) {
        sortie += QStringView(sql).mid(i, fin - i);
        i = fin;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // literal or quoted identifier; a doubled quote stays inside
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            copierJusqua(qMin(n, j + 1));
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype fin = sql.indexOf(QLatin1Char('\n'), i);
            copierJusqua(fin < 0 ? n : fin);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype fin = sql.indexOf(QLatin1String("*/"), i + 2);
            copierJusqua(fin < 0 ? n : fin + 2);
        } else if (c == QLatin1Char('$')) {
            // dollar quoting: $tag$ ... $tag$
            qsizetype j = i + 1;
            while (j < n && SuiteIdent(sql.at(j)) && !(j == i + 1 && sql.at(j).isDigit()))
                ++j;
            if (j < n && sql.at(j) == QLatin1Char('$')) {
                const QString tag = sql.mid(i, j - i + 1);
                const qsizetype fin = sql.indexOf(tag, j + 1);
                copierJusqua(fin < 0 ? n : fin + tag.size());
            } else {
                copierJusqua(i + 1);
            }
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
                copierJusqua(i + 2);
            } else if (i + 1 < n && DebutIdent(sql.at(i + 1))) {
                qsizetype j = i + 1;
                while (j < n && SuiteIdent(sql.at(j)))
                    ++j;
                const QString nom = sql.mid(i + 1, j - i - 1).toLower();
                int no = numeros.value(nom, 0);
                if (!no) {
                    no = ++r.nbParametres;
                    numeros.insert(nom, no);
                }
                sortie += QLatin1Char('$') + QString::number(no);
                i = j;
            } else {
                copierJusqua(i + 1);
            }
        } else {
            copierJusqua(i + 1);
        }
    }
    r.texte = sortie.toUtf8();
    return r;
}

std::optional<QByteArray> TexteParametre(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QByteArray("true") : QByteArray("false");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
        return QByteArray::number(v.toLongLong());
    case QMetaType::ULongLong:
        return QByteArray::number(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QString:
        return QByteArray(v.toString().toUtf8().constData()); // '' stays an empty text, not Null
    default:
        return v.toString().toUtf8();
    }
}

TValeursPg ValeursParametres(const TSqlTraduit &sql, const QVariantList &params)
{
    if (sql.nbParametres != params.size())
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Nombre de paramètres incorrect (%1 attendus, %2 fournis)")
                                            .arg(sql.nbParametres)
                                            .arg(params.size()));
    TValeursPg v;
    v.textes.reserve(params.size());
    v.valeurs.reserve(params.size());
    for (const QVariant &p : params)
        v.textes << TexteParametre(p);
    for (const auto &x : v.textes)
        v.valeurs << (x ? x->constData() : nullptr);
    return v;
}
