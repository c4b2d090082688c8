import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Rondevo

// One meeting in a list: its emoji on a soft accent tile, the title, "date · time", and
// "n members · Status" in the accent colour.
RowLayout {
    id: row

    // A meeting map (see RecordValues::meeting) or a list model row with the same roles.
    property var meeting

    spacing: 12
    Accessible.name: meeting ? meeting.title : ""

    Rectangle {
        implicitWidth: 52
        implicitHeight: 52
        radius: 14
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.08)
        Label {
            anchors.centerIn: parent
            text: row.meeting ? row.meeting.emoji : ""
            font.pixelSize: 30
            font.family: Theme.emojiFamily
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Label {
            Layout.fillWidth: true
            text: row.meeting ? row.meeting.title : ""
            font.pixelSize: 17
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Label {
            objectName: row.meeting ? "meetingRow.when." + row.meeting.id : ""
            Layout.fillWidth: true
            text: row.meeting ? LocalDates.dayAndTime(row.meeting.date, row.meeting.time,
                                                     InterfacePreferences.language) : ""
            opacity: 0.65
            elide: Text.ElideRight
        }
        Label {
            readonly property string there: row.meeting && InterfacePreferences.deviceTimes
                                            ? LocalDates.deviceDayAndTime(row.meeting.date,
                                                  row.meeting.time, InterfacePreferences.language)
                                            : ""
            objectName: row.meeting ? "meetingRow.deviceTime." + row.meeting.id : ""
            Layout.fillWidth: true
            visible: there !== ""
            text: qsTr("Your time: %1").arg(there)
            font.pixelSize: 12
            opacity: 0.65
            elide: Text.ElideRight
        }
        Label {
            Layout.fillWidth: true
            text: row.meeting ? qsTr("%n member(s)", "", row.meeting.acceptedCount) + " · "
                                + qsTranslate("RecordValue", row.meeting.statusTitle) : ""
            color: Theme.accentText
            font.pixelSize: 12
            elide: Text.ElideRight
        }
    }
}
