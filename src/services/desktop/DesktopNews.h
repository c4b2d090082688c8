#pragma once

#include "desktop/DesktopNotifier.h"
#include "desktop/StoreNews.h"

#include <QObject>
#include <QString>

#include <optional>

namespace rondevo {

class AppState;
class Preferences;

// Tells the desktop what the store's refreshes bring while the app runs: new messages, new
// invitations, a poll's result, a member arriving at the meeting place, each kind behind its
// own switch. The first snapshot of a session is what there already was, not news. Choosing a
// notice asks for its item to be opened (openRequested), as do the meeting reminders shown
// through the same notifier.
class DesktopNews final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool messages READ messages WRITE setMessages NOTIFY switchesChanged)
    Q_PROPERTY(bool invitations READ invitations WRITE setInvitations NOTIFY switchesChanged)
    Q_PROPERTY(bool pollResults READ pollResults WRITE setPollResults NOTIFY switchesChanged)
    Q_PROPERTY(bool arrivals READ arrivals WRITE setArrivals NOTIFY switchesChanged)
    // The squad whose conversation the user is looking at, if any; its messages are not news.
    Q_PROPERTY(
        QString squadOnScreen READ squadOnScreen WRITE setSquadOnScreen NOTIFY squadOnScreenChanged)

public:
    DesktopNews(AppState& store, Preferences& preferences, DesktopNotifier& notifier,
                QObject* parent = nullptr);

    bool messages() const { return on(QStringLiteral("messages")); }
    bool invitations() const { return on(QStringLiteral("invitations")); }
    bool pollResults() const { return on(QStringLiteral("pollResults")); }
    bool arrivals() const { return on(QStringLiteral("arrivals")); }
    void setMessages(bool on) { set(QStringLiteral("messages"), on); }
    void setInvitations(bool on) { set(QStringLiteral("invitations"), on); }
    void setPollResults(bool on) { set(QStringLiteral("pollResults"), on); }
    void setArrivals(bool on) { set(QStringLiteral("arrivals"), on); }

    QString squadOnScreen() const { return squadOnScreen_; }
    void setSquadOnScreen(const QString& squadId);

    // The notice for one piece of news, worded in the interface language of the moment.
    DesktopNotice noticeFor(const News& news) const;

signals:
    void switchesChanged();
    void squadOnScreenChanged();
    // `screen` is "squad" (id: the squad), "meeting" or "poll" (id: the meeting).
    void openRequested(const QString& screen, const QString& id);

private:
    bool on(const QString& kind) const;
    void set(const QString& kind, bool on);
    bool wanted(NewsKind kind) const;
    void snapshotApplied();

    AppState& store_;
    Preferences& preferences_;
    DesktopNotifier& notifier_;
    void forgetAll();

    std::optional<StoreDigest> seen_;
    QString squadOnScreen_;
    // The messages of each squad's notice still on screen: a newer notice counts them all.
    QHash<QString, QStringList> unread_;
};

} // namespace rondevo
