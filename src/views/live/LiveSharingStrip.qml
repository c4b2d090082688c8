import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// "Live location sharing" with a way to stop it, above the tab bar while a share runs.
Pane {
    id: strip
    objectName: "tabs.liveStrip"
    visible: sharing.visible
    padding: 0
    leftPadding: 16
    rightPadding: 8
    Material.elevation: 2
    Material.background: Material.theme === Material.Dark ? Qt.rgba(0.16, 0.16, 0.2, 0.94)
                                                          : Qt.rgba(0.95, 0.95, 1.0, 0.94)

    LiveSharingStripModel {
        id: sharing
        store: Store
    }

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 6
        Icon {
            symbol: "location.fill"
            size: 14
            color: Theme.accentText
            Accessible.ignored: true
        }
        Label {
            objectName: "tabs.liveStrip.label"
            text: qsTr("Live location sharing")
            font.pixelSize: 12
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Button {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "tabs.liveStrip.stop"
            text: qsTr("Stop")
            flat: true
            enabled: !sharing.busy
            Material.foreground: Theme.danger
            Accessible.name: text
            onClicked: sharing.stop()
        }
    }
}
