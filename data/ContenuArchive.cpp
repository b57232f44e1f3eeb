#include "data/ContenuArchive.h"
#include "base/Erreurs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

constexpr int VERSION_MIN = 11200; // pg_dump 11
constexpr int VERSION_MAX = 11600; // pg_dump 17
constexpr int FORMAT_PERSONNALISE = 1;
// No entry's text in an archive of this program comes near this; a larger length is a
// damaged or forged file, not a reason to allocate.
constexpr qint64 TEXTE_MAX = 64 * 1024 * 1024;

// Reader of the header and of the table of contents, with pg_restore's encoding of integers
// (a sign byte, then the value's bytes, least significant first) and texts (length, bytes;
// a negative length for an absent text).
class TLecteur {
public:
    explicit TLecteur(QFile &f) : FFichier(f) {}
    int Version = 0;
    int TailleEntier = 4;
    int TailleDecalage = 8;

    quint8 Octet()
    {
        char c;
        if (!FFichier.getChar(&c))
            throw Coupee();
        return quint8(c);
    }
    QByteArray Octets(qint64 n)
    {
        const QByteArray b = FFichier.read(n);
        if (b.size() != n)
            throw Coupee();
        return b;
    }
    qint64 Entier()
    {
        const bool negatif = Octet() != 0;
        quint64 v = 0;
        for (int i = 0; i < TailleEntier; ++i) {
            const quint64 o = Octet();
            if (i < 8)
                v |= o << (8 * i);
        }
        if (v > quint64(std::numeric_limits<qint64>::max()))
            throw Invalide();
        return negatif ? -qint64(v) : qint64(v);
    }
    QByteArray Texte()
    {
        const qint64 n = Entier();
        if (n < 0)
            return QByteArray();
        if (n > TEXTE_MAX)
            throw Invalide();
        QByteArray t = Octets(n);
        if (t.isNull())
            t = QByteArray("");
        return t;
    }
    qint64 Position() const { return FFichier.pos(); }

    EOrmizan Coupee() const
    {
        return EOrmizan(EOrmizan::Autre,
                        QStringLiteral("Archive illisible : la sauvegarde %1 est incomplète.").arg(QDir::toNativeSeparators(FFichier.fileName())));
    }
    EOrmizan Invalide() const
    {
        return EOrmizan(EOrmizan::Autre, QStringLiteral("Archive illisible : %1 n'est pas une sauvegarde de ce programme.")
                                                        .arg(QDir::toNativeSeparators(FFichier.fileName())));
    }

private:
    QFile &FFichier;
};

QString Refus(const QString &entree)
{
    return QStringLiteral("Archive refusée : contenu inattendu : %1").arg(entree);
}

// Entries in which pg_dump writes the deployment's names: rights, and the database's own
// entries (its creation, its settings, a comment or rights on it).
bool NommeDeploiement(const TEntreeArchive &e)
{
    return e.Type == "ACL" || e.Type == "DEFAULT ACL" || e.Type == "DATABASE" || e.Type == "DATABASE PROPERTIES"
           || e.Nom.startsWith("DATABASE ");
}

// The text of entry `e` with the deployment's names replaced by markers where pg_dump writes
// them: the owner role, the software's login and the archive's database, bare or quoted.
QString Neutre(const TEntreeArchive &e, const QByteArray &texte, const TNomsArchive &noms, const QByteArray &base)
{
    QString t = QString::fromUtf8(texte);
    if (!NommeDeploiement(e))
        return t;
    const auto remplacer = [&t](const QString &nom, const QString &marqueur) {
        if (nom.isEmpty())
            return;
        QString guillemets = nom;
        guillemets.replace(QLatin1Char('"'), QLatin1String("\"\""));
        t.replace(QLatin1Char('"') + guillemets + QLatin1Char('"'), marqueur);
        t.replace(QRegularExpression(QStringLiteral("(?<![\\w$\"])%1(?![\\w$\"])").arg(QRegularExpression::escape(nom))), marqueur);
    };
    remplacer(QString::fromUtf8(base), QStringLiteral("@@BASE@@"));
    remplacer(noms.Proprietaire, QStringLiteral("@@PROPRIETAIRE@@"));
    remplacer(noms.Logiciel, QStringLiteral("@@LOGICIEL@@"));
    return t;
}

QString Cle(const TEntreeArchive &e, const TNomsArchive &noms, const QByteArray &base)
{
    return QString::fromUtf8(e.Type) + QLatin1Char('\t') + QString::fromUtf8(e.Schema) + QLatin1Char('\t')
           + Neutre(e, e.Nom, noms, base);
}

