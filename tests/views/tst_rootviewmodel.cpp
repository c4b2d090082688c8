/*
 * Checks the state behind the app's root view, and the interface preferences, without loading any
 * QML. The RootViewModel tests attach the store of a fresh StoreFixture and then drive either
 * side: what changes in the store must show in the view model, and calls on the view model must
 * reach the store. Outcomes that hang on a server's answer are awaited with the QTRY macros, the
 * rest are checked at once. The tests that build Preferences share one settings file and clear it
 * first, so no row sees a value left by another.
 */
#include "shell/InterfacePreferences.h"
#include "shell/RootViewModel.h"
#include "support/StoreFixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace rondevo;
using rondevo::test::StoreFixture;

class TestRootViewModel : public QObject {
    Q_OBJECT

private slots:
    // Loading while restoring, then the tabs with a session and the sign-in screen without.
    void contentFollowsTheStore() {
        StoreFixture f;
        RootViewModel root;
        root.setStore(f.store.get());
        QSignalSpy changed(&root, &RootViewModel::contentChanged);
        // Loading is shown as soon as a store is set, even before start() begins the restore.
        QCOMPARE(root.content(), RootViewModel::Loading);

        root.start();
        // The fixture holds no stored session here, so the restore ends at the sign-in screen.
        QTRY_VERIFY(!f.store->restoring());
        QCOMPARE(root.content(), RootViewModel::SignIn);

        f.signIn();
        QCOMPARE(root.content(), RootViewModel::Tabs);
        f.store->clearSession();
        QCOMPARE(root.content(), RootViewModel::SignIn);
        // The steps above go from Loading to SignIn, to Tabs and back to SignIn, which makes three
        // changes. More signals are tolerated, fewer would leave a view showing old content.
        QVERIFY(changed.count() >= 3);
    }

    // The first activity value is where the app starts; later changes reach the store, and
    // coming back refreshes without the catalogue, unless the session is still being restored.
    void foregroundChanges() {
        StoreFixture f;
        // Stored before start(), so that the restore finds a session and goes on to fetch the app
        // data.
        f.storeSession(StoreFixture::session("tok", StoreFixture::startSeconds + 3600));
        RootViewModel root;
        root.setStore(f.store.get());

        root.setActive(true);
        root.setActive(false);
        QVERIFY(!f.store->foreground());
        root.setActive(true); // still restoring: nothing to refresh yet
        QVERIFY(f.store->foreground());
        // start() has not been called, so coming back to the foreground must not send a request of
        // its own.
        QVERIFY(f.server.requests().isEmpty());

        root.start();
        QTRY_COMPARE(f.count("GET /api/rondevo/app-data"), 1);
        // The first load has to be over before the app leaves and returns; otherwise the request
        // counted below could not be put down to the return.
        QTRY_VERIFY(!f.store->restoring() && !f.store->refreshing());
        // Requests are counted by method, path and query together. After the return this key
        // stands at 1 and the bare path stays at 1, which shows that the full load was not
        // repeated.
        const QString partial = "GET /api/rondevo/app-data?includeLocations=false";
        root.setActive(false);
        root.setActive(true);
        QTRY_COMPARE(f.count(partial), 1);
        QCOMPARE(f.count("GET /api/rondevo/app-data"), 1);
    }

    // Errors are not queued: the second replaces the first, and one dismissal clears the alert and
    // the store's error along with it.
    void alertShowsTheLatestErrorUntilDismissed() {
        StoreFixture f;
        RootViewModel root;
        root.setStore(f.store.get());
        QVERIFY(!root.alertVisible());
        f.store->setError("First failure");
        f.store->setError("Second failure");
        QVERIFY(root.alertVisible());
        QCOMPARE(root.alertMessage(), QString("Second failure"));
        root.dismissAlert();
        QVERIFY(!root.alertVisible());
        QVERIFY(!f.store->hasError());
    }

    // Goes through the three ways a sign-out can end, in one session: cancelled, refused by the
    // server, accepted. The session survives the first two.
    void signOutConfirmation() {
        StoreFixture f;
        RootViewModel root;
        root.setStore(f.store.get());
        root.start();
        QTRY_VERIFY(!f.store->restoring());
        f.signIn();
        f.store->setConfirmLogout(true);
        QVERIFY(root.confirmationVisible());
        root.cancelSignOut();
        QVERIFY(!root.confirmationVisible());
        QVERIFY(f.store->signedIn());

        // A sign-out the server refuses is shown in the alert, and the session stays.
        f.routes["POST /api/auth/logout"] = {500, "{\"error\":\"Try again later\"}"};
        f.store->setConfirmLogout(true);
        // The confirmation closes at once, while the request is still under way; the refusal
        // arrives later and is therefore awaited.
        root.signOut();
        QVERIFY(!root.confirmationVisible());
        QTRY_COMPARE(root.alertMessage(), QString("Try again later"));
        QVERIFY(f.store->signedIn());

        f.routes["POST /api/auth/logout"] = {200, "{\"ok\":true}"};
        // Called without raising the confirmation again: signOut() does not depend on it being
        // visible.
        root.signOut();
        QTRY_COMPARE(root.content(), RootViewModel::SignIn);
    }

    // The match is exact and case-sensitive, and whatever is not recognised becomes Light, not
    // System. So "Dark" with a capital gives Light.
    void appearanceToScheme_data() {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<int>("scheme");
        QTest::newRow("system") << "system" << int(InterfacePreferences::System);
        QTest::newRow("light") << "light" << int(InterfacePreferences::Light);
        QTest::newRow("dark") << "dark" << int(InterfacePreferences::Dark);
        QTest::newRow("unknown word") << "sepia" << int(InterfacePreferences::Light);
        QTest::newRow("empty") << "" << int(InterfacePreferences::Light);
        QTest::newRow("other case") << "Dark" << int(InterfacePreferences::Light);
    }

