/*
 * Checks the profile form, its address search and its privacy switches against a running server
 * process. A ProfileViewModel is bound to one account's store and its run… tasks are awaited; the
 * outcome is then read back from the form, from that store, or from what another account is given.
 * Three accounts are signed up once and kept for the whole class, and Qt Test runs the slots in
 * the order they are declared. That order matters: the home saved by the first test is the one the
 * privacy test expects a friend to see.
 */
#include "profile/ProfileViewModel.h"
#include "support/SignedUpPerson.h"

#include <QtTest>

#include <memory>

using namespace rondevo;
using rondevo::test::await;
using rondevo::test::Person;
using rondevo::test::signUp;

namespace {

// The profile of `userId` as `who` last received it, or null.
const Profile* profileSeenBy(const Person& who, const QString& userId) {
    // The result points into the store's own list, so callers look the profile up again after each
    // refresh instead of keeping the pointer.
    for (const Profile& user : who.store->data().users)
        if (QString::fromStdString(user.id) == userId)
            return &user;
    return nullptr;
}

// False says only that the awaited lookup gave no value. The privacy test sets a successful lookup
// of the same address between two negative ones, which shows that the setting makes the
// difference.
bool lookupFinds(Person& who, const QString& email) {
    return await(who.store->lookup(email)).value.has_value();
}

} // namespace

class TestProfileAgainstServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The app's own server answers the address search.
        qunsetenv("RONDEVO_GEOCODER_URL");
        // A failed check in initTestCase makes Qt Test skip the tests, so none of them runs
        // without a server or with a null account.
        QVERIFY2(!server->baseUrl.isEmpty(), "rondevo-server did not start");
        // The certificate authority is registered before the first sign-up, because signing up
        // already talks to this server.
        QCOMPARE(trustCertificateAuthorities(server->caFile), std::nullopt);
        me = signUp(*server, "Thảo Lê", "me");
        friendOfMine = signUp(*server, "Minh Trần", "friend");
        stranger = signUp(*server, "An Phạm", "stranger");
        QVERIFY(me && friendOfMine && stranger);
    }

    void nameAndHomeFromTheAddressSearch() {
        ProfileViewModel profile;
        profile.setStore(me->store.get());
        QCOMPARE(profile.name(), QString("Thảo Lê"));

        profile.setName("Thảo Nguyễn");
        // A true value only says that the task ran to its end. The fruitless search further down
        // passes the same check and leaves its message in the store, so the store's error is
        // checked separately.
        QVERIFY(await(profile.runSaveName()).value);
        QVERIFY2(!me->store->hasError(), qPrintable(me->store->error()));
        QCOMPARE(me->store->data().currentUser->name, std::string("Thảo Nguyễn"));

        // Typed without capitals or diacritics, "ben thanh" must still put "Phường Bến Thành"
        // first.
        profile.setAddress("ben thanh");
        QVERIFY(await(profile.runFindAddress()).value);
        QVERIFY2(!me->store->hasError(), qPrintable(me->store->error()));
        QVERIFY(profile.addressMatches()->count() >= 1);
        QVERIFY(profile.addressMatches()->count() <= 5);
        QCOMPARE(profile.addressMatches()->get(0).value("name").toString(),
                 QString("Phường Bến Thành"));

        profile.setAddress("Quận 3");
        QVERIFY(await(profile.runFindAddress()).value);
        QCOMPARE(profile.addressMatches()->get(0).value("name").toString(), QString("Quận 3"));
        // Choosing a row fills the address and both coordinates. The form holds the coordinates as
        // text, "10.7843", while the saved location holds them as numbers.
        profile.selectMatch(0);
        QCOMPARE(profile.address(), QString("Quận 3, Thành phố Hồ Chí Minh, Việt Nam"));
        QCOMPARE(profile.latitude(), QString("10.7843"));
        QCOMPARE(profile.longitude(), QString("106.6844"));
        QVERIFY(profile.canSaveLocation());
        QVERIFY(await(profile.runSaveLocation()).value);
        QVERIFY2(!me->store->hasError(), qPrintable(me->store->error()));
        const UserLocation home = me->store->data().currentUser->location;
        QCOMPARE(home.lat, 10.7843);
        QCOMPARE(home.lng, 106.6844);
        QCOMPARE(home.area, std::string("Quận 3, Thành phố Hồ Chí Minh, Việt Nam"));

        // Nothing by that name.
        profile.setAddress("xyzzy plugh");
        QVERIFY(await(profile.runFindAddress()).value);
        QCOMPARE(me->store->error(), QString("No address found. Try a more specific address."));
        // The store outlives this test and later ones require it to hold no error, so the expected
        // message is removed here.
        me->store->clearError();
    }

    void currentLocationIsNamed() {
        ProfileViewModel profile;
        profile.setStore(me->store.get());
        // In the centre: the server names the district it lies in.
        me->device->location.answerWith(Position{10.7729, 106.6957});
        // This fills the form from the position the device double was told to answer with. Nothing
        // is saved, so the home in Quận 3 stays in place for the next test.
        QVERIFY(await(profile.runCurrentLocation()).value);
        QVERIFY2(!me->store->hasError(), qPrintable(me->store->error()));
        QCOMPARE(profile.latitude(), QString("10.7729"));
        QVERIFY2(profile.address().contains("Quận 1"), qPrintable(profile.address()));
        QVERIFY(profile.address().endsWith("Thành phố Hồ Chí Minh"));

        // Far from anything the server knows: the coordinates stand in.
        me->device->location.answerWith(Position{21.0285, 105.8542});
        QVERIFY(await(profile.runCurrentLocation()).value);
        // The fallback text pads to five decimals, 21.0285 becoming 21.02850, whereas the latitude
        // field above shows "10.7729" unpadded.
        QCOMPARE(profile.address(), QString("Current location (21.02850, 105.85420)"));
    }

    void privacySwitchesHold() {
        // My friend invited me and I accepted: from then on they may see what I share.
        const NewMeeting plan("Cà phê sáng", "", "2031-05-01", "08:00", "☕", "private", "", "", 0,
                              {me->id().toStdString()});
        // The awaited value is the new meeting's id, which goes into the path of the reply below.
        const auto created = await(friendOfMine->store->createMeeting(plan));
        QVERIFY(created.value);
        QVERIFY(await(me->store->mutate("/api/rondevo/meetings/" + *created.value + "/respond",
                                        "PATCH", {{"status", "accepted"}}))
                    .value);

        ProfileViewModel profile;
        profile.setStore(me->store.get());
        profile.setShareMyLocation(true);
        // The setter changes only the form; the server learns of the switch when the settings are
        // saved.
        QVERIFY(await(profile.runSaveSettings()).value);
        QVERIFY2(!me->store->hasError(), qPrintable(me->store->error()));
        QVERIFY(me->store->data().currentUser->settings->shareMyLocation);
        // My friend's store keeps its own copy of my profile, so it has to be refreshed before the
        // change can show.
        QVERIFY(await(friendOfMine->store->refresh(false)).value);
        const Profile* mine = profileSeenBy(*friendOfMine, me->id());
        QVERIFY(mine);
        QCOMPARE(mine->location.area, std::string("Quận 3, Thành phố Hồ Chí Minh, Việt Nam"));

        // Sharing off: my friend no longer learns where I live.
        profile.setShareMyLocation(false);
        QVERIFY(await(profile.runSaveSettings()).value);
        QVERIFY(await(friendOfMine->store->refresh(false)).value);
        mine = profileSeenBy(*friendOfMine, me->id());
        QVERIFY(mine);
        // The profile is still listed, but its location equals a default-constructed one: the
        // coordinates are withheld along with the area.
        QCOMPARE(mine->location, UserLocation{});

        // A private account (the default) is not found by e-mail by a stranger; a public one is.
        QVERIFY(profile.privateAccount());
        QVERIFY(!lookupFinds(*stranger, me->email));
        profile.setPrivateAccount(false);
        QVERIFY(await(profile.runSaveSettings()).value);
        QVERIFY(lookupFinds(*stranger, me->email));
        profile.setPrivateAccount(true);
        QVERIFY(await(profile.runSaveSettings()).value);
        QVERIFY(!lookupFinds(*stranger, me->email));
        // My friend, whom I opened up to, still finds me.
        QVERIFY(lookupFinds(*friendOfMine, me->email));
    }

private:
    // Declared before the accounts and so destroyed after them: the server is still there while
    // their stores are torn down.
    std::unique_ptr<test::RunningServer> server = std::make_unique<test::RunningServer>();
    std::unique_ptr<Person> me, friendOfMine, stranger;
};

QTEST_MAIN(TestProfileAgainstServer)
#include "tst_profile_against_server.moc"
