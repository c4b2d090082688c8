/*
 * Exercises the rules behind sign-in one unit at a time, by direct calls, with a real SQLite file
 * behind the units that keep state in the database. Table tests come in pairs: Qt runs a function
 * once for each row added by its namesake ending in _data. Where time matters, a row is a list of
 * Steps: the test moves now_ on, then acts, and the unit reads the new time through clock_, so
 * fifteen minutes pass without waiting. init() empties the database before each row but does not
 * set now_ back, so rows may depend on elapsed time, not on the date.
 */
#include "auth/ClientNetwork.h"
#include "auth/EmailAddress.h"
#include "auth/EmailCodes.h"
#include "auth/MailOutbox.h"
#include "auth/PasswordHash.h"
#include "auth/Pkce.h"
#include "auth/ProfileDefaults.h"
#include "auth/RateLimiter.h"
#include "storage/SqlAccountStorage.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace rondevo;
using namespace rondevo::server;
using namespace std::chrono_literals;

// One step of a scenario: move the clock by `wait` seconds, then act.
struct Step {
    // Seconds since the step before, not since the start of the row: waits of 0, 30, 0 and 29 put
    // the fourth step at 59 seconds.
    int wait;
    std::string what;
};
using Steps = std::vector<Step>;
// Lets a QTest column hold a Steps value and QFETCH read it back. The macro has to stand at global
// scope, after Step is complete.
Q_DECLARE_METATYPE(Steps)

// The rules behind sign-in that need no server: PKCE, address normalisation, password hashes,
// rate limits and e-mail codes against the real SQLite storage.
class AuthRulesTest : public QObject {
    Q_OBJECT

    static constexpr std::string_view rfcVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
    // With the verifier above this is the example pair of RFC 7636, so the hash is checked against
    // a value that was not computed by the code under test.
    static constexpr std::string_view rfcChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";

    // Declared before the database and the storage because members are destroyed in reverse order:
    // the directory and its files are removed after the objects that use them are gone.
    QTemporaryDir directory_;
    std::unique_ptr<rondevo::server::testing::TestDatabase> database_;
    std::unique_ptr<SqlAccountStorage> accounts_;
    // A fixed start keeps the wall clock out of the results. The tests add to it and do not reset
    // it, so a later row begins at whatever time the earlier ones reached.
    Instant now_ = Instant(std::chrono::sys_days(std::chrono::year(2026) / 3 / 2));
    // Reads now_ at the moment of the call, so a limiter or code store built before a step still
    // sees the time that the step moved to.
    Clock clock_ = [this] { return now_; };

private slots:
    // Qt calls this before each test function and, in a table test, before each row, so counters,
    // codes and accounts left by one row cannot change the next.
    void init() {
        // The old database object goes before its file is removed, so the file is not deleted from
        // under it, and the new object starts from nothing.
        database_.reset();
        QFile::remove(directory_.filePath("accounts.db"));
        database_ = std::make_unique<rondevo::server::testing::TestDatabase>(
            directory_.filePath("accounts.db").toStdString());
        // Comes last because it works on the database created just above. A test that also builds
        // a RateLimiter on **database_ has both working on the same file.
        accounts_ = std::make_unique<SqlAccountStorage>(**database_);
    }

