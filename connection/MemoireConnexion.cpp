#include "connection/MemoireConnexion.h"
#include "base/Erreurs.h"
#include "data/EmpreinteCertificat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <memory>
#include <vector>

namespace {

// Minimal element tree: enough for this small file, QtCore only.
struct TElement {
    QString nom;
    QList<QPair<QString, QString>> attributs;
    QString texte;
    std::vector<std::unique_ptr<TElement>> enfants;

    QString Attribut(const QString &a) const
    {
        for (const auto &p : attributs)
            if (p.first == a)
                return p.second.trimmed();
        return QString();
    }
    void DefinirAttribut(const QString &a, const QString &v)
    {
        for (auto &p : attributs)
            if (p.first == a) {
                p.second = v;
                return;
            }
        attributs.append({a, v});
    }
    TElement *Enfant(const QString &n) const
    {
        for (const auto &e : enfants)
            if (e->nom == n)
                return e.get();
        return nullptr;
    }
    TElement *Ajouter(const QString &n, qsizetype position = -1)
    {
        auto e = std::make_unique<TElement>();
        e->nom = n;
        TElement *r = e.get();
        if (position < 0 || position >= qsizetype(enfants.size()))
            enfants.push_back(std::move(e));
        else
            enfants.insert(enfants.begin() + position, std::move(e));
        return r;
    }
};

// The file holds four levels (root, servers, server, database); far deeper nesting is
// damage (or a hostile file) and is refused before it exhausts the stack.
constexpr int PROFONDEUR_MAX = 32;

std::unique_ptr<TElement> LireElement(QXmlStreamReader &x, int profondeur = 1)
{
    auto e = std::make_unique<TElement>();
    e->nom = x.name().toString();
    for (const QXmlStreamAttribute &a : x.attributes())
        e->attributs.append({a.name().toString(), a.value().toString()});
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && profondeur >= PROFONDEUR_MAX) {
            x.raiseError(QStringLiteral("Imbrication trop profonde."));
            break;
        }
        if (x.isStartElement())
            e->enfants.push_back(LireElement(x, profondeur + 1));
        else if (x.isCharacters() && !x.isWhitespace())
            e->texte += x.text();
        else if (x.isEndElement())
            break;
    }
    return e;
}

void EcrireElement(QXmlStreamWriter &w, const TElement &e)
{
    w.writeStartElement(e.nom);
    for (const auto &a : e.attributs)
        w.writeAttribute(a.first, a.second);
    if (!e.texte.isEmpty())
        w.writeCharacters(e.texte);
    for (const auto &c : e.enfants)
        EcrireElement(w, *c);
    w.writeEndElement();
}

