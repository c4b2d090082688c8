#pragma once

#include "meetings/MeetingListModel.h"
#include "screen/ScreenModel.h"

#include <QLocale>

namespace rondevo {

// The public events list: every public meeting in the snapshot's order, narrowed by a search
// on the title.
class PublicEventsViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QAbstractListModel* events READ events CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY contentChanged)
    // The interface language ("vi", "en"); the screen binds it, so a change of language
    // searches again under the new rules.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)

public:
    explicit PublicEventsViewModel(QObject* parent = nullptr);

    // Kept as typed: blanks are searched for like any other character.
    QString search() const { return search_; }
    void setSearch(const QString& search);
    // The user's locale decides what counts as the same letter in another case.
    void setLocale(const QLocale& locale);
    QString language() const { return locale_.name(); }
    void setLanguage(const QString& language);

    MeetingListModel* events() const { return events_; }
    bool isEmpty() const { return events_->count() == 0; }

    // Whether `title` contains `search` ignoring case under `locale`; an empty search matches.
    static bool titleMatches(const QString& title, const QString& search, const QLocale& locale);

signals:
    void searchChanged();
    void languageChanged();
    void contentChanged();

protected:
    void rebuild() override;

private:
    MeetingListModel* events_;
    QString search_;
    QLocale locale_;
};

} // namespace rondevo
