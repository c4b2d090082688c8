/*
 * Shows one meeting's poll and the catalogue places that can be added to it, working from a copy
 * of the meeting taken from the store. rebuild() takes that copy, then works out the matches, the
 * vote rows and the suggestion rows, and starts the countdown. Searching, paging and selecting
 * change only local state and redo just the suggestion side. Whether the poll is open depends on
 * the clock, so it is asked anew on each use and a tick watches for the end. Votes and additions
 * are sent as coroutines through write(), and the busy state disables the actions meanwhile.
 */
#include "PollViewModel.h"

#include "api/APIClient.h"
#include "geo/PlaceCatalogueData.h"
#include "geo/PlaceQuery.h"
#include "records/PollResponse.h"
#include "store/DetachedTask.h"
#include "time/DateTools.h"

#include <QJsonArray>
#include <QLocale>
#include <QSet>

namespace rondevo {

namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// The pointer refers into the catalogue's own list, so use it only while that catalogue is
// unchanged. An id that is not there gives null, and the callers then show a general name instead.
const Place* findPlace(const PlaceCatalogue& catalogue, const std::string& id) {
    for (const Place& place : catalogue.places())
        if (place.id == id)
            return &place;
    return nullptr;
}

// The parameters are taken by value because the coroutine may be suspended after its caller has
// returned, when references would dangle.
QCoro::Task<> send(QPointer<AppState> store, QString path, QJsonObject body) {
    co_await store->mutate(std::move(path), "POST", std::move(body));
}

// Added: the selection has done its work, and the poll shows after the refresh.
QCoro::Task<> addThenRefresh(QPointer<AppState> store, QPointer<PollViewModel> poll, QString path,
                             QByteArray body) {
    // If this throws, nothing below runs: the selection is kept and added() is not emitted.
    co_await store->authorized<PollResponse>(path, "POST", body);
    // The view model or the store may be destroyed during a suspension, so each pointer is tested
    // again after every wait.
    if (poll)
        poll->setSelected({});
    if (store)
        co_await store->refresh(false);
    if (poll)
        emit poll->added();
}

} // namespace

PollViewModel::PollViewModel(QObject* parent)
    : ScreenModel(parent)
    , options_(new GadgetRowModel<PollOptionRow>(this))
    , suggestions_(new GadgetRowModel<PlaceSuggestionRow>(this)) {
    // Options and suggestions are offered only while no write runs.
    connect(this, &ScreenModel::busyChanged, this, [this] {
        // Each vote row stores its enabled flag when it is built, so the rows are built again
        // here. suggestEnabled and addEnabled are worked out when read and need only the signal.
        updateOptions();
        emit contentChanged();
    });
}

PollViewModel::~PollViewModel() = default;

void PollViewModel::setMeetingID(const QString& id) {
    if (id == meetingID_)
        return;
    meetingID_ = id;
    emit meetingIDChanged();
    rebuild();
}

// --- derived values -------------------------------------------------------------------------

bool PollViewModel::pollOpen() const {
    // True also means that the meeting and the store exist, which countdown() and scheduleTick()
    // rely on. The answer can turn false through time alone, without any change in the store.
    return meeting_ && store() && pollState(*meeting_, store()->clock().now()) == PollState::Open;
}

QString PollViewModel::voteHeader() const {
    return pollOpen() ? tr("Vote for your favorite") : tr("Poll closed");
}

QString PollViewModel::closesText() const {
    if (!hasPoll())
        return {};
    const std::optional<Instant> end = DateTools::isoDate(meeting_->poll->endsAt);
    // An end that cannot be read gives no text at all rather than a sentence with gaps.
    if (!end)
        return {};
    const QString date = QString::fromStdString(DateTools::date(*end));
    const QString time = QString::fromStdString(DateTools::time(*end));
    return pollOpen() ? tr("Closes %1 at %2 (UTC+7)").arg(date, time)
                      : tr("Closed %1 at %2 (UTC+7)").arg(date, time);
}

QString PollViewModel::countdown() const {
    if (!pollOpen())
        return {};
    const Instant end = *DateTools::isoDate(meeting_->poll->endsAt);
    using namespace std::chrono;
    // Rounded up: "0 s left" would read as closed while it is still open.
    const auto left = ceil<seconds>(end - store()->clock().now());
    // The casts cut off the remainder, which passes to the next smaller unit. 3905 s gives 1 h, 5
    // min and 5 s and reads "1 h 05 min left", as the seconds are dropped once there are hours.
    const auto h = duration_cast<hours>(left);
    const auto m = duration_cast<minutes>(left - h);
    const auto s = left - h - m;
    // Generic because it is given minutes in one text and seconds in the other; 5 becomes "05".
    const auto twoDigits = [](auto value) {
        return QString::number(value.count()).rightJustified(2, u'0');
    };
    if (h.count() > 0)
        return tr("%1 h %2 min left").arg(h.count()).arg(twoDigits(m));
    if (m.count() > 0)
        return tr("%1 min %2 s left").arg(m.count()).arg(twoDigits(s));
    return tr("%1 s left").arg(s.count());
}

