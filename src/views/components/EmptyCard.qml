import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// What a list shows when it has nothing: a symbol, a title and a line of detail.
Pane {
    id: card

    property string title
    property string detail
    property string icon: "calendar.badge.plus"

    Accessible.name: title
    Layout.fillWidth: true
    padding: 24
    background: Rectangle {
        radius: 20
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.05)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        Icon {
            Layout.alignment: Qt.AlignHCenter
            symbol: card.icon
            size: 40
            color: Theme.accentText
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: card.title
            font.pixelSize: 18
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: card.detail
            opacity: 0.7
            wrapMode: Text.Wrap
        }
    }
}
