/*
 * Provides the certificate and key files the server uses for TLS, either an operator's own or a
 * pair made here. operatorsAt checks a pair at given paths. ensureIn looks in the data directory,
 * keeps a certificate that the local authority there did not sign, and otherwise creates or renews
 * what is needed: first the authority, then a server certificate signed by it. Both return a
 * TlsFiles with the paths to use, and failures are thrown as std::runtime_error. The helpers pass
 * OpenSSL objects in owning pointers, so a throw at any step frees them.
 */
#include "tls/TlsFiles.h"

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace rondevo::server {

namespace {

// One deleter for all the handles: the pointer's type picks the overload. The file overload also
// closes files when a check throws halfway.
struct Free {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(X509* certificate) const { X509_free(certificate); }
    void operator()(BIGNUM* number) const { BN_free(number); }
    void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Certificate = std::unique_ptr<X509, Free>;
using File = std::unique_ptr<std::FILE, Free>;

[[noreturn]] void fail(const std::string& what) {
    char reason[256] = "";
    // Reports the oldest error in OpenSSL's queue for this thread, then empties the queue so that
    // leftovers do not show up in a later, unrelated failure.
    ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
    ERR_clear_error();
    throw std::runtime_error("TLS set-up failed: " + what + ": " + reason);
}

void check(int result, const char* what) {
    // OpenSSL signals failure by 0 or a negative number. Success is not always 1: X509_sign
    // returns the size of the signature.
    if (result <= 0)
        fail(what);
}

// P-256 keys: small, fast to create on first start, accepted by every current TLS client.
Key newKey() {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!key)
        fail("key generation");
    return key;
}

// The context tells OpenSSL whose keys the computed values come from: the subject key identifier
// from the certificate, the authority key identifier from the issuer. The certificate's public key
// must therefore be set already.
void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, Free> extension(
        X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    if (!extension)
        fail("certificate extension");
    // X509_add_ext adds a copy, so the local extension is still freed here. The -1 appends it.
    check(X509_add_ext(certificate, extension.get(), -1), "certificate extension");
}

// Leaves the certificate unfinished: the caller still sets the issuer name, adds the extensions
// and signs it.
Certificate newCertificate(EVP_PKEY* subjectKey, const char* commonName, long validDays) {
    Certificate certificate(X509_new());
    if (!certificate)
        fail("certificate");
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    check(X509_set_version(certificate.get(), 2), "certificate version");

    // A random 127-bit serial: two certificates from different data directories never collide.
    std::unique_ptr<BIGNUM, Free> serial(BN_new());
    if (!serial || BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
        !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())))
        fail("serial number");

    // Valid from a day ago, to tolerate clocks that disagree a little.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -24L * 3600);
    // Counted from now, not from the start date: 397 days ahead and the one day back make 398 in
    // all.
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), validDays * 24L * 3600);
    // This name belongs to the certificate and must not be freed separately.
    X509_NAME* name = X509_get_subject_name(certificate.get());
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0),
          "subject name");
    check(X509_set_pubkey(certificate.get(), subjectKey), "public key");
    return certificate;
}

void sign(X509* certificate, EVP_PKEY* issuerKey) {
    // Comes last for each certificate, because the signature covers all the other fields: a change
    // after it would make the certificate invalid.
    check(X509_sign(certificate, issuerKey, EVP_sha256()), "signature");
}

void writeKey(const std::filesystem::path& path, EVP_PKEY* key) {
    // Created with mode 0600 from the start: never world-readable, not even for a moment.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A failed system call leaves nothing in OpenSSL's queue, so this throws directly and does not
    // use fail().
    if (descriptor < 0)
        throw std::runtime_error("TLS set-up failed: cannot write " + path.string());
    // From here the FILE owns the descriptor and closes it. Only when fdopen fails does it have to
    // be closed by hand.
    File file(::fdopen(descriptor, "w"));
    if (!file) {
        ::close(descriptor);
        throw std::runtime_error("TLS set-up failed: cannot write " + path.string());
    }
    // No cipher is given, so the key is written unencrypted and the file's permissions are what
    // protects it.
    check(PEM_write_PrivateKey(file.get(), key, nullptr, nullptr, 0, nullptr, nullptr),
          "writing a key");
}

void writeCertificate(const std::filesystem::path& path, X509* certificate) {
    File file(std::fopen(path.c_str(), "w"));
    if (!file)
        throw std::runtime_error("TLS set-up failed: cannot write " + path.string());
    check(PEM_write_X509(file.get(), certificate), "writing a certificate");
}

