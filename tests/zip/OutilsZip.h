#pragma once
// Shared helpers of the ZIP container tests: deterministic contents, a test
// deployment password, byte patches of an archive, and the peer archivers.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace OutilsZip {

// Archive password of the test deployment file (11 ASCII characters).
QString MotDePasseTest();
// Writes the test deployment file into `dossier` and makes the settings read it.
void InstallerDeploiementTest(const QTemporaryDir &dossier);

// Content mixing log-like text lines and random runs, the same for a given seed.
QByteArray ContenuMixte(qint64 taille, quint64 graine);
QByteArray ContenuAleatoire(qint64 taille, quint64 graine);

QByteArray Lire(const QString &chemin);
void Ecrire(const QString &chemin, const QByteArray &contenu);
// Names of the files directly in `dossier`, sorted.
QStringList Fichiers(const QString &dossier);

// Offsets inside a one-entry archive written by the program.
struct TPositions {
    qsizetype nomLocal;     // name in the local header
    qsizetype donnees;      // encryption header, then data
    qsizetype tailleC;
    qsizetype centrale;     // central directory entry
    qsizetype fin;          // end of central directory record
};
TPositions Positions(const QByteArray &archive);
quint16 Lu16(const QByteArray &b, qsizetype pos);
quint32 Lu32(const QByteArray &b, qsizetype pos);
void Mettre16(QByteArray &b, qsizetype pos, quint16 v);
void Mettre32(QByteArray &b, qsizetype pos, quint32 v);
// The same archive with another entry name (both headers, lengths and offsets
// adjusted), flag bit 11 set or cleared.
QByteArray AvecNom(const QByteArray &archive, const QByteArray &nom, bool utf8);

// Path of a peer archiver, empty when it is not installed; `absent` explains what
// to install.
QString Outil(const QString &nom);
QByteArray OutilAbsent(const QString &nom, const QString &paquet);
// Runs a peer in a UTF-8 locale; returns its exit code (-1 when it did not run),
// with its output in `sortie`; `entree` is the file given as its standard input.
int Lancer(const QString &programme, const QStringList &arguments, QString *sortie = nullptr,
           const QString &dossierTravail = QString(), const QString &entree = QString());

} // namespace OutilsZip
