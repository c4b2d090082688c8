import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Rondevo

// "Add to calendar" on a meeting: save an .ics file where the user chooses, or open it with
// the desktop's calendar application. Offered only when the meeting has a start.
ColumnLayout {
    id: root
    property alias store: exporter.store
    property alias meetingID: exporter.meetingID

    visible: exporter.available
    spacing: 0

    MeetingCalendarExport {
        id: exporter
        onSaved: path => {
            savedNotice.text = qsTr("Saved to %1").arg(path)
            savedNotice.visible = true
            hideTimer.restart()
        }
    }

    ItemDelegate {
        focusPolicy: Qt.StrongFocus
        Accessible.onPressAction: if (enabled) clicked()
        id: addButton
        objectName: "meeting.addToCalendar"
        Layout.fillWidth: true
        text: qsTr("Add to calendar")
        icon.source: Theme.icon("calendar.badge.plus")
        icon.color: Theme.accentText
        Accessible.name: text
        onClicked: choices.popup(addButton, 16, addButton.height)
    }

    Menu {
        id: choices
        objectName: "meeting.calendarMenu"
        // Wide enough for the Vietnamese labels, never wider than the page.
        width: Math.min(300, root.width - 32)
        MenuItem {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "meeting.calendarSave"
            text: qsTr("Save as file…")
            Accessible.name: text
            onTriggered: saveDialog.open()
        }
        MenuItem {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "meeting.calendarOpen"
            text: qsTr("Open in calendar")
            Accessible.name: text
            onTriggered: exporter.openInCalendar()
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "meeting.calendarDialog"
        title: qsTr("Save calendar file")
        fileMode: FileDialog.SaveFile
        defaultSuffix: "ics"
        nameFilters: [qsTr("Calendar files (*.ics)")]
        selectedFile: exporter.suggestedFile
        onAccepted: exporter.saveTo(selectedFile)
    }

    Label {
        id: savedNotice
        objectName: "meeting.calendarSaved"
        Layout.fillWidth: true
        visible: false
        leftPadding: 16
        rightPadding: 16
        color: Theme.accentText
        font.pixelSize: 13
        wrapMode: Text.WrapAnywhere
        Accessible.name: text
        Accessible.role: Accessible.StaticText
        Timer {
            id: hideTimer
            interval: 4000
            onTriggered: savedNotice.visible = false
        }
    }
}