bool Egal(const QString &a, const QString &b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

class TDocument {
public:
    explicit TDocument(const QString &chemin) : FChemin(chemin) { Ouvrir(); }

    TElement &Racine() { return *FRacine; }
    void Modifie() { FModifie = true; }
    void Enregistrer()
    {
        if (!FModifie)
            return;
        QDir().mkpath(QFileInfo(FChemin).absolutePath());
        QSaveFile f(FChemin);
        if (!f.open(QIODevice::WriteOnly))
            throw EOrmizan(EOrmizan::FichierCreation, QStringLiteral("%1 : %2").arg(FChemin, f.errorString()));
        QXmlStreamWriter w(&f);
        w.setAutoFormatting(true);
        w.writeStartDocument(QStringLiteral("1.0"));
        EcrireElement(w, *FRacine);
        w.writeEndDocument();
        if (!f.commit())
            throw EOrmizan(EOrmizan::FichierCreation, QStringLiteral("%1 : %2").arg(FChemin, f.errorString()));
        FModifie = false;
    }

    TElement *Serveur(const QString &adresse, bool creer)
    {
        if (adresse.trimmed().isEmpty())
            return nullptr;
        TElement *serveurs = Racine().Enfant(QStringLiteral("SERVERS"));
        if (serveurs)
            for (const auto &s : serveurs->enfants)
                if (s->nom == QLatin1String("SERVER") && Egal(s->Attribut(QStringLiteral("IP")), adresse))
                    return s.get();
        if (!creer)
            return nullptr;
        if (!serveurs)
            serveurs = Racine().Ajouter(QStringLiteral("SERVERS"));
        TElement *s = serveurs->Ajouter(QStringLiteral("SERVER"));
        s->DefinirAttribut(QStringLiteral("IP"), adresse.trimmed());
        Modifie();
        return s;
    }

private:
    void Initial()
    {
        FRacine = std::make_unique<TElement>();
        FRacine->nom = QStringLiteral("QUELTA");
        FRacine->Ajouter(QStringLiteral("LASTIP"))->DefinirAttribut(QStringLiteral("IP"), QStringLiteral("127.0.0.1"));
        FRacine->Ajouter(QStringLiteral("LASTDB"))->DefinirAttribut(QStringLiteral("DATABASE"), QStringLiteral("ORMIZAN"));
        FRacine->Ajouter(QStringLiteral("LASTUSER"))->DefinirAttribut(QStringLiteral("USER"), QString());
        FRacine->Ajouter(QStringLiteral("SERVERS"));
        Modifie();
    }

    void Ouvrir()
    {
        QFile f(FChemin);
        if (!f.exists()) {
            Initial();
            Enregistrer();
            return;
        }
        if (!f.open(QIODevice::ReadOnly))
            throw EOrmizan(EOrmizan::FichierOuverture, QStringLiteral("%1 : %2").arg(FChemin, f.errorString()));
        QXmlStreamReader x(&f);
        while (!x.atEnd() && !x.isStartElement())
            x.readNext();
        if (x.isStartElement())
            FRacine = LireElement(x);
        if (x.hasError()) {
            // A damaged file is set aside and the initial file rebuilt.
            f.close();
            QFile::remove(FChemin + QStringLiteral(".abime"));
            QFile::rename(FChemin, FChemin + QStringLiteral(".abime"));
            Initial();
            Enregistrer();
            return;
        }
        if (!FRacine) {
            FRacine = std::make_unique<TElement>();
            FRacine->nom = QStringLiteral("QUELTA");
            Modifie();
        }
        Normaliser();
        Enregistrer();
    }

    void Normaliser()
    {
        const QStringList entetes{QStringLiteral("LASTIP"), QStringLiteral("LASTDB"), QStringLiteral("LASTUSER")};
        auto positionApresEntetes = [&] {
            qsizetype p = 0;
            for (qsizetype i = 0; i < qsizetype(FRacine->enfants.size()); ++i)
                if (entetes.contains(FRacine->enfants[size_t(i)]->nom))
                    p = i + 1;
            return p;
        };
        if (!FRacine->Enfant(QStringLiteral("LASTDB"))) {
            FRacine->Ajouter(QStringLiteral("LASTDB"), positionApresEntetes())
                ->DefinirAttribut(QStringLiteral("DATABASE"), QStringLiteral("ORMIZAN"));
            Modifie();
        }
        if (!FRacine->Enfant(QStringLiteral("LASTUSER"))) {
            FRacine->Ajouter(QStringLiteral("LASTUSER"), positionApresEntetes())->DefinirAttribut(QStringLiteral("USER"), QString());
            Modifie();
        }
        // A server approved before any of its databases was found keeps its entry.
        if (TElement *serveurs = FRacine->Enfant(QStringLiteral("SERVERS"))) {
            for (auto i = serveurs->enfants.size(); i-- > 0;) {
                TElement *s = serveurs->enfants[i].get();
                if (s->nom == QLatin1String("SERVER") && !s->Enfant(QStringLiteral("DATABASE"))
                    && !s->Enfant(QStringLiteral("AUTORITE"))) {
                    serveurs->enfants.erase(serveurs->enfants.begin() + qsizetype(i));
                    Modifie();
                }
            }
        }
    }

    QString FChemin;
    std::unique_ptr<TElement> FRacine;
    bool FModifie = false;
};

QStringList Visibles(const TElement *serveur)
{
    QStringList r;
    if (!serveur)
        return r;
    for (const auto &b : serveur->enfants) {
        const QString nom = b->texte.trimmed();
        if (b->nom != QLatin1String("DATABASE") || nom.isEmpty() || b->Attribut(QStringLiteral("hidden")) == QLatin1String("1"))
            continue;
        bool deja = false;
        for (const QString &n : r)
            deja = deja || Egal(n, nom);
        if (!deja)
            r << nom;
    }
    return r;
}

} // namespace

