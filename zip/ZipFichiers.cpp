#include "zip/ZipFichiers.h"
#include "base/Erreurs.h"

#include <QDir>

namespace {

QString Chemin(const QFileDevice &f) { return QDir::toNativeSeparators(f.fileName()); }

} // namespace

void ErreurLectureFichier(const QFileDevice &f, bool aLOuverture)
{
    const QString texte = aLOuverture ? QStringLiteral("Impossible d'ouvrir le fichier « %1 » : %2")
                                      : QStringLiteral("Erreur de lecture du fichier « %1 » : %2");
    throw EOrmizan(EOrmizan::FichierOuverture, texte.arg(Chemin(f), f.errorString()));
}

void ErreurEcritureFichier(const QFileDevice &f, bool aLaCreation)
{
    const QString texte = aLaCreation ? QStringLiteral("Impossible de créer le fichier « %1 » : %2")
                                      : QStringLiteral("Erreur d'écriture dans le fichier « %1 » : %2");
    throw EOrmizan(EOrmizan::FichierCreation, texte.arg(Chemin(f), f.errorString()));
}

void ErreurLecture(const QIODevice &d)
{
    if (const auto *f = qobject_cast<const QFileDevice *>(&d))
        ErreurLectureFichier(*f, false);
    throw EOrmizan(EOrmizan::Interne, QStringLiteral("Erreur de lecture : %1").arg(d.errorString()));
}

void ErreurEcriture(const QIODevice &d)
{
    if (const auto *f = qobject_cast<const QFileDevice *>(&d))
        ErreurEcritureFichier(*f, false);
    throw EOrmizan(EOrmizan::Interne, QStringLiteral("Erreur d'écriture : %1").arg(d.errorString()));
}

void EcrireTout(QIODevice &d, const char *donnees, qint64 n)
{
    if (n > 0 && d.write(donnees, n) != n)
        ErreurEcriture(d);
}
