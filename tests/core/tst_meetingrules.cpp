/*
 * Pins the rules that decide what a user may do with a meeting, and the text names of the enums
 * those rules read. meetingFor turns a role word and a state word into a Meeting in which the
 * tested user is "me"; the tests then ask the rule functions about it, with one fixed instant
 * where time matters. The permitted table says which actions pass, and the refusals table says
 * which single reason wins when several would fit. Role, state and action words link the tables to
 * the helpers, so their spelling must match.
 */
#include "records/Meeting.h"
#include "rules/MeetingRules.h"

#include <QtTest>

#include <chrono>

using namespace rondevo;
using namespace std::chrono;

namespace {

// Noon UTC, halfway between the two poll ends in meetingFor, so open and closed never depend on
// the real clock.
const Instant now = sys_days(year(2025) / 3 / 1) + hours(12);

// Each name is both the word the permitted table uses and the message shown on failure.
// permitted() looks up only these names, so a word in the table that is missing here would go
// unnoticed.
const std::pair<MeetingAction, const char*> actions[] = {
    {MeetingAction::See, "see"},
    {MeetingAction::Answer, "answer"},
    {MeetingAction::Join, "join"},
    {MeetingAction::Suggest, "suggest"},
    {MeetingAction::Vote, "vote"},
    {MeetingAction::PostPosition, "post"},
    {MeetingAction::TakeDownPosition, "takedown"},
    {MeetingAction::ShareLive, "live"},
    {MeetingAction::Edit, "edit"},
    {MeetingAction::Cancel, "cancel"},
    {MeetingAction::Leave, "leave"},
};

// "me" in each role, among two other members. An empty answer means no row of my own.
Meeting meetingFor(const QString& role, const QString& state, MeetingType type) {
    Meeting meeting;
    meeting.id = "m";
    meeting.type = type;
    // The prefix covers both organiser roles. For the others "org" is the organiser, and "org"
    // keeps an accepted row below in either case.
    meeting.createdBy = role.startsWith("organiser") ? "me" : "org";
    // "accepted", "pending" and "declined" are wire texts already and pass through untouched. A
    // new role word needs a branch here, or its own text becomes the member's answer.
    std::string answer = role.toStdString();
    if (role == "organiser")
        answer = "accepted";
    else if (role == "organiser without a row" || role == "outsider")
        answer.clear();
    else if (role == "unknown answer")
        answer = "maybe";
    std::vector<MeetingMember> members{{"org", MemberStatus::Accepted, std::nullopt},
                                       {"other", MemberStatus::Pending, std::nullopt}};
    // A row for "me" exists only when there is an answer, so an outsider and an organiser without
    // a row differ only in createdBy. "maybe" goes through fromWire so that it becomes Other and
    // keeps its text.
    if (!answer.empty())
        members.push_back({"me", Wire<MemberStatus>::fromWire(answer), std::nullopt});
    meeting.members = std::move(members);

    const auto poll = [&](const char* endsAt) {
        return Poll{"p", "m", {{"l1", std::nullopt}}, endsAt, "org"};
    };
    // These lie an hour after and an hour before now.
    const char* open = "2025-03-01T13:00:00Z";
    const char* closed = "2025-03-01T11:00:00Z";
    if (state == "planning") {
        meeting.status = MeetingStatus::Planning;
    } else if (state == "polling") {
        meeting.status = MeetingStatus::Planning;
        meeting.poll = poll(open);
    } else if (state == "poll closed") {
        meeting.status = MeetingStatus::Planning;
        meeting.poll = poll(closed);
    } else if (state == "confirmed") {
        meeting.status = MeetingStatus::Confirmed;
        meeting.poll = poll(closed);
    } else if (state == "completed") {
        meeting.status = MeetingStatus::Completed;
        meeting.poll = poll(closed);
    } else if (state == "cancelled") { // called off while its poll still ran
        meeting.status = MeetingStatus::Cancelled;
        meeting.poll = poll(open);
    } else { // a state from a newer server, while its poll still runs
        meeting.status = Wire<MeetingStatus>::fromWire(state.toStdString());
        meeting.poll = poll(open);
    }
    return meeting;
}

} // namespace

