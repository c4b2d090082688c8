/*
 * Puts the sign-in form's view model through its modes against a scripted server and checks what
 * is sent, where the form ends up and which errors, notices and red boxes it shows. A typical test
 * scripts a reply in the fixture's routes, hands the fixture's store to a model, fills the form,
 * runs the request, then reads the model, the store and the server's log. Tests that await
 * runSubmit or runResend see the settled form. Those that call submit or resend get control back
 * while the request still runs, so they poll with the QTRY macros, and mostly pause the server to
 * hold the reply.
 */
#include "auth/AuthViewModel.h"
#include "auth/EmailValidation.h"
#include "support/StoreFixture.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace rondevo;
using rondevo::test::await;
using rondevo::test::StoreFixture;
using Mode = AuthViewModel::Mode;
using Field = AuthViewModel::Field;

namespace {

// submit() compares a row's reply with this value to decide whether the store must end signed in,
// so a row that should sign in has to use this constant and not a session of its own.
const QByteArray sessionReply = QByteArray::fromStdString(
    StoreFixture::session("fresh", StoreFixture::startSeconds + 3600).toJson());

// With no errorKey in the body, the status and the English wording are all the app has to tell one
// refusal from another.
QByteArray errorReply(const QString& message) {
    return QJsonDocument(QJsonObject{{"error", message}}).toJson(QJsonDocument::Compact);
}

// A message the server worded in another language, with its English text as the key.
QByteArray translatedReply(const QString& message, const QString& key) {
    return QJsonDocument(QJsonObject{{"error", message}, {"errorKey", key}})
        .toJson(QJsonDocument::Compact);
}

// Stands both for the text the app shows when it refuses a password itself and for the server's
// reply, so the two must stay word for word the same.
const QString passwordRule = "Password must contain 8 to 72 bytes";
// The account exists by the time this arrives, so the rows using it expect the form to move on to
// Verify although the status is 503.
const QString mailFailed =
    "Account created, but verification email could not be sent. Please resend the code.";

// The last request the store sent to the path, or none.
std::optional<QJsonObject> sentBody(const StoreFixture& f, const QString& request) {
    // The log and the recorded requests run in parallel, so an index found in one is valid in the
    // other. Searching from the end picks the newest body when a path was asked more than once.
    const qsizetype index = f.server.log().lastIndexOf(request);
    if (index < 0)
        return std::nullopt;
    // A body that is not a JSON object comes out as an empty object, while a request that never
    // happened is nullopt.
    return QJsonDocument::fromJson(f.server.requests().at(index).body).object();
}

// Counts characters, not bytes: "é" repeated 4 times is 4 characters but 8 bytes in UTF-8, which
// the password rows depend on.
QString repeated(const QString& text, int times) {
    return text.repeated(times);
}

} // namespace