Key readKey(const std::filesystem::path& path) {
    File file(std::fopen(path.c_str(), "r"));
    if (!file)
        throw std::runtime_error("TLS set-up failed: cannot read " + path.string());
    Key key(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr));
    if (!key)
        fail("reading " + path.string());
    return key;
}

Certificate readCertificate(const std::filesystem::path& path) {
    File file(std::fopen(path.c_str(), "r"));
    if (!file)
        throw std::runtime_error("TLS set-up failed: cannot read " + path.string());
    // Reads just the first certificate in the file. In an operator's file with a chain, the
    // server's own must come first, since the key and expiry checks look at this one.
    Certificate certificate(PEM_read_X509(file.get(), nullptr, nullptr, nullptr));
    if (!certificate)
        fail("reading " + path.string());
    return certificate;
}

void createAuthority(const TlsFiles& files) {
    const Key key = newKey();
    const Certificate certificate = newCertificate(key.get(), "Rondevo local CA", 3650);
    // Issuer and subject are the same name, and sign() below uses the certificate's own key: this
    // is a self-signed root.
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(certificate.get()));
    addExtension(certificate.get(), certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate.get(), certificate.get(), NID_key_usage,
                 "critical,keyCertSign,cRLSign");
    addExtension(certificate.get(), certificate.get(), NID_subject_key_identifier, "hash");
    sign(certificate.get(), key.get());
    // The key goes first. If a first start stops between the two writes, ca.pem is missing, so the
    // next start sees no authority and makes a new one.
    writeKey(files.caKey, key.get());
    writeCertificate(files.caCertificate, certificate.get());
}

// 398 days in all (one day back, for clocks slightly behind, and 397 ahead): the longest
// lifetime browsers and the current TLS guidance accept for a server certificate.
constexpr long serverCertificateDays = 397;
void createServerCertificate(const TlsFiles& files) {
    const Key caKey = readKey(files.caKey);
    const Certificate ca = readCertificate(files.caCertificate);
    const Key key = newKey();
    const Certificate certificate = newCertificate(key.get(), "localhost", serverCertificateDays);
    // Must equal the authority's subject name exactly, or clients, and signedByAuthority below,
    // cannot link the two.
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(ca.get()));
    addExtension(certificate.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
    addExtension(certificate.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    // Clients match the address they connect to against these entries, so a server reached by
    // another name or address needs an operator's certificate. The last entry is "IP:" followed by
    // the IPv6 address ::1.
    addExtension(certificate.get(), ca.get(), NID_subject_alt_name,
                 "DNS:localhost,IP:127.0.0.1,IP:::1");
    addExtension(certificate.get(), ca.get(), NID_subject_key_identifier, "hash");
    // Copied from the authority's subject key identifier; "always" makes this fail if the
    // authority has none.
    addExtension(certificate.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
    sign(certificate.get(), caKey.get());
    // If replacing an expiring certificate stops after this line, the old certificate is still due
    // for renewal and the next start makes both files again.
    writeKey(files.serverKey, key.get());
    writeCertificate(files.serverCertificate, certificate.get());
}

// About to expire, or made by an earlier version with a longer lifetime than is accepted now.
bool needsRenewal(const std::filesystem::path& certificateFile) {
    const Certificate certificate = readCertificate(certificateFile);
    const time_t tomorrow = time(nullptr) + 24 * 3600;
    // X509_cmp_time returns 0 when it cannot read the time, so an unreadable expiry also counts as
    // due. Checking against tomorrow renews on the last day, but only when the server starts.
    if (X509_cmp_time(X509_get0_notAfter(certificate.get()), const_cast<time_t*>(&tomorrow)) <= 0)
        return true;
    int days = 0;
    int seconds = 0;
    // A certificate made here spans 397 + 1 = 398 days, which is not over the limit, so it is
    // kept; one of 399 days is replaced. A span that cannot be computed also leads to renewal.
    return ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(certificate.get()),
                          X509_get0_notAfter(certificate.get())) != 1 ||
           days > serverCertificateDays + 1;
}

// Whether the local authority in tls/ signed the server certificate there.
bool signedByAuthority(const TlsFiles& files) {
    const Certificate ca = readCertificate(files.caCertificate);
    const Certificate leaf = readCertificate(files.serverCertificate);
    EVP_PKEY* authorityKey = X509_get0_pubkey(ca.get());
    // X509_check_issued compares names and key identifiers without checking the signature, so
    // X509_verify has to confirm that the authority's key really made it.
    const bool issued = X509_check_issued(ca.get(), leaf.get()) == X509_V_OK && authorityKey &&
                        X509_verify(leaf.get(), authorityKey) == 1;
    // A failed verification is an ordinary answer here, and its queued errors must not turn up in
    // a later fail().
    ERR_clear_error();
    return issued;
}

// Operators renew their certificates themselves: a month ahead is time enough to do so.
constexpr long operatorWarningDays = 30;

// Checks the operator's pair and changes the given files in place. A key that does not match stops
// the start, while an expired certificate only sets the warning.
void useOperatorsOwn(TlsFiles& files) {
    const Certificate certificate = readCertificate(files.serverCertificate);
    const Key key = readKey(files.serverKey);
    if (X509_check_private_key(certificate.get(), key.get()) != 1) {
        ERR_clear_error();
        throw std::runtime_error("TLS set-up failed: " + files.serverKey.string() +
                                 " is not the key of " + files.serverCertificate.string());
    }
    int days = 0;
    int seconds = 0;
    // A null start time means now.
    if (ASN1_TIME_diff(&days, &seconds, nullptr, X509_get0_notAfter(certificate.get())) != 1)
        fail("reading the expiry of " + files.serverCertificate.string());
    // Days and seconds carry the same sign, and both are needed: a certificate that expired two
    // hours ago gives 0 days and -7200 seconds. With 29 days and some hours left the second branch
    // warns; with 30 full days nothing is said.
    if (days < 0 || seconds < 0)
        files.warning = "the certificate " + files.serverCertificate.string() +
                        " has expired: clients refuse it until it is replaced";
    else if (days < operatorWarningDays)
        files.warning = "the certificate " + files.serverCertificate.string() + " expires in " +
                        std::to_string(days) + (days == 1 ? " day" : " days") +
                        ": replace it and restart the server";
    // Empty paths tell the caller that no local authority stands behind this certificate.
    files.caCertificate.clear();
    files.caKey.clear();
}

} // namespace

