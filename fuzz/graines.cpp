// Writes the seed corpus of the fuzz target into the folder given as argument:
// archives of the program, and hand-built variants that it reads (no encryption,
// stored data, CRC written after the data, a comment).
#include "base/Deploiement.h"
#include "base/Erreurs.h"
#include "zip/U_ZipMdp.h"
#include "zip/ZipChiffrement.h"
#include "zip/ZipEcriture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <utility>

namespace {

QByteArray Texte(int lignes)
{
    QByteArray b;
    for (int i = 0; i < lignes; ++i)
        b += "2026-12-15;M;four " + QByteArray::number(i % 2 + 1) + ";" + QByteArray::number(i * 37 % 1000) + "\n";
    return b;
}

void Ecrire(const QString &chemin, const QByteArray &contenu)
{
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly) || f.write(contenu) != contenu.size())
        throw EOrmizan(EOrmizan::FichierCreation, chemin);
}

// A one-entry archive built from the writer's records, with the flags and method
// patched in both headers.
QByteArray Variante(const QByteArray &contenu, quint16 methode, bool chiffree, bool descripteur, int commentaire)
{
    QBuffer source(const_cast<QByteArray *>(&contenu));
    source.open(QIODevice::ReadOnly);
    QBuffer deflate;
    deflate.open(QIODevice::WriteOnly);
    const TResultatCompression c = Compresser(source, deflate);
    QByteArray donnees = methode == 8 ? deflate.data() : contenu;

    TDescriptionEntree e;
    e.Nom = "sauvegarde.bak";
    e.Heure = ZipFormat::HeureDos(QDateTime(QDate(2026, 12, 15), QTime(10, 30, 0)));
    e.Crc = c.Crc;
    e.TailleU = quint32(contenu.size());
    e.TailleC = quint32(donnees.size() + (chiffree ? 12 : 0));
    if (chiffree) {
        TChiffreZip chiffre(Deploiement::MotDePasseArchives().toUtf8());
        QByteArray entete("0123456789a");
        entete.append(char(descripteur ? e.Heure.heure >> 8 : e.Crc >> 24));
        chiffre.Chiffrer(entete.data(), entete.size());
        chiffre.Chiffrer(donnees.data(), donnees.size());
        donnees.prepend(entete);
    }
    QByteArray locale = EnteteLocale(e);
    QByteArray centrale = EntreeCentrale(e);
    const quint16 drapeaux = quint16(0x0800 | (chiffree ? 1 : 0) | (descripteur ? 8 : 0));
    // Flags then method: at 6 in the local header, at 8 in the central entry.
    for (auto [h, pos] : {std::pair{&locale, 6}, std::pair{&centrale, 8}}) {
        (*h)[pos] = char(drapeaux & 0xFF);
        (*h)[pos + 1] = char(drapeaux >> 8);
        (*h)[pos + 2] = char(methode);
    }
    QByteArray fin = FinRepertoire(e, quint32(locale.size() + donnees.size()));
    fin[20] = char(commentaire & 0xFF);
    fin[21] = char(commentaire >> 8);
    return locale + donnees + centrale + fin + QByteArray(commentaire, 'c');
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage : zip_graines <dossier>\n");
        return 2;
    }
    try {
        const QDir dossier(QString::fromLocal8Bit(argv[1]));
        QTemporaryDir travail;
        const QList<QPair<const char *, QByteArray>> sources = {
            {"vide", QByteArray()}, {"texte", Texte(40)}, {"long", Texte(400)}};
        for (const auto &[nom, contenu] : sources) {
            const QString source = travail.filePath(QString::fromLatin1(nom) + QStringLiteral(".bak"));
            Ecrire(source, contenu);
            ZipCreer(source, dossier.filePath(QString::fromLatin1(nom) + QStringLiteral(".zip")));
        }
        const QByteArray t = Texte(60);
        Ecrire(dossier.filePath(QStringLiteral("deflate.zip")), Variante(t, 8, false, false, 0));
        Ecrire(dossier.filePath(QStringLiteral("stockee.zip")), Variante(t, 0, false, false, 0));
        Ecrire(dossier.filePath(QStringLiteral("stockee-chiffree.zip")), Variante(t, 0, true, false, 0));
        Ecrire(dossier.filePath(QStringLiteral("descripteur.zip")), Variante(t, 8, true, true, 0));
        Ecrire(dossier.filePath(QStringLiteral("commentaire.zip")), Variante(t, 8, true, false, 300));
        for (const QString &graine : dossier.entryList(QDir::Files))
            if (!ZipVerifier(dossier.filePath(graine))) {
                std::fprintf(stderr, "graine illisible : %s\n", qPrintable(graine));
                return 1;
            }
    } catch (const EOrmizan &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
