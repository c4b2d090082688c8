import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// Every notification, newest as the server orders them; opening one marks it read.
Page {
    id: screen
    objectName: "notifications"
    title: qsTr("Notifications")

    NotificationsViewModel {
        id: vm
        store: Store
    }

    RefreshShortcut {
        page: screen
        screenModel: vm
    }

    function open(id, title, meetingId, hasMeeting) {
        if (hasMeeting)
            screen.StackView.view.push(Screens.meetingDetail,
                                { meetingID: meetingId })
        else
            screen.StackView.view.push(Screens.notification,
                                { notificationTitle: title })
        vm.opened(id)
    }

    header: ScreenHeader {
        page: screen
        screenName: "notifications"
        title: qsTr("Notifications")

        RefreshButton {
            screenModel: vm
            screenName: "notifications"
        }
        ToolButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "notifications.readAll"
            text: qsTr("Read all")
            Accessible.name: text
            onClicked: vm.readAll()
        }
    }

    ListView {
        id: list
        objectName: "notifications.list"
        anchors.fill: parent
        clip: true
        model: vm.notifications
        ScrollBar.vertical: ScrollBar {}

        header: Item {
            width: list.width
            height: vm.isEmpty ? emptyCard.implicitHeight + 32 : 0
            EmptyCard {
                id: emptyCard
                objectName: "notifications.empty"
                visible: vm.isEmpty
                anchors.fill: parent
                anchors.margins: 16
                title: qsTr("You're all caught up")
                detail: qsTr("Invites, votes and reminders appear here.")
                icon: "bell"
            }
        }

        delegate: SwipeDelegate {
            focusPolicy: Qt.StrongFocus
            Accessible.onPressAction: if (enabled) clicked()
            id: row

            required property var model
            readonly property string notificationID: model.id
            readonly property bool unread: model.unread

            objectName: "notification." + notificationID
            width: ListView.view.width
            leftPadding: 16
            rightPadding: 16
            Accessible.name: model.title
            Accessible.description: qsTranslate("RecordValue", model.typeLine)

            contentItem: ColumnLayout {
                spacing: 2
                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: row.model.title
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Rectangle {
                        objectName: "notification." + row.notificationID + ".unread"
                        visible: row.unread
                        width: 8
                        height: 8
                        radius: 4
                        color: Theme.accentText
                        Accessible.name: qsTr("Unread")
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTranslate("RecordValue", row.model.typeLine)
                    font.pixelSize: 15
                    opacity: 0.65
                    elide: Text.ElideRight
                }
                RelativeAgeLabel {
                    Layout.fillWidth: true
                    visible: row.model.hasTime
                    unit: row.model.timeUnit
                    count: row.model.timeCount
                    future: row.model.timeFuture
                }
            }

            // Only an unread notification has something to swipe to.
            swipe.enabled: unread
            // The delegate takes the mouse for the swipe itself, so what it uncovers answers
            // through its attached click rather than as a button of its own.
            swipe.right: Rectangle {
                objectName: "notification." + row.notificationID + ".read"
                width: readLabel.implicitWidth + 48
                height: row.height
                anchors.right: parent.right
                color: SwipeDelegate.pressed ? Qt.darker(Theme.accent, 1.15) : Theme.accent
                Accessible.role: Accessible.Button
                Accessible.name: readLabel.text
                Accessible.onPressAction: markRead()
                SwipeDelegate.onClicked: markRead()

                function markRead() {
                    vm.read(row.notificationID)
                    row.swipe.close()
                }

                Label {
                    id: readLabel
                    anchors.centerIn: parent
                    text: qsTr("Read")
                    color: "white"
                    font.weight: Font.DemiBold
                }
            }

            onClicked: screen.open(notificationID, model.title, model.meetingId, model.hasMeeting)
            onPressAndHold: if (unread) contextMenu.popup()
            // The right button belongs to the context menu alone: taken here, it never reaches
            // the row, which would open the notification and mark it read. The left button
            // passes through to the row (taps and swipes).
            MouseArea {
                objectName: "notification." + row.notificationID + ".secondary"
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onClicked: if (row.unread) contextMenu.popup()
            }
            Menu {
                id: contextMenu
                objectName: "notification." + row.notificationID + ".menu"
                MenuItem {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "notification." + row.notificationID + ".menu.read"
                    text: qsTr("Read")
                    Accessible.name: text
                    onTriggered: vm.read(row.notificationID)
                }
            }
        }
    }
}
