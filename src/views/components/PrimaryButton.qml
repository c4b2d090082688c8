import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes

// The main action of a screen: full width, filled with the theme gradient, white semibold
// title; while busy a spinner leads the title and the button takes no presses.
AbstractButton {
    id: control

    property string title
    property bool busy: false

    text: title
    enabled: !busy
    Accessible.name: title
    Accessible.role: Accessible.Button
    implicitHeight: 52
    Layout.fillWidth: true
    padding: 14

    background: Rectangle {
        radius: 16
        opacity: control.enabled ? (control.down ? 0.85 : 1) : 0.6
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.accent }
            GradientStop { position: 1; color: Theme.purple }
        }
    }

    contentItem: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        BusyIndicator {
            visible: control.busy
            running: control.busy
            implicitWidth: 22
            implicitHeight: 22
            palette.dark: "white"
        }
        Label {
            text: control.title
            color: "white"
            font.weight: Font.DemiBold
            font.pixelSize: 17
        }
        Item { Layout.fillWidth: true }
    }
}
