#pragma once
// What a backup file of pg_dump's custom format holds, read without restoring anything: its
// header and its table of contents, each entry with the SQL text pg_restore would run for it
// (definition, COPY statement). Before an archive is restored, its contents are compared with
// what a genuine archive of this program holds: the working database's own schema (the
// current version) or the references the program carries for the schema versions it accepts.
// Anything else (other schema, function, trigger, role, setting, large object...) refuses
// the archive before anything is touched.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// One entry of the table of contents, every field as the file holds it (a null QByteArray
// for a field the file marks absent, an empty one for an empty text).
struct TEntreeArchive {
    int Id = 0;
    int AvecDonnees = 0;
    QByteArray TableOid, Oid;
    QByteArray Nom;  // tag: "dbo.f(int)", "journal_audit", "SCHEMA dbo"...
    QByteArray Type; // desc: "TABLE", "FUNCTION", "TABLE DATA", "ACL"...
    int Section = 0;
    QByteArray Definition, Suppression, Copie;
    QByteArray Schema, EspaceTables, MethodeAcces;
    int GenreRelation = 0; // archives from version 1.16 on
    QByteArray Proprietaire, AvecOids;
    QList<QByteArray> Dependances;
    int EtatPosition = 0;  // position of the entry's data in the file (custom format)
    qint64 Position = 0;

    // The entry as pg_restore --list names it: "TYPE schema nom propriétaire".
    QString Texte() const;
};

// A backup file's header and table of contents. `Entete` is the header as written (up to the
// number of entries), `FinTable` the file position where the data blocks begin.
struct TArchivePg {
    int Version = 0; // major * 10000 + minor * 100 + revision (1.14.0 = 11400)
    int TailleEntier = 0, TailleDecalage = 0;
    QByteArray Base; // the database the archive was taken from
    QByteArray Entete;
    QList<TEntreeArchive> Entrees;
    qint64 FinTable = 0;
};

// Reads the header and the table of contents of backup `fichier` (custom format of
// pg_dump 11 to 17); throws EOrmizan when the file is not such a backup or is cut short.
TArchivePg LireArchivePg(const QString &fichier);

// Names of this deployment that a genuine archive holds: the owner role and the software's
// login (in ownerships and rights), the database the archive comes from.
struct TNomsArchive {
    QString Proprietaire;
    QString Logiciel;
};

// Fingerprints of the entries of a genuine archive's schema: "TYPE\tschema\tnom" -> SHA-256
// of the entry's SQL, the deployment's role names and the database's name replaced by
// markers, so that a reference holds for every plant. Data entries are left out.
using TReferenceArchive = QMap<QString, QByteArray>;
TReferenceArchive ReferenceArchive(const TArchivePg &a, const TNomsArchive &noms);

// A reference as the program carries it (one line per entry: key, tab, fingerprint in hex,
// lines starting with "#" ignored) and back.
QString TexteReference(const TReferenceArchive &r);
TReferenceArchive LireReference(const QString &texte);

// The references the program carries, by schema version (resources :/archives/v<N>.ref).
QMap<int, TReferenceArchive> ReferencesEmbarquees();

// Checks that archive `a` holds only what `references` hold: every schema entry with the SQL
// one of them has for it, owned by the owner role; every data entry a plain COPY into one of
// their tables or a value of one of their sequences; every entry of one of them there; the
// pgcrypto extension accepted as well, the entries on the database itself (never restored
// here) left aside. Throws EOrmizan "Archive refusée : contenu inattendu : <first unexpected
// entry>" or "... : entrée absente : <entry>".
void VerifierContenuArchive(const TArchivePg &a, const QList<TReferenceArchive> &references, const TNomsArchive &noms);
