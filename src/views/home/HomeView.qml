import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// The first tab: a greeting, the ways to explore, and the next few meetings.
Page {
    id: screen
    objectName: "home"
    title: "Rondevo"

    HomeViewModel {
        id: vm
        store: Store
    }

    RefreshShortcut {
        page: screen
        screenModel: vm
    }

    header: ScreenHeader {
        page: screen
        screenName: "home"
        title: "Rondevo"

        RefreshButton {
            screenModel: vm
            screenName: "home"
        }
        ToolButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "home.notifications"
            Accessible.name: qsTr("Notifications")
            Accessible.description: vm.hasUnread ? qsTr("Unread notifications") : ""
            icon.source: Theme.icon("bell")
            icon.color: Theme.textOnAccent
            onClicked: screen.StackView.view.push(
                           Screens.notifications)

            // The badge of "bell.badge": there is something unread.
            Rectangle {
                objectName: "home.notifications.badge"
                visible: vm.hasUnread
                width: 9
                height: 9
                radius: 4.5
                x: parent.width / 2 + 3
                y: parent.height / 2 - 10
                color: Theme.coral
                border.color: "white"
                border.width: 1
            }
        }
    }

    CreateMeetingSheet {
        id: createSheet
        onCreated: meetingId => screen.StackView.view.push(
                       Screens.meetingDetail, { meetingID: meetingId })
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth - 32
            x: 16
            spacing: 4

            // Greeting.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.bottomMargin: 12
                spacing: 8
                Label {
                    objectName: "home.greeting"
                    Layout.fillWidth: true
                    text: qsTr("Hello, ") + (vm.hasCurrentUser ? vm.userName : qsTr("friend")) + " 👋"
                    font.pixelSize: 24
                    font.bold: true
                    wrapMode: Text.Wrap
                    Accessible.name: text
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Good times start with a plan.")
                    opacity: 0.65
                    wrapMode: Text.Wrap
                }
                PrimaryButton {
                    objectName: "home.create"
                    title: qsTr("Create a meet")
                    onClicked: createSheet.begin()
                }

            }

            SectionTitle { text: qsTr("Explore") }
            ItemDelegate {
                focusPolicy: Qt.StrongFocus
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "home.publicEvents"
                Layout.fillWidth: true
                text: qsTr("Public events")
                icon.source: Theme.icon("globe")
                icon.color: Theme.accentText
                Accessible.name: text
                onClicked: screen.StackView.view.push(
                               Screens.publicEvents)
            }
            ItemDelegate {
                focusPolicy: Qt.StrongFocus
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "home.placesMap"
                Layout.fillWidth: true
                // A lone "&" in a control's text marks a keyboard mnemonic; "&&" shows the sign.
                text: Accessible.name.replace("&", "&&")
                icon.source: Theme.icon("map")
                icon.color: Theme.accentText
                Accessible.name: qsTr("Places & map")
                onClicked: screen.StackView.view.push(Screens.placesMap)
            }


            SectionTitle { text: qsTr("Upcoming meets") }
            EmptyCard {
                objectName: "home.empty"
                visible: !vm.hasUpcoming
                title: qsTr("Your next memory awaits")
                detail: qsTr("Create a meet and invite your people.")
            }
            Repeater {
                model: vm.upcoming
                delegate: MeetingLink {
                    required property var model
                    meeting: model
                    page: screen
                    screenName: "home"
                }
            }
            ItemDelegate {
                focusPolicy: Qt.StrongFocus
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "home.allUpcoming"
                visible: vm.hasMore
                Layout.fillWidth: true
                text: qsTr("See all upcoming meets")
                icon.source: Theme.icon("calendar")
                icon.color: Theme.accentText
                Accessible.name: text
                onClicked: screen.StackView.view.push(Screens.meetings, { upcomingOnly: true })
            }
            Item { Layout.preferredHeight: 24 }
        }
    }
}
