#include "selftest/journal/JournalAutoTest.h"

#include <QFile>
#include <QSaveFile>

TJournalAutoTest::TJournalAutoTest(QString fichierEnCours) : FEnCours(std::move(fichierEnCours))
{
    if (!FEnCours.isEmpty()) {
        QFile f(FEnCours);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
}

void TJournalAutoTest::Ecrire(const QString &texte)
{
    const QString ligne = Horloge().toString(QStringLiteral("hh:mm:ss.zzz ")) + texte;
    FLignes << ligne;
    if (!FEnCours.isEmpty()) {
        QFile f(FEnCours);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write((ligne + QLatin1Char('\n')).toUtf8());
    }
    if (Echo)
        Echo(ligne);
}

void TJournalAutoTest::Echec(const QString &texte)
{
    ++FEchecs;
    Ecrire(QStringLiteral("ECHEC  ") + texte);
}

QStringList TJournalAutoTest::Textes() const
{
    QStringList t;
    t.reserve(FLignes.size());
    for (const QString &l : FLignes)
        t << l.mid(13);
    return t;
}

bool TJournalAutoTest::Enregistrer(const QString &fichier) const
{
    QSaveFile f(fichier);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const QString &l : FLignes)
        f.write((l + QLatin1Char('\n')).toUtf8());
    return f.commit();
}

void CopierLigne(TJournalAutoTest &journal, const QString &ligne)
{
    if (ligne.startsWith(QLatin1String("ECHEC"), Qt::CaseInsensitive))
        journal.Echec(ligne.mid(7));
    else
        journal.Ecrire(ligne);
}
