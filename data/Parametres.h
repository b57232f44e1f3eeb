#pragma once
// Positional parameters of client SQL: ":p0", ":p1"... (any name) become "$1", "$2"...
// in order of first use; a name used twice is one parameter. "::" casts, string
// literals, dollar-quoted bodies, quoted identifiers and comments are left alone.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

struct TSqlTraduit {
    QByteArray texte;   // statement as sent to the server (UTF-8)
    int nbParametres = 0;
};

TSqlTraduit TraduireParametres(const QString &sql);

// Text sent for one value (all parameters travel untyped so that the server resolves
// them from context): nullopt for Null/empty, integers and 64-bit integers as digits,
// floats with a dot (an empty text is an empty text, not Null), date-times ISO, Booleans "true"/"false", anything else as text.
std::optional<QByteArray> TexteParametre(const QVariant &v);

// Values of a statement's parameters as libpq takes them (each pointer into its text, Null
// as nullptr); throws EOrmizan when their count is not the statement's.
struct TValeursPg {
    QVector<std::optional<QByteArray>> textes;
    QVector<const char *> valeurs;
};
TValeursPg ValeursParametres(const TSqlTraduit &sql, const QVariantList &params);
