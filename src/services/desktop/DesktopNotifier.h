#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

namespace rondevo {

// One notice for the desktop to show. Notices with the same key are one on screen: a newer one
// replaces the one shown before.
struct DesktopNotice {
    QString key;
    QString category; // a freedesktop notification category, or "x-rondevo.…"
    QString summary;
    QString body;
    QString actionLabel; // the words of the default action, for services that show it
    QVariantMap target;  // what the default action opens; handed back by activated()
};

// The desktop's notification service (org.freedesktop.Notifications) as the app uses it: every
// notice carries the app's name, icon and desktop entry, and a default action that comes back
// as activated(target). Without a session bus or a service on it nothing is shown, and that is
// logged once: the app works the same without notices.
class DesktopNotifier final : public QObject {
    Q_OBJECT

public:
    static QString appName() { return QStringLiteral("Rondevo"); }
    // The icon's name in the icon theme and the desktop entry's id are the same.
    static QString desktopEntry() { return QStringLiteral("com.tessiva.rondevo"); }

    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);
    ~DesktopNotifier() override;

    void show(const DesktopNotice& notice);
    // Takes the notice with this key off the screen, if one is there.
    void close(const QString& key);
    // The keys of the notices still on screen as far as the app knows.
    QStringList shownKeys() const { return ids_.keys(); }

signals:
    void activated(const QVariantMap& target);
    // The notice with this key left the screen: the user dismissed it, or it expired.
    void dismissed(const QString& key);

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    void askCapabilities();
    void send(const DesktopNotice& notice);
    void unavailable(const QString& why);
    void forget(uint id);
    void sendClose(uint id);

    QDBusConnection bus_;
    QHash<QString, uint> ids_;     // key → id the service gave
    QHash<QString, int> inFlight_; // key → Notify calls not answered yet
    QSet<QString> closing_;        // closed before the service answered
    struct Shown {
        QString key;
        QVariantMap target;
    };
    QHash<uint, Shown> shown_;
    bool reported_ = false;
    // Whether the service reads markup in the body: text from other people is escaped then, so
    // that it shows as written and cannot pull in pictures or links. Notices wait for the
    // answer.
    enum class Markup { Unknown, Asking, Plain, Read } markup_ = Markup::Unknown;
    QList<DesktopNotice> waiting_;
};

} // namespace rondevo
