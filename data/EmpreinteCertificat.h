#pragma once
// Fingerprint of a certificate as the plant's administrator reads it aloud: SHA-256 of the
// certificate's DER form, upper-case hexadecimal pairs joined by colons ("AB:CD:..."), the
// form `openssl x509 -fingerprint -sha256` prints.
#include <QByteArray>
#include <QString>

// Fingerprint of a DER-encoded certificate.
QString EmpreinteSha256(const QByteArray &der);
// Fingerprint of the first certificate of a PEM text (empty when the text holds none).
QString EmpreintePem(const QByteArray &pem);
// DER form of the first certificate of a PEM text (empty when the text holds none).
QByteArray DerDuPem(const QByteArray &pem);
// PEM text of a DER-encoded certificate (base64 in lines of 64 characters).
QByteArray PemDuDer(const QByteArray &der);
// A fingerprint laid out to be read aloud and compared: groups of four pairs, four groups
// a line ("AB:CD:EF:01  23:45:67:89  ...").
QString EmpreinteLisible(const QString &empreinte);
