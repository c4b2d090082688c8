import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Rondevo

// Reloads everything the screen shows: the desktop's pull to refresh.
ToolButton {
    Accessible.onPressAction: if (enabled) clicked()
    id: button

    // A screen model: it has refresh() and `refreshing`.
    property var screenModel
    property string screenName

    objectName: screenName + ".refresh"
    enabled: screenModel !== null && !screenModel.refreshing
    icon.source: Theme.icon("arrow.clockwise")
    icon.color: Theme.textOnAccent
    opacity: enabled ? 1 : 0.6
    Accessible.name: qsTr("Refresh")
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: qsTr("Refresh")
    onClicked: screenModel.refresh()

    BusyIndicator {
        anchors.centerIn: parent
        width: 28
        height: 28
        running: button.screenModel !== null && button.screenModel.refreshing
        visible: running
        Material.accent: Theme.textOnAccent
    }
}
