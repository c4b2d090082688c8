import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// One input box of the sign-in form: its label above a rounded row holding the icon, the text
// field and, while the box is invalid, an error mark. Colours follow focus and validity.
ColumnLayout {
    id: box

    property string label
    property string symbol
    property alias field: input
    property bool invalid: false
    property string invalidLabel
    property string invalidIdentifier
    property bool dark: false

    spacing: 6
    Layout.fillWidth: true

    Label {
        text: box.label
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: row.implicitHeight + 2 * 15
        radius: 14
        color: box.invalid ? Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.06)
                           : Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b,
                                     box.dark ? 0.10 : 0.035)
        border.width: box.invalid ? 2 : 1
        border.color: box.invalid ? Theme.danger
                                  : Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b,
                                            input.activeFocus ? 0.6 : 0.1)

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.margins: 15
            spacing: 10
            Icon {
                symbol: box.symbol
                size: 20
                color: box.invalid ? Theme.danger : input.activeFocus ? Theme.accentText : Material.foreground
                opacity: box.invalid || input.activeFocus ? 1 : Theme.secondaryOpacity
                Accessible.ignored: true
            }
            TextField {
                id: input
                Layout.fillWidth: true
                font.pixelSize: 17
                leftPadding: 0
                rightPadding: 0
                topPadding: 0
                bottomPadding: 0
                background: null
                Accessible.name: box.label
            }
            Icon {
                objectName: box.invalidIdentifier
                visible: box.invalid
                symbol: "exclamationmark.circle.fill"
                size: 20
                color: Theme.danger
                Accessible.name: box.invalidLabel
            }
        }
    }
}
