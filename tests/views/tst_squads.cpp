/*
 * Checks the squad list, the form that creates a squad, and the picker that chooses its members,
 * against a scripted server. List tests load a snapshot, read the rows, and in places reload to
 * see the same model follow the store. Form and picker tests script a reply, run the action, then
 * compare the models' state with the requests sent. Where the two are wired together, the picker
 * reports edits to the form, and the form's member list flows back into the picker's rows.
 * Snapshots and replies must be in place before the call that fetches them.
 */
#include "ViewFixture.h"
#include "components/MemberPickerModel.h"
#include "squads/CreateSquadViewModel.h"
#include "squads/SquadsViewModel.h"

#include <QtTest>

using namespace rondevo;
using namespace rondevo::test;

namespace {

// Method and path joined by a space, the form used both as a key in `routes` and as an entry in
// the server's log. The same constant can therefore script a reply and count the requests.
const QString squadsPath = "POST /api/rondevo/squads";
const QString lookupPath = "POST /api/rondevo/profiles/lookup";

// The lookup answers with the bare profile object, with no wrapper around it.
QByteArray profileReply(const QString& id, const QString& name) {
    return QJsonDocument(profileJson(id, name)).toJson(QJsonDocument::Compact);
}

// A picker wired to its owner as a screen wires it.
void wire(MemberPickerModel& picker, CreateSquadViewModel& form) {
    // The connections below pass on later changes only, so picks the form already holds must be
    // copied once by hand. lookupOutcomes depends on this: its form holds u5 before it is wired.
    picker.setSelected(form.members());
    QObject::connect(&picker, &MemberPickerModel::selectionEdited, &form,
                     &CreateSquadViewModel::setMembers);
    // The lambda keeps references to both objects, so they must stay alive while it can run. The
    // picker is also the context object, so its destruction ends this connection.
    QObject::connect(&form, &CreateSquadViewModel::membersChanged, &picker,
                     [&] { picker.setSelected(form.members()); });
}

} // namespace

class TestSquads : public QObject {
    Q_OBJECT

private slots:
    void squadRows() {
        ViewFixture f;
        // Neither the ids nor the names are in ascending order here. Sorting by either would put
        // s1 first and fail the order check below.
        f.squadsData["squads"] = QJsonArray{squadJson("s2", "Runners", {"u1"}, "Sunday 6am"),
                                            squadJson("s1", "Gamers", {"u1", "u2", "u3"})};
        f.load();
        SquadsViewModel model;
        model.setStore(f.store.get());
        QVERIFY(!model.isEmpty());
        QCOMPARE(model.squads()->ids(), (QStringList{"s2", "s1"})); // snapshot order
        const QVariantMap one = model.squads()->get(0);
        QCOMPARE(one.value("memberCount").toInt(), 1);
        QCOMPARE(one.value("hasDescription").toBool(), true);
        QCOMPARE(one.value("description").toString(), QString("Sunday 6am"));
        QCOMPARE(model.squads()->get(1).value("memberCount").toInt(), 3);
        QCOMPARE(model.squads()->get(1).value("hasDescription").toBool(), false);
    }

