/*
 * Walks the running app from the sign-in form through home, a meeting, the places map, planning,
 * the tabs, the profile and a squad, saving a numbered PNG at each stop. The legs run in a fixed
 * order, and each relies on the screen where the one before it ended. A step that must succeed
 * returns false to end the tour, with the reason already in the report. Optional controls are
 * skipped, which costs only their pictures.
 */
#include "tour/ScreenTour.h"

#include <algorithm>

namespace rondevo {

namespace {

// The visible items under `item` whose identifier starts with the prefix, depth first.
void collect(QQuickItem* item, const QString& prefix, QList<QQuickItem*>& found) {
    // A null item adds nothing, so a list that was not found simply gives no rows.
    if (!item || !item->isVisible())
        return;
    if (item->objectName().startsWith(prefix))
        found.append(item);
    // The walk goes on below a match, so matches nested in one another are gathered too.
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        collect(child, prefix, found);
}

} // namespace

ScreenTour::ScreenTour(QQuickWindow* window, const QString& outputFolder)
    : driver_(window)
    , output_(outputFolder) {}

// Expects the sign-in screen to be showing or about to appear. True means each leg finished; on
// false the app stays on the screen where the tour stopped.
bool ScreenTour::run(const QString& email, const QString& password) {
    // Making "." creates the output folder itself with any missing parents, and succeeds when it
    // already exists.
    if (!output_.mkpath(QStringLiteral(".")))
        return fail(QStringLiteral("cannot create %1").arg(output_.path()));
    if (!driver_.waitFor(QStringLiteral("auth.submit")))
        return fail(QStringLiteral("the sign-in screen did not appear"));
    if (!shoot(QStringLiteral("sign-in")))
        return false;
    // type() compares the field with what was sent, so a field that alters the text stops the tour
    // before anything is submitted.
    if (!driver_.type(QStringLiteral("auth.email"), email) ||
        !driver_.type(QStringLiteral("auth.password"), password))
        return fail(QStringLiteral("could not type into the sign-in form"));
    if (!shoot(QStringLiteral("sign-in-filled")))
        return false;
    driver_.click(QStringLiteral("auth.submit"));
    // The tab bar is the sign of success. A refused sign-in is therefore reported after the full
    // wait, with the alert's text if it is still up.
    if (!driver_.waitFor(QStringLiteral("tabs.bar"))) {
        if (QQuickItem* message = driver_.find(QStringLiteral("root.alert.message")))
            return fail(
                QStringLiteral("signing in failed: %1").arg(message->property("text").toString()));
        return fail(QStringLiteral("signing in did not reach the tabs"));
    }
    // Let the first snapshot arrive and the pictures load.
    driver_.settle(std::chrono::milliseconds(1500));
    if (!shoot(QStringLiteral("home")))
        return false;
    // Screens one step down from home, each left again through its back button.
    const struct {
        // The picture's label, then the control that opens the screen, then the button that both
        // proves it opened and leaves it. An `open` ending in a dot is a prefix, for rows whose
        // identifiers continue after it.
        const char* name;
        const char* open;
        const char* back;
    } fromHome[] = {
        {"notifications", "home.notifications", "notifications.back"},
        {"public-events", "home.publicEvents", "events.back"},
        {"meeting-detail", "home.meeting.", "meeting.back"},
    };
    for (const auto& step : fromHome) {
        const QString open = QLatin1String(step.open);
        // "home.meeting." takes the first row already visible, without waiting; the two full
        // identifiers are waited for. A null link makes the click below fail.
        QQuickItem* link =
            open.endsWith(QLatin1Char('.')) ? driver_.findFirst(open) : driver_.waitFor(open);
        if (!driver_.click(link))
            return fail(QStringLiteral("home has no %1").arg(open));
        if (!driver_.waitFor(QLatin1String(step.back)))
            return fail(QStringLiteral("%1 did not open").arg(QLatin1String(step.name)));
        if (!shoot(QLatin1String(step.name)))
            return false;
        driver_.click(QLatin1String(step.back));
        // Gives home time to come back before the next link is looked up and clicked.
        driver_.settle();
    }
    // The first meeting's map (the confirmed demo meeting, with members on their way), then
    // with live sharing started: the strip above the tabs says so, and stops it.
    if (!driver_.click(driver_.findFirst(QStringLiteral("home.meeting."))))
        return fail(QStringLiteral("home lists no meeting"));
    // The page slides in: a click during the slide lands where its controls were.
    driver_.settle();
    // "Add to calendar" with its two choices open, at the foot of the meeting's page.
    if (!driver_.click(driver_.waitFor(QStringLiteral("meeting.addToCalendar"))) ||
        !driver_.waitFor(QStringLiteral("meeting.calendarOpen")))
        return fail(QStringLiteral("the meeting offers no \"Add to calendar\""));
    driver_.settle();
    if (!shoot(QStringLiteral("meeting-detail-calendar")))
        return false;
    // Dismisses the two choices, so that the map link is clicked with them out of the way.
    driver_.key(Qt::Key_Escape);
    driver_.settle();
    if (!driver_.click(driver_.waitFor(QStringLiteral("meeting.mapLink"))))
        return fail(QStringLiteral("no meeting map link"));
    if (!driver_.waitFor(QStringLiteral("meeting.mapScreen.back")))
        return fail(QStringLiteral("the meeting map did not open"));
    driver_.settle(std::chrono::milliseconds(1500));
    if (!shoot(QStringLiteral("meeting-map")))
        return false;
    // Looked up once without waiting, since a map without this control is no failure. The picture
    // is then left out and later ones move up: places-map is 09 instead of 10.
    QQuickItem* live = driver_.find(QStringLiteral("meeting.map.live"));
    if (live && live->isVisible() && driver_.click(live)) {
        driver_.settle(std::chrono::milliseconds(1500));
        if (!shoot(QStringLiteral("meeting-map-live")))
            return false;
        // Sharing ends before the tour moves on, which also keeps the strip out of the later
        // pictures.
        driver_.click(QStringLiteral("tabs.liveStrip.stop"));
        driver_.settle(std::chrono::milliseconds(500));
    }
    // Two levels to leave, the map and then the meeting, to reach home, where the next leg starts.
    driver_.click(QStringLiteral("meeting.mapScreen.back"));
    driver_.settle();
    driver_.click(QStringLiteral("meeting.back"));
    driver_.settle();
    if (!tourPlacesMap())
        return false;
    if (!tourPlanning())
        return false;
    // Each name serves both as the end of the tab's identifier and as the picture's label.
    for (const char* tab : {"meets", "squads", "profile"}) {
        if (!driver_.click(QStringLiteral("tabs.") + QLatin1String(tab)))
            return fail(QStringLiteral("no %1 tab").arg(QLatin1String(tab)));
        if (!shoot(QLatin1String(tab)))
            return false;
    }
    if (!tourProfile())
        return false;
    return squadTour();
}

bool ScreenTour::tourProfile() {
    // An address search with its matches, then the switches and the end of the profile.
    driver_.click(QStringLiteral("tabs.profile"));
    if (!driver_.type(QStringLiteral("profile.address"), QStringLiteral("Quận 3")))
        return fail(QStringLiteral("the profile's address field takes no text"));
    driver_.click(QStringLiteral("profile.findAddress"));
    // The search answers later, so its first result is waited for; its absence after the timeout
    // counts as nothing found.
    QQuickItem* match = driver_.waitFor(QStringLiteral("profile.address-result.0"));
    if (!match)
        return fail(QStringLiteral("the address search found nothing for \"Quận 3\""));
    driver_.settle();
    if (!shoot(QStringLiteral("profile-address")))
        return false;
    // The control to scroll to, and the label of the picture taken there.
    const std::pair<const char*, const char*> further[] = {
        {"profile.enableReminders", "profile-privacy"}, {"profile.logout", "profile-end"}};
    for (const auto& [item, name] : further) {
        // A control that is not there is no failure: the picture is taken where the page stands.
        if (QQuickItem* below = driver_.find(QLatin1String(item)))
            scrollIntoView(below);
        driver_.settle();
        if (!shoot(QLatin1String(name)))
            return false;
    }
    return true;
}

// Scrolls the nearest scrolling ancestor so that the item's bottom edge is in view.
void ScreenTour::scrollIntoView(QQuickItem* item) {
    // Uses the nearest scrolling ancestor, as the driver does before a click, but lines up the
    // item's bottom edge even when the item is already in view. Without such an ancestor nothing
    // happens.
    for (QQuickItem* view = item->parentItem(); view; view = view->parentItem()) {
        if (!view->inherits("QQuickFlickable"))
            continue;
        auto* content = view->property("contentItem").value<QQuickItem*>();
        if (!content)
            return;
        // Measured within the moving content, so the result does not depend on how far the view is
        // scrolled now.
        const qreal bottom = item->mapToItem(content, QPointF(0, item->height())).y();
        const qreal room = view->property("contentHeight").toReal() - view->height();
        // Leaves 16 below the item. A bottom at 1000 in a view 600 high gives 416; if the content
        // is 1010 high, the room of 410 limits it. Content shorter than the view makes the room
        // negative, and the max turns that into 0, keeping the bounds in order.
        view->setProperty("contentY",
                          std::clamp(bottom + 16 - view->height(), 0.0, std::max(0.0, room)));
        return;
    }
}

bool ScreenTour::squadTour() {
    // A squad's conversation, the payment code of a share, and the bill composer's preview.
    driver_.click(QStringLiteral("tabs.squads"));
    if (!driver_.click(driver_.findFirst(QStringLiteral("squads.squad."))))
        return fail(QStringLiteral("the squads tab lists no squad"));
    if (!driver_.waitFor(QStringLiteral("chat.message")))
        return fail(QStringLiteral("the conversation did not open"));
    // Let the photo arrive.
    driver_.settle(std::chrono::milliseconds(1500));
    if (!shoot(QStringLiteral("squad-chat")))
        return false;
    // A conversation with no share to settle is passed over, but once the button is clicked the
    // payment code has to appear.
    if (QQuickItem* settle = driver_.findFirst(QStringLiteral("chat.settle."))) {
        driver_.click(settle);
        if (!driver_.waitFor(QStringLiteral("settle.code")) || !shoot(QStringLiteral("settle-up")))
            return fail(QStringLiteral("the payment code did not open"));
        driver_.click(QStringLiteral("settle.back"));
        driver_.settle();
    }
    driver_.click(QStringLiteral("chat.attachments"));
    // The entry belongs to the menu opened just before, so it is waited for rather than looked up
    // at once.
    if (!driver_.click(driver_.waitFor(QStringLiteral("chat.splitBill"))))
        return fail(QStringLiteral("the attachments menu has no bill"));
    if (!driver_.waitFor(QStringLiteral("bill.total")))
        return fail(QStringLiteral("the bill composer did not open"));
    // The form slides in: typing waits until it stands still.
    driver_.settle();
    driver_.type(QStringLiteral("bill.title"), QStringLiteral("Lẩu thái"));
    // 100000 does not divide evenly among the three people kept below: 33333 each leaves 1 over.
    driver_.type(QStringLiteral("bill.total"), QStringLiteral("100000"));
    // Three people share it: the first three members keep their switches on.
    // A switch redraws the list, so the switches are found again by name after each click.
    QStringList members;
    // The first match leads to its parent, whose children are read for the other switches in child
    // order. Names are kept because the items may be replaced by a redraw.
    if (QQuickItem* first = driver_.findFirst(QStringLiteral("bill.member."))) {
        for (QQuickItem* member : first->parentItem()->childItems())
            if (member->objectName().startsWith(QLatin1String("bill.member.")))
                members << member->objectName();
    }
    // With five members the fourth and fifth are handled; with three or fewer the list is empty
    // and nothing is clicked.
    for (const QString& name : members.mid(3)) {
        QQuickItem* member = driver_.find(name);
        // A click toggles, so a switch that is already off must be left alone or it would go on.
        if (member && member->property("checked").toBool()) {
            driver_.click(member);
            driver_.settle(std::chrono::milliseconds(200));
        }
    }
    if (!shoot(QStringLiteral("bill-composer")))
        return false;
    // The preview of the shares sits below the switches.
    if (QQuickItem* submit = driver_.find(QStringLiteral("bill.submit"))) {
        scrollIntoView(submit);
        if (!shoot(QStringLiteral("bill-composer-shares")))
            return false;
    }
    // The composer is cancelled, not submitted: the typed bill serves just for the pictures.
    driver_.click(QStringLiteral("bill.cancel"));
    driver_.settle();
    driver_.click(QStringLiteral("chat.back"));
    return true;
}

// The places map as it opens (more places in view than it pins), with a pin selected and its
// card, closer in (every place in view pinned), and with the group midpoint.
bool ScreenTour::tourPlacesMap() {
    if (!driver_.click(driver_.waitFor(QStringLiteral("home.placesMap"))))
        return fail(QStringLiteral("home has no places map link"));
    if (!driver_.waitFor(QStringLiteral("places.back")))
        return fail(QStringLiteral("the places map did not open"));
    driver_.settle(std::chrono::milliseconds(1500));
    if (!shoot(QStringLiteral("places-map")))
        return false;
    // The pin is looked up without a wait, so the pause before the first picture is also the time
    // the pins have to appear.
    if (!driver_.click(driver_.findFirst(QStringLiteral("place.pin."))))
        return fail(QStringLiteral("the places map shows no pin"));
    if (!shoot(QStringLiteral("places-map-selected")))
        return false;
    // Two zoom steps, each given half a second to finish before the next click or the picture.
    for (int i = 0; i < 2; ++i) {
        driver_.click(QStringLiteral("map.zoomIn"));
        driver_.settle(std::chrono::milliseconds(500));
    }
    if (!shoot(QStringLiteral("places-map-close")))
        return false;
    // The midpoint is optional: if its control does not turn up within the default wait, the tour
    // goes on without this picture.
    if (driver_.click(QStringLiteral("places.midpointOnly"))) {
        driver_.settle(std::chrono::milliseconds(1200));
        if (!shoot(QStringLiteral("places-map-midpoint")))
            return false;
    }
    driver_.click(QStringLiteral("places.back"));
    driver_.settle();
    return true;
}

// Planning a meet: the create-meeting sheet, its place picker with a place chosen (closed again
// without creating anything), then the place poll of the first planned meeting that has one.
bool ScreenTour::tourPlanning() {
    if (!driver_.click(driver_.waitFor(QStringLiteral("home.create"))))
        return fail(QStringLiteral("home has no create button"));
    if (!driver_.waitFor(QStringLiteral("meeting.submit")))
        return fail(QStringLiteral("the create-meeting sheet did not open"));
    // The title only fills the picture, so whether it was typed correctly is not tested.
    driver_.type(QStringLiteral("meeting.title"), QStringLiteral("Phở tối thứ Sáu"));
    driver_.settle();
    if (!shoot(QStringLiteral("create-meeting")))
        return false;
    if (!driver_.click(QStringLiteral("meeting.choose-map")) ||
        !driver_.waitFor(QStringLiteral("picker.done")))
        return fail(QStringLiteral("the place picker did not open"));
    driver_.settle(std::chrono::milliseconds(1500));
    // With no place to choose the click does nothing, and the picker is still pictured.
    driver_.click(driver_.findFirst(QStringLiteral("picker.select.")));
    if (!shoot(QStringLiteral("place-picker")))
        return false;
    // The picker was opened from the sheet, so it is closed first and the sheet after it.
    driver_.click(QStringLiteral("picker.cancel"));
    driver_.settle();
    driver_.click(QStringLiteral("meeting.cancel"));
    driver_.settle();

    if (!driver_.click(QStringLiteral("tabs.meets")) ||
        !driver_.click(driver_.waitFor(QStringLiteral("meetings.filter.planning"))))
        return fail(QStringLiteral("no planning filter on the meets tab"));
    driver_.settle();
    QList<QQuickItem*> rows;
    collect(driver_.find(QStringLiteral("meetings.list")), QStringLiteral("meetings.meeting."),
            rows);
    // Names are copied before the first click because opening a meeting can rebuild the list,
    // which would leave the row pointers dangling.
    QStringList ids;
    for (QQuickItem* row : rows)
        ids << row->objectName();
    for (const QString& row : ids) {
        // A row that is gone or does not open is passed over in favour of the next.
        if (!driver_.click(row) || !driver_.waitFor(QStringLiteral("meeting.back")))
            continue;
        driver_.settle();
        // Each step is tried only if the one before it worked. The vote header gets 1.5 seconds
        // instead of 20, since a meeting without it is an ordinary case and several may have to be
        // tried.
        const bool hasPoll =
            driver_.click(QStringLiteral("meeting.pollLink")) &&
            driver_.waitFor(QStringLiteral("poll.back")) &&
            driver_.waitFor(QStringLiteral("poll.voteHeader"), std::chrono::milliseconds(1500));
        if (hasPoll) {
            driver_.settle(std::chrono::milliseconds(800));
            // The result is kept until the way back to home is done, so the app ends on the same
            // screen whether or not the picture was saved.
            const bool shot = shoot(QStringLiteral("place-poll"));
            driver_.click(QStringLiteral("poll.back"));
            driver_.settle();
            driver_.click(QStringLiteral("meeting.back"));
            driver_.settle();
            // Clears the planning filter, because run() pictures the meets tab afterwards.
            driver_.click(QStringLiteral("meetings.filter.all"));
            driver_.click(QStringLiteral("tabs.home"));
            return shot;
        }
        // An immediate lookup tells whether the poll page had opened; clicking by name straight
        // away would wait the full timeout when it had not.
        if (driver_.find(QStringLiteral("poll.back")))
            driver_.click(QStringLiteral("poll.back"));
        driver_.settle();
        driver_.click(QStringLiteral("meeting.back"));
        driver_.settle();
    }
    // No row had a poll: the filter and the tab are put back as after a success, then the tour
    // stops.
    driver_.click(QStringLiteral("meetings.filter.all"));
    driver_.click(QStringLiteral("tabs.home"));
    return fail(QStringLiteral("no planned meeting with a poll"));
}

bool ScreenTour::shoot(const QString& name) {
    driver_.settle();
    // The number has at least two digits, so the files sort in tour order: the third picture is
    // 03-home.png. It is used up even when saving fails.
    const QString file = output_.filePath(
        QStringLiteral("%1-%2.png").arg(++shots_, 2, 10, QLatin1Char('0')).arg(name));
    // Without a window the screenshot is a null image, which cannot be saved, so that case ends
    // here as well.
    if (!driver_.screenshot().save(file))
        return fail(QStringLiteral("could not save %1").arg(file));
    report_ << QStringLiteral("Saved %1").arg(file);
    return true;
}

// Returns false in each case, so a caller can record the reason and stop in one statement.
bool ScreenTour::fail(const QString& why) {
    report_ << QStringLiteral("Stopped: %1").arg(why);
    return false;
}

} // namespace rondevo
