// ZIP container against Info-ZIP on the same 200 MB file, in the same run:
// ZipCreer against "zip -P" at its default level (time and size ratios), and
// ZipVerifier against "unzip -t -P" on the same archive (time ratio).
// Usage: bench_zip [size in MB, default 200] [rounds, default 2]; each figure is the
// best of the rounds.
#include "zip/U_ZipMdp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator64>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

// Backup-like content: runs of text lines (dates, codes, counts) with runs of
// random bytes (already compressed data); the same for a given size.
bool EcrireSource(const QString &chemin, qint64 taille)
{
    static const char *const mots[] = {"four", "tunnel", "briques", "palette", "casse", "sechoir", "ligne",
                                       "equipe", "stock", "chargement", "camion", "produit", "B12", "H8"};
    QRandomGenerator64 alea(20261215);
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray bloc;
    qint64 ecrit = 0;
    while (ecrit < taille) {
        bloc.clear();
        while (bloc.size() < (4 << 20)) {
            if (alea.bounded(8) == 0) {
                const int n = 4 * (256 + alea.bounded(4096));
                const qsizetype debut = bloc.size();
                bloc.resize(debut + n);
                alea.fillRange(reinterpret_cast<quint32 *>(bloc.data() + debut), n / 4);
            } else {
                for (int l = 0; l < 20; ++l) {
                    bloc += "2026-" + QByteArray::number(1 + alea.bounded(12)) + "-" + QByteArray::number(1 + alea.bounded(28));
                    for (int m = 0; m < 5; ++m) {
                        bloc += ';';
                        bloc += mots[alea.bounded(int(std::size(mots)))];
                    }
                    bloc += ";" + QByteArray::number(alea.bounded(100000)) + ";" +
                            QByteArray::number(alea.bounded(1000.0), 'f', 2) + "\r\n";
                }
            }
        }
        const qint64 n = qMin<qint64>(bloc.size(), taille - ecrit);
        if (f.write(bloc.constData(), n) != n)
            return false;
        ecrit += n;
    }
    return true;
}

double Secondes(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
}

void Lancer(const QString &programme, const QStringList &arguments, const QString &dossier)
{
    QProcess p;
    p.setWorkingDirectory(dossier);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(programme, arguments);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(qPrintable(QStringLiteral("%1 a échoué").arg(programme)));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 mo = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    const int tours = argc > 2 ? QByteArray(argv[2]).toInt() : 2;
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (zip.isEmpty() || unzip.isEmpty() || mo <= 0 || tours <= 0) {
        std::fprintf(stderr, "bench_zip : il faut zip et unzip (paquets Debian zip, unzip)\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("sauvegarde.bak"));
    if (!EcrireSource(source, mo << 20)) {
        std::fprintf(stderr, "bench_zip : écriture de %s impossible\n", qPrintable(source));
        return 1;
    }
    // A password of this run only (it appears on the peers' command lines).
    QString mdp;
    for (int i = 0; i < 11; ++i)
        mdp += QChar(char('A' + QRandomGenerator::global()->bounded(26)));
    const QString notre = dir.filePath(QStringLiteral("ormizan.zip"));
    const QString infozip = dir.filePath(QStringLiteral("infozip.zip"));

    try {
        double tCreer = 1e9, tZip = 1e9, tVerifier = 1e9, tUnzip = 1e9;
        for (int t = 0; t < tours; ++t) {
            tCreer = qMin(tCreer, Secondes([&] { ZipCreer(source, notre, mdp); }));
            QFile::remove(infozip); // zip would update an existing archive
            tZip = qMin(tZip, Secondes([&] {
                Lancer(zip, {QStringLiteral("-q"), QStringLiteral("-P"), mdp, infozip, QStringLiteral("sauvegarde.bak")},
                       dir.path());
            }));
            bool ok = false;
            tVerifier = qMin(tVerifier, Secondes([&] { ok = ZipVerifier(notre, mdp); }));
            if (!ok)
                throw std::runtime_error("ZipVerifier a refusé l'archive");
            tUnzip = qMin(tUnzip, Secondes([&] { Lancer(unzip, {QStringLiteral("-tqq"), QStringLiteral("-P"), mdp, notre}, dir.path()); }));
        }
        const double tailleNotre = QFileInfo(notre).size(), tailleZip = QFileInfo(infozip).size();
        std::printf("Source : %lld Mo (texte et données aléatoires), meilleur de %d tours\n", mo, tours);
        std::printf("ZipCreer    %7.2f s  %12.0f octets\n", tCreer, tailleNotre);
        std::printf("zip -P      %7.2f s  %12.0f octets\n", tZip, tailleZip);
        std::printf("ZipVerifier %7.2f s\n", tVerifier);
        std::printf("unzip -t -P %7.2f s\n", tUnzip);
        std::printf("rapport de temps ZipCreer / zip -P      : %.3f (objectif <= 1,2)\n", tCreer / tZip);
        std::printf("rapport de taille ZipCreer / zip -P     : %.4f\n", tailleNotre / tailleZip);
        std::printf("rapport de temps ZipVerifier / unzip -t : %.3f\n", tVerifier / tUnzip);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_zip : %s\n", qPrintable(MessageErreur(e)));
        return 1;
    }
    return 0;
}
