#include "base/FichierIni.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>

TFichierIni TFichierIni::Analyser(const QString &texte)
{
    TFichierIni ini;
    QString section;
    const QStringList lignes = texte.split(QLatin1Char('\n'));
    for (QString ligne : lignes) {
        ligne = ligne.trimmed();
        if (ligne.startsWith(QChar(0xFEFF)))
            ligne.remove(0, 1);
        if (ligne.isEmpty() || ligne.startsWith(QLatin1Char(';')) || ligne.startsWith(QLatin1Char('#')))
            continue;
        if (ligne.startsWith(QLatin1Char('[')) && ligne.endsWith(QLatin1Char(']'))) {
            section = ligne.mid(1, ligne.size() - 2).trimmed();
            continue;
        }
        const qsizetype egal = ligne.indexOf(QLatin1Char('='));
        if (egal <= 0 || section.isEmpty())
            continue;
        ini.Ecrire(section, ligne.left(egal).trimmed(), ligne.mid(egal + 1).trimmed());
    }
    return ini;
}

TFichierIni TFichierIni::Lire(const QString &chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return Analyser(QString::fromUtf8(f.readAll()));
}

TFichierIni::Section *TFichierIni::Trouver(const QString &nom)
{
    for (Section &s : FSections)
        if (s.nom.compare(nom, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const TFichierIni::Section *TFichierIni::Trouver(const QString &nom) const
{
    return const_cast<TFichierIni *>(this)->Trouver(nom);
}

bool TFichierIni::Contient(const QString &section, const QString &cle) const
{
    if (const Section *s = Trouver(section))
        for (const auto &c : s->cles)
            if (c.first.compare(cle, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString TFichierIni::Valeur(const QString &section, const QString &cle, const QString &defaut) const
{
    if (const Section *s = Trouver(section))
        for (const auto &c : s->cles)
            if (c.first.compare(cle, Qt::CaseInsensitive) == 0)
                return c.second;
    return defaut;
}

void TFichierIni::Ecrire(const QString &section, const QString &cle, const QString &valeur)
{
    Section *s = Trouver(section);
    if (!s) {
        FSections.append({section, {}});
        s = &FSections.last();
    }
    for (auto &c : s->cles)
        if (c.first.compare(cle, Qt::CaseInsensitive) == 0) {
            c.second = valeur;
            return;
        }
    s->cles.append({cle, valeur});
}

void TFichierIni::Fusionner(const TFichierIni &autre)
{
    for (const Section &s : autre.FSections)
        for (const auto &c : s.cles)
            Ecrire(s.nom, c.first, c.second);
}

QString TFichierIni::Texte() const
{
    QString t;
    for (const Section &s : FSections) {
        if (!t.isEmpty())
            t += QLatin1String("\r\n");
        t += QLatin1Char('[') + s.nom + QLatin1String("]\r\n");
        for (const auto &c : s.cles)
            t += c.first + QLatin1Char('=') + c.second + QLatin1String("\r\n");
    }
    return t;
}

bool TFichierIni::Enregistrer(const QString &chemin, bool proprietaireSeul, QString *erreur) const
{
    QSaveFile f(chemin);
    if (!f.open(QIODevice::WriteOnly)) {
        if (erreur)
            *erreur = f.errorString();
        return false;
    }
    if (proprietaireSeul)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(Texte().toUtf8());
    if (!f.commit()) {
        if (erreur)
            *erreur = f.errorString();
        return false;
    }
    return true;
}
