/*
 * Drives two signed-in stores against a real server, one fed positions from an NMEA recording, and
 * checks what the other store learns of them. The recording is built sentence by sentence, written
 * to a temporary file and flushed before a location platform is opened on its name. Both stores
 * sign in through a mailed password reset. The watching store sees a change only after a refresh,
 * so one precedes each look at the sharer's position.
 */
#include "config/ApiConfiguration.h"
#include "geo/GeoPoint.h"
#include "location/DesktopLocationManager.h"
#include "support/Await.h"
#include "support/PlatformDoubles.h"
#include "support/RunningServer.h"

#include <QTemporaryFile>
#include <QtTest>

using namespace rondevo;
using rondevo::test::await;

namespace {

const QString password = "correct horse";

// One NMEA RMC sentence at a position (degrees), at a second of the walk.
QByteArray rmc(int second, double lat, double lng) {
    // NMEA runs whole degrees and minutes together: 10.78 at width 2 gives "10" and 0.78 * 60, so
    // "1046.8000"; 106.70 at width 3 gives "10642.0000". The sentence fixes N and E, so
    // coordinates must not be negative.
    const auto degreesMinutes = [](double degrees, int width) {
        const int whole = int(degrees);
        return QString("%1%2")
            .arg(whole, width, 10, QChar('0'))
            .arg((degrees - whole) * 60, 7, 'f', 4, QChar('0'));
    };
    // The second fills the last two digits of the time, 7 giving "120007.000", so it has to stay
    // below 60.
    const QByteArray body = QString("GPRMC,1200%1.000,A,%2,N,%3,E,0.5,0.0,010325,,,A")
                                .arg(second, 2, 10, QChar('0'))
                                .arg(degreesMinutes(lat, 2), degreesMinutes(lng, 3))
                                .toLatin1();
    // The checksum is the XOR of the characters between "$" and "*", written as two uppercase hex
    // digits; a value of 10 becomes "0A".
    quint8 checksum = 0;
    for (char c : body)
        checksum ^= quint8(c);
    return "$" + body + "*" + QByteArray::number(checksum, 16).toUpper().rightJustified(2, '0') +
           "\r\n";
}

// A demo member with a password of our own, through the reset flow as a person would.
bool takeOver(AppState& store, QNetworkAccessManager& network, const QString& baseUrl,
              const QString& email) {
    // This request has to come first, since it causes the code read below to be mailed.
    if (!await(store.authAction("/api/auth/forgot-password", {{"email", email}})).value)
        return false;
    const QString code = test::mailedCode(network, baseUrl, email);
    const QJsonObject reset{{"email", email}, {"token", code}, {"password", password}};
    if (!await(store.authAction("/api/auth/reset-password", reset)).value)
        return false;
    // The reset is followed by an ordinary login with the new password, and a login that returns a
    // value still fails here unless the store is signed in.
    return await(store.login(email, password)).value.has_value() && store.signedIn();
}

// Reads only what the store already holds. An unknown meeting, a user who is not a participant and
// a member without a share all give nullopt, so callers cannot tell them apart.
std::optional<LocationShare> shareOf(const AppState& store, const std::string& meetingId,
                                     const QString& userId) {
    const std::optional<Meeting> meeting = store.meeting(QString::fromStdString(meetingId));
    if (meeting)
        for (const MeetingMember& member : meeting->participants())
            if (member.userId == userId.toStdString())
                return member.locationShare;
    return std::nullopt;
}

} // namespace