// Holds no members. The tests build the model and server they need themselves, so nothing carries
// over from one row to the next.
class TestAuthViewModel : public QObject {
    Q_OBJECT

private slots:
    // Both length limits, 64 bytes for the local part and 254 for the whole address, have a row
    // exactly on the limit that must pass and a row one byte longer that must fail.
    void emailRule_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        const QString local64 = repeated("a", 64);
        // 64 + 1 + 185 + 4 = 254 bytes.
        const QString address254 = local64 + "@" + repeated("b", 185) + ".com";
        QTest::newRow("plain") << "mai@example.com" << true;
        QTest::newRow("upper case") << "MAI@EXAMPLE.COM" << true;
        // The rule ignores blanks and line ends around the address, whereas a blank inside it,
        // further down, is refused.
        QTest::newRow("blanks around") << "  mai@example.com \n" << true;
        QTest::newRow("plus and dots") << "mai.tran+meets@mail.example.vn" << true;
        QTest::newRow("local part 64 bytes") << local64 + "@example.com" << true;
        QTest::newRow("local part 65 bytes") << local64 + "a@example.com" << false;
        // The domain label of 185 letters is accepted, so the rule bounds the address as a whole
        // but not a single label.
        QTest::newRow("address 254 bytes") << address254 << true;
        // The extra letter goes in front, so the local part grows to 65 bytes while the address
        // grows to 255.
        QTest::newRow("address 255 bytes") << "a" + address254 << false;
        QTest::newRow("leading dot") << ".mai@example.com" << false;
        QTest::newRow("trailing dot") << "mai.@example.com" << false;
        QTest::newRow("two dots") << "mai..tran@example.com" << false;
        QTest::newRow("no at sign") << "mai.example.com" << false;
        // Well formed apart from the missing dot, which is why invalidEmailIsRefusedOnTheDevice
        // uses the same address.
        QTest::newRow("domain without dot") << "mai@localhost" << false;
        QTest::newRow("domain label starts with hyphen") << "mai@-example.com" << false;
        QTest::newRow("letter outside the pattern") << "mài@example.com" << false;
        QTest::newRow("space inside") << "mai tran@example.com" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("two at signs") << "mai@tran@example.com" << false;
    }

    void emailRule() {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        QCOMPARE(validEmail(email), valid);
    }

    // The limits of 8 and 72 count UTF-8 bytes, not characters. Four "é" are 8 bytes and pass
    // although they are 4 characters; 37 of them are 74 bytes and fail although 37 is well under
    // 72.
    void newPasswordRule_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("valid");
        QTest::newRow("7 bytes") << "1234567" << false;
        QTest::newRow("8 bytes") << "12345678" << true;
        QTest::newRow("72 bytes") << repeated("x", 72) << true;
        QTest::newRow("73 bytes") << repeated("x", 73) << false;
        QTest::newRow("four two-byte letters are 8 bytes") << repeated("é", 4) << true;
        QTest::newRow("eight two-byte letters") << repeated("é", 8) << true;
        QTest::newRow("37 two-byte letters are 74 bytes") << repeated("é", 37) << false;
        QTest::newRow("blanks count, untrimmed") << "  1234 " << false;
        // Four blanks and four digits make 8 bytes. Trimmed, this would be 4 bytes and fail, so
        // this row proves that blanks are kept; the row above fails either way, with 7 bytes or 4.
        QTest::newRow("blanks count to eight") << "    1234" << true;
    }

    void newPasswordRule() {
        QFETCH(QString, password);
        QFETCH(bool, valid);
        QCOMPARE(validNewPassword(password), valid);
    }

    // Each mode's submit: what is sent (or refused on the device), and where the form ends up.
    void submit_data() {
        // A row's values must follow the order and the types of these columns, because QTest
        // checks them only when the row is built at run time.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QJsonObject>("sent"); // empty: nothing was sent
        QTest::addColumn<int>("modeAfter");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("passwordInvalid");
        QTest::addColumn<QString>("notice");

        const QString login = "POST /api/auth/login";
        const QString signup = "POST /api/auth/signup";
        const QString verify = "POST /api/auth/verify";
        const QString forgot = "POST /api/auth/forgot-password";
        const QString reset = "POST /api/auth/reset-password";
        const QByteArray ok = "{\"ok\":true}";
        const QString e = "mai@example.com";

        // The password is 2 bytes long and is sent all the same: the length rule is for new
        // passwords, not for signing in. The form stays in Login, and success shows in the store.
        QTest::newRow("sign in") << int(Mode::Login) << "pw" << login << 200 << sessionReply
                                 << QJsonObject{{"email", e}, {"password", "pw"}}
                                 << int(Mode::Login) << "" << false << "";
        QTest::newRow("sign in refused")
            << int(Mode::Login) << "wrong-pw" << login << 401
            << errorReply("Invalid email or password")
            << QJsonObject{{"email", e}, {"password", "wrong-pw"}} << int(Mode::Login)
            << "Invalid email or password" << true << "";
        // Must end just as the English row above, with the server's own translated text on screen.
        QTest::newRow("sign in refused, in Vietnamese")
            << int(Mode::Login) << "wrong-pw" << login << 401
            << translatedReply("Email hoặc mật khẩu không đúng", "Invalid email or password")
            << QJsonObject{{"email", e}, {"password", "wrong-pw"}} << int(Mode::Login)
            << "Email hoặc mật khẩu không đúng" << true << "";
        // The form moves to Verify but keeps the refusal on screen, so the user learns why it
        // changed. The password was not at fault, so its box stays neutral.
        QTest::newRow("sign in before verifying")
            << int(Mode::Login) << "secret-pw" << login << 403
            << errorReply("Please verify your email first.")
            << QJsonObject{{"email", e}, {"password", "secret-pw"}} << int(Mode::Verify)
            << "Please verify your email first." << false << "";
        QTest::newRow("sign up") << int(Mode::Signup) << "12345678" << signup << 200 << ok
                                 << QJsonObject{{"fullName", "Mai"},
                                                {"email", e},
                                                {"password", "12345678"}}
                                 << int(Mode::Verify) << "" << false << "";
        // The server would accept this request. If it slipped past the check on the device, the
        // form would land in Verify and the sent body would not be empty.
        QTest::newRow("sign up with a short password is refused on the device")
            << int(Mode::Signup) << "1234567" << signup << 200 << ok << QJsonObject{}
            << int(Mode::Signup) << passwordRule << true << "";
        // The password passes the check on the device, so the request goes out, and the server's
        // refusal must redden the box just as the local one does.
        QTest::newRow("sign up refused for the password by the server")
            << int(Mode::Signup) << "12345678" << signup << 400 << errorReply(passwordRule)
            << QJsonObject{{"fullName", "Mai"}, {"email", e}, {"password", "12345678"}}
            << int(Mode::Signup) << passwordRule << true << "";
        QTest::newRow("account made but the mail failed")
            << int(Mode::Signup) << "12345678" << signup << 503 << errorReply(mailFailed)
            << QJsonObject{{"fullName", "Mai"}, {"email", e}, {"password", "12345678"}}
            << int(Mode::Verify) << mailFailed << false << "";
        QTest::newRow("sign up refused for the password, in Vietnamese")
            << int(Mode::Signup) << "12345678" << signup << 400
            << translatedReply("Mật khẩu phải dài 8 đến 72 byte", passwordRule)
            << QJsonObject{{"fullName", "Mai"}, {"email", e}, {"password", "12345678"}}
            << int(Mode::Signup) << "Mật khẩu phải dài 8 đến 72 byte" << true << "";
        // Unlike the other translated rows, this one expects the English key on screen and not the
        // server's Vietnamese sentence.
        QTest::newRow("account made but the mail failed, in Vietnamese")
            << int(Mode::Signup) << "12345678" << signup << 503
            << translatedReply("Đã tạo tài khoản nhưng chưa gửi được email", mailFailed)
            << QJsonObject{{"fullName", "Mai"}, {"email", e}, {"password", "12345678"}}
            << int(Mode::Verify) << mailFailed << false << "";
        // The refusal concerns the address and not the password, so the form stays put and the
        // password box is not marked.
        QTest::newRow("sign up with a taken address")
            << int(Mode::Signup) << "12345678" << signup << 409
            << errorReply("An account with this email already exists.")
            << QJsonObject{{"fullName", "Mai"}, {"email", e}, {"password", "12345678"}}
            << int(Mode::Signup) << "An account with this email already exists." << false << "";
        // submit() never types a code, so the token is empty. It is left to the server to judge,
        // with no check on the device.
        QTest::newRow("verify sends an empty code as it is")
            << int(Mode::Verify) << "" << verify << 200 << sessionReply
            << QJsonObject{{"email", e}, {"token", ""}} << int(Mode::Verify) << "" << false << "";
        // The password is empty and not checked in this mode; the answer leads to Reset, where the
        // new one is typed.
        QTest::newRow("forgot") << int(Mode::Forgot) << "" << forgot << 200 << ok
                                << QJsonObject{{"email", e}} << int(Mode::Reset) << "" << false
                                << "";
        // The one row that ends with a notice: the form returns to Login and has to say that the
        // new password is now in force.
        QTest::newRow("reset") << int(Mode::Reset) << "new-password" << reset << 200 << ok
                               << QJsonObject{{"email", e},
                                              {"token", ""},
                                              {"password", "new-password"}}
                               << int(Mode::Login) << "" << false
                               << "Password updated. Sign in with your new password.";
        // 37 two-byte letters are 74 bytes, 2 over the limit, so Reset applies the same rule as
        // Signup.
        QTest::newRow("reset with a long password is refused on the device")
            << int(Mode::Reset) << repeated("é", 37) << reset << 200 << ok << QJsonObject{}
            << int(Mode::Reset) << passwordRule << true << "";
    }

    // Fills in name, address and password whatever the mode, so comparing the whole body also
    // shows that a mode sends just its own fields: Login sends no fullName, and Forgot sends the
    // address alone.
    void submit() {
        QFETCH(int, mode);
        QFETCH(QString, password);
        QFETCH(QString, request);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QJsonObject, sent);
        QFETCH(int, modeAfter);
        QFETCH(QString, error);
        QFETCH(bool, passwordInvalid);
        QFETCH(QString, notice);

        StoreFixture f;
        f.routes[request] = {status, reply};
        AuthViewModel model;
        model.setStore(f.store.get());
        model.setMode(Mode(mode));
        model.setName("Mai");
        // The blanks are deliberate: the expected bodies hold the trimmed address, while the form
        // must keep it as typed.
        model.setEmail(" mai@example.com ");
        model.setPassword(password);

        QVERIFY(await(model.runSubmit()).value);

        // No request at all becomes the empty object here, which is how a row says that nothing
        // was sent.
        QCOMPARE(sentBody(f, request).value_or(QJsonObject{}), sent);
        QCOMPARE(int(model.mode()), modeAfter);
        QCOMPARE(f.store->error(), error);
        QCOMPARE(model.passwordInvalid(), passwordInvalid);
        QCOMPARE(model.notice(), notice);
        QVERIFY(!model.busy());
        // Holds after the 403 row too: once the form has moved to Verify, the store's flag must be
        // down again.
        QVERIFY(!f.store->needsVerification());
        // The address survives every outcome; only the mode switch clears password and code.
        QCOMPARE(model.email(), QString(" mai@example.com "));
        // A mode switch empties the password. The 403 row is excused, as the form may keep the
        // password when it moves from Login to Verify.
        if (modeAfter != mode)
            QVERIFY(model.password().isEmpty() || status == 403);
        // True for exactly two rows, sign in and verify, since both get the session as their
        // reply.
        QCOMPARE(f.store->signedIn(), reply == sessionReply && status == 200);
    }

    void invalidEmailIsRefusedOnTheDevice() {
        StoreFixture f;
        AuthViewModel model;
        model.setStore(f.store.get());
        model.setEmail("mai@localhost");
        model.setPassword("whatever");
        // Typing alone passes no verdict. The box may turn red only after submit has checked the
        // address.
        QVERIFY(!model.emailInvalid());
        QVERIFY(await(model.runSubmit()).value);
        QCOMPARE(f.store->error(), QString("Please enter a valid email address."));
        QVERIFY(model.emailInvalid());
        QVERIFY(!f.server.log().contains("POST /api/auth/login"));
    }

    // The box turns red only once the address was checked, and is neutral after a mode switch.
    void validityFollowsFocusAndEdits() {
        // No store is attached, as focus, edits and mode switches concern the model alone.
        AuthViewModel model;
        model.setMode(Mode::Signup);
        model.setEmail("not an address");
        model.setPassword("short");
        QVERIFY(!model.emailInvalid());

        // Entering a box checks nothing. The address is judged on the next focus change, when its
        // box is left, and the password likewise.
        model.setFocusedField(Field::EmailField);
        QVERIFY(!model.emailInvalid());
        model.setFocusedField(Field::PasswordField);
        QVERIFY(model.emailInvalid());
        QVERIFY(!model.passwordInvalid());
        model.setFocusedField(Field::NameField);
        QVERIFY(model.passwordInvalid());

        // Editing the address withdraws the verdict on the password but leaves the address marked,
        // because it counts as checked and the new text is no better.
        model.setEmail("still not an address");
        QVERIFY(!model.passwordInvalid());
        QVERIFY(model.emailInvalid());

        // The password lost its verdict above, so its box has to be entered and left once more
        // before it turns red.
        model.setFocusedField(Field::PasswordField);
        model.setFocusedField(Field::NoField);
        QVERIFY(model.passwordInvalid());
        // The switch drops both verdicts and the password but keeps the address, even an invalid
        // one.
        model.change(Mode::Login);
        QVERIFY(!model.emailInvalid() && !model.passwordInvalid());
        QCOMPARE(model.email(), QString("still not an address"));
        QVERIFY(model.password().isEmpty());

        // Signing in makes no length check when leaving the box.
        model.setPassword("short");
        model.setFocusedField(Field::PasswordField);
        model.setFocusedField(Field::NoField);
        QVERIFY(!model.passwordInvalid());
    }

    void changeStartsTheFormAfresh() {
        AuthViewModel model;
        model.setMode(Mode::Verify);
        model.setName("Mai");
        model.setEmail("mai@example.com");
        model.setCode("123456");
        model.setPassword("secret-pw");
        // Entering and leaving the box marks the address as checked. Without this the emailChecked
        // test below would hold even if change() reset nothing.
        model.setFocusedField(Field::EmailField);
        model.setFocusedField(Field::NoField);
        // Name and address describe the person and survive. Code and password belong to the step
        // being left and go.
        model.change(Mode::Signup);
        QCOMPARE(model.mode(), Mode::Signup);
        QCOMPARE(model.name(), QString("Mai"));
        QCOMPARE(model.email(), QString("mai@example.com"));
        QVERIFY(model.code().isEmpty() && model.password().isEmpty());
        QVERIFY(!model.emailChecked() && !model.hasNotice());
    }

    void resendSendsTheAddressAsTyped() {
        StoreFixture f;
        f.routes["POST /api/auth/resend"] = {200, "{\"ok\":true}"};
        AuthViewModel model;
        model.setStore(f.store.get());
        model.setMode(Mode::Verify);
        model.setEmail(" mai@example.com ");
        QVERIFY(await(model.runResend()).value);
        // The blanks go out with the address here, whereas submit() sends it trimmed.
        QCOMPARE(sentBody(f, "POST /api/auth/resend"),
                 std::optional(QJsonObject{{"email", " mai@example.com "}}));
        QCOMPARE(model.notice(), QString("A new code has been sent."));

        // Scripting the same path again makes the next resend fail while the notice of the first
        // is still up.
        f.routes["POST /api/auth/resend"] = {429, errorReply("Too many requests.")};
        QVERIFY(await(model.runResend()).value);
        QCOMPARE(f.store->error(), QString("Too many requests."));
        // A failed resend leaves the earlier notice alone.
        QCOMPARE(model.notice(), QString("A new code has been sent."));
        QVERIFY(!model.busy());
    }

    // The mode links stay usable while a request runs; the reply is judged by the mode it
    // arrives in.
    void replyIsJudgedInTheModeItArrivesIn() {
        StoreFixture f;
        f.routes["POST /api/auth/signup"] = {400, errorReply(passwordRule)};
        AuthViewModel model;
        model.setStore(f.store.get());
        model.setMode(Mode::Signup);
        model.setEmail("mai@example.com");
        model.setPassword("12345678");
        // Pausing before submit holds the reply back, so the mode switch below is certain to come
        // first.
        f.server.pause();
        model.submit();
        QVERIFY(model.busy());
        // The request must have reached the server as a sign-up before the mode changes, or the
        // test would not cover a late reply.
        QTRY_VERIFY(f.server.log().contains("POST /api/auth/signup"));
        model.change(Mode::Login);
        f.server.resume();
        QTRY_VERIFY(!model.busy());
        // The message is still shown, but the password box stays neutral in Login. The same reply
        // arriving in Signup turns it red, as a row of submit_data shows.
        QCOMPARE(f.store->error(), passwordRule);
        QVERIFY(!model.passwordInvalid());
        QCOMPARE(model.mode(), Mode::Login);
    }

    // A second press while the first request runs sends nothing more: one sign-in, one code.
    void secondPressWhileBusySendsNothing_data() {
        QTest::addColumn<bool>("resend");
        QTest::addColumn<QString>("request");
        QTest::newRow("sign in") << false << "POST /api/auth/login";
        QTest::newRow("resend the code") << true << "POST /api/auth/resend";
    }
    void secondPressWhileBusySendsNothing() {
        QFETCH(bool, resend);
        QFETCH(QString, request);
        StoreFixture f;
        // Both paths are scripted whichever row runs. The refusal keeps the sign-in from starting
        // a session, so no follow-up requests mix in.
        f.routes["POST /api/auth/login"] = {401, errorReply("Invalid email or password")};
        f.routes["POST /api/auth/resend"] = {200, "{\"ok\":true}"};
        AuthViewModel model;
        model.setStore(f.store.get());
        model.setMode(resend ? Mode::Verify : Mode::Login);
        model.setEmail("mai@example.com");
        model.setPassword("pw");
        f.server.pause();
        resend ? model.resend() : model.submit();
        // Waits until the first request has arrived, so that the second press falls in the middle
        // of it.
        QTRY_COMPARE(f.count(request), 1);
        resend ? model.resend() : model.submit();
        QVERIFY(model.busy());
        f.server.resume();
        QTRY_VERIFY(!model.busy());
        // Counted again when the model is idle, so that a second press merely queued behind the
        // first would show up.
        QCOMPARE(f.count(request), 1);
    }

    // Signing in replaces the sign-in screen while its request is still finishing.
    void screenClosingDuringARequestIsSafe() {
        StoreFixture f;
        f.routes["POST /api/auth/login"] = {200, sessionReply};
        auto model = std::make_unique<AuthViewModel>();
        model->setStore(f.store.get());
        model->setEmail("mai@example.com");
        model->setPassword("pw");
        // Destroys the model from inside the store's signal, while the submit that caused it has
        // not finished. That is what happens when the session replaces the screen.
        connect(f.store.get(), &AppState::sessionChanged, this, [&] { model.reset(); });
        model->submit();
        QTRY_VERIFY(f.store->signedIn());
        QVERIFY(!model);
        // The store goes on to fetch the app data by itself, so completing the sign-in does not
        // depend on the model being alive.
        QTRY_COMPARE(f.count("GET /api/rondevo/app-data"), 1);
    }
};

QTEST_MAIN(TestAuthViewModel)
#include "tst_authviewmodel.moc"