    // A match needs two things: a verifier that fits the grammar (43 to 128 letters, digits or - .
    // _ ~) and a hash equal to the challenge. The rows that break the grammar carry the hash of
    // that very verifier, so a check of the hash alone would let them through.
    void pkceAcceptsOnlyTheVerifierOfTheChallenge_data() {
        QTest::addColumn<QString>("verifier");
        QTest::addColumn<QString>("challenge");
        QTest::addColumn<bool>("matches");
        const QString verifier = QString::fromLatin1(rfcVerifier.data(), rfcVerifier.size());
        const QString challenge = QString::fromLatin1(rfcChallenge.data(), rfcChallenge.size());
        QTest::newRow("published example") << verifier << challenge << true;
        // Length and alphabet stay valid when the leading d becomes e, so only the hash can tell
        // this verifier from the right one.
        QTest::newRow("one character changed")
            << QString(verifier).replace(0, 1, "e") << challenge << false;
        // The challenge is itself 43 permitted characters and would match if the two strings were
        // compared directly. It is refused because the verifier has to be hashed first.
        QTest::newRow("the challenge sent as its own verifier (plain method)")
            << challenge << challenge << false;
        const QString longest(128, 'a');
        // 126 letters and the two marks make exactly 128. Neither . nor ~ belongs to base64url, so
        // testing a verifier against the alphabet of a challenge would wrongly refuse this row.
        QTest::newRow("128 characters, with . and ~")
            << (longest.left(126) + ".~")
            << QString::fromStdString(s256Challenge((longest.left(126) + ".~").toStdString()))
            << true;
        // Too short or with characters outside the grammar: refused even though the hash fits.
        const QString shortVerifier(42, 'a');
        // One below the minimum of 43; the row with 129 is one above the maximum of 128.
        QTest::newRow("42 characters")
            << shortVerifier << QString::fromStdString(s256Challenge(shortVerifier.toStdString()))
            << false;
        const QString longVerifier(129, 'a');
        QTest::newRow("129 characters")
            << longVerifier << QString::fromStdString(s256Challenge(longVerifier.toStdString()))
            << false;
        // Replacing one of 43 letters keeps the length valid, so the refusal can only come from
        // the plus sign.
        const QString withPlus = QString(43, 'a').replace(5, 1, "+");
        QTest::newRow("a '+' (base64, not base64url)")
            << withPlus << QString::fromStdString(s256Challenge(withPlus.toStdString())) << false;
    }
    void pkceAcceptsOnlyTheVerifierOfTheChallenge() {
        QFETCH(QString, verifier);
        QFETCH(QString, challenge);
        QFETCH(bool, matches);
        QCOMPARE(verifierMatches(verifier.toStdString(), challenge.toStdString()), matches);
    }

    // One generated string passes as a challenge and as a verifier: 32 bytes are 256 bits, which
    // need 43 characters of 6 bits each. That is the exact length of a SHA-256 challenge and the
    // shortest verifier allowed.
    void generatedSecretsAreBase64UrlOf32Bytes() {
        const std::string first = randomBase64Url();
        QVERIFY(isValidS256Challenge(first));
        QVERIFY(isValidVerifier(first));
        QVERIFY(first != randomBase64Url());
        // The bits 11111011 11111111 split into 62, 63 and, filled up with two zeros, 60: the
        // characters -, _ and 8. Plain base64 would give +/8= instead, so this pins both the
        // alphabet and the missing padding.
        QCOMPARE(base64Url("\xfb\xff"), std::string("-_8"));
        QVERIFY(!isValidS256Challenge(std::string(42, 'a')));
        // With 42 letters before it, the last character brings the length to 43, so this check and
        // the next fail on the character and not on the length.
        QVERIFY(!isValidS256Challenge(std::string(42, 'a') + "="));
        QVERIFY(!isValidS256Challenge(std::string(42, 'a') + "/"));
    }