QByteArray Empreinte(const TEntreeArchive &e, const TNomsArchive &noms, const QByteArray &base)
{
    // What pg_restore runs for a schema entry: its definition (a COPY statement belongs only
    // to data entries and is part of the fingerprint so that none slips in).
    const QString texte = Neutre(e, e.Definition, noms, base) + QStringLiteral("\n--copie--\n") + Neutre(e, e.Copie, noms, base);
    return QCryptographicHash::hash(texte.toUtf8(), QCryptographicHash::Sha256);
}

// Entries written by pg_dump as its own data (rows, sequence values, large objects).
bool EstDonnees(const TEntreeArchive &e)
{
    return e.Section == 3 /* SECTION_DATA */ || e.Type == "TABLE DATA" || e.Type == "SEQUENCE SET" || e.Type == "BLOB"
           || e.Type == "BLOBS" || e.Type == "BLOB METADATA" || e.Type == "LARGE OBJECT" || e.Type == "MATERIALIZED VIEW DATA";
}

// An SQL identifier as pg_dump writes it: bare lower case or double-quoted.
const QString IDENT = QStringLiteral("(?:[a-z_][a-z0-9_$]*|\"(?:[^\"\\x00-\\x1f]|\"\")+\")");

QString IdentPg(const QByteArray &nom)
{
    static const QRegularExpression nu(QStringLiteral("^[a-z_][a-z0-9_$]*$"));
    const QString n = QString::fromUtf8(nom);
    if (nu.match(n).hasMatch())
        return n;
    QString q = n;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Data entry `e` is expected with reference `r`: rows are a plain COPY into a table of the
// reference, a sequence's value a plain setval of one of its sequences.
bool DonneesAdmises(const TEntreeArchive &e, const TReferenceArchive &r)
{
    const QString schema = QString::fromUtf8(e.Schema);
    const QString nom = QString::fromUtf8(e.Nom);
    if (e.Type == "TABLE DATA") {
        if (!e.Definition.isEmpty() || !r.contains(QStringLiteral("TABLE\t") + schema + QLatin1Char('\t') + nom))
            return false;
        const QRegularExpression copie(QStringLiteral("^COPY %1\\.%2 \\(%3(?:, %3)*\\) FROM stdin;\\n$")
                                           .arg(QRegularExpression::escape(IdentPg(e.Schema)), QRegularExpression::escape(IdentPg(e.Nom)), IDENT));
        return copie.match(QString::fromUtf8(e.Copie)).hasMatch();
    }
    if (e.Type == "SEQUENCE SET") {
        if (!e.Copie.isEmpty() || !r.contains(QStringLiteral("SEQUENCE\t") + schema + QLatin1Char('\t') + nom))
            return false;
        QString qualifie = IdentPg(e.Schema) + QLatin1Char('.') + IdentPg(e.Nom);
        qualifie.replace(QLatin1Char('\''), QLatin1String("''"));
        const QRegularExpression valeur(QStringLiteral("^SELECT pg_catalog\\.setval\\('%1', -?[0-9]+, (?:true|false)\\);\\n$")
                                            .arg(QRegularExpression::escape(qualifie)));
        return valeur.match(QString::fromUtf8(e.Definition)).hasMatch();
    }
    return false;
}

// The pgcrypto extension, which the program's databases may hold (password hashing), and its
// comment, as pg_dump writes them.
bool ExtensionAdmise(const TEntreeArchive &e)
{
    if (!e.Copie.isEmpty())
        return false;
    if (e.Type == "EXTENSION" && e.Nom == "pgcrypto")
        return QRegularExpression(QStringLiteral("^CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA %1;\\n$").arg(IDENT))
            .match(QString::fromUtf8(e.Definition))
            .hasMatch();
    if (e.Type == "COMMENT" && e.Nom == "EXTENSION pgcrypto")
        return e.Definition == "COMMENT ON EXTENSION pgcrypto IS 'cryptographic functions';\n";
    return false;
}

// The database's own creation, which pg_restore runs only when asked to create the database
// (never here): any name, the encoding of the program's databases, the server's locale.
bool CreationBaseAdmise(const TEntreeArchive &e)
{
    static const QRegularExpression creation(
        QStringLiteral("^CREATE DATABASE %1 WITH TEMPLATE = template0 ENCODING = 'UTF8'(?: [A-Z_]+ = '?[A-Za-z0-9_.@-]*'?)*;\\n$").arg(IDENT));
    return e.Type == "DATABASE" && e.Copie.isEmpty() && creation.match(QString::fromUtf8(e.Definition)).hasMatch();
}

// Entries on the database itself (its rights, its comment): pg_restore runs them only when it
// creates the database, never here.
bool SurLaBase(const TEntreeArchive &e)
{
    return (e.Type == "ACL" || e.Type == "COMMENT" || e.Type == "SECURITY LABEL") && e.Nom.startsWith("DATABASE ")
           && e.Schema.isEmpty() && e.Copie.isEmpty();
}

// Data entry `e` is expected with one of `references`.
bool DonneesAdmises(const TEntreeArchive &e, const QList<TReferenceArchive> &references)
{
    for (const TReferenceArchive &r : references)
        if (DonneesAdmises(e, r))
            return true;
    return false;
}

// First entry of `a` that none of `references` expects; empty when none.
QString PremierInattendu(const TArchivePg &a, const QList<TReferenceArchive> &references, const TNomsArchive &noms,
                         QSet<QString> &vues)
{
    for (const TEntreeArchive &e : a.Entrees) {
        // Every object under the owner role (entries without an owner: settings, extensions).
        const QString proprietaire = QString::fromUtf8(e.Proprietaire);
        if (!proprietaire.isEmpty() && proprietaire != noms.Proprietaire)
            return e.Texte();
        if (EstDonnees(e)) {
            if (!DonneesAdmises(e, references))
                return e.Texte();
            continue;
        }
        if (ExtensionAdmise(e)) {
            // (a reference made from a database that has it expects it too)
            vues.insert(Cle(e, noms, a.Base));
            continue;
        }
        if (CreationBaseAdmise(e) || SurLaBase(e))
            continue;
        // The entry's SQL as one of the references has it: a database upgraded from an older
        // version, or moved by a dump and restore, may write a constraint differently from a
        // new one; either way it is SQL this program wrote.
        const QString cle = Cle(e, noms, a.Base);
        const QByteArray empreinte = Empreinte(e, noms, a.Base);
        bool connue = false;
        for (const TReferenceArchive &r : references)
            connue = connue || r.value(cle) == empreinte;
        if (e.AvecDonnees || vues.contains(cle) || !connue)
            return e.Texte();
        vues.insert(cle);
    }
    return QString();
}

// First entry of the reference closest to `vues` that the archive lacks; empty when one of
// `references` is there whole (entries on the database itself aside). What the program's
// rules rely on (a protection trigger, a right withdrawn...) cannot be left out.
QString PremiereAbsente(const TArchivePg &a, const QList<TReferenceArchive> &references, const QSet<QString> &vues)
{
    QString premiere;
    qsizetype moins = std::numeric_limits<qsizetype>::max();
    for (const TReferenceArchive &r : references) {
        QStringList absentes;
        for (auto i = r.cbegin(); i != r.cend(); ++i)
            if (!vues.contains(i.key()) && !i.key().startsWith(QLatin1String("DATABASE")) && !i.key().contains(QLatin1String("\t\tDATABASE ")))
                absentes << i.key();
        if (absentes.isEmpty())
            return QString();
        if (absentes.size() < moins) {
            moins = absentes.size();
            premiere = absentes.first().split(QLatin1Char('\t')).join(QLatin1Char(' ')).replace(QLatin1String("@@BASE@@"), QString::fromUtf8(a.Base));
        }
    }
    return QStringLiteral("entrée absente : %1").arg(premiere);
}

} // namespace

