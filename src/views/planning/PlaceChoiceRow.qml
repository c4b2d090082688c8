import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// One place to choose: its name over its address, and a circle that is ticked while chosen.
// The whole row is the button.
ItemDelegate {
    focusPolicy: Qt.StrongFocus
    Accessible.onPressAction: if (enabled) clicked()
    id: row

    property string placeId
    property string name
    property string address
    property bool chosen: false
    property string identifierPrefix: "picker.select."

    objectName: identifierPrefix + placeId
    Accessible.role: Accessible.CheckBox
    Accessible.name: name
    Accessible.checkable: true
    Accessible.checked: chosen
    Accessible.description: chosen ? qsTr("Selected") : qsTr("Not selected")
    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8

    contentItem: RowLayout {
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: row.name
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: row.address
                font.pixelSize: 12
                opacity: 0.65
                elide: Text.ElideRight
            }
        }
        Icon {
            symbol: row.chosen ? "checkmark.circle.fill" : "circle"
            size: 22
            color: row.chosen ? Theme.accentText : row.Material.hintTextColor
            Accessible.ignored: true
        }
    }
}
