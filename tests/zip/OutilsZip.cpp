#include "OutilsZip.h"
#include "base/Deploiement.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator64>
#include <QStandardPaths>
#include <QtTest>

namespace OutilsZip {

QString MotDePasseTest() { return QStringLiteral("T3st#Arch1v"); }

void InstallerDeploiementTest(const QTemporaryDir &dossier)
{
    const QString chemin = dossier.filePath(QStringLiteral("deploiement-test.ini"));
    Ecrire(chemin, QStringLiteral("[ARCHIVES]\nMotDePasse=%1\n").arg(MotDePasseTest()).toUtf8());
    qputenv("ORMIZAN_DEPLOIEMENT", chemin.toUtf8());
    Deploiement::Recharger();
}

QByteArray ContenuMixte(qint64 taille, quint64 graine)
{
    static const char *const mots[] = {"four", "tunnel", "briques", "palette", "casse", "sechoir", "ligne",
                                       "equipe", "stock", "chargement", "camion", "produit", "B12", "H8"};
    QRandomGenerator64 alea(graine);
    QByteArray b;
    b.reserve(taille);
    while (b.size() < taille) {
        if (alea.bounded(10) == 0) { // a run of random bytes (compressed data, images...)
            const qint64 n = 512 + alea.bounded(8192);
            for (qint64 i = 0; i < n; ++i)
                b.append(char(alea.bounded(256)));
        } else {
            b.append(QByteArray::number(qint64(alea.bounded(100000))));
            for (int m = 0; m < 6; ++m) {
                b.append(';');
                b.append(mots[alea.bounded(int(std::size(mots)))]);
            }
            b.append(";" + QByteArray::number(alea.bounded(1000.0), 'f', 2) + "\n");
        }
    }
    b.truncate(taille);
    return b;
}

QByteArray ContenuAleatoire(qint64 taille, quint64 graine)
{
    QRandomGenerator64 alea(graine);
    QByteArray b(taille, Qt::Uninitialized);
    for (qint64 i = 0; i < taille; ++i)
        b[i] = char(alea.bounded(256));
    return b;
}

QByteArray Lire(const QString &chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<illisible: ") + chemin.toUtf8() + ">";
    return f.readAll();
}

void Ecrire(const QString &chemin, const QByteArray &contenu)
{
    QFile f(chemin);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(chemin));
    QCOMPARE(f.write(contenu), contenu.size());
}

QStringList Fichiers(const QString &dossier)
{
    return QDir(dossier).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

quint16 Lu16(const QByteArray &b, qsizetype pos) { return quint16(quint8(b[pos]) | (quint8(b[pos + 1]) << 8)); }
quint32 Lu32(const QByteArray &b, qsizetype pos) { return Lu16(b, pos) | (quint32(Lu16(b, pos + 2)) << 16); }

void Mettre16(QByteArray &b, qsizetype pos, quint16 v)
{
    b[pos] = char(v & 0xFF);
    b[pos + 1] = char(v >> 8);
}

void Mettre32(QByteArray &b, qsizetype pos, quint32 v)
{
    Mettre16(b, pos, quint16(v & 0xFFFF));
    Mettre16(b, pos + 2, quint16(v >> 16));
}

TPositions Positions(const QByteArray &archive)
{
    TPositions p;
    const quint16 n = Lu16(archive, 26);
    p.nomLocal = 30;
    p.donnees = 30 + n;
    p.tailleC = Lu32(archive, 18);
    p.centrale = p.donnees + p.tailleC;
    p.fin = p.centrale + 46 + n;
    return p;
}

QByteArray AvecNom(const QByteArray &archive, const QByteArray &nom, bool utf8)
{
    const TPositions p = Positions(archive);
    QByteArray locale = archive.left(30);
    QByteArray centrale = archive.mid(p.centrale, 46);
    const quint16 drapeaux = utf8 ? (Lu16(locale, 6) | 0x0800) : (Lu16(locale, 6) & ~0x0800);
    Mettre16(locale, 6, drapeaux);
    Mettre16(centrale, 8, drapeaux);
    Mettre16(locale, 26, quint16(nom.size()));
    Mettre16(centrale, 28, quint16(nom.size()));
    QByteArray fin = archive.mid(p.fin);
    const qsizetype posCentrale = 30 + nom.size() + p.tailleC;
    Mettre32(fin, 12, quint32(46 + nom.size()));
    Mettre32(fin, 16, quint32(posCentrale));
    return locale + nom + archive.mid(p.donnees, p.tailleC) + centrale + nom + fin;
}

QString Outil(const QString &nom) { return QStandardPaths::findExecutable(nom); }

QByteArray OutilAbsent(const QString &nom, const QString &paquet)
{
    return QStringLiteral("outil « %1 » absent : installer le paquet Debian %2").arg(nom, paquet).toUtf8();
}

int Lancer(const QString &programme, const QStringList &arguments, QString *sortie, const QString &dossierTravail,
           const QString &entree)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(entree.isEmpty() ? QProcess::nullDevice() : entree);
    if (!dossierTravail.isEmpty())
        p.setWorkingDirectory(dossierTravail);
    p.start(programme, arguments);
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit) {
        if (sortie)
            *sortie = p.errorString();
        return -1;
    }
    if (sortie)
        *sortie = QString::fromUtf8(p.readAll());
    return p.exitCode();
}

} // namespace OutilsZip