// Each tick schedules the next one, so the chain lasts as long as the poll is open. rebuild() also
// calls this, and both restart the same countdownTick_. When the end comes, the rebuild() below
// calls this again and it returns at the first test.
void PollViewModel::scheduleTick() {
    if (!pollOpen())
        return;
    countdownTick_.restart(store()->clock(), [this] {
        if (pollOpen()) {
            emit countdownChanged();
            scheduleTick();
        } else {
            rebuild(); // its end has come: the vote closes on screen
        }
    });
}

QString PollViewModel::winnerName() const {
    if (!hasPoll() || pollOpen() || !meeting_->confirmedLocationId || !store())
        return {};
    const Place* place = findPlace(store()->catalogue(), *meeting_->confirmedLocationId);
    // The confirmed place may be absent from the catalogue; a general name then still shows that
    // there is a winner.
    return place ? text(place->name) : tr("Place");
}

bool PollViewModel::canParticipate() const {
    if (!meeting_ || !store())
        return false;
    return takesPart(*meeting_, store()->userID().toStdString());
}

bool PollViewModel::showsSuggest() const {
    return meeting_ && meeting_->status == MeetingStatus::Planning;
}

// canParticipate() has to come before pollState(), because it rules out a missing meeting or
// store, which the last condition uses without a test.
bool PollViewModel::chooseMapEnabled() const {
    // Places are chosen for a poll still to start or still open.
    return !busy() && canParticipate() &&
           pollState(*meeting_, store()->clock().now()) != PollState::Closed;
}

bool PollViewModel::suggestEnabled() const {
    return !busy() && permitted(MeetingAction::Suggest);
}

bool PollViewModel::permitted(MeetingAction action) const {
    return meeting_ && store() &&
           permits(*meeting_, store()->userID().toStdString(), action, store()->clock().now());
}

// The visible count grows by whole pages and can pass the number of matches, hence the minimum.
// With 95 matches the text goes from 40 of 95 to 80 of 95, and then, with a visible count of 120,
// to 95 of 95.
QString PollViewModel::resultCountText() const {
    return tr("Showing %1 of %2 places")
        .arg(QLocale().toString(std::min(visibleCount_, matchCount())),
             QLocale().toString(matchCount()));
}

QString PollViewModel::noPlacesText() const {
    if (!store() || store()->catalogue().empty())
        return tr("No places available yet.");
    return tr("No places match your search.");
}

QString PollViewModel::selectedCountText() const {
    return tr("%1 selected").arg(QString::number(selected_.size()));
}

void PollViewModel::rebuild() {
    std::optional<Meeting> meeting = store() ? store()->meeting(meetingID_) : std::nullopt;
    // The steps below read meeting_, so it is replaced first. An unknown id or a missing store
    // leaves it empty, which makes available false.
    meeting_ = std::move(meeting);
    // Comes before updateSuggestions(), which reads its rows through the indexes in matches_.
    updateMatches(false);
    updateOptions();
    updateSuggestions();
    emit contentChanged();
    emit countdownChanged();
    scheduleTick();
}

// With force false the work is skipped while the catalogue is the same one. A new search has to
// pass true, because the test below does not look at the search text.
void PollViewModel::updateMatches(bool force) {
    static const PlaceCatalogue noPlaces;
    const PlaceCatalogue& catalogue = store() ? store()->catalogue() : noPlaces;
    // Only a new search or a new catalogue changes the matches; votes and other refreshes
    // leave them as they are.
    if (!force && matchesReady_ && &catalogue.prepared() == &matchedCatalogue_.prepared())
        return;
    // Replaced together with the matches, since the indexes mean nothing in another catalogue.
    matchedCatalogue_ = catalogue;
    matchesReady_ = true;
    matches_.clear();
    const PlaceQuery query(appliedSearch_.toStdString());
    const std::size_t count = catalogue.size();
    // An empty search matches everything, so the indexes are simply counted up: three places give
    // 0, 1, 2.
    if (query.empty()) {
        matches_.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            matches_[i] = std::uint32_t(i);
        return;
    }
    // The folded texts share their indexes with the places, so a match here can be used directly
    // on places().
    const auto& folded = catalogue.prepared().folded();
    for (std::size_t i = 0; i < count; ++i)
        if (folded.matches(i, query))
            matches_.push_back(std::uint32_t(i));
}

void PollViewModel::updateOptions() {
    QList<PollOptionRow> rows;
    if (hasPoll()) {
        const std::string user = store()->userID().toStdString();
        // The same for every option, so it is worked out once before the loop.
        const bool enabled = !busy() && permitted(MeetingAction::Vote);
        const bool closed = !pollOpen();
        for (const PollOption& option : meeting_->poll->options) {
            const Place* place = findPlace(store()->catalogue(), option.locationId);
            const auto& votes = option.voteIDs();
            PollOptionRow& row = rows.emplaceBack();
            row.id = text(option.locationId);
            row.name = place ? text(place->name) : tr("Place");
            row.address = place ? text(place->address) : QString();
            row.votes = int(votes.size());
            row.voted = std::find(votes.begin(), votes.end(), user) != votes.end();
            row.enabled = enabled;
            // Without a confirmed place the optional is empty and equals no option's id, so no row
            // is marked as winner.
            row.winner =
                closed && meeting_->confirmedLocationId == std::optional(option.locationId);
            QStringList voters;
            for (const std::string& voter : votes) {
                // Prepending puts the user first wherever the vote stands in the list: votes by B,
                // the user and C read "You, B, C".
                if (voter == user)
                    voters.prepend(tr("You"));
                else
                    voters.append(store()->name(text(voter)));
            }
            row.voters = voters.join(QStringLiteral(", "));
        }
    }
    options_->setRows(std::move(rows));
}