    void appearanceToScheme() {
        QFETCH(QString, appearance);
        QFETCH(int, scheme);
        QCOMPARE(int(InterfacePreferences::schemeOf(appearance)), scheme);
    }

    // Until the user picks a language, the app opens in the desktop's when it has it, and in
    // Vietnamese otherwise; a choice once made wins over the desktop.
    void firstStartFollowsTheDesktopLanguage_data() {
        // An empty "stored" column stands for a user who has not chosen yet. Only the language
        // part of the desktop's locale counts, so en_US and en_GB both give "en", while fr_FR and
        // C fall back to "vi".
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("language");
        QTest::newRow("English, US") << "en_US"
                                     << ""
                                     << "en";
        QTest::newRow("English, UK") << "en_GB"
                                     << ""
                                     << "en";
        QTest::newRow("Vietnamese") << "vi_VN"
                                    << ""
                                    << "vi";
        QTest::newRow("French") << "fr_FR"
                                << ""
                                << "vi";
        QTest::newRow("C") << "C"
                           << ""
                           << "vi";
        QTest::newRow("chosen over the desktop") << "en_US"
                                                 << "vi"
                                                 << "vi";
    }
    void firstStartFollowsTheDesktopLanguage() {
        QFETCH(QString, desktop);
        QFETCH(QString, stored);
        QFETCH(QString, language);
        QSettings settings(QDir::temp().filePath("tst_rootviewmodel.ini"), QSettings::IniFormat);
        // The file outlives a run. A language left in it would count as the user's choice and win
        // over the desktop locale under test.
        settings.clear();
        // With nothing chosen the key is left out altogether instead of being written as an empty
        // string.
        if (!stored.isEmpty())
            settings.setValue("language", stored);
        Preferences preferences(settings, QLocale(desktop));
        QCOMPARE(preferences.language(), language);
    }

    // Under "system" the window follows the desktop's preference as it changes; a scheme the
    // user chose stays whatever the desktop prefers.
    void shownSchemeFollowsTheDesktop_data() {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<int>("desktop");
        QTest::addColumn<int>("shown");
        using P = DesktopColorScheme::Preference;
        QTest::newRow("system, desktop dark")
            << "system" << int(P::Dark) << int(InterfacePreferences::Dark);
        QTest::newRow("system, desktop light")
            << "system" << int(P::Light) << int(InterfacePreferences::Light);
        // With no preference to follow, the shown scheme stays System and is not resolved to light
        // or dark.
        QTest::newRow("system, no preference")
            << "system" << int(P::None) << int(InterfacePreferences::System);
        QTest::newRow("light chosen, desktop dark")
            << "light" << int(P::Dark) << int(InterfacePreferences::Light);
        QTest::newRow("dark chosen, desktop light")
            << "dark" << int(P::Light) << int(InterfacePreferences::Dark);
    }
    void shownSchemeFollowsTheDesktop() {
        QFETCH(QString, appearance);
        QFETCH(int, desktop);
        QFETCH(int, shown);
        QSettings settings(QDir::temp().filePath("tst_rootviewmodel.ini"), QSettings::IniFormat);
        settings.clear();
        Preferences preferences(settings);
        InterfacePreferences interface(preferences);
        interface.setAppearance(appearance);
        DesktopColorScheme scheme(false);
        interface.followDesktop(scheme);
        // Set up after followDesktop() and before the preference changes, so the count covers just
        // the reaction to a change while already following.
        QSignalSpy changed(&interface, &InterfacePreferences::shownSchemeChanged);
        scheme.setPreference(DesktopColorScheme::Preference(desktop));
        QCOMPARE(int(interface.shownScheme()), shown);
        // One signal is required where the shown scheme really follows the desktop. The other rows
        // check the value alone.
        if (appearance == "system" && desktop != int(DesktopColorScheme::Preference::None))
            QCOMPARE(changed.count(), 1);
    }

    // A new language takes effect at once: its table is installed and the locale follows.
    void languageSwitchesTheTexts() {
        QSettings settings(QDir::temp().filePath("tst_rootviewmodel.ini"), QSettings::IniFormat);
        settings.clear();
        // French is not among the app's languages, so this starts in Vietnamese, where a
        // translated text can be told apart from its English source.
        Preferences preferences(settings, QLocale(QLocale::French, QLocale::France));
        InterfacePreferences interface(preferences);
        // The starting language has to be applied explicitly; setLanguage() below takes effect
        // without this call.
        interface.applyLanguage();
        QCOMPARE(interface.language(), QString("vi"));
        const QString english = "Sign Out";
        // translate() returns the source text when no table has an entry, so a table that was not
        // installed makes the two strings equal and fails the next check. The Vietnamese wording
        // itself is not fixed here.
        const QString vietnamese = QCoreApplication::translate("ProfileView", "Sign Out");
        QVERIFY(vietnamese != english);
        QCOMPARE(QLocale().name(), QString("vi_VN"));

        QSignalSpy changed(&interface, &InterfacePreferences::languageChanged);
        interface.setLanguage("en");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(QCoreApplication::translate("ProfileView", "Sign Out"), english);
        QCOMPARE(QLocale().language(), QLocale::English);
        // The choice is also written under the key that firstStartFollowsTheDesktopLanguage fills,
        // so it holds at the next start.
        QCOMPARE(settings.value("language").toString(), QString("en"));
    }
};

QTEST_MAIN(TestRootViewModel)
#include "tst_rootviewmodel.moc"
