#include "base/CheminsSurs.h"
#include "base/Erreurs.h"

#include <QDir>
#include <QFileInfo>

namespace {

EOrmizan Refus(const QString &chemin, const QString &dossier)
{
    QString affiche = chemin;
    affiche.replace(QChar(0), QLatin1Char(' '));
    return EOrmizan(EOrmizan::Autre, QStringLiteral("Chemin refusé : « %1 » n'est pas dans le dossier %2.")
                                         .arg(QDir::toNativeSeparators(affiche), QDir::toNativeSeparators(dossier)));
}

// Real path of a folder, links followed; the cleaned absolute path of a folder that does not
// exist (yet), whose writing then fails on its own.
QString DossierReel(const QString &dossier)
{
    const QFileInfo f(dossier);
    const QString reel = f.canonicalFilePath();
    return reel.isEmpty() ? QDir::cleanPath(f.absoluteFilePath()) : reel;
}

bool Dedans(const QString &dossierReel, const QString &reel)
{
    const QString prefixe = dossierReel.endsWith(QLatin1Char('/')) ? dossierReel : dossierReel + QLatin1Char('/');
    return reel.startsWith(prefixe) && reel.size() > prefixe.size();
}

} // namespace

bool EstNomFichierSimple(const QString &nom)
{
    return !nom.isEmpty() && nom != QLatin1String(".") && nom != QLatin1String("..") && !nom.contains(QLatin1Char('/'))
           && !nom.contains(QLatin1Char('\\')) && !nom.contains(QLatin1Char(':')) && !nom.contains(QChar(0));
}

QString CheminDansDossier(const QString &dossier, const QString &nom)
{
    if (dossier.isEmpty() || !EstNomFichierSimple(nom))
        throw Refus(nom, dossier);
    const QString reelDossier = DossierReel(dossier);
    const QString chemin = QDir(reelDossier).filePath(nom);
    const QFileInfo f(chemin);
    if (f.isSymLink() || f.exists()) {
        // A link is followed to its end; a broken one could be made to point anywhere later.
        const QString reel = f.canonicalFilePath();
        if (reel.isEmpty() || !Dedans(reelDossier, reel))
            throw Refus(nom, dossier);
    }
    return chemin;
}

QString CheminSousDossier(const QString &dossier, const QString &chemin)
{
    const QString unifie = QString(chemin).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (chemin.isEmpty() || dossier.isEmpty() || unifie.split(QLatin1Char('/')).contains(QLatin1String("..")))
        throw Refus(chemin, dossier);
    const QFileInfo f(chemin);
    if (!f.isAbsolute() || DossierReel(f.absolutePath()) != DossierReel(dossier))
        throw Refus(chemin, dossier);
    try {
        return CheminDansDossier(dossier, f.fileName());
    } catch (const EOrmizan &) {
        throw Refus(chemin, dossier);
    }
}