QString TEntreeArchive::Texte() const
{
    QString t = QString::fromUtf8(Type) + QLatin1Char(' ') + (Schema.isEmpty() ? QStringLiteral("-") : QString::fromUtf8(Schema))
                + QLatin1Char(' ') + QString::fromUtf8(Nom);
    if (!Proprietaire.isEmpty())
        t += QLatin1Char(' ') + QString::fromUtf8(Proprietaire);
    // A forged name must not shape the message it appears in.
    t.replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f]+")), QStringLiteral(" "));
    return t.left(300);
}

TArchivePg LireArchivePg(const QString &fichier)
{
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw EOrmizan(EOrmizan::FichierOuverture,
                       QStringLiteral("Archive illisible : %1 (%2).").arg(QDir::toNativeSeparators(fichier), f.errorString()));
    TLecteur l(f);
    TArchivePg a;
    if (l.Octets(5) != "PGDMP")
        throw l.Invalide();
    const int majeure = l.Octet();
    const int mineure = l.Octet();
    const int revision = l.Octet();
    l.Version = a.Version = majeure * 10000 + mineure * 100 + revision;
    l.TailleEntier = a.TailleEntier = l.Octet();
    l.TailleDecalage = a.TailleDecalage = l.Octet();
    const int format = l.Octet();
    if (a.Version < VERSION_MIN || a.Version >= VERSION_MAX + 100 || format != FORMAT_PERSONNALISE || a.TailleEntier < 1
        || a.TailleEntier > 8 || a.TailleDecalage < 1 || a.TailleDecalage > 8)
        throw l.Invalide();
    if (a.Version >= 11500)
        l.Octet(); // compression method
    else
        l.Entier(); // compression level
    for (int i = 0; i < 7; ++i)
        l.Entier(); // date of the archive
    a.Base = l.Texte();
    l.Texte(); // server's version
    l.Texte(); // pg_dump's version
    const qint64 debutTable = l.Position();
    f.seek(0);
    a.Entete = f.read(debutTable);
    const qint64 nombre = l.Entier();
    if (nombre < 0 || nombre > 10000000)
        throw l.Invalide();
    for (qint64 i = 0; i < nombre; ++i) {
        TEntreeArchive e;
        e.Id = int(l.Entier());
        e.AvecDonnees = int(l.Entier());
        e.TableOid = l.Texte();
        e.Oid = l.Texte();
        e.Nom = l.Texte();
        e.Type = l.Texte();
        e.Section = int(l.Entier());
        e.Definition = l.Texte();
        e.Suppression = l.Texte();
        e.Copie = l.Texte();
        e.Schema = l.Texte();
        e.EspaceTables = l.Texte();
        if (a.Version >= 11400)
            e.MethodeAcces = l.Texte();
        if (a.Version >= 11600)
            e.GenreRelation = int(l.Entier());
        e.Proprietaire = l.Texte();
        e.AvecOids = l.Texte();
        for (;;) {
            const QByteArray d = l.Texte();
            if (d.isNull())
                break;
            e.Dependances << d;
        }
        e.EtatPosition = l.Octet();
        for (int o = 0; o < a.TailleDecalage; ++o)
            e.Position |= qint64(l.Octet()) << (8 * o);
        a.Entrees << e;
    }
    a.FinTable = l.Position();
    return a;
}

