#pragma once
// Reads the first worksheet of an .xlsx file: cells with their text or number and
// number format, the rows' outline levels, and the attributes of one of its elements.
#include "../ui/LecteurZip.h"

#include <QMap>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>

// One cell of a sheet: its text (shared strings resolved) or number, and its number format.
struct TCellule {
    QString texte;
    bool nombre = false;
    double valeur = 0;
    QString format;
    int style = 0; // index of the cell's style (cellXfs)
};

struct TFeuille {
    QMap<QString, TCellule> cellules; // "B3" -> cell
    QMap<int, int> niveaux;           // row (1-based) -> outline level
    TCellule operator[](const QString &ref) const { return cellules.value(ref); }
    // Row (1-based) whose column A holds the text, 0 when none.
    int Ligne(const QString &texteA) const
    {
        for (auto it = cellules.cbegin(); it != cellules.cend(); ++it)
            if (it.key().startsWith(QLatin1Char('A')) && it->texte == texteA)
                return it.key().mid(1).toInt();
        return 0;
    }
};

inline TFeuille LireFeuille(const QString &fichier)
{
    const QMap<QString, QByteArray> zip = LireZip(fichier);
    QStringList chaines;
    for (QXmlStreamReader x(zip.value(QStringLiteral("xl/sharedStrings.xml"))); !x.atEnd();)
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("t"))
            chaines << x.readElementText();
    QMap<int, QString> formats = {{0, QStringLiteral("General")}};
    QVector<int> styles;
    bool xfs = false;
    for (QXmlStreamReader x(zip.value(QStringLiteral("xl/styles.xml"))); !x.atEnd();) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
            formats.insert(x.attributes().value("numFmtId").toInt(), x.attributes().value("formatCode").toString());
        if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
            xfs = true;
        if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
            xfs = false;
        if (xfs && x.isStartElement() && x.name() == QLatin1String("xf"))
            styles << x.attributes().value("numFmtId").toInt();
    }
    TFeuille f;
    QXmlStreamReader x(zip.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("row"))
            f.niveaux.insert(x.attributes().value("r").toInt(), x.attributes().value("outlineLevel").toInt());
        if (!x.isStartElement() || x.name() != QLatin1String("c"))
            continue;
        const QString ref = x.attributes().value("r").toString();
        const QString type = x.attributes().value("t").toString();
        TCellule c;
        c.style = x.attributes().value("s").toInt();
        c.format = formats.value(styles.value(c.style));
        while (!(x.isEndElement() && x.name() == QLatin1String("c")) && !x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("v")) {
                const QString v = x.readElementText();
                if (type == QLatin1String("s"))
                    c.texte = chaines.value(v.toInt());
                else {
                    c.nombre = true;
                    c.valeur = v.toDouble();
                }
            }
        }
        f.cellules.insert(ref, c);
    }
    return f;
}

// Attributes of the first element of that name in the first worksheet ("pageSetup",
// "pageMargins"...); empty when the sheet has none.
inline QMap<QString, QString> AttributsFeuille(const QString &fichier, const QString &element)
{
    QMap<QString, QString> r;
    QXmlStreamReader x(LireZip(fichier).value(QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == element) {
            for (const QXmlStreamAttribute &a : x.attributes())
                r.insert(a.name().toString(), a.value().toString());
            break;
        }
    return r;
}