void PollViewModel::updateSuggestions() {
    QList<PlaceSuggestionRow> rows;
    // Outside planning the rows stay empty, and setting them below clears suggestions left from
    // before.
    if (showsSuggest()) {
        // Read from the catalogue kept with the matches rather than from the store, because the
        // indexes belong to that one.
        const auto& places = matchedCatalogue_.places();
        const int shown = std::min(visibleCount_, matchCount());
        rows.reserve(shown);
        for (int i = 0; i < shown; ++i) {
            const Place& place = places[matches_[i]];
            const QString id = text(place.id);
            rows.append({id, text(place.name), text(place.address), selected_.contains(id)});
        }
    }
    suggestions_->setRows(std::move(rows));
}

// --- search and paging ----------------------------------------------------------------------

void PollViewModel::appear() {
    startSearch();
}

void PollViewModel::setSearchText(const QString& text) {
    if (text == searchText_)
        return;
    searchText_ = text;
    emit searchTextChanged();
    startSearch();
}

void PollViewModel::startSearch() {
    if (AppState* store = this->store())
        searchPause_.restart(store->clock(), [this] { applySearch(); });
}

void PollViewModel::applySearch() {
    // Compared before the text is taken over. When the screen appears with the same search, the
    // matches are kept and only the paging starts again.
    const bool changed = appliedSearch_ != searchText_;
    appliedSearch_ = searchText_;
    // Every applied search goes back to the first page, even when its text is unchanged.
    visibleCount_ = pageSize;
    if (changed)
        updateMatches(true);
    updateSuggestions();
    emit contentChanged();
}

void PollViewModel::loadMore() {
    if (!canLoadMore())
        return;
    visibleCount_ += pageSize;
    // The matches already cover the whole catalogue, so a further page only needs more rows.
    updateSuggestions();
    emit contentChanged();
}

void PollViewModel::toggle(const QString& id) {
    if (!suggestEnabled())
        return;
    QStringList selected = selected_;
    if (selected.contains(id))
        selected.removeAll(id);
    else if (selected.size() >= selectionLimit)
        return; // the 21st is ignored without a word
    else
        selected.append(id);
    setSelected(selected);
}

void PollViewModel::setSelected(const QStringList& ids) {
    // Duplicates go before the cut, so they use up none of the 20 places: 22 ids of which 3 are
    // repeats leave 19, and all are kept. A longer list keeps its first 20.
    QStringList unique = ids;
    unique.removeDuplicates();
    if (unique.size() > selectionLimit)
        unique = unique.mid(0, selectionLimit);
    // Compared after tidying, so a list that differs only in repeats or surplus ids causes no
    // signal.
    if (unique == selected_)
        return;
    selected_ = unique;
    emit selectedChanged();
    updateSuggestions();
    emit contentChanged();
}

// --- writes ---------------------------------------------------------------------------------

void PollViewModel::vote(const QString& locationId) {
    runDetached(store(), runVote(locationId));
}

QCoro::Task<> PollViewModel::runVote(QString locationId) {
    const QPointer<AppState> store = this->store();
    // The poll is tested here because its id becomes part of the path below.
    if (!store || busy() || !hasPoll())
        co_return;
    QString path = APIClient::path(api::Route::vote, {text(meeting_->poll->id)});
    const QJsonObject body{{QStringLiteral("locationId"), locationId}};
    // Handed to write() as a callable rather than a started request. It passes its captures on by
    // value, so the coroutine in send() holds its own copies.
    Operation operation = [store, path, body] { return send(store, path, body); };
    co_await write(std::move(operation));
}

void PollViewModel::add() {
    runDetached(store(), runAdd());
}

QCoro::Task<> PollViewModel::runAdd() {
    const QPointer<AppState> store = this->store();
    if (!store || busy() || selected_.isEmpty())
        co_return;
    // The operation can outlast the screen; this pointer becomes null if the view model is
    // destroyed before the request ends.
    const QPointer<PollViewModel> alive(this);
    const QString path = APIClient::path(api::Route::createPoll, {meetingID_});
    // Built before the request starts, so changes to the selection while it runs do not alter what
    // is sent.
    const QByteArray body =
        APIClient::json({{QStringLiteral("locationIds"), QJsonArray::fromStringList(selected_)}});
    // On a failure the selection stays, for another try.
    Operation operation = [store, alive, path, body] {
        return addThenRefresh(store, alive, path, body);
    };
    co_await write(std::move(operation));
}

} // namespace rondevo
