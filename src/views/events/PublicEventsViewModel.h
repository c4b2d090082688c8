#pragma once

#include "meetings/MeetingListModel.h"
#include "screen/ScreenModel.h"

namespace rondevo {

// The public events list: every public meeting in the snapshot's order, narrowed by a search
// on the title, folded as every search of the app folds text (marks, case, đ), so the same in
// either interface language.
class PublicEventsViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QAbstractListModel* events READ events CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY contentChanged)

public:
    explicit PublicEventsViewModel(QObject* parent = nullptr);

    // Kept as typed: blanks are searched for like any other character.
    QString search() const { return search_; }
    void setSearch(const QString& search);

    MeetingListModel* events() const { return events_; }
    bool isEmpty() const { return events_->count() == 0; }

    // Whether the folded `title` contains the folded `search`; an empty search matches.
    static bool titleMatches(const QString& title, const QString& search);

signals:
    void searchChanged();
    void contentChanged();

protected:
    void rebuild() override;

private:
    MeetingListModel* events_;
    QString search_;
};

} // namespace rondevo
