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

    // The days are one stop of the Tab chain, at the chosen day (else today, else the first
    // day that can be chosen); the arrows move between days, Home and End to the ends of the
    // week, Page Up and Page Down to the month before and after, Return or Space picks.
    property int keyIndex: -1
    readonly property int tabIndex: {
        const days = grid.form.days
        if (keyIndex >= 0 && keyIndex < days.length && days[keyIndex].enabled)
            return keyIndex
        let today = -1
        let first = -1
        for (let i = 0; i < days.length; ++i) {
            if (!days[i].enabled)
                continue
            if (days[i].selected)
                return i
            if (days[i].today && today < 0)
                today = i
            if (first < 0)
                first = i
        }
        return today >= 0 ? today : first
    }

    // Moves the keyboard to the nearest day that can be chosen from `from` on, `step` at a time.
    function moveKeyboard(from, step, reason = Qt.TabFocusReason) {
        const days = grid.form.days
        for (let i = from; i >= 0 && i < days.length; i += step) {
            if (days[i].enabled) {
                dayCells.itemAt(i).forceActiveFocus(reason)
                grid.keyIndex = i
                return true
            }
        }
        return false
    }
    // After the month changed, the keyboard stays on the grid, on the same place in it.
    function turnMonth(next) {
        const place = grid.tabIndex
        if (next)
            grid.form.showNextMonth()
        else if (grid.form.canShowPreviousMonth)
            grid.form.showPreviousMonth()
        const days = grid.form.days
        const at = Math.min(place, days.length - 1)
        Qt.callLater(grid.keepKeyboardNear, at)
    }
    function keepKeyboardNear(at) {
        if (!grid.moveKeyboard(at, 1))
            grid.moveKeyboard(at, -1)
    }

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
            id: dayCells
            model: grid.form.days
            AbstractButton {
                Accessible.onPressAction: if (enabled) clicked()
                id: cell
                required property var modelData
                required property int index
                focusPolicy: index === grid.tabIndex ? Qt.StrongFocus : Qt.ClickFocus
                Keys.onPressed: event => {
                    const column = cell.index % 7
                    if (event.key === Qt.Key_Left)
                        grid.moveKeyboard(cell.index - 1, -1)
                    else if (event.key === Qt.Key_Right)
                        grid.moveKeyboard(cell.index + 1, 1)
                    else if (event.key === Qt.Key_Up)
                        grid.moveKeyboard(cell.index - 7, -7)
                    else if (event.key === Qt.Key_Down)
                        grid.moveKeyboard(cell.index + 7, 7)
                    else if (event.key === Qt.Key_Home)
                        grid.moveKeyboard(cell.index - column, 1)
                    else if (event.key === Qt.Key_End)
                        grid.moveKeyboard(cell.index - column + 6, -1)
                    else if (event.key === Qt.Key_PageUp)
                        grid.turnMonth(false)
                    else if (event.key === Qt.Key_PageDown)
                        grid.turnMonth(true)
                    else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                        cell.clicked()
                    else
                        return
                    event.accepted = true
                }
                objectName: grid.screenName + ".day." + modelData.date
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 38
                enabled: modelData.enabled
                Accessible.role: Accessible.Button
                Accessible.name: modelData.date
                Accessible.selectable: true
                Accessible.selected: modelData.selected
                onClicked: {
                    // Choosing a day lays the month out anew; the keyboard stays on that day.
                    const days = grid
                    const focused = cell.activeFocus
                    const reason = cell.visualFocus ? Qt.TabFocusReason : Qt.MouseFocusReason
                    const at = cell.index
                    days.form.selectDay(cell.modelData.date)
                    if (focused)
                        Qt.callLater(days.moveKeyboard, at, 1, reason)
                }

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
