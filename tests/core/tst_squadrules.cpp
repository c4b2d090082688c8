/*
 * Checks who may do what in a squad, and what remains of a squad after someone leaves it. Both
 * parts are table-driven: a _data slot fills the rows, and Qt Test runs the slot of the same name
 * once per row. crew() returns a new squad by value, so a slot can rewrite the members without
 * affecting another row. Refusals are compared as exact values, so the tables also fix which
 * reason wins when several apply.
 */
#include "rules/SquadRules.h"

#include <QtTest>

using namespace rondevo;

namespace {

// "creator" made the squad; "member" and "other" are in it; "outsider" is not.
Squad crew() {
    Squad squad;
    squad.id = "s";
    // The creator stands in createdBy and in members. The rules read both, so a squad with only
    // one of the two behaves differently.
    squad.createdBy = "creator";
    squad.members = {"creator", "member", "other"};
    return squad;
}

} // namespace

// addColumn and QFETCH carry these enums inside a QVariant, which needs the metatype declared at
// global scope and ahead of its first use.
Q_DECLARE_METATYPE(SquadAction)
Q_DECLARE_METATYPE(SquadRefusal)

class TestSquadRules : public QObject {
    Q_OBJECT

private slots:
    void roleByAction_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<SquadAction>("action");
        QTest::addColumn<QString>("target");
        QTest::addColumn<SquadRefusal>("refusal");
        using A = SquadAction;
        using R = SquadRefusal;
        // Some rows fix the order of the checks: an outsider adding themself gets Unseen, not
        // NotCreator, and a member removing themself gets NotCreator, not Self.
        const struct {
            const char* who;
            A action;
            const char* actionName;
            const char* target;
            R refusal;
        } rows[] = {
            {"creator", A::AddMember, "adds a newcomer", "newcomer", R::None},
            {"creator", A::AddMember, "adds a member again", "member", R::AlreadyMember},
            {"creator", A::RemoveMember, "removes a member", "member", R::None},
            {"creator", A::RemoveMember, "removes someone not in it", "outsider", R::NotMember},
            {"creator", A::RemoveMember, "removes themself", "creator", R::Self},
            {"creator", A::Leave, "leaves", "", R::None},
            {"creator", A::Invite, "invites", "", R::None},
            {"member", A::AddMember, "adds a newcomer", "newcomer", R::NotCreator},
            {"member", A::RemoveMember, "removes another member", "other", R::NotCreator},
            {"member", A::RemoveMember, "removes the creator", "creator", R::NotCreator},
            {"member", A::RemoveMember, "removes themself", "member", R::NotCreator},
            {"member", A::Leave, "leaves", "", R::None},
            {"member", A::Invite, "invites", "", R::NotCreator},
            {"outsider", A::AddMember, "adds themself", "outsider", R::Unseen},
            {"outsider", A::RemoveMember, "removes a member", "member", R::Unseen},
            {"outsider", A::Leave, "leaves", "", R::Unseen},
            {"outsider", A::Invite, "invites", "", R::Unseen},
        };
        // Values must be streamed in the order of the addColumn calls and with matching types; Qt
        // Test stores the const char* fields as QString.
        for (const auto& row : rows)
            QTest::addRow("%s %s", row.who, row.actionName)
                << row.who << row.action << row.target << row.refusal;
    }

    void roleByAction() {
        QFETCH(QString, who);
        QFETCH(SquadAction, action);
        QFETCH(QString, target);
        QFETCH(SquadRefusal, refusal);
        const Squad squad = crew();
        QCOMPARE(squadRefusal(squad, who.toStdString(), action, target.toStdString()), refusal);
        // The yes-or-no form has to agree with the reason: permitted exactly when the refusal is
        // None.
        QCOMPARE(squadPermits(squad, who.toStdString(), action, target.toStdString()),
                 refusal == SquadRefusal::None);
    }

    // A creator whose row went (older data) changes no members.
    void aCreatorWhoLeftIsNoCreator() {
        Squad squad = crew();
        squad.members = {"member", "other"};
        // createdBy still names "creator", but the member list decides first: the same call on an
        // unchanged crew() gives None.
        QCOMPARE(squadRefusal(squad, "creator", SquadAction::Invite), SquadRefusal::Unseen);
        QVERIFY(!isSquadCreator(squad, "creator"));
    }

    void leaving_data() {
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QString>("leaver");
        QTest::addColumn<QStringList>("after"); // empty: the squad goes
        QTest::addColumn<QString>("creatorAfter");
        QTest::newRow("a member leaves") << QStringList{"creator", "member", "other"} << "member"
                                         << QStringList{"creator", "other"} << "creator";
        // Members stand oldest first. With "creator" taken out of the middle, "member" heads the
        // list and becomes createdBy.
        QTest::newRow("the creator leaves: the longest-standing member takes over")
            << QStringList{"member", "creator", "other"} << "creator"
            << QStringList{"member", "other"} << "member";
        QTest::newRow("the last one leaves")
            << QStringList{"creator"} << "creator" << QStringList{} << "";
    }
    void leaving() {
        QFETCH(QStringList, members);
        QFETCH(QString, leaver);
        QFETCH(QStringList, after);
        QFETCH(QString, creatorAfter);
        Squad squad = crew();
        // Only the members are replaced; createdBy stays "creator" from crew(), which is why that
        // name is in each row's list.
        squad.members.clear();
        for (const QString& member : members)
            squad.members.push_back(member.toStdString());
        const std::optional<Squad> left = afterLeaving(squad, leaver.toStdString());
        QCOMPARE(left.has_value(), !after.isEmpty());
        // With no squad left there is nothing to dereference, so creatorAfter goes unchecked in
        // the last row.
        if (!left)
            return;
        QStringList remaining;
        for (const std::string& member : left->members)
            remaining << QString::fromStdString(member);
        QCOMPARE(remaining, after);
        QCOMPARE(QString::fromStdString(left->createdBy), creatorAfter);
    }
};

QTEST_GUILESS_MAIN(TestSquadRules)
#include "tst_squadrules.moc"