QString TMemoireConnexion::CheminCommun;

TMemoireConnexion::TMemoireConnexion(QString chemin) : FChemin(std::move(chemin))
{
    if (FChemin.isEmpty())
        FChemin = CheminCommun;
    if (FChemin.isEmpty())
        FChemin = qEnvironmentVariable("ORMIZAN_MEMOIRE");
    if (FChemin.isEmpty())
        FChemin = QCoreApplication::applicationDirPath() + QStringLiteral("/QUELTA_DOC/Connection.xml");
}

QString TMemoireConnexion::DernierServeur() const
{
    TDocument d(FChemin);
    const TElement *e = d.Racine().Enfant(QStringLiteral("LASTIP"));
    const QString ip = e ? e->Attribut(QStringLiteral("IP")) : QString();
    return ip.isEmpty() ? QStringLiteral("127.0.0.1") : ip;
}

QString TMemoireConnexion::DerniereBase() const
{
    TDocument d(FChemin);
    const TElement *e = d.Racine().Enfant(QStringLiteral("LASTDB"));
    return e ? e->Attribut(QStringLiteral("DATABASE")) : QString();
}

QString TMemoireConnexion::DernierUtilisateur() const
{
    TDocument d(FChemin);
    const TElement *e = d.Racine().Enfant(QStringLiteral("LASTUSER"));
    return e ? e->Attribut(QStringLiteral("USER")) : QString();
}

void TMemoireConnexion::MemoriserServeur(const QString &adresse)
{
    if (adresse.trimmed().isEmpty())
        return;
    TDocument d(FChemin);
    TElement *e = d.Racine().Enfant(QStringLiteral("LASTIP"));
    if (!e)
        e = d.Racine().Ajouter(QStringLiteral("LASTIP"));
    e->DefinirAttribut(QStringLiteral("IP"), adresse.trimmed());
    d.Modifie();
    d.Enregistrer();
}

void TMemoireConnexion::MemoriserConnexion(const QString &base, const QString &utilisateur)
{
    TDocument d(FChemin);
    d.Racine().Enfant(QStringLiteral("LASTDB"))->DefinirAttribut(QStringLiteral("DATABASE"), base.trimmed());
    d.Racine().Enfant(QStringLiteral("LASTUSER"))->DefinirAttribut(QStringLiteral("USER"), utilisateur.trimmed());
    d.Modifie();
    d.Enregistrer();
}

void TMemoireConnexion::FusionnerBases(const QString &adresse, const QStringList &noms)
{
    if (adresse.trimmed().isEmpty() || noms.isEmpty())
        return;
    TDocument d(FChemin);
    TElement *s = d.Serveur(adresse, true);
    for (const QString &nom : noms) {
        bool present = false;
        for (const auto &b : s->enfants)
            present = present || (b->nom == QLatin1String("DATABASE") && Egal(b->texte, nom));
        if (!present) {
            s->Ajouter(QStringLiteral("DATABASE"))->texte = nom.trimmed();
            d.Modifie();
        }
    }
    d.Enregistrer();
}

void TMemoireConnexion::AddDatabase(const QString &adresse, const QString &nom)
{
    if (nom.trimmed().isEmpty() || adresse.trimmed().isEmpty())
        return;
    TDocument d(FChemin);
    TElement *s = d.Serveur(adresse, true);
    bool trouve = false;
    for (const auto &b : s->enfants)
        if (b->nom == QLatin1String("DATABASE") && Egal(b->texte, nom)) {
            b->DefinirAttribut(QStringLiteral("hidden"), QStringLiteral("0"));
            trouve = true;
            break;
        }
    if (!trouve)
        s->Ajouter(QStringLiteral("DATABASE"))->texte = nom.trimmed();
    d.Modifie();
    d.Enregistrer();
}

void TMemoireConnexion::HideDatabase(const QString &adresse, const QString &nom)
{
    if (nom.trimmed().isEmpty())
        return;
    TDocument d(FChemin);
    TElement *s = d.Serveur(adresse, false);
    if (!s)
        return;
    for (const auto &b : s->enfants)
        if (b->nom == QLatin1String("DATABASE") && Egal(b->texte, nom)) {
            b->DefinirAttribut(QStringLiteral("hidden"), QStringLiteral("1"));
            d.Modifie();
        }
    d.Enregistrer();
}

