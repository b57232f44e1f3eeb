#include "data/EmpreinteCertificat.h"

#include <QCryptographicHash>
#include <QStringList>

QString EmpreinteSha256(const QByteArray &der)
{
    const QByteArray h = QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex().toUpper();
    QStringList paires;
    for (qsizetype i = 0; i < h.size(); i += 2)
        paires << QString::fromLatin1(h.mid(i, 2));
    return paires.join(QLatin1Char(':'));
}

QByteArray DerDuPem(const QByteArray &pem)
{
    static const QByteArray debut = "-----BEGIN CERTIFICATE-----";
    static const QByteArray fin = "-----END CERTIFICATE-----";
    const qsizetype d = pem.indexOf(debut);
    if (d < 0)
        return {};
    const qsizetype f = pem.indexOf(fin, d + debut.size());
    if (f < 0)
        return {};
    return QByteArray::fromBase64(pem.mid(d + debut.size(), f - d - debut.size()).simplified().replace(' ', ""));
}

QString EmpreintePem(const QByteArray &pem)
{
    const QByteArray der = DerDuPem(pem);
    return der.isEmpty() ? QString() : EmpreinteSha256(der);
}

QByteArray PemDuDer(const QByteArray &der)
{
    const QByteArray b64 = der.toBase64();
    QByteArray pem = "-----BEGIN CERTIFICATE-----\n";
    for (qsizetype i = 0; i < b64.size(); i += 64)
        pem += b64.mid(i, 64) + '\n';
    return pem + "-----END CERTIFICATE-----\n";
}

QString EmpreinteLisible(const QString &empreinte)
{
    const QStringList paires = empreinte.split(QLatin1Char(':'));
    QStringList lignes, groupes;
    for (qsizetype i = 0; i < paires.size(); i += 4) {
        groupes << paires.mid(i, 4).join(QLatin1Char(':'));
        if (groupes.size() == 4) {
            lignes << groupes.join(QStringLiteral("  "));
            groupes.clear();
        }
    }
    if (!groupes.isEmpty())
        lignes << groupes.join(QStringLiteral("  "));
    return lignes.join(QLatin1Char('\n'));
}