    // Each squad counts the messages of others after the user's marker; a squad never read
    // counts all of them, and a long backlog keeps the badge narrow.
    void unreadCountsPerSquad() {
        ViewFixture f;
        // The three squads cover three states: s1 is read up to its first message, s2 up to its
        // last, and s3 has no marker at all.
        f.squadsData["squads"] = QJsonArray{squadJson("s1", "Crew", {"u1", "u2"}),
                                            squadJson("s2", "Runners", {"u1", "u2"}),
                                            squadJson("s3", "Gamers", {"u1", "u2"})};
        QJsonArray messages;
        // Every message gets the same timestamp, so time alone cannot decide which ones come after
        // a marker.
        const auto add = [&](const QString& id, const QString& squad, const QString& user) {
            messages.append(QJsonObject{{"id", id},
                                        {"squadId", squad},
                                        {"userId", user},
                                        {"type", "text"},
                                        {"content", "x"},
                                        {"timestamp", "2025-03-01T05:30:00Z"}});
        };
        add("a1", "s1", "u2");
        add("a2", "s1", "u2");
        add("a3", "s1", "u1");
        add("a4", "s1", "u2");
        add("b1", "s2", "u2");
        for (int i = 0; i < 120; ++i)
            add("c" + QString::number(i), "s3", "u2");
        f.squadsData["messages"] = messages;
        f.squadsData["readMarkers"] =
            QJsonArray{QJsonObject{{"squadId", "s1"}, {"messageId", "a1"}},
                       QJsonObject{{"squadId", "s2"}, {"messageId", "b1"}}};
        f.load();
        SquadsViewModel model;
        model.setStore(f.store.get());
        // Finds the row by id on each call, so the lambda can be used again after a reload and
        // reads the current values.
        const auto row = [&](const QString& id) {
            return model.squads()->get(model.squads()->indexOf(id));
        };
        QCOMPARE(row("s1").value("unread").toInt(), 2); // a2 and a4: a3 is the user's own
        QCOMPARE(row("s1").value("unreadBadge").toString(), QString("2"));
        QVERIFY(!row("s1").value("unreadText").toString().isEmpty());
        QCOMPARE(row("s2").value("unread").toInt(), 0);
        // With nothing unread, both the badge and its text are empty instead of showing "0".
        QCOMPARE(row("s2").value("unreadBadge").toString(), QString());
        QCOMPARE(row("s2").value("unreadText").toString(), QString());
        // The count itself is not capped. 120 stays 120 in `unread`, and only the badge shortens
        // it to "99+".
        QCOMPARE(row("s3").value("unread").toInt(), 120);
        QCOMPARE(row("s3").value("unreadBadge").toString(), QString("99+"));

        // Reading moves the marker; the badge follows the next snapshot.
        f.squadsData["readMarkers"] =
            QJsonArray{QJsonObject{{"squadId", "s1"}, {"messageId", "a4"}},
                       QJsonObject{{"squadId", "s2"}, {"messageId", "b1"}}};
        // setStore() is not called again: the model must notice the new snapshot by itself. The
        // marker now sits on a4, the last message of s1, so nothing is left to count.
        f.reload();
        QCOMPARE(row("s1").value("unread").toInt(), 0);
    }

    void noSquads() {
        ViewFixture f;
        f.load();
        SquadsViewModel model;
        model.setStore(f.store.get());
        QVERIFY(model.isEmpty());
        // The same model instance must go from empty to filled on a reload, not just get it right
        // when the store is first set.
        f.squadsData["squads"] = QJsonArray{squadJson("s1", "New", {"u1"})};
        f.reload();
        QVERIFY(!model.isEmpty());
    }