TlsFiles TlsFiles::operatorsAt(const std::filesystem::path& certificate,
                               const std::filesystem::path& key) {
    TlsFiles files{{}, {}, certificate, key, std::nullopt};
    useOperatorsOwn(files);
    return files;
}

// Can be called on every start: files that are still good are left alone. Renewal is looked at
// only when the authority, certificate and key are all present, since needsRenewal throws if it
// cannot read the certificate.
TlsFiles TlsFiles::ensureIn(const std::filesystem::path& dataDirectory) {
    namespace fs = std::filesystem;
    const fs::path directory = dataDirectory / "tls";
    fs::create_directories(directory);
    TlsFiles files{directory / "ca.pem", directory / "ca-key.pem", directory / "server.pem",
                   directory / "server-key.pem", std::nullopt};

    // Both halves are needed: without its key the authority could not sign a new server
    // certificate.
    const bool haveAuthority = fs::exists(files.caCertificate) && fs::exists(files.caKey);
    const bool haveCertificate = fs::exists(files.serverCertificate);
    const bool haveKey = fs::exists(files.serverKey);
    // A certificate the local authority did not sign is the operator's, whatever else is here.
    if (haveCertificate && !(haveAuthority && signedByAuthority(files))) {
        if (!haveKey)
            throw std::runtime_error("TLS set-up failed: " + files.serverCertificate.string() +
                                     " has no key beside it in " + files.serverKey.string());
        useOperatorsOwn(files);
        return files;
    }
    if (!haveAuthority) {
        // Without an authority or certificate, this key may be an operator's, and creating a new
        // pair would overwrite it, so the start stops here. With an authority present, a lone
        // server key is simply replaced along with its certificate.
        if (haveKey)
            throw std::runtime_error("TLS set-up failed: " + files.serverKey.string() +
                                     " has no certificate beside it in " +
                                     files.serverCertificate.string());
        createAuthority(files);
    }
    // A new authority needs a new server certificate; so does one about to expire.
    if (!haveAuthority || !haveCertificate || !haveKey || needsRenewal(files.serverCertificate))
        createServerCertificate(files);
    return files;
}

} // namespace rondevo::server
