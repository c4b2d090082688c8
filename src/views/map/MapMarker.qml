import QtQuick
import QtQuick.Controls
import Rondevo

// A titled balloon marker standing on its coordinate: a tinted balloon with a white glyph and
// the title underneath, haloed so it reads on any background. For people and points a map
// names (members on the way, the group midpoint) rather than catalogue places.
MapAnnotation {
    id: marker

    property string title
    property color tint: Theme.accent
    property string symbol: "mappin"

    anchor: MapAnnotation.Bottom
    width: 34
    height: 44
    Accessible.role: Accessible.Graphic
    Accessible.name: title

    PlacePinShape {
        anchors.fill: parent
        anchors.margins: -6 // room for the shadow
        insetAmount: 6
        fillColor: marker.tint
        strokeColor: "white"
        strokeWidth: 1.5
        shadowOpacity: 0.18
        shadowRadius: 3
    }
    Icon {
        symbol: marker.symbol
        size: 16
        color: "white"
        x: (marker.width - size) / 2
        y: marker.width / 2 - size / 2
        Accessible.ignored: true
    }
    Label {
        visible: marker.title !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height + 2
        width: Math.min(implicitWidth, 140)
        text: marker.title
        elide: Text.ElideRight
        font.pixelSize: 12
        font.bold: true
        color: "#1C1C1E"
        style: Text.Outline
        styleColor: "white"
        Accessible.ignored: true
    }
}
