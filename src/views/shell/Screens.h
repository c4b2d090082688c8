#pragma once

#include <QHash>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>

namespace rondevo {

// Every screen that another one opens, by its type: a screen pushes Screens.meetingDetail
// rather than a file's path, so moving a file cannot break navigation. The components are
// made here, on first use, from the type's name, not in a QML file: a screen's own file naming
// the screens it opens, which name it in turn, would make their files depend on each other.
class Screens : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The tabs' first screens.
    Q_PROPERTY(QQmlComponent* home READ home CONSTANT)
    Q_PROPERTY(QQmlComponent* meetings READ meetings CONSTANT)
    Q_PROPERTY(QQmlComponent* squads READ squads CONSTANT)
    Q_PROPERTY(QQmlComponent* profile READ profile CONSTANT)
    // The screens pushed onto a tab's stack.
    Q_PROPERTY(QQmlComponent* notifications READ notifications CONSTANT)
    Q_PROPERTY(QQmlComponent* notification READ notification CONSTANT)
    Q_PROPERTY(QQmlComponent* publicEvents READ publicEvents CONSTANT)
    Q_PROPERTY(QQmlComponent* placesMap READ placesMap CONSTANT)
    Q_PROPERTY(QQmlComponent* meetingDetail READ meetingDetail CONSTANT)
    Q_PROPERTY(QQmlComponent* meetingMap READ meetingMap CONSTANT)
    Q_PROPERTY(QQmlComponent* poll READ poll CONSTANT)
    Q_PROPERTY(QQmlComponent* createSquad READ createSquad CONSTANT)
    Q_PROPERTY(QQmlComponent* squadDetail READ squadDetail CONSTANT)
    Q_PROPERTY(QQmlComponent* squadMembers READ squadMembers CONSTANT)
    Q_PROPERTY(QQmlComponent* billComposer READ billComposer CONSTANT)
    Q_PROPERTY(QQmlComponent* bankAccount READ bankAccount CONSTANT)
    Q_PROPERTY(QQmlComponent* settleUp READ settleUp CONSTANT)
    Q_PROPERTY(QQmlComponent* balances READ balances CONSTANT)

public:
    explicit Screens(QObject* parent = nullptr);

    QQmlComponent* home() { return screen("HomeView"); }
    QQmlComponent* meetings() { return screen("MeetingsView"); }
    QQmlComponent* squads() { return screen("SquadsView"); }
    QQmlComponent* profile() { return screen("ProfileView"); }
    QQmlComponent* notifications() { return screen("NotificationsView"); }
    QQmlComponent* notification() { return screen("NotificationPage"); }
    QQmlComponent* publicEvents() { return screen("PublicEventsView"); }
    QQmlComponent* placesMap() { return screen("PlacesMapView"); }
    QQmlComponent* meetingDetail() { return screen("MeetingDetailView"); }
    QQmlComponent* meetingMap() { return screen("MeetingMapView"); }
    QQmlComponent* poll() { return screen("PollView"); }
    QQmlComponent* createSquad() { return screen("CreateSquadView"); }
    QQmlComponent* squadDetail() { return screen("SquadDetailView"); }
    QQmlComponent* squadMembers() { return screen("SquadMembersView"); }
    QQmlComponent* billComposer() { return screen("BillComposer"); }
    QQmlComponent* bankAccount() { return screen("BankAccountView"); }
    QQmlComponent* settleUp() { return screen("SettleUpView"); }
    QQmlComponent* balances() { return screen("BalancesView"); }

    // The component of the module's type `type`, made once per engine; a type the module does
    // not have gives a component in the Error state, which says so.
    QQmlComponent* screen(const QString& type);

private:
    QHash<QString, QQmlComponent*> made_;
};

} // namespace rondevo
