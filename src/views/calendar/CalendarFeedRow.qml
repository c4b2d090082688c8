import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// The profile's "Calendar feed": an address calendar applications subscribe to for the meets
// the user organises or accepted. Copying makes it on first use; revoking turns the address off
// for good (copying again makes a new one).
GroupBox {
    id: root
    property alias store: feed.store

    title: qsTr("Calendar feed")

    CalendarFeedModel {
        id: feed
        onCopied: copiedNotice.visible = true
    }
    Component.onCompleted: feed.load()

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Label {
            Layout.fillWidth: true
            text: qsTr("Calendar applications that subscribe to this link show the meets you organise or accepted. Anyone with the link can see them.")
            wrapMode: Text.Wrap
            opacity: 0.75
        }
        Label {
            objectName: "profile.calendarFeedUrl"
            Layout.fillWidth: true
            visible: feed.url !== ""
            text: feed.url
            font.pixelSize: 12
            wrapMode: Text.WrapAnywhere
            Accessible.name: text
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Button {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "profile.calendarFeedCopy"
                Layout.fillWidth: true
                text: feed.url !== "" ? qsTr("Copy link") : qsTr("Create and copy link")
                enabled: !feed.busy
                Accessible.name: text
                onClicked: feed.copy()
            }
            Button {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "profile.calendarFeedRevoke"
                visible: feed.url !== ""
                text: qsTr("Revoke")
                enabled: !feed.busy
                flat: true
                Material.foreground: Theme.danger
                Accessible.name: text
                onClicked: {
                    copiedNotice.visible = false
                    feed.revoke()
                }
            }
        }
        Label {
            id: copiedNotice
            objectName: "profile.calendarFeedCopied"
            visible: false
            text: qsTr("Copied to clipboard")
            color: Theme.accentText
            font.pixelSize: 13
            Accessible.name: text
        }
    }
}