TReferenceArchive ReferenceArchive(const TArchivePg &a, const TNomsArchive &noms)
{
    TReferenceArchive r;
    for (const TEntreeArchive &e : a.Entrees)
        if (!EstDonnees(e))
            r.insert(Cle(e, noms, a.Base), Empreinte(e, noms, a.Base));
    return r;
}

QString TexteReference(const TReferenceArchive &r)
{
    QString t = QStringLiteral("# Entrées du schéma d'une archive authentique : type, schéma, nom, empreinte SHA-256 du SQL.\n");
    for (auto i = r.cbegin(); i != r.cend(); ++i)
        t += i.key() + QLatin1Char('\t') + QString::fromLatin1(i.value().toHex()) + QLatin1Char('\n');
    return t;
}

TReferenceArchive LireReference(const QString &texte)
{
    TReferenceArchive r;
    for (const QString &ligne : texte.split(QLatin1Char('\n'))) {
        if (ligne.isEmpty() || ligne.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype i = ligne.lastIndexOf(QLatin1Char('\t'));
        if (i > 0)
            r.insert(ligne.left(i), QByteArray::fromHex(ligne.mid(i + 1).toLatin1()));
    }
    return r;
}

QMap<int, TReferenceArchive> ReferencesEmbarquees()
{
    QMap<int, TReferenceArchive> r;
    static const QRegularExpression nom(QStringLiteral("^v([0-9]+)\\.ref$"));
    for (const QString &f : QDir(QStringLiteral(":/archives")).entryList(QDir::Files)) {
        const QRegularExpressionMatch m = nom.match(f);
        QFile fichier(QStringLiteral(":/archives/") + f);
        if (m.hasMatch() && fichier.open(QIODevice::ReadOnly))
            r.insert(m.captured(1).toInt(), LireReference(QString::fromUtf8(fichier.readAll())));
    }
    return r;
}

void VerifierContenuArchive(const TArchivePg &a, const QList<TReferenceArchive> &references, const TNomsArchive &noms)
{
    QList<TReferenceArchive> admises;
    for (const TReferenceArchive &r : references)
        if (!r.isEmpty())
            admises << r;
    if (admises.isEmpty())
        throw EOrmizan(EOrmizan::Interne, QStringLiteral("Aucune référence d'archive authentique pour contrôler l'archive."));
    QSet<QString> vues;
    QString ecart = PremierInattendu(a, admises, noms, vues);
    if (ecart.isEmpty())
        ecart = PremiereAbsente(a, admises, vues);
    if (!ecart.isEmpty())
        throw EOrmizan(EOrmizan::Autre, Refus(ecart));
}
