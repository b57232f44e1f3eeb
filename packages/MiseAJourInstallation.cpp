#include "packages/MiseAJourInstallation.h"
#include "base/Deploiement.h"
#include "base/Version.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <openssl/evp.h>
#include <openssl/x509.h>

// The product version, stamped where VersionDuFichier finds it in the executable's bytes.
extern "C" {
[[gnu::used]] const char ORMIZAN_MARQUE_VERSION[] = "@@QUELTA_ORMIZAN_VERSION=" ORMIZAN_VERSION "@@";
}

QString VersionDuFichier(const QString &fichier)
{
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // Read in blocks that overlap by the length of a stamp.
    const QByteArray debut = QByteArray("@@QUELTA_ORMIZAN_") + "VERSION=";
    static const QRegularExpression forme(QStringLiteral("^([0-9]+(\\.[0-9]+)*)@@"));
    QByteArray reste;
    while (!f.atEnd()) {
        QByteArray bloc = reste + f.read(1 << 20);
        qsizetype i = 0;
        while ((i = bloc.indexOf(debut, i)) >= 0) {
            const QRegularExpressionMatch m = forme.match(QString::fromLatin1(bloc.mid(i + debut.size(), 64)));
            if (m.hasMatch())
                return m.captured(1);
            i += debut.size();
        }
        reste = bloc.right(debut.size() + 64);
    }
    return QString();
}

QString CleSignatureDeploiement() { return Deploiement::Valeur(QStringLiteral("MISE_A_JOUR"), QStringLiteral("CleSignature")); }

QString VerifierSignature(const QString &fichier, const QByteArray &signature, const QString &cleBase64)
{
    const QByteArray der = QByteArray::fromBase64(cleBase64.trimmed().toLatin1());
    if (der.isEmpty())
        return QStringLiteral("Aucune clé de signature n'est configurée : la mise à jour ne peut pas être vérifiée.");
    const unsigned char *p = reinterpret_cast<const unsigned char *>(der.constData());
    EVP_PKEY *cle = d2i_PUBKEY(nullptr, &p, long(der.size()));
    if (!cle || EVP_PKEY_id(cle) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(cle);
        return QStringLiteral("La clé de signature configurée est invalide.");
    }
    QFile f(fichier);
    QByteArray contenu;
    if (f.open(QIODevice::ReadOnly))
        contenu = f.readAll();
    bool bonne = false;
    if (signature.size() == 64 && !contenu.isEmpty()) {
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        bonne = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, cle) == 1
                && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()), size_t(signature.size()),
                                    reinterpret_cast<const unsigned char *>(contenu.constData()), size_t(contenu.size()))
                       == 1;
        EVP_MD_CTX_free(ctx);
    }
    EVP_PKEY_free(cle);
    return bonne ? QString() : QStringLiteral("La signature du fichier téléchargé est invalide : il n'a pas été installé.");
}

namespace {
bool Renommer(const QString &de, const QString &vers)
{
    return std::rename(QFile::encodeName(de).constData(), QFile::encodeName(vers).constData()) == 0;
}
} // namespace

QString RemplacerExecutable(const QString &executable)
{
    const QString bak = executable + QStringLiteral(".bak");
    const QString nouveau = executable + QStringLiteral(".new");
    QFile::remove(bak);
    if (!Renommer(executable, bak)) {
        QFile::remove(nouveau);
        return QStringLiteral("Impossible de remplacer le programme (fichier verrouillé).");
    }
    QFile::setPermissions(nouveau, QFile::permissions(bak) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    if (!Renommer(nouveau, executable)) {
        Renommer(bak, executable);
        return QStringLiteral("Impossible de remplacer le programme.");
    }
    return QString();
}
