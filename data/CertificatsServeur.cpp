#include "data/CertificatsServeur.h"
#include "base/Erreurs.h"

#include <QScopeGuard>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <memory>

namespace CertificatsServeur {
namespace {

[[noreturn]] void Echec(const QString &quoi)
{
    throw EOrmizan(EOrmizan::Autre, QStringLiteral("Certificats du serveur : %1.").arg(quoi));
}

template <typename T, void (*F)(T *)> struct TLibere {
    void operator()(T *p) const { F(p); }
};
using PCle = std::unique_ptr<EVP_PKEY, TLibere<EVP_PKEY, EVP_PKEY_free>>;
using PCertificat = std::unique_ptr<X509, TLibere<X509, X509_free>>;
using PBio = std::unique_ptr<BIO, TLibere<BIO, BIO_free_all>>;

QByteArray TexteBio(BIO *b)
{
    char *d = nullptr;
    const long n = BIO_get_mem_data(b, &d);
    return QByteArray(d, int(n));
}

PCertificat LireCertificat(const QByteArray &pem)
{
    PBio b(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    return PCertificat(PEM_read_bio_X509(b.get(), nullptr, nullptr, nullptr));
}

PCle LireCle(const QByteArray &pem)
{
    PBio b(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    return PCle(PEM_read_bio_PrivateKey(b.get(), nullptr, nullptr, nullptr));
}

void Extension(X509 *x, X509 *emetteur, int nid, const QByteArray &valeur)
{
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, emetteur, x, nullptr, nullptr, 0);
    X509_EXTENSION *e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valeur.constData());
    if (!e || !X509_add_ext(x, e, -1)) {
        X509_EXTENSION_free(e);
        Echec(QStringLiteral("extension %1 refusée").arg(QString::fromLatin1(valeur)));
    }
    X509_EXTENSION_free(e);
}

// A certificate for `cle` named `nom`, valid `annees` from `maintenant`, with a random serial.
PCertificat Nouveau(EVP_PKEY *cle, const QString &nom, const QDateTime &maintenant, int annees)
{
    PCertificat x(X509_new());
    unsigned char serie[16];
    if (!x || RAND_bytes(serie, sizeof serie) != 1)
        Echec(QStringLiteral("tirage impossible"));
    serie[0] &= 0x7F; // positive
    BIGNUM *bn = BN_bin2bn(serie, sizeof serie, nullptr);
    auto libererBn = qScopeGuard([bn] { BN_free(bn); });
    const time_t debut = time_t(maintenant.toSecsSinceEpoch()) - 3600; // an hour's leeway for clocks
    const time_t fin = time_t(maintenant.addYears(annees).toSecsSinceEpoch());
    X509_NAME *n = X509_get_subject_name(x.get());
    const QByteArray nomUtf8 = nom.toUtf8();
    if (!X509_set_version(x.get(), 2) || !BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x.get()))
        || !ASN1_TIME_set(X509_getm_notBefore(x.get()), debut) || !ASN1_TIME_set(X509_getm_notAfter(x.get()), fin)
        || !X509_set_pubkey(x.get(), cle)
        || !X509_NAME_add_entry_by_txt(n, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>("QUELTA ORMIZAN"), -1, -1, 0)
        || !X509_NAME_add_entry_by_txt(n, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(nomUtf8.constData()),
                                       -1, -1, 0))
        Echec(QStringLiteral("certificat impossible à construire"));
    return x;
}

TPaire Ecrire(X509 *x, EVP_PKEY *cle)
{
    PBio c(BIO_new(BIO_s_mem())), k(BIO_new(BIO_s_mem()));
    if (!PEM_write_bio_X509(c.get(), x) || !PEM_write_bio_PrivateKey(k.get(), cle, nullptr, nullptr, 0, nullptr, nullptr))
        Echec(QStringLiteral("écriture impossible"));
    return {TexteBio(c.get()), TexteBio(k.get())};
}

PCle NouvelleCle()
{
    PCle cle(EVP_EC_gen("P-256"));
    if (!cle)
        Echec(QStringLiteral("clé impossible à créer"));
    return cle;
}

} // namespace

TPaire CreerAutorite(const QString &nom, const QDateTime &maintenant)
{
    PCle cle = NouvelleCle();
    PCertificat x = Nouveau(cle.get(), nom, maintenant, 20);
    X509_set_issuer_name(x.get(), X509_get_subject_name(x.get()));
    Extension(x.get(), x.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    Extension(x.get(), x.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    Extension(x.get(), x.get(), NID_subject_key_identifier, "hash");
    if (!X509_sign(x.get(), cle.get(), EVP_sha256()))
        Echec(QStringLiteral("signature de l'autorité impossible"));
    return Ecrire(x.get(), cle.get());
}

TPaire CreerCertificatServeur(const TPaire &autorite, const QStringList &adresses, const QStringList &noms,
                              const QDateTime &maintenant)
{
    PCertificat ac = LireCertificat(autorite.certificatPem);
    PCle cleAc = LireCle(autorite.clePem);
    if (!ac || !cleAc)
        Echec(QStringLiteral("autorité illisible"));
    PCle cle = NouvelleCle();
    PCertificat x = Nouveau(cle.get(), adresses.value(0, noms.value(0)), maintenant, 10);
    X509_set_issuer_name(x.get(), X509_get_subject_name(ac.get()));
    QStringList san;
    for (const QString &a : adresses)
        san << QStringLiteral("IP:") + a;
    for (const QString &n : noms)
        san << QStringLiteral("DNS:") + n;
    Extension(x.get(), ac.get(), NID_basic_constraints, "critical,CA:FALSE");
    Extension(x.get(), ac.get(), NID_key_usage, "critical,digitalSignature,keyAgreement");
    Extension(x.get(), ac.get(), NID_ext_key_usage, "serverAuth");
    Extension(x.get(), ac.get(), NID_subject_alt_name, san.join(QLatin1Char(',')).toUtf8());
    Extension(x.get(), ac.get(), NID_authority_key_identifier, "keyid:always");
    if (!X509_sign(x.get(), cleAc.get(), EVP_sha256()))
        Echec(QStringLiteral("signature du certificat du serveur impossible"));
    return Ecrire(x.get(), cle.get());
}

QStringList AdressesCertificat(const QByteArray &pem)
{
    QStringList r;
    PCertificat x = LireCertificat(pem);
    if (!x)
        return r;
    auto *noms = static_cast<GENERAL_NAMES *>(X509_get_ext_d2i(x.get(), NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; noms && i < sk_GENERAL_NAME_num(noms); ++i) {
        const GENERAL_NAME *g = sk_GENERAL_NAME_value(noms, i);
        if (g->type != GEN_IPADD)
            continue;
        const int l = ASN1_STRING_length(g->d.iPAddress);
        char texte[INET6_ADDRSTRLEN] = {};
        if ((l == 4 || l == 16) && inet_ntop(l == 4 ? AF_INET : AF_INET6, ASN1_STRING_get0_data(g->d.iPAddress), texte, sizeof texte))
            r << QString::fromLatin1(texte);
    }
    GENERAL_NAMES_free(noms);
    return r;
}

bool SigneePar(const QByteArray &pem, const QByteArray &autoritePem)
{
    PCertificat x = LireCertificat(pem), ac = LireCertificat(autoritePem);
    if (!x || !ac)
        return false;
    EVP_PKEY *cle = X509_get0_pubkey(ac.get());
    return cle && X509_verify(x.get(), cle) == 1;
}

} // namespace CertificatsServeur
