#pragma once
// Writes a backup file of pg_dump's custom format back from its table of contents as
// LireArchivePg reads it, after a test changed entries (a definition with more SQL, a COPY
// statement with more...): forged archives as an attacker would make them. The data blocks
// are copied from the original file, their positions moved by the change of the table's length.
#include "data/ContenuArchive.h"

#include <QFile>

namespace ArchiveForgee {

class TEcrivain {
public:
    TEcrivain(const TArchivePg &a) : FArchive(a) {}
    QByteArray Octets;

    void Entier(qint64 v)
    {
        Octets.append(char(v < 0 ? 1 : 0));
        quint64 u = quint64(v < 0 ? -v : v);
        for (int i = 0; i < FArchive.TailleEntier; ++i, u >>= 8)
            Octets.append(char(u & 0xff));
    }
    void Texte(const QByteArray &t)
    {
        if (t.isNull())
            return Entier(-1);
        Entier(t.size());
        Octets.append(t);
    }
    void Position(int etat, qint64 p)
    {
        Octets.append(char(etat));
        for (int i = 0; i < FArchive.TailleDecalage; ++i, p >>= 8)
            Octets.append(char(p & 0xff));
    }

private:
    const TArchivePg &FArchive;
};

// Table of contents of `a` with the data positions moved by `decalage`.
inline QByteArray Table(const TArchivePg &a, qint64 decalage)
{
    TEcrivain w(a);
    w.Entier(a.Entrees.size());
    for (const TEntreeArchive &e : a.Entrees) {
        w.Entier(e.Id);
        w.Entier(e.AvecDonnees);
        w.Texte(e.TableOid);
        w.Texte(e.Oid);
        w.Texte(e.Nom);
        w.Texte(e.Type);
        w.Entier(e.Section);
        w.Texte(e.Definition);
        w.Texte(e.Suppression);
        w.Texte(e.Copie);
        w.Texte(e.Schema);
        w.Texte(e.EspaceTables);
        if (a.Version >= 11400)
            w.Texte(e.MethodeAcces);
        if (a.Version >= 11600)
            w.Entier(e.GenreRelation);
        w.Texte(e.Proprietaire);
        w.Texte(e.AvecOids);
        for (const QByteArray &d : e.Dependances)
            w.Texte(d);
        w.Texte(QByteArray());
        w.Position(e.EtatPosition, e.EtatPosition == 2 /* position known */ ? e.Position + decalage : e.Position);
    }
    return w.Octets;
}

// Writes `a` (read from `source`, then changed) to `destination`.
inline bool Ecrire(const TArchivePg &a, const QString &source, const QString &destination)
{
    QFile s(source);
    if (!s.open(QIODevice::ReadOnly) || !s.seek(a.FinTable))
        return false;
    const QByteArray donnees = s.readAll();
    const qint64 ancienne = a.FinTable - a.Entete.size();
    QByteArray table = Table(a, 0);
    table = Table(a, table.size() - ancienne);
    QFile d(destination);
    return d.open(QIODevice::WriteOnly | QIODevice::Truncate) && d.write(a.Entete + table + donnees) > 0;
}

} // namespace ArchiveForgee
