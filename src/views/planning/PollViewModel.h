#pragma once

#include "geo/PlaceCatalogue.h"
#include "planning/PollRows.h"
#include "rules/MeetingRules.h"
#include "screen/GadgetRowModel.h"
#include "screen/ScreenModel.h"
#include "screen/TypingPause.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace rondevo {

// The place poll of one meeting: the running vote (one row per option, a tap votes or moves
// the vote) and, while the meeting is planned, the whole catalogue to suggest places from,
// searched and paged 40 rows at a time, up to 20 places added to the poll at once. Everything
// is read from the store on every change. The catalogue is folded once (by the store's
// catalogue); a search applies 300 ms after the last keystroke, on the store's clock, and the
// list of matches is worked out once per search and catalogue, not on every redraw.
class PollViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY meetingIDChanged)
    Q_PROPERTY(bool available READ available NOTIFY contentChanged)
    Q_PROPERTY(bool hasPoll READ hasPoll NOTIFY contentChanged)
    Q_PROPERTY(bool pollOpen READ pollOpen NOTIFY contentChanged)
    Q_PROPERTY(QString voteHeader READ voteHeader NOTIFY contentChanged)
    Q_PROPERTY(QString winnerName READ winnerName NOTIFY contentChanged)
    Q_PROPERTY(QString closesText READ closesText NOTIFY contentChanged)
    Q_PROPERTY(QString countdown READ countdown NOTIFY countdownChanged)
    Q_PROPERTY(bool canParticipate READ canParticipate NOTIFY contentChanged)
    Q_PROPERTY(bool showsSuggest READ showsSuggest NOTIFY contentChanged)
    Q_PROPERTY(bool chooseMapEnabled READ chooseMapEnabled NOTIFY contentChanged)
    Q_PROPERTY(bool suggestEnabled READ suggestEnabled NOTIFY contentChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString appliedSearch READ appliedSearch NOTIFY contentChanged)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY contentChanged)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY contentChanged)
    Q_PROPERTY(QString resultCountText READ resultCountText NOTIFY contentChanged)
    Q_PROPERTY(bool showsNoPlaces READ showsNoPlaces NOTIFY contentChanged)
    Q_PROPERTY(QString noPlacesText READ noPlacesText NOTIFY contentChanged)
    Q_PROPERTY(bool canLoadMore READ canLoadMore NOTIFY contentChanged)
    Q_PROPERTY(QStringList selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(QString selectedCountText READ selectedCountText NOTIFY selectedChanged)
    Q_PROPERTY(bool addEnabled READ addEnabled NOTIFY contentChanged)
    Q_PROPERTY(QAbstractListModel* options READ options CONSTANT)
    Q_PROPERTY(QAbstractListModel* suggestions READ suggestions CONSTANT)

public:
    static constexpr int pageSize = 40;
    static constexpr int selectionLimit = 20;
    static constexpr std::chrono::milliseconds searchDelay{300};

    explicit PollViewModel(QObject* parent = nullptr);
    ~PollViewModel() override;

    QString meetingID() const { return meetingID_; }
    void setMeetingID(const QString& id);
    bool available() const { return meeting_.has_value(); }

    bool hasPoll() const { return meeting_ && meeting_->poll; }
    bool pollOpen() const;
    // "Vote for your favorite" while open, "Poll closed" after.
    QString voteHeader() const;
    // When the poll ends, Vietnam time: "Closes 2025-03-07 at 19:30 (UTC+7)", "Closed …" once
    // it has; empty without a poll or a readable end.
    QString closesText() const;
    // While the poll runs, the time left ("3 h 05 min left"), ticking on the store's clock;
    // empty otherwise. At the end the screen shows the poll closed without a refresh.
    QString countdown() const;
    // The confirmed place's name once the poll has closed and the server chose; else empty.
    QString winnerName() const;
    // The organiser, or a member who accepted.
    bool canParticipate() const;
    // Suggesting happens only while the meeting is being planned.
    bool showsSuggest() const;
    bool chooseMapEnabled() const;
    // The catalogue rows and "Add to poll" also wait for no request running.
    bool suggestEnabled() const;

    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    QString appliedSearch() const { return appliedSearch_; }
    int visibleCount() const { return visibleCount_; }
    // The catalogue places matching the applied search.
    int matchCount() const { return int(matches_.size()); }
    QString resultCountText() const;
    bool showsNoPlaces() const { return matches_.empty(); }
    QString noPlacesText() const;
    bool canLoadMore() const { return visibleCount_ < matchCount(); }

    // Place ids chosen for adding, in the order chosen; kept through searching and paging.
    QStringList selected() const { return selected_; }
    void setSelected(const QStringList& ids);
    QString selectedCountText() const;
    bool addEnabled() const { return !selected_.isEmpty() && suggestEnabled(); }

    // The poll's places.
    GadgetRowModel<PollOptionRow>* options() const { return options_; }
    // The first visibleCount matches.
    GadgetRowModel<PlaceSuggestionRow>* suggestions() const { return suggestions_; }

    // The screen appeared: the search applies once (after its pause) as on every change.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void vote(const QString& locationId);
    // Chooses or unchooses a place; a 21st is ignored.
    Q_INVOKABLE void toggle(const QString& id);
    Q_INVOKABLE void loadMore();
    // "Add to poll": creates the poll when there is none yet.
    Q_INVOKABLE void add();
    QCoro::Task<> runVote(QString locationId);
    QCoro::Task<> runAdd();

signals:
    void meetingIDChanged();
    void contentChanged();
    void searchTextChanged();
    void selectedChanged();
    void countdownChanged();
    // Places were added and the poll refreshed: the screen shows the vote they are in.
    void added();

protected:
    void rebuild() override;

private:
    // What the rules say the user may do with this meeting now.
    bool permitted(MeetingAction action) const;
    void startSearch();
    void applySearch();
    void updateMatches(bool force);
    void updateOptions();
    void updateSuggestions();
    void scheduleTick();

    QString meetingID_;
    std::optional<Meeting> meeting_;
    QString searchText_;
    QString appliedSearch_;
    int visibleCount_ = pageSize;
    QStringList selected_;
    // The catalogue the matches were worked out for (kept, so that it is the same one while
    // the store has not replaced it), and the matches as catalogue indexes.
    PlaceCatalogue matchedCatalogue_;
    bool matchesReady_ = false;
    std::vector<std::uint32_t> matches_;
    GadgetRowModel<PollOptionRow>* options_;
    GadgetRowModel<PlaceSuggestionRow>* suggestions_;
    TypingPause searchPause_{searchDelay};
    TypingPause countdownTick_{std::chrono::seconds(1)};
};

} // namespace rondevo