    // Only spaces and tabs count as blank. QString::trimmed() would also strip the line break and
    // the non-breaking space, so a check built on it would fail two of these rows.
    void nameGatesTheSubmit_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("canSubmit");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("spaces") << "   " << false;
        QTest::newRow("spaces and tabs") << " \t \t" << false;
        QTest::newRow("a line break is no blank") << "\n" << true;
        QTest::newRow("a non-breaking space is no blank") << QString(QChar(0x00A0)) << true;
        QTest::newRow("surrounded by blanks") << "  Crew\t" << true;
    }

    void nameGatesTheSubmit() {
        QFETCH(QString, name);
        QFETCH(bool, canSubmit);
        ViewFixture f;
        f.load();
        CreateSquadViewModel form;
        form.setStore(f.store.get());
        form.setName(name);
        QCOMPARE(form.canSubmit(), canSubmit);
        // The awaited value is true whether or not the name passes, so it does not tell if
        // anything was sent. The request count on the next line does: one for a usable name, none
        // for a blank one.
        QVERIFY(await(form.runSubmit()).value);
        QCOMPARE(f.count(squadsPath), canSubmit ? 1 : 0);
    }

    void formStartsWithTheDefaults() {
        CreateSquadViewModel form;
        QCOMPARE(form.emoji(), QString("🎉"));
        // The cup is spelled out as code points because its second one, the variation selector
        // U+FE0F, cannot be seen in an editor, yet the comparison fails without it. The default
        // emoji is also the first choice.
        QCOMPARE(form.emojiChoices(),
                 (QStringList{"🎉", "🍜", QString::fromUcs4(U"\u2615\uFE0F"), "🏃", "🎮", "💜"}));
        QVERIFY(form.name().isEmpty() && form.description().isEmpty() && form.members().isEmpty());
        // No store is set and the name is empty, so a fresh form must answer these calls without a
        // store and refuse to submit.
        QVERIFY(!form.busy() && !form.hasError() && !form.canSubmit());
    }

    void createSendsTheFormUntrimmedAndCloses() {
        ViewFixture f;
        f.load();
        f.routes[squadsPath] = {200, "{\"squadId\":\"s9\"}"};
        CreateSquadViewModel form;
        form.setStore(f.store.get());
        form.setName("  Crew ");
        form.setDescription(" Weekend\nrides ");
        form.setEmoji("🏃");
        // The repeated u2 is deliberate input: the request further down must carry u2 and u3 once
        // each, in the order they first appear.
        form.setMembers({"u2", "u3", "u2"});
        // Set before the submit because the store refreshes as part of creating. By the time
        // created() fires, the store must already hold this squad.
        f.squadsData["squads"] = QJsonArray{squadJson("s9", "  Crew ", {"u1", "u2", "u3"})};

        QSignalSpy created(&form, &CreateSquadViewModel::created);
        QSignalSpy busy(&form, &CreateSquadViewModel::busyChanged);
        // submit() returns while the request is still under way, so the busy state can be seen in
        // between. The tests that await runSubmit() see just the end state.
        form.submit();
        QVERIFY(form.busy());
        QTRY_COMPARE(created.size(), 1);
        QVERIFY(!form.busy());
        // One change when the request starts and one when it ends.
        QCOMPARE(busy.size(), 2);

        // The log and the request list run in parallel, so an index found in one picks the
        // matching entry in the other.
        const QJsonObject body = bodyOf(f.server.requests().at(f.server.log().indexOf(squadsPath)));
        QCOMPARE(body.value("name").toString(), QString("  Crew "));
        QCOMPARE(body.value("description").toString(), QString(" Weekend\nrides "));
        QCOMPARE(body.value("emoji").toString(), QString("🏃"));
        QCOMPARE(body.value("memberIds").toArray(), (QJsonArray{"u2", "u3"}));
        QCOMPARE(f.store->squads().squads.size(), 1u); // refreshed before the sheet closes
    }

    void failedCreateStaysOnTheFormAndRetries() {
        ViewFixture f;
        f.load();
        f.routes[squadsPath] = {400, "{\"error\":\"Name is too long\"}"};
        CreateSquadViewModel form;
        form.setStore(f.store.get());
        form.setName("Crew");
        form.setMembers({"u2"});
        QSignalSpy created(&form, &CreateSquadViewModel::created);

        // A refusal by the server does not make the awaited value false. The failure is read from
        // error() and from the absence of created().
        QVERIFY(await(form.runSubmit()).value);
        QCOMPARE(form.error(), QString("Name is too long"));
        QVERIFY(form.hasError() && !form.busy() && created.isEmpty());
        QVERIFY(!f.store->hasError()); // shown on the form, not in the alert

        // The message stays while the second attempt runs, which sends the same fields.
        f.server.pause();
        // Sent while the server is paused, so the form can be observed with the old message and
        // the new attempt at the same time.
        form.submit();
        // A paused server still logs the request and holds back the reply. Waiting for the second
        // entry makes sure the request has arrived before the route is changed.
        QTRY_COMPARE(f.count(squadsPath), 2);
        QVERIFY(form.hasError() && form.busy());
        // The test relies on the route being read when the server answers. The held request
        // arrived while the 400 was still scripted, but must end in this 200.
        f.routes[squadsPath] = {200, "{\"squadId\":\"s9\"}"};
        f.server.resume();
        QTRY_COMPARE(created.size(), 1);
        const auto& requests = f.server.requests();
        // The last and the first logged create must have identical bytes, so the failed attempt
        // left the form's fields as they were.
        QCOMPARE(requests.at(f.server.log().lastIndexOf(squadsPath)).body,
                 requests.at(f.server.log().indexOf(squadsPath)).body);
    }

    void candidatesAreTheUsersThenThoseFound() {
        ViewFixture f;
        // The user stands in the middle of the list, so the check below covers both leaving out u1
        // and keeping the order of the other two.
        f.appData["users"] = QJsonArray{profileJson("u3", "An"), profileJson("u1", "Linh"),
                                        profileJson("u2", "Minh")};
        f.load();
        MemberPickerModel picker;
        picker.setStore(f.store.get());
        QCOMPARE(picker.candidates()->ids(), (QStringList{"u3", "u2"})); // never oneself

        f.routes[lookupPath] = {200, profileReply("u7", "Bảo")};
        picker.setEmail(" Bao@Example.com");
        QVERIFY(await(picker.runFind()).value);
        const auto& request = f.server.requests().at(f.server.log().indexOf(lookupPath));
        QCOMPARE(bodyOf(request), (QJsonObject{{"email", " Bao@Example.com"}})); // as typed
        QCOMPARE(picker.candidates()->ids(), (QStringList{"u3", "u2", "u7"}));
        // No form is wired to this picker, yet the row of the person found is already selected.
        QCOMPARE(picker.candidates()->get(2).value("selected").toBool(), true);
        QCOMPARE(picker.candidates()->get(2).value("profile").toMap().value("initials").toString(),
                 QString("B"));
        // A successful lookup leaves the typed text in the field, blanks included.
        QCOMPARE(picker.email(), QString(" Bao@Example.com"));
    }

    // `candidates` is what the picker lists afterwards, and `selected` is what the form holds. The
    // form starts with u5, who is not a candidate, so each row also shows that a lookup keeps a
    // pick it cannot list.
    void lookupOutcomes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("error");
        QTest::newRow("someone new: listed and picked")
            << 200 << profileReply("u7", "Bảo") << QStringList{"u2", "u7"}
            << QStringList{"u5", "u7"} << "";
        QTest::newRow("oneself: nothing added, no error")
            << 200 << profileReply("u1", "Linh") << QStringList{"u2"} << QStringList{"u5"} << "";
        // u2 is already a candidate but not yet picked. The lookup adds u2 to the selection after
        // u5 and leaves the list at one entry.
        QTest::newRow("someone listed: picked, not listed twice")
            << 200 << profileReply("u2", "Minh") << QStringList{"u2"} << QStringList{"u5", "u2"}
            << "";
        QTest::newRow("unknown address: message, picks kept")
            << 404 << QByteArray("{\"error\":\"No account uses this e-mail address\"}")
            << QStringList{"u2"} << QStringList{"u5"} << "No account uses this e-mail address";
        QTest::newRow("private account: told apart, picks kept")
            << 403
            << QByteArray("{\"error\":\"This account does not accept lookups. Send an "
                          "invitation link instead.\"}")
            << QStringList{"u2"} << QStringList{"u5"}
            << "This account does not accept lookups. Send an invitation link instead.";
    }

    void lookupOutcomes() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, candidates);
        QFETCH(QStringList, selected);
        QFETCH(QString, error);
        ViewFixture f;
        f.load();
        CreateSquadViewModel form;
        // Must come before wire(), which copies this first pick into the picker.
        form.setMembers({"u5"});
        MemberPickerModel picker;
        picker.setStore(f.store.get());
        wire(picker, form);

        f.routes[lookupPath] = {status, reply};
        picker.setEmail("someone@example.com");
        QVERIFY(await(picker.runFind()).value);
        QCOMPARE(picker.candidates()->ids(), candidates);
        // Read from the form and not from the picker, so a pick has to travel through
        // selectionEdited to be counted.
        QCOMPARE(form.members(), selected);
        QCOMPARE(picker.error(), error);
        QCOMPARE(picker.hasError(), !error.isEmpty());
        QVERIFY(!picker.busy());
        QVERIFY(!f.store->hasError()); // the picker shows its own message

        // Finding the same person again lists them once.
        QVERIFY(await(picker.runFind()).value);
        QCOMPARE(picker.candidates()->ids(), candidates);
    }

    void successClearsAnEarlierLookupError() {
        ViewFixture f;
        f.load();
        MemberPickerModel picker;
        picker.setStore(f.store.get());
        picker.setEmail("x@example.com");
        f.routes[lookupPath] = {404, "{\"error\":\"No account uses this e-mail address\"}"};
        QVERIFY(await(picker.runFind()).value);
        QVERIFY(picker.hasError());
        // The second reply is the user's own profile, which adds no one. The error must therefore
        // be cleared by the success itself, not by a new pick.
        f.routes[lookupPath] = {200, profileReply("u1", "Linh")};
        QVERIFY(await(picker.runFind()).value);
        QVERIFY(!picker.hasError());
    }

    // Unlike the squad name, the address is not checked for blanks: a single space is enough to
    // offer the search. A running lookup withdraws the offer whatever the text.
    void findIsOfferedWithTextAndNoLookupRunning_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("canFind");
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("blanks are text") << " " << false << true;
        QTest::newRow("address") << "a@b.c" << false << true;
        QTest::newRow("while a lookup runs") << "a@b.c" << true << false;
    }

    void findIsOfferedWithTextAndNoLookupRunning() {
        QFETCH(QString, email);
        QFETCH(bool, running);
        QFETCH(bool, canFind);
        ViewFixture f;
        f.load();
        MemberPickerModel picker;
        picker.setStore(f.store.get());
        f.routes[lookupPath] = {200, profileReply("u7", "Bảo")};
        if (running) {
            picker.setEmail(email);
            // Pausing keeps the first lookup unanswered, so the picker is certain to be busy while
            // the checks below run.
            f.server.pause();
            picker.find();
            QVERIFY(picker.busy());
        }
        picker.setEmail(email);
        QCOMPARE(picker.canFind(), canFind);
        if (running) {
            picker.find(); // refused while the first runs
            f.server.resume();
            // The count is read after the first lookup has ended. One request then shows that the
            // second find() sent nothing.
            QTRY_VERIFY(!picker.busy());
            QCOMPARE(f.count(lookupPath), 1);
        }
    }

    void tappingTogglesTheOwnersSelection() {
        ViewFixture f;
        f.appData["users"] = QJsonArray{profileJson("u1", "Linh"), profileJson("u2", "Minh"),
                                        profileJson("u3", "An")};
        f.load();
        CreateSquadViewModel form;
        MemberPickerModel picker;
        picker.setStore(f.store.get());
        wire(picker, form);

        // u3 is tapped before u2 although u2 comes first in the list, so the form's order must
        // follow the taps and not the rows.
        picker.toggle("u3");
        picker.toggle("u2");
        QCOMPARE(form.members(), (QStringList{"u3", "u2"}));
        // The row is looked up by id because the pick order and the row order differ. Its value
        // has been through the form and back.
        QCOMPARE(picker.candidates()->get(picker.candidates()->indexOf("u3")).value("selected"),
                 QVariant(true));
        picker.toggle("u3");
        QCOMPARE(form.members(), QStringList{"u2"});
        QCOMPARE(picker.candidates()->get(picker.candidates()->indexOf("u3")).value("selected"),
                 QVariant(false));

        // The owner's own changes reach the rows too.
        form.setMembers({});
        // This change starts at the form, so it tests the membersChanged connection without any
        // tap on the picker.
        QCOMPARE(picker.candidates()->get(picker.candidates()->indexOf("u2")).value("selected"),
                 QVariant(false));
    }
};

QTEST_MAIN(TestSquads)
#include "tst_squads.moc"
