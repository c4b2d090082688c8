import QtQuick
import Rondevo

// A round marker: the symbol in white on a circle of the given colour with a white edge and a
// soft shadow; larger when selected.
Item {
    id: marker

    property string symbol
    property color color: Theme.indigo
    property bool selected: false

    readonly property real symbolSize: selected ? 18 : 14
    width: symbolSize + 16
    height: width

    Rectangle {
        x: -1
        y: 1
        width: parent.width + 2
        height: width
        radius: width / 2
        color: Qt.rgba(0, 0, 0, 0.18)
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: marker.color
        border.color: "white"
        border.width: 2
    }
    Icon {
        anchors.centerIn: parent
        symbol: marker.symbol
        size: marker.symbolSize
        color: "white"
        Accessible.ignored: true
    }
}
