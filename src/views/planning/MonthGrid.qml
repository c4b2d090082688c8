import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// A month of days, Monday first, as the create-meeting form's model lays it out: the days are
// Vietnam's calendar days, whatever zone the computer is in. Days before today are disabled.
ColumnLayout {
    id: grid

    required property CreateMeetingViewModel form
    property string screenName: "meeting"

    spacing: 4

    RowLayout {
        Layout.fillWidth: true
        ToolButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: grid.screenName + ".month.previous"
            enabled: grid.form.canShowPreviousMonth
            Accessible.name: qsTr("Previous month")
            contentItem: Icon { symbol: "chevron.right"; mirror: true; size: 18; color: parent.enabled ? Theme.accentText : parent.Material.hintTextColor }
            onClicked: grid.form.showPreviousMonth()
        }
        Label {
            objectName: grid.screenName + ".month.title"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: grid.form.monthTitle
            font.weight: Font.DemiBold
            Accessible.name: text
        }
        ToolButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: grid.screenName + ".month.next"
            Accessible.name: qsTr("Next month")
            contentItem: Icon { symbol: "chevron.right"; size: 18; color: Theme.accentText }
            onClicked: grid.form.showNextMonth()
        }
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 7
        rowSpacing: 2
        columnSpacing: 0

        Repeater {
            model: grid.form.weekdayNames
            Label {
                required property string modelData
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                font.pixelSize: 11
                opacity: 0.65
                elide: Text.ElideRight
            }
        }
        Repeater {
            model: grid.form.days
            AbstractButton {
                Accessible.onPressAction: if (enabled) clicked()
                id: cell
                required property var modelData
                objectName: grid.screenName + ".day." + modelData.date
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 38
                enabled: modelData.enabled
                Accessible.role: Accessible.Button
                Accessible.name: modelData.date
                Accessible.selectable: true
                Accessible.selected: modelData.selected
                onClicked: grid.form.selectDay(modelData.date)

                background: Rectangle {
                    anchors.centerIn: parent
                    width: 34
                    height: 34
                    radius: 17
                    color: cell.modelData.selected ? Theme.accent : "transparent"
                    border.width: cell.modelData.today && !cell.modelData.selected ? 1 : 0
                    border.color: Theme.accent
                }
                contentItem: Label {
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: cell.modelData.day
                    font.weight: cell.modelData.today || cell.modelData.selected ? Font.DemiBold : Font.Normal
                    color: cell.modelData.selected ? "white" : cell.Material.foreground
                    opacity: !cell.enabled ? 0.3 : (cell.modelData.inMonth ? 1 : 0.55)
                }
            }
        }
    }
}