class TestLiveAgainstServer : public QObject {
    Q_OBJECT

private slots:
    // One member shares live from an NMEA replay; another sees the position and then its end.
    void liveSharingFromAReplayReachesTheOtherMember() {
        test::RunningServer server;
        QVERIFY2(!server.baseUrl.isEmpty(), "rondevo-server did not start");
        QCOMPARE(trustCertificateAuthorities(server.caFile), std::nullopt);

        QTemporaryFile replay;
        QVERIFY(replay.open());
        // Thirty fixes, one a second, each 0.0001 degrees (about 11 m) further north, from 10.78
        // to 10.7829.
        for (int second = 0; second < 30; ++second)
            replay.write(rmc(second, 10.78 + second * 0.0001, 106.70));
        // The platform gets only the file's name, so sentences still in this object's buffer would
        // be missing from what it reads.
        replay.flush();
        DesktopLocationPlatform walking(replay.fileName());

        test::PlatformDoubles sharerDevice, watcherDevice;
        sharerDevice.clock.setNow(currentInstant());
        watcherDevice.clock.setNow(currentInstant());
        AppState::Platform platform = sharerDevice.platform();
        // The same doubles as the watcher's kind of device, except that the last member, the
        // location source, is the replay. It is declared before the store and so outlives it.
        AppState sharer(ApiConfiguration::fromText(server.baseUrl),
                        {platform.network, platform.credentials, platform.clock,
                         platform.notifications, platform.preferences, walking});
        AppState watcher(ApiConfiguration::fromText(server.baseUrl), watcherDevice.platform());
        QVERIFY(takeOver(sharer, sharerDevice.network, server.baseUrl, "minhanh@rondevo.test"));
        QVERIFY(takeOver(watcher, watcherDevice.network, server.baseUrl, "thuha@rondevo.test"));

        std::string meetingId;
        // There is no break, so the last confirmed meeting is the one used.
        for (const Meeting& meeting : sharer.data().meetings)
            if (meeting.status == MeetingStatus::Confirmed)
                meetingId = meeting.id;
        QVERIFY(!meetingId.empty());

        sharer.startLiveSharing(QString::fromStdString(meetingId));
        // Starting is not awaited; a status that is no longer empty is the signal to go on.
        QTRY_VERIFY_WITH_TIMEOUT(!sharer.sharingStatus().isEmpty(), 15000);
        QVERIFY2(sharer.sharingStatus().startsWith("Live"), qPrintable(sharer.sharingStatus()));

        QVERIFY(await(watcher.refresh(false)).value);
        const std::optional<LocationShare> seen = shareOf(watcher, meetingId, sharer.userID());
        QVERIFY(seen);
        // Whichever fix was posted, latitude is at most 0.0029 off, within the 0.005 allowed.
        // Longitude never changes and is exactly 42 minutes, hence the much tighter bound.
        QVERIFY2(std::abs(seen->lat - 10.78) < 0.005 && std::abs(seen->lng - 106.70) < 1e-6,
                 qPrintable(QString("%1, %2").arg(seen->lat).arg(seen->lng)));
        QCOMPARE(seen->label, std::optional<std::string>("Live location"));

        const auto stopped = await(sharer.stopLiveSharing(QString::fromStdString(meetingId)));
        QVERIFY2(stopped.value, stopped.apiError ? qPrintable(stopped.apiError->message()) : "");
        QVERIFY(await(watcher.refresh(false)).value);
        QVERIFY(!shareOf(watcher, meetingId, sharer.userID()));

        // Signing out while sharing ends the share on this device.
        sharer.startLiveSharing(QString::fromStdString(meetingId));
        // The start is not waited for, so signing out may come before any position has been
        // posted.
        QVERIFY(await(sharer.logout()).value);
        QCOMPARE(sharer.sharingMeetingID(), QString());
        QCOMPARE(sharer.sharingStatus(), QString());
    }

    // A member who is already within reach of the place when the replay starts posts once,
    // marked as arrived, and the other member gets the arrival with the position.
    void anArrivalFromAReplayReachesTheOtherMember() {
        test::RunningServer server;
        QVERIFY2(!server.baseUrl.isEmpty(), "rondevo-server did not start");
        QCOMPARE(trustCertificateAuthorities(server.caFile), std::nullopt);

        test::PlatformDoubles sharerDevice, watcherDevice;
        sharerDevice.clock.setNow(currentInstant());
        watcherDevice.clock.setNow(currentInstant());
        AppState watcher(ApiConfiguration::fromText(server.baseUrl), watcherDevice.platform());
        QVERIFY(takeOver(watcher, watcherDevice.network, server.baseUrl, "thuha@rondevo.test"));
        std::string meetingId;
        std::optional<Place> place;
        for (const Meeting& meeting : watcher.data().meetings)
            if (meeting.status == MeetingStatus::Confirmed && meeting.confirmedLocationId)
                for (const Place& candidate : watcher.data().locations)
                    if (candidate.id == *meeting.confirmedLocationId) {
                        // Both are set together, so the place belongs to the meeting that will be
                        // shared. The watcher signs in first because the recording cannot be
                        // written until this place is known.
                        meetingId = meeting.id;
                        place = candidate;
                    }
        QVERIFY(place);

        // Parked some 60 m north of the place, the receiver wandering by a few metres.
        QTemporaryFile replay;
        QVERIFY(replay.open());
        // A degree of latitude is taken as 111320 m, so the offsets cycle through 60, 61 and 62 m,
        // about 0.00054 degrees.
        for (int second = 0; second < 30; ++second)
            replay.write(rmc(second, place->lat + (60 + second % 3) / 111320.0, place->lng));
        replay.flush();
        DesktopLocationPlatform parked(replay.fileName());
        AppState::Platform platform = sharerDevice.platform();
        AppState sharer(ApiConfiguration::fromText(server.baseUrl),
                        {platform.network, platform.credentials, platform.clock,
                         platform.notifications, platform.preferences, parked});
        QVERIFY(takeOver(sharer, sharerDevice.network, server.baseUrl, "minhanh@rondevo.test"));

        sharer.startLiveSharing(QString::fromStdString(meetingId));
        QTRY_VERIFY_WITH_TIMEOUT(!sharer.sharingStatus().isEmpty(), 15000);
        QCOMPARE(sharer.sharingStatus(), QStringLiteral("Live \u00B7 near destination"));

        QVERIFY(await(watcher.refresh(false)).value);
        const std::optional<LocationShare> seen = shareOf(watcher, meetingId, sharer.userID());
        QVERIFY(seen);
        QVERIFY(seen->hasArrived());
        const GeoPoint at{seen->lat, seen->lng};
        // The posted position must be the receiver's own, 60 to 62 m away; the place's own
        // coordinates would give a distance of 0.
        QVERIFY(at.distance({place->lat, place->lng}) > 50);
        QVERIFY(await(sharer.stopLiveSharing(QString::fromStdString(meetingId))).value);
    }
};

// No window is needed, but an event loop is, for the network replies and the timed waits.
QTEST_GUILESS_MAIN(TestLiveAgainstServer)
#include "tst_live_against_server.moc"