class TestMeetingRules : public QObject {
    Q_OBJECT

private slots:
    void wireNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("meetingStatus");
        QTest::addColumn<int>("memberStatus");
        QTest::addColumn<int>("meetingType");

        // Stands for Other. Every text is tried against three enums, so "planning" must be known
        // as a meeting status and unknown as a member status and a meeting type.
        const int other = -1;
        QTest::newRow("planning") << "planning" << int(MeetingStatus::Planning) << other << other;
        QTest::newRow("confirmed")
            << "confirmed" << int(MeetingStatus::Confirmed) << other << other;
        QTest::newRow("completed")
            << "completed" << int(MeetingStatus::Completed) << other << other;
        QTest::newRow("pending") << "pending" << other << int(MemberStatus::Pending) << other;
        QTest::newRow("accepted") << "accepted" << other << int(MemberStatus::Accepted) << other;
        QTest::newRow("declined") << "declined" << other << int(MemberStatus::Declined) << other;
        QTest::newRow("private") << "private" << other << other << int(MeetingType::Private);
        QTest::newRow("public") << "public" << other << other << int(MeetingType::Public);
        QTest::newRow("case matters") << "Accepted" << other << other << other;
        QTest::newRow("empty") << "" << other << other << other;
        QTest::newRow("cancelled")
            << "cancelled" << int(MeetingStatus::Cancelled) << other << other;
        QTest::newRow("newer value") << "postponed" << other << other << other;
    }

    // Each known text names one value and is that value's name; anything else is Other and
    // keeps its text, so it is shown and written back as it came.
    void wireNames() {
        QFETCH(QString, text);
        QFETCH(int, meetingStatus);
        QFETCH(int, memberStatus);
        QFETCH(int, meetingType);
        const std::string wire = text.toStdString();
        // The argument serves only for its type, which picks the enum. A failed check returns from
        // this lambda and not from the test, so the enums after it are still tried.
        const auto check = [&](auto known, int expected) {
            using E = decltype(known);
            const E value = expected < 0 ? E::Other : E(expected);
            QCOMPARE(int(fromWire<E>(wire)), int(value));
            const Wire<E> field = Wire<E>::fromWire(wire);
            QVERIFY(field == value);
            QCOMPARE(field.wire(), wire);
            // Only a known value has a single name to compare; Other can come from many texts.
            if (expected >= 0)
                QCOMPARE(std::string(wireName(value)), wire);
        };
        check(MeetingStatus{}, meetingStatus);
        check(MemberStatus{}, memberStatus);
        check(MeetingType{}, meetingType);
    }

    // A value this build does not know still decodes, reads as Other and travels on unchanged.
    void unknownValuesRoundTrip() {
        const std::string json =
            R"({"id":"m","title":"T","description":"","date":"2025-03-01","time":"19:30",)"
            R"("type":"hidden","status":"postponed","emoji":"","createdBy":"org",)"
            R"("members":[{"userId":"me","status":"maybe"}]})";
        const Meeting meeting = Meeting::fromJson(json);
        QVERIFY(meeting.status == MeetingStatus::Other);
        QVERIFY(meeting.type == MeetingType::Other);
        QVERIFY(meeting.participants().at(0).status == MemberStatus::Other);
        QCOMPARE(Meeting::fromJson(meeting.toJson()), meeting);
        // Compares the text itself, so the test does not hang on how equality treats two Other
        // values.
        QCOMPARE(Meeting::fromJson(meeting.toJson()).status.wire(), std::string("postponed"));
    }

    // An organiser takes part and is a member even without a row, but has accepted only with one.
    // Declining takes away all four facts, while an unknown answer keeps membership without
    // counting as awaited.
    void facts_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("expected");

        QTest::newRow("organiser") << "organiser"
                                   << "accepted part member";
        QTest::newRow("organiser without a row") << "organiser without a row"
                                                 << "part member";
        QTest::newRow("accepted") << "accepted"
                                  << "accepted part member";
        QTest::newRow("pending") << "pending"
                                 << "member awaits";
        QTest::newRow("declined") << "declined"
                                  << "";
        QTest::newRow("unknown answer") << "unknown answer"
                                        << "member";
        QTest::newRow("outsider") << "outsider"
                                  << "";
    }

    void facts() {
        QFETCH(QString, role);
        QFETCH(QString, expected);
        const Meeting meeting = meetingFor(role, "planning", MeetingType::Private);
        const QStringList facts = expected.split(' ', Qt::SkipEmptyParts);
        QCOMPARE(hasAccepted(meeting, "me"), facts.contains("accepted"));
        QCOMPARE(takesPart(meeting, "me"), facts.contains("part"));
        QCOMPARE(isMember(meeting, "me"), facts.contains("member"));
        QCOMPARE(awaitsAnswer(meeting, "me"), facts.contains("awaits"));
    }

    // Each row lists the full set of permitted actions; an action left out is expected to be
    // refused. Completed and cancelled leave at most seeing and taking down a position, whatever
    // the role or type.
    void permitted_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<QString>("expected"); // the actions permitted

        const auto row = [](const char* role, const char* state, bool isPublic,
                            const char* expected) {
            QTest::addRow("%s, %s%s", role, state, isPublic ? ", public" : "")
                << QString(role) << QString(state) << isPublic << QString(expected);
        };
        row("organiser", "planning", false, "see suggest post takedown live edit cancel");
        row("organiser", "polling", false, "see suggest vote post takedown live edit cancel");
        // The status is still planning, but an ended poll stops suggestions as well as votes,
        // while planning with no poll allows suggestions.
        row("organiser", "poll closed", false, "see post takedown live edit cancel");
        row("organiser", "confirmed", false, "see post takedown live edit cancel");
        row("organiser", "completed", false, "see takedown");
        row("organiser", "cancelled", false, "see takedown");
        // "postponed" becomes MeetingStatus::Other with an open poll. Voting goes by the poll and
        // stays allowed; suggesting requires Planning and is not. An unknown state does not block
        // editing or cancelling.
        row("organiser", "postponed", false, "see vote post takedown live edit cancel");
        row("organiser", "polling", true, "see join suggest vote post takedown live edit cancel");
        row("organiser", "completed", true, "see takedown");
        row("organiser", "cancelled", true, "see takedown");

        // Compared with the organiser who has a row, only "live" is gone: sharing live needs an
        // accepted answer, and being organiser does not replace it.
        row("organiser without a row", "polling", false,
            "see suggest vote post takedown edit cancel");
        row("organiser without a row", "confirmed", false, "see post takedown edit cancel");
        row("organiser without a row", "completed", false, "see takedown");

        row("accepted", "planning", false, "see answer suggest post takedown live");
        row("accepted", "polling", false, "see answer suggest vote post takedown live");
        row("accepted", "poll closed", false, "see answer post takedown live");
        row("accepted", "confirmed", false, "see answer post takedown live");
        row("accepted", "completed", false, "see takedown");
        row("accepted", "cancelled", false, "see takedown");
        row("accepted", "postponed", false, "see answer vote post takedown live");
        // On a public meeting an accepted member may still join, and may leave; on a private one
        // neither is permitted.
        row("accepted", "confirmed", true, "see answer join post takedown live leave");
        row("accepted", "completed", true, "see takedown");
        row("accepted", "cancelled", true, "see takedown");

        row("pending", "planning", false, "see answer post takedown");
        row("pending", "polling", false, "see answer post takedown");
        row("pending", "confirmed", false, "see answer post takedown");
        row("pending", "completed", false, "see takedown");
        row("pending", "cancelled", false, "see takedown");
        row("pending", "polling", true, "see answer join post takedown leave");

        // Declining keeps sight of the meeting and the way back through Answer, but ends posting.
        // Taking down stays, so a position posted earlier can still be removed.
        row("declined", "polling", false, "see answer takedown");
        row("declined", "confirmed", false, "see answer takedown");
        row("declined", "completed", false, "see takedown");
        row("declined", "cancelled", false, "see takedown");
        row("declined", "planning", true, "see answer join takedown");

        // An answer the enum does not know gives the same rights as pending in these rows.
        row("unknown answer", "polling", false, "see answer post takedown");
        row("unknown answer", "completed", false, "see takedown");
        row("unknown answer", "polling", true, "see answer join post takedown leave");

        // Without a row, a private meeting is hidden altogether; a public one can be seen, and
        // joined until it is completed or cancelled.
        row("outsider", "polling", false, "");
        row("outsider", "completed", false, "");
        row("outsider", "cancelled", false, "");
        row("outsider", "planning", true, "see join");
        row("outsider", "polling", true, "see join");
        row("outsider", "confirmed", true, "see join");
        row("outsider", "completed", true, "see");
        row("outsider", "cancelled", true, "see");
    }

    void permitted() {
        QFETCH(QString, role);
        QFETCH(QString, state);
        QFETCH(bool, isPublic);
        QFETCH(QString, expected);
        const Meeting meeting =
            meetingFor(role, state, isPublic ? MeetingType::Public : MeetingType::Private);
        const QStringList allowed = expected.split(' ', Qt::SkipEmptyParts);
        QCOMPARE(canSee(meeting, "me"), allowed.contains("see"));
        // Goes through every entry of actions, so a right granted by mistake fails the row just as
        // a missing one does.
        for (const auto& [action, name] : actions)
            QVERIFY2(permits(meeting, "me", action, now) == allowed.contains(name), name);
    }

    // The first reason that applies, in the order the server answers them.
    void refusals_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("refusal");

        // The action number is part of the name because several rows share role, state and type.
        // The enums travel as ints, which spares them a metatype declaration.
        const auto row = [](const char* role, const char* state, bool isPublic,
                            MeetingAction action, Refusal refusal) {
            QTest::addRow("%s, %s%s, action %d", role, state, isPublic ? ", public" : "",
                          int(action))
                << QString(role) << QString(state) << isPublic << int(action) << int(refusal);
        };
        row("outsider", "polling", false, MeetingAction::Vote, Refusal::Unseen);
        // The meeting is also over, but the organiser check comes first; the next two rows reach
        // the invitation check and then the completed state.
        row("organiser", "completed", false, MeetingAction::Answer, Refusal::Organiser);
        row("outsider", "completed", true, MeetingAction::Answer, Refusal::NotInvited);
        row("pending", "completed", true, MeetingAction::Answer, Refusal::TakenPlace);
        row("accepted", "completed", false, MeetingAction::Join, Refusal::NotPublic);
        row("outsider", "completed", true, MeetingAction::Join, Refusal::TakenPlace);
        row("pending", "confirmed", false, MeetingAction::Suggest, Refusal::NotParticipant);
        // A confirmed meeting also has an ended poll here, yet the status answers first; only with
        // the status at planning does the poll give the reason.
        row("accepted", "confirmed", false, MeetingAction::Suggest, Refusal::NotPlanning);
        row("accepted", "poll closed", false, MeetingAction::Suggest, Refusal::PollClosed);
        row("outsider", "completed", true, MeetingAction::Vote, Refusal::NotParticipant);
        // A completed meeting refuses a vote for its closed poll and not for being over. A meeting
        // with no poll at all gives the same reason.
        row("accepted", "completed", false, MeetingAction::Vote, Refusal::PollClosed);
        row("accepted", "planning", false, MeetingAction::Vote, Refusal::PollClosed);
        row("declined", "completed", false, MeetingAction::PostPosition, Refusal::NotMember);
        row("pending", "completed", false, MeetingAction::PostPosition, Refusal::TakenPlace);
        row("outsider", "polling", true, MeetingAction::TakeDownPosition, Refusal::NotMember);
        row("pending", "polling", false, MeetingAction::ShareLive, Refusal::NotParticipant);
        // The organiser takes part without a row, so NotParticipant here rests on the missing
        // acceptance.
        row("organiser without a row", "polling", false, MeetingAction::ShareLive,
            Refusal::NotParticipant);
        row("accepted", "completed", false, MeetingAction::ShareLive, Refusal::TakenPlace);

        row("accepted", "planning", false, MeetingAction::Edit, Refusal::NotOrganiser);
        row("pending", "polling", false, MeetingAction::Edit, Refusal::NotOrganiser);
        row("outsider", "polling", true, MeetingAction::Cancel, Refusal::NotOrganiser);
        // Who is asking is judged before the state: a member gets NotOrganiser, and the organiser
        // gets Cancelled in the rows below.
        row("accepted", "cancelled", false, MeetingAction::Cancel, Refusal::NotOrganiser);
        row("organiser", "completed", false, MeetingAction::Edit, Refusal::TakenPlace);
        row("organiser", "completed", false, MeetingAction::Cancel, Refusal::TakenPlace);
        row("organiser", "cancelled", false, MeetingAction::Edit, Refusal::Cancelled);
        row("organiser", "cancelled", true, MeetingAction::Cancel, Refusal::Cancelled);
        row("organiser", "polling", true, MeetingAction::Leave, Refusal::Organiser);
        row("organiser without a row", "polling", true, MeetingAction::Leave, Refusal::Organiser);
        row("accepted", "confirmed", false, MeetingAction::Leave, Refusal::NotPublic);
        row("declined", "polling", true, MeetingAction::Leave, Refusal::NotJoined);
        row("outsider", "polling", true, MeetingAction::Leave, Refusal::NotJoined);
        row("accepted", "completed", true, MeetingAction::Leave, Refusal::TakenPlace);
        row("accepted", "cancelled", true, MeetingAction::Leave, Refusal::Cancelled);
        // A called-off meeting refuses as such, whatever its poll or its state would say.
        row("accepted", "cancelled", false, MeetingAction::Answer, Refusal::Cancelled);
        row("accepted", "cancelled", false, MeetingAction::Suggest, Refusal::Cancelled);
        row("accepted", "cancelled", false, MeetingAction::Vote, Refusal::Cancelled);
        row("accepted", "cancelled", false, MeetingAction::PostPosition, Refusal::Cancelled);
        row("accepted", "cancelled", false, MeetingAction::ShareLive, Refusal::Cancelled);
        row("outsider", "cancelled", true, MeetingAction::Join, Refusal::Cancelled);
        // Taking part is checked before the cancellation, so a pending member gets NotParticipant
        // although the meeting is called off.
        row("pending", "cancelled", false, MeetingAction::Vote, Refusal::NotParticipant);
        // None means permitted: a position can be taken down after cancellation, even by someone
        // who declined.
        row("declined", "cancelled", false, MeetingAction::TakeDownPosition, Refusal::None);
    }

    void refusals() {
        QFETCH(QString, role);
        QFETCH(QString, state);
        QFETCH(bool, isPublic);
        QFETCH(int, action);
        QFETCH(int, refusal);
        const Meeting meeting =
            meetingFor(role, state, isPublic ? MeetingType::Public : MeetingType::Private);
        // The qualified name is needed because the fetched variable refusal hides the function.
        // Comparing ints makes a failure print the two enum numbers.
        QCOMPARE(int(rondevo::refusal(meeting, "me", MeetingAction(action), now)), refusal);
    }

    void pollStates() {
        QCOMPARE(pollState(meetingFor("accepted", "planning", MeetingType::Private), now),
                 PollState::None);
        QCOMPARE(pollState(meetingFor("accepted", "polling", MeetingType::Private), now),
                 PollState::Open);
        QCOMPARE(pollState(meetingFor("accepted", "poll closed", MeetingType::Private), now),
                 PollState::Closed);
    }
};

QTEST_APPLESS_MAIN(TestMeetingRules)
#include "tst_meetingrules.moc"
