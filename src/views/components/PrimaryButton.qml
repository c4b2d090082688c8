import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes

// The main action of a screen: full width, filled with the theme gradient, white semibold
// title; while busy a spinner leads the title and the button takes no presses.
AbstractButton {
    Accessible.onPressAction: if (enabled) clicked()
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

    background: GradientFill {
        radius: 16
        opacity: control.enabled ? (control.down ? 0.85 : 1) : 0.6
    }

    contentItem: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        BusyIndicator {
            visible: control.busy
            running: control.busy
            implicitWidth: 22
            implicitHeight: 22
            // Material draws the spinner in the accent colour, which vanishes on the gradient.
            Material.accent: Theme.textOnAccent
        }
        Label {
            text: control.title
            color: Theme.textOnAccent
            font.weight: Font.DemiBold
            font.pixelSize: 17
        }
        Item { Layout.fillWidth: true }
    }
}