    // Each row holds what was typed, the exact text normalizeEmail must return, and the verdict of
    // isPlausibleEmail on that text. An address that cannot be normalised still comes back as
    // text, and it is the second function that turns it down.
    void emailAddressesAreNormalisedAndChecked_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<bool>("plausible");
        QTest::newRow("spaces and capitals") << " \tMai.Tran@Example.COM \n"
                                             << "mai.tran@example.com" << true;
        // The local part keeps its capital Đ: only ASCII letters are folded there, as in Mai.Tran
        // above. The domain is folded beyond ASCII before it is encoded, so Í and í lead to the
        // same A-label.
        QTest::newRow("Unicode domain as A-labels, its case folded") << "Đức@VÍ.vn"
                                                                     << "Đức@xn--v-jga.vn" << true;
        QTest::newRow("IDN") << "mai@Bücher.de"
                             << "mai@xn--bcher-kva.de" << true;
        // The ü is typed as u followed by the combining mark U+0308. It must end in the same
        // A-label as the single character, or one mailbox could count as two addresses.
        QTest::newRow("IDN decomposed")
            << u"mai@bu\u0308cher.DE"_qs << "mai@xn--bcher-kva.de" << true;
        QTest::newRow("A-label typed") << "mai@XN--BCHER-KVA.de"
                                       << "mai@xn--bcher-kva.de" << true;
        // e followed by U+0301 must become the single U+00E9. The next row starts from that single
        // character and has to arrive at the same address.
        QTest::newRow("decomposed local part in NFC")
            << u"Re\u0301n@example.com"_qs << u"r\u00e9n@example.com"_qs << true;
        QTest::newRow("composed local part")
            << u"R\u00e9n@example.com"_qs << u"r\u00e9n@example.com"_qs << true;
        QTest::newRow("domain IDNA refuses") << "mai@-example.com"
                                             << "mai@-example.com" << false;
        // Controls, format, bidirectional and invisible characters: refused wherever they are.
        const auto refused = [](const char* name, const QString& text) {
            // The text is both the input and the expected result: normalisation must leave the
            // character where it is, not quietly drop it, so that the plausibility check can
            // refuse the address.
            QTest::newRow(name) << text << text << false;
        };
        refused("U+0085 next line", u"ma\u0085i@example.com"_qs);
        refused("U+2028 line separator", u"mai\u2028@example.com"_qs);
        refused("U+2029 paragraph separator", u"mai\u2029@example.com"_qs);
        refused("U+200B zero-width space", u"ma\u200bi@example.com"_qs);
        refused("U+200D zero-width joiner", u"ma\u200di@example.com"_qs);
        refused("U+FEFF byte order mark", u"ma\ufeffi@example.com"_qs);
        refused("U+202E right-to-left override", u"mai\u202e@example.com"_qs);
        refused("U+2066 left-to-right isolate", u"mai\u2066@example.com"_qs);
        refused("U+200F right-to-left mark", u"mai\u200f@example.com"_qs);
        refused("U+00A0 no-break space", u"mai\u00a0x@example.com"_qs);
        refused("U+0007 bell", u"mai\u0007@example.com"_qs);
        // U+0430 looks just like the Latin a. What is refused is the mixture: a local part written
        // wholly in Cyrillic is accepted two rows further down.
        refused("a Cyrillic letter among Latin ones", u"m\u0430i@example.com"_qs);
        // 1 and U+0967 both mean one, the second as a Devanagari digit.
        refused("digits of two systems", u"mai1\u0967@example.com"_qs);
        QTest::newRow("one script other than Latin")
            << u"\u043c\u0430\u0439@example.com"_qs << u"\u043c\u0430\u0439@example.com"_qs << true;
        QTest::newRow("Vietnamese") << u"Nguy\u1ec5n.V\u0103n@example.com"_qs
                                    << u"nguy\u1ec5n.v\u0103n@example.com"_qs << true;
        // A domain that cannot be converted is returned as typed, with the joiner still in it, and
        // not as a cleaned-up exmaple of another domain.
        QTest::newRow("zero-width joiner in the domain")
            << u"mai@exa\u200dmple.com"_qs << u"mai@exa\u200dmple.com"_qs << false;
        QTest::newRow("override in the domain")
            << u"mai@example\u202e.com"_qs << u"mai@example\u202e.com"_qs << false;
        QTest::newRow("no at sign") << "mai.example.com"
                                    << "mai.example.com" << false;
        QTest::newRow("two at signs") << "a@b@example.com"
                                      << "a@b@example.com" << false;
        QTest::newRow("nothing before the at") << "@example.com"
                                               << "@example.com" << false;
        QTest::newRow("domain without a dot") << "mai@localhost"
                                              << "mai@localhost" << false;
        QTest::newRow("domain ending in a dot") << "mai@example."
                                                << "mai@example." << false;
        QTest::newRow("space inside") << "mai tran@example.com"
                                      << "mai tran@example.com" << false;
        // DNS labels hold at most 63 bytes.
        const QString longest = QString(64, 'a') + "@" + QString(60, 'b') + "." + QString(60, 'b') +
                                "." + QString(63, 'b') + ".com";
        // The address is 4 + 64 + 4 = 72 bytes long, so it is the label, one byte past its limit,
        // that gets it refused.
        QTest::newRow("a 64-byte label") << "mai@" + QString(64, 'b') + ".com"
                                         << "mai@" + QString(64, 'b') + ".com" << false;
        QTest::newRow("an empty label") << "mai@example..com"
                                        << "mai@example..com" << false;
        // 64 + 1 + 60 + 1 + 60 + 1 + 63 + 4 = 254, with one label at its own limit of 63 bytes.
        // The x in the next row makes 255.
        QTest::newRow("254 bytes") << longest << longest << true;
        QTest::newRow("255 bytes") << "x" + longest << "x" + longest << false;
    }
    // The verdict is asked of the normalised text, the order callers need as well: the first row
    // would otherwise be judged with a space, a tab and a newline still around it.
    void emailAddressesAreNormalisedAndChecked() {
        QFETCH(QString, typed);
        QFETCH(QString, normalized);
        QFETCH(bool, plausible);
        const std::string result = normalizeEmail(typed.toStdString());
        QCOMPARE(QString::fromStdString(result), normalized);
        QCOMPARE(isPlausibleEmail(result), plausible);
    }

    // The encoded string carries the algorithm and the salt along with the digest, so
    // verifyPassword needs nothing else to check a password, and hashing the same password twice
    // gives two different strings.
    void passwordHashesAreSaltedArgon2id() {
        const std::string hash = hashPassword("correct horse");
        QVERIFY(hash.starts_with("$argon2id$"));
        QVERIFY(hash.find("correct horse") == std::string::npos);
        QVERIFY(hash != hashPassword("correct horse")); // salted
        QVERIFY(verifyPassword(hash, "correct horse"));
        QVERIFY(!verifyPassword(hash, "correct hors"));
        // A trailing space is part of the password: input is compared as typed, without trimming.
        QVERIFY(!verifyPassword(hash, "correct horse "));
        // A hash that is cut short or empty has to give a plain false, like a wrong password; an
        // exception would fail the test.
        QVERIFY(!verifyPassword(hash.substr(0, hash.size() - 4), "correct horse"));
        QVERIFY(!verifyPassword("", "correct horse"));
        // Bytes count, not characters: a password with a NUL inside is not cut short.
        const std::string withNul("abc\0defgh", 9);
        // withNul is built with its length, 3 + 1 + 5 = 9 bytes, because the constructor without
        // one would stop at the NUL. If hashing stopped there too, abc would be accepted.
        QVERIFY(!verifyPassword(hashPassword(withNul), "abc"));
    }

    // Words in the middle are skipped, so Trần Thị Mai gives T and M, and letters are put in upper
    // case beyond ASCII as well, đ becoming Đ.
    void initialsComeFromTheFirstAndLastWord_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("Vietnamese name") << "Trần Thị Mai"
                                         << "TM";
        QTest::newRow("lower case, accented") << "đức ánh"
                                              << "ĐÁ";
        // First and last word are the same here, and the letter is given once, not as AA.
        QTest::newRow("single word") << "an"
                                     << "A";
        QTest::newRow("extra spaces") << "  Lan   Phạm  "
                                      << "LP";
        // Without a letter to take, the result is a question mark, so a caller still has something
        // to show.
        QTest::newRow("no letters") << "123 !!"
                                    << "?";
    }
    void initialsComeFromTheFirstAndLastWord() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(QString::fromStdString(initialsOf(name.toStdString())), initials);
    }

    // Steps: "a" or "b" is an attempt under that key, followed by "+" when it must be let
    // through and "-" when it must be refused; the limit is 3 attempts per 60 seconds.
    void rateLimiterSlidesItsWindow_data() {
        QTest::addColumn<Steps>("steps");
        // Attempts at 0, 10 and 20 seconds fill the limit, and the one at 30 finds all three still
        // inside the window.
        QTest::newRow("fourth attempt in the window refused")
            << Steps{{0, "a+"}, {10, "a+"}, {10, "a+"}, {10, "a-"}};
        // Three attempts fill a, yet b gets through at the same moment; the last step shows that a
        // is still full.
        QTest::newRow("keys are counted apart")
            << Steps{{0, "a+"}, {0, "a+"}, {0, "a+"}, {0, "b+"}, {0, "a-"}};
        // In seconds from the start: 0, 30 and 30 pass and 59 is refused. At 60 the first attempt
        // is exactly a window old and no longer counts, so one place is free and is taken at once.
        // At 90 the two from 30 leave.
        QTest::newRow("room again when the oldest leaves the window") << Steps{
            {0, "a+"}, {30, "a+"}, {0, "a+"}, {29, "a-"}, {1, "a+"}, {0, "a-"}, {30, "a+"}};
        // The waits add up to 60 seconds, when the three counted attempts have left the window.
        QTest::newRow("refused attempts do not count")
            << Steps{{0, "a+"}, {0, "a+"}, {0, "a+"}, {1, "a-"}, {1, "a-"}, {58, "a+"}};
    }
    // The limiter starts without history in each row, as init() has replaced the database, so the
    // rows can share the name and the keys.
    void rateLimiterSlidesItsWindow() {
        QFETCH(Steps, steps);
        RateLimiter limiter(**database_, "test", clock_, 60s);
        for (const auto& [wait, what] : steps) {
            now_ += std::chrono::seconds(wait);
            // allow() decides and counts in one call, unlike the pair wait() and record() in the
            // next test. The first character of the step is the key, the second the expected
            // answer.
            QCOMPARE(limiter.allow({{what.substr(0, 1), 3}}), what[1] == '+');
        }
    }

    // Steps: "+" when an attempt must be let through (and is then counted), "-" when it must
    // wait; 2 free attempts, then 10 s doubling up to 40 s, in a window of 15 minutes.
    void backoffDoublesAndLetsTheWaiterThrough_data() {
        QTest::addColumn<Steps>("steps");
        // Two attempts are free, and the next has to come 10 seconds after the last counted one:
        // refused at 0 and 9, let through at 10.
        QTest::newRow("free attempts, then a wait")
            << Steps{{0, "+"}, {0, "+"}, {0, "-"}, {9, "-"}, {1, "+"}};
        // Attempts counted at 0, 0, 10, 30 and 70 seconds. The third sets a wait of 20, so 29 is
        // too early and 30 is not; the fourth sets 40, so 69 is too early and 70 is not.
        QTest::newRow("each counted attempt doubles the wait")
            << Steps{{0, "+"}, {0, "+"}, {10, "+"}, {19, "-"}, {1, "+"}, {39, "-"}, {1, "+"}};
        // The fifth counted attempt, at 70 seconds, would double the wait to 80. The cap holds it
        // at 40, so 109 is refused and 110 passes.
        QTest::newRow("the wait stops growing at its longest")
            << Steps{{0, "+"}, {0, "+"}, {10, "+"}, {20, "+"}, {40, "+"}, {39, "-"}, {1, "+"}};
        // Refusals at 1, 2 and 3 seconds neither restart the wait nor double it: the attempt at 10
        // still passes.
        QTest::newRow("refused attempts make it no longer")
            << Steps{{0, "+"}, {0, "+"}, {1, "-"}, {1, "-"}, {1, "-"}, {7, "+"}};
        // At 900 seconds the first two attempts are a full window old and forgotten, so two more
        // are free before the next refusal.
        QTest::newRow("free again once the window has passed")
            << Steps{{0, "+"}, {0, "+"}, {900, "+"}, {0, "+"}, {0, "-"}};
    }
    void backoffDoublesAndLetsTheWaiterThrough() {
        QFETCH(Steps, steps);
        RateLimiter limiter(**database_, "test", clock_, 15min);
        for (const auto& [wait, what] : steps) {
            now_ += std::chrono::seconds(wait);
            // wait() only reports how long is left, with zero meaning go ahead. The arguments are
            // the key, the free attempts, the first wait and the longest one.
            const bool admitted = limiter.wait({{"k", 2, 10s, 40s}}).count() == 0;
            QCOMPARE(admitted, what == "+");
            // Counting is a separate call, made for admitted attempts alone; recording the refused
            // ones too would keep pushing the wait out for a client that retries.
            if (admitted)
                limiter.record({"k"});
        }
    }

    // The result serves as a key when attempts are counted per client. One IPv6 host can usually
    // pick addresses freely within its /64, so the whole /64 is one client, while an IPv4 address
    // stands for itself.
    void clientNetworksAreAddressesAndSlash64s_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("network");
        QTest::newRow("IPv4: the address itself") << "203.0.113.77"
                                                  << "203.0.113.77/32";
        // An IPv4 client seen through an IPv6 socket has to get the same key as in the row above,
        // or it would be counted twice.
        QTest::newRow("IPv4-mapped IPv6") << "::ffff:203.0.113.77"
                                          << "203.0.113.77/32";
        QTest::newRow("IPv6: its /64") << "2001:db8:1:2:aaaa::5"
                                       << "2001:db8:1:2::/64";
        QTest::newRow("loopback") << "::1"
                                  << "::/64";
        // Text that is not an address is passed through unchanged instead of being refused.
        QTest::newRow("no address") << "unix socket"
                                    << "unix socket";
    }
    void clientNetworksAreAddressesAndSlash64s() {
        QFETCH(QString, address);
        QFETCH(QString, network);
        QCOMPARE(QString::fromStdString(clientNetwork(address.toStdString())), network);
    }

    // A failed send is logged with its cause but no address or code, kept, and sent once mail
    // works again.
    void failedMailIsLoggedKeptAndRetried() {
        std::vector<std::string> log;
        // The flag true starts the outbox with sending switched off, until setFailing(false)
        // below. The last argument receives the log lines.
        MailOutbox outbox(directory_.filePath("outbox.jsonl").toStdString(), true, clock_,
                          [&](std::string_view line) { log.emplace_back(line); });
        QVERIFY(!outbox.deliver({.to = "mai@example.com",
                                 .subject = "Your code",
                                 .text = "Enter 123456",
                                 .code = "123456",
                                 .purpose = "verify",
                                 .time = ""}));
        QCOMPARE(outbox.queued(), std::size_t(1));
        QCOMPARE(log.size(), std::size_t(1));
        QVERIFY(log[0].find("verify") != std::string::npos);
        QVERIFY(log[0].find("switched off") != std::string::npos); // the cause
        QVERIFY(log[0].find("mai@") == std::string::npos);
        QVERIFY(log[0].find("123456") == std::string::npos);
        // messages() lists what was sent, so a letter that is still queued must not show up here.
        QVERIFY(outbox.messages(std::nullopt).empty());

        outbox.setFailing(false);
        QVERIFY(outbox.deliver({.to = "lan@example.com",
                                .subject = "Notice",
                                .text = "",
                                .code = "",
                                .purpose = "notice",
                                .time = ""}));
        // The delivery that succeeds also empties the queue: nothing else asks for the first
        // letter to be tried again.
        QCOMPARE(outbox.queued(), std::size_t(0));
        const auto sent = outbox.messages(std::nullopt);
        QCOMPARE(sent.size(), std::size_t(2));
        // The waiting letter goes out before the new one, and with its code intact, although the
        // log line left the code out.
        QCOMPARE(sent[0].to, std::string("mai@example.com"));
        QCOMPARE(sent[0].code, std::string("123456"));
        QCOMPARE(sent[1].to, std::string("lan@example.com"));
    }

    // Five letters more than the queue holds are sent while mail fails, numbered from u0 so that
    // the survivors can be told apart.
    void failedMailWaitsInABoundedQueue() {
        std::size_t lines = 0;
        MailOutbox outbox(directory_.filePath("bounded.jsonl").toStdString(), true, clock_,
                          [&](std::string_view) { ++lines; });
        for (std::size_t i = 0; i < MailOutbox::queueLimit + 5; ++i)
            outbox.deliver({.to = "u" + std::to_string(i) + "@example.com",
                            .subject = "s",
                            .text = "t",
                            .code = "",
                            .purpose = "notice",
                            .time = ""});
        QCOMPARE(outbox.queued(), MailOutbox::queueLimit);
        // One line for each failed delivery; giving up an old letter adds no line of its own.
        QCOMPARE(lines, MailOutbox::queueLimit + 5);
        outbox.setFailing(false);
        outbox.deliver({.to = "last@example.com",
                        .subject = "s",
                        .text = "t",
                        .code = "",
                        .purpose = "notice",
                        .time = ""});
        const auto sent = outbox.messages(std::nullopt);
        QCOMPARE(sent.size(), MailOutbox::queueLimit + 1);
        // u0 to u4 made room for the last five. The letters still waiting plus the one just
        // delivered make queueLimit + 1.
        QCOMPARE(sent.front().to, std::string("u5@example.com")); // the oldest were given up
    }

    // Steps: "issue", "right", "wrong", "old" (the code before the last issue), each from this
    // client network or, with "@elsewhere", from another, with the expected outcome after a
    // colon; "reissue" asks whether a request from here may replace the code ("yes"/"no").
    void emailCodesExpireAndRunOutOfAttempts_data() {
        QTest::addColumn<Steps>("steps");
        QTest::newRow("right code") << Steps{{0, "issue"}, {0, "right:accepted"}};
        // Acceptance ends the code: entered again it is merely wrong, as if none had been sent.
        QTest::newRow("used once only")
            << Steps{{0, "issue"}, {0, "right:accepted"}, {0, "right:wrong"}};
        // Accepted at 899 seconds; the next row shows that at 900 the code has already expired.
        QTest::newRow("last second of 15 minutes")
            << Steps{{0, "issue"}, {15 * 60 - 1, "right:accepted"}};
        QTest::newRow("after 15 minutes") << Steps{{0, "issue"}, {15 * 60, "right:expired"}};
        QTest::newRow("four mistakes, then right")
            << Steps{{0, "issue"},       {0, "wrong:wrong"}, {0, "wrong:wrong"},
                     {0, "wrong:wrong"}, {0, "wrong:wrong"}, {0, "right:accepted"}};
        // The fifth mistake is still answered with wrong. It is the entry after it that finds the
        // attempts used up, even with the right code.
        QTest::newRow("five mistakes use the code up") << Steps{
            {0, "issue"},       {0, "wrong:wrong"}, {0, "wrong:wrong"},    {0, "wrong:wrong"},
            {0, "wrong:wrong"}, {0, "wrong:wrong"}, {0, "right:exhausted"}};
        // The second issue clears the five mistakes. The old code then costs one attempt of the
        // new count and the right one is still accepted.
        QTest::newRow("a new code replaces the old and its attempts")
            << Steps{{0, "issue"},       {0, "wrong:wrong"}, {0, "wrong:wrong"},
                     {0, "wrong:wrong"}, {0, "wrong:wrong"}, {0, "wrong:wrong"},
                     {0, "issue"},       {0, "old:wrong"},   {0, "right:accepted"}};
        // At 1200 seconds the first code would be long expired, but the second is only 600 seconds
        // old.
        QTest::newRow("a new code restarts the 15 minutes")
            << Steps{{0, "issue"}, {600, "issue"}, {600, "right:accepted"}};
        // Nothing is stored for the address, and the answer is the same as for a mistyped code, so
        // it does not reveal that no code exists.
        QTest::newRow("no code was sent") << Steps{{0, "right:wrong"}};
        // Mistakes use the code up for the network they come from only: a stranger elsewhere
        // does not spoil the code in the owner's mailbox.
        QTest::newRow("five mistakes elsewhere leave the code valid here")
            << Steps{{0, "issue"},
                     {0, "wrong@elsewhere:wrong"},
                     {0, "wrong@elsewhere:wrong"},
                     {0, "wrong@elsewhere:wrong"},
                     {0, "wrong@elsewhere:wrong"},
                     {0, "wrong@elsewhere:wrong"},
                     {0, "right@elsewhere:exhausted"},
                     {0, "right:accepted"}};
        // Allowed before any code exists, refused at 59 seconds after the issue and allowed again
        // at 60.
        QTest::newRow("no new code within a minute")
            << Steps{{0, "reissue:yes"}, {0, "issue"}, {59, "reissue:no"}, {1, "reissue:yes"}};
        // After four mistakes the minute still applies; the fifth uses the code up for this
        // network and lifts it at once.
        QTest::newRow("a new code at once for a network that used its code up") << Steps{
            {0, "issue"},       {0, "wrong:wrong"}, {0, "wrong:wrong"}, {0, "wrong:wrong"},
            {0, "wrong:wrong"}, {0, "reissue:no"},  {0, "wrong:wrong"}, {0, "reissue:yes"}};
        QTest::newRow("an expired code is replaced")
            << Steps{{0, "issue"}, {15 * 60, "reissue:yes"}};
    }
    // Plays the steps of a row against one EmailCodes and one limiter. The code store keeps the
    // codes, while the mistakes are counted per network by the limiter passed into each call.
    void emailCodesExpireAndRunOutOfAttempts() {
        QFETCH(Steps, steps);
        EmailCodes codes(*accounts_, clock_, std::string(32, 'k'));
        RateLimiter attempts(**database_, "codes", clock_, 15min);
        const std::string email = "mai@example.com";
        const std::string here = "203.0.113.5/32";
        const std::string elsewhere = "198.51.100.7/32";
        // Lets a step enter a code before any has been issued, as the row without a sent code
        // does.
        std::string current = "000000";
        std::string previous;
        for (const auto& [wait, what] : steps) {
            now_ += std::chrono::seconds(wait);
            if (what == "issue") {
                // Kept before it is overwritten, so that an old step can enter the code that was
                // just replaced.
                previous = current;
                current = codes.issue(email, EmailCodePurpose::Verify);
                QCOMPARE(current.size(), std::size_t(6));
                QVERIFY(current.find_first_not_of("0123456789") == std::string::npos);
                continue;
            }
            const auto colon = what.find(':');
            // The issue step has no colon and has left the loop by now; the steps that get here
            // read action:outcome.
            std::string action = what.substr(0, colon);
            const std::string expected = what.substr(colon + 1);
            if (action == "reissue") {
                QCOMPARE(codes.mayReissue(email, EmailCodePurpose::Verify, here, attempts),
                         expected == "yes");
                continue;
            }
            const auto at = action.find('@');
            // Whatever follows an @ means the second network; its name is not looked at.
            const std::string network = at == std::string::npos ? here : elsewhere;
            action = action.substr(0, at);
            std::string typed = current;
            // The guess switches to 654321 when the issued code happens to be 123456, so a wrong
            // step cannot be right by chance. An action other than wrong or old enters the current
            // code.
            if (action == "wrong")
                typed = current == "123456" ? "654321" : "123456";
            else if (action == "old")
                typed = previous;
            const CodeCheck result =
                codes.check(email, EmailCodePurpose::Verify, typed, network, attempts);
            const std::string outcome = result == CodeCheck::Accepted  ? "accepted"
                                        : result == CodeCheck::Wrong   ? "wrong"
                                        : result == CodeCheck::Expired ? "expired"
                                                                       : "exhausted";
            QCOMPARE(QString::fromStdString(outcome), QString::fromStdString(expected));
        }
    }

    // A code is bound to its address and its purpose. Two checks that differ in one of these are
    // refused, and the last one shows that they did not spend the code.
    void emailCodesAnswerOnlyTheirOwnQuestion() {
        EmailCodes codes(*accounts_, clock_, std::string(32, 'k'));
        RateLimiter attempts(**database_, "codes", clock_, 15min);
        const std::string here = "203.0.113.5/32";
        const std::string code = codes.issue("mai@example.com", EmailCodePurpose::Reset);
        QCOMPARE(codes.check("mai@example.com", EmailCodePurpose::Verify, code, here, attempts),
                 CodeCheck::Wrong);
        QCOMPARE(codes.check("lan@example.com", EmailCodePurpose::Reset, code, here, attempts),
                 CodeCheck::Wrong);
        // Only a hash is stored, and it is not the bare SHA-256 of the code.
        const auto stored = accounts_->findEmailCode("mai@example.com", EmailCodePurpose::Reset);
        // Read before the accepted check below, since a code works once and its row may not be
        // relied on afterwards.
        QVERIFY(stored);
        QVERIFY(stored->codeHash.find(code) == std::string::npos);
        QCOMPARE(codes.check("mai@example.com", EmailCodePurpose::Reset, code, here, attempts),
                 CodeCheck::Accepted);
    }

    // The storage keeps these rules itself: the addresses here do not pass through normalizeEmail,
    // so ignoring case has to happen in the storage.
    void accountStorageKeepsAddressesUniqueAndFlowsOneTime() {
        NewUser user{.id = "u1",
                     .email = "mai@example.com",
                     .passwordHash = std::nullopt,
                     .emailVerified = false,
                     .name = "Mai",
                     .initials = "M",
                     .color = "#112233",
                     .userMetadata = {{"full_name", "Mai"}},
                     .createdAt = "2026-03-02T00:00:00.000Z"};
        QVERIFY(accounts_->createUser(user));
        // The id changes as well, so that the address is the only thing the two users have in
        // common and the only reason for the refusal.
        user.id = "u2";
        user.email = "MAI@example.com";
        QVERIFY(!accounts_->createUser(user));
        const auto found = accounts_->findUserByEmail("Mai@Example.com");
        QVERIFY(found);
        QCOMPARE(found->id, std::string("u1"));
        QCOMPARE(found->userMetadata, (TextMap{{"full_name", "Mai"}}));

        accounts_->storeAuthFlow("f1", "apple-challenge", "{}", 100);
        // Asking with the wrong kind must leave the flow in place, as the next line still takes
        // it; taking it then removes it.
        QVERIFY(!accounts_->takeAuthFlow("f1", "google-code")); // another kind does not match
        QVERIFY(accounts_->takeAuthFlow("f1", "apple-challenge"));
        QVERIFY(!accounts_->takeAuthFlow("f1", "apple-challenge"));
    }
};

// Runs the class under a QCoreApplication, without a display. The .moc file is included at the end
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(AuthRulesTest)
#include "tst_auth_rules.moc"