void TMemoireConnexion::DeleteIP(const QString &adresse)
{
    TDocument d(FChemin);
    TElement *s = d.Serveur(adresse, false);
    if (!s)
        return;
    TElement *serveurs = d.Racine().Enfant(QStringLiteral("SERVERS"));
    for (auto it = serveurs->enfants.begin(); it != serveurs->enfants.end(); ++it)
        if (it->get() == s) {
            serveurs->enfants.erase(it);
            break;
        }
    d.Modifie();
    d.Enregistrer();
}

TAutoriteApprouvee TMemoireConnexion::Autorite(const QString &adresse) const
{
    TAutoriteApprouvee a;
    {
        TDocument d(FChemin);
        const TElement *s = d.Serveur(adresse, false);
        const TElement *e = s ? s->Enfant(QStringLiteral("AUTORITE")) : nullptr;
        if (!e)
            return a;
        const QByteArray der = QByteArray::fromBase64(e->texte.trimmed().toLatin1());
        // An entry whose certificate no longer gives its fingerprint is not trusted.
        if (der.isEmpty() || EmpreinteSha256(der) != e->Attribut(QStringLiteral("EMPREINTE")))
            return a;
        a.Pem = PemDuDer(der);
        a.Empreinte = EmpreinteSha256(der);
    }
    // Named after the fingerprint: the content of a file never changes once written.
    a.Fichier = QFileInfo(FChemin).absolutePath() + QStringLiteral("/autorites/")
                + QString(a.Empreinte).remove(QLatin1Char(':')) + QStringLiteral(".pem");
    QFile lu(a.Fichier);
    if (lu.open(QIODevice::ReadOnly) && lu.readAll() == a.Pem)
        return a;
    lu.close();
    QDir().mkpath(QFileInfo(a.Fichier).absolutePath());
    QSaveFile f(a.Fichier);
    if (!f.open(QIODevice::WriteOnly) || f.write(a.Pem) != a.Pem.size() || !f.commit())
        throw EOrmizan(EOrmizan::FichierCreation, QStringLiteral("%1 : %2").arg(a.Fichier, f.errorString()));
    QFile::setPermissions(a.Fichier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                         | QFileDevice::ReadOther);
    return a;
}

void TMemoireConnexion::ApprouverAutorite(const QString &adresse, const QByteArray &pem)
{
    const QByteArray der = DerDuPem(pem);
    if (der.isEmpty())
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Le fichier de l'autorité ne contient aucun certificat."));
    TDocument d(FChemin);
    TElement *s = d.Serveur(adresse, true);
    if (!s)
        return;
    TElement *e = s->Enfant(QStringLiteral("AUTORITE"));
    if (!e)
        e = s->Ajouter(QStringLiteral("AUTORITE"), 0);
    e->DefinirAttribut(QStringLiteral("EMPREINTE"), EmpreinteSha256(der));
    e->texte = QString::fromLatin1(der.toBase64());
    d.Modifie();
    d.Enregistrer();
}

void TMemoireConnexion::OublierAutorite(const QString &adresse)
{
    TDocument d(FChemin);
    TElement *s = d.Serveur(adresse, false);
    if (s && std::erase_if(s->enfants, [](const auto &e) { return e->nom == QLatin1String("AUTORITE"); }) > 0) {
        d.Modifie();
        d.Enregistrer();
    }
}

QStringList TMemoireConnexion::BasesVisibles(const QString &adresse) const
{
    TDocument d(FChemin);
    return Visibles(d.Serveur(adresse, false));
}

QStringList TMemoireConnexion::ServeursAvecBases() const
{
    TDocument d(FChemin);
    QStringList r;
    if (const TElement *serveurs = d.Racine().Enfant(QStringLiteral("SERVERS")))
        for (const auto &s : serveurs->enfants) {
            const QString ip = s->Attribut(QStringLiteral("IP"));
            if (s->nom != QLatin1String("SERVER") || ip.isEmpty() || Visibles(s.get()).isEmpty())
                continue;
            bool deja = false;
            for (const QString &x : r)
                deja = deja || Egal(x, ip);
            if (!deja)
                r << ip;
        }
    return r;
}
