import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// The "Squads" tab: the user's groups of friends, and creating one.
Page {
    id: screen
    objectName: "squads"
    title: qsTr("Squads")

    SquadsViewModel {
        id: vm
        store: Store
    }

    RefreshShortcut {
        page: screen
        screenModel: vm
    }

    header: ScreenHeader {
        page: screen
        screenName: "squads"
        title: qsTr("Squads")

        RefreshButton {
            screenModel: vm
            screenName: "squads"
        }
        ToolButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "squads.create"
            icon.source: Theme.icon("plus")
            Accessible.name: qsTr("Create squad")
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: qsTr("Create squad")
            onClicked: screen.StackView.view.push(Screens.createSquad)
        }
    }

    ListView {
        id: list
        objectName: "squads.list"
        anchors.fill: parent
        clip: true
        model: vm.squads
        ScrollBar.vertical: ScrollBar {}

        header: Item {
            width: list.width
            height: vm.isEmpty ? emptyCard.implicitHeight + 32 : 0
            EmptyCard {
                id: emptyCard
                objectName: "squads.empty"
                visible: vm.isEmpty
                anchors.fill: parent
                anchors.margins: 16
                title: qsTr("Find your squad")
                detail: qsTr("Create a group for your favorite people.")
                icon: "person.2"
            }
        }

        // Each row opens the squad's conversation.
        delegate: ItemDelegate {
            focusPolicy: Qt.StrongFocus
            Accessible.onPressAction: if (enabled) clicked()
            id: row

            required property var model

            objectName: "squads.squad." + model.id
            width: ListView.view.width
            topPadding: 8
            bottomPadding: 8
            leftPadding: 16
            rightPadding: 16
            Accessible.role: Accessible.Button
            Accessible.name: model.unread > 0 ? model.name + ", " + model.unreadText : model.name
            onClicked: screen.StackView.view.push(Screens.squadDetail,
                                                  { squadID: model.id })

            contentItem: RowLayout {
                spacing: 14
                // A fixed box, so every row's text starts at the same place whatever the
                // emoji's own width.
                Label {
                    Layout.alignment: Qt.AlignVCenter
                    Layout.preferredWidth: 44
                    horizontalAlignment: Text.AlignHCenter
                    text: row.model.emoji
                    font.pixelSize: 34
                    font.family: Theme.emojiFamily
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 5
                    Label {
                        Layout.fillWidth: true
                        text: row.model.name
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("%n member(s)", "", row.model.memberCount)
                        font.pixelSize: 12
                        opacity: 0.65
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: row.model.hasDescription
                        text: row.model.description
                        font.pixelSize: 15
                        opacity: 0.65
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
                // Unread messages of others, on the accent like the other badges.
                Rectangle {
                    objectName: "squads.unread." + row.model.id
                    visible: row.model.unread > 0
                    Layout.alignment: Qt.AlignVCenter
                    implicitHeight: 22
                    implicitWidth: Math.max(implicitHeight, unreadLabel.implicitWidth + 12)
                    radius: height / 2
                    color: Theme.accent
                    Accessible.ignored: true
                    Label {
                        id: unreadLabel
                        anchors.centerIn: parent
                        text: row.model.unreadBadge
                        color: Theme.textOnAccent
                        font.pixelSize: 12
                        font.bold: true
                    }
                }
                Icon {
                    symbol: "chevron.right"
                    size: 14
                    opacity: 0.4
                    Accessible.ignored: true
                }
            }
        }
    }
}
