#include "data/Archives.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

bool EstBaseArchive(const QString &base) { return base.contains(MARQUEUR_ARCHIVE); }

QString BaseDeTravail(const QString &base)
{
    const qsizetype i = base.indexOf(MARQUEUR_ARCHIVE);
    return i < 0 ? base : base.left(i);
}

QString TexteResultatArchivage(const TResultatArchivage &r)
{
    const QJsonObject o{{QStringLiteral("fichier"), r.Fichier}, {QStringLiteral("avertissement"), r.Avertissement}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

TResultatArchivage LireResultatArchivage(const QString &texte)
{
    const QJsonObject o = QJsonDocument::fromJson(texte.toUtf8()).object();
    return {o.value(QStringLiteral("fichier")).toString(), o.value(QStringLiteral("avertissement")).toString()};
}

QString TexteListeArchives(const TListeArchives &l)
{
    QJsonArray archives;
    for (const TArchiveServeur &a : l.Archives)
        archives.append(QJsonObject{{QStringLiteral("nom"), a.Nom},
                                    {QStringLiteral("taille"), double(a.Taille)},
                                    {QStringLiteral("date"), a.Date.toString(Qt::ISODate)}});
    const QJsonObject o{{QStringLiteral("dossier"), l.Dossier}, {QStringLiteral("existe"), l.Existe},
                        {QStringLiteral("archives"), archives}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

TListeArchives LireListeArchives(const QString &texte)
{
    const QJsonObject o = QJsonDocument::fromJson(texte.toUtf8()).object();
    TListeArchives l;
    l.Dossier = o.value(QStringLiteral("dossier")).toString();
    l.Existe = o.value(QStringLiteral("existe")).toBool();
    for (const QJsonValue &v : o.value(QStringLiteral("archives")).toArray()) {
        const QJsonObject a = v.toObject();
        l.Archives << TArchiveServeur{a.value(QStringLiteral("nom")).toString(), qint64(a.value(QStringLiteral("taille")).toDouble()),
                                      QDateTime::fromString(a.value(QStringLiteral("date")).toString(), Qt::ISODate)};
    }
    return l;
}

TResultatArchivage ArchiverBase(TData1 &d, const TSuiviDemande &suivi)
{
    return LireResultatArchivage(ExecuterDemande(d, DEMANDE_ARCHIVER, QString(), suivi));
}

TListeArchives ListerArchives(TData1 &d) { return LireListeArchives(ExecuterDemande(d, DEMANDE_LISTER)); }

QString RestaurerArchive(TData1 &d, const QString &AFichier, const TSuiviDemande &suivi)
{
    return ExecuterDemande(d, DEMANDE_RESTAURER, QFileInfo(AFichier).fileName(), suivi);
}

void SupprimerBaseArchive(TData1 &d)
{
    try {
        ExecuterDemande(d, DEMANDE_SUPPRIMER_ARCHIVE);
    } catch (...) {
        // a copy that cannot be dropped now is only disk space; the next restore replaces it
    }
}
