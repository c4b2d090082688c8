import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Rondevo

// The map surface every map screen draws on: raster tiles (a plain background with a faint
// graticule where none arrive), pins and markers, and the controls a desktop user expects —
// drag to pan (with a little glide), wheel, pinch and double-click to zoom about the pointer,
// the + / − buttons and keys, arrow keys, a scale bar and a north indicator.
//
// Its interface, which screens rely on:
//   latitude, longitude          the centre shown now (read only)
//   latitudeDelta, longitudeDelta the full spans visible now, in degrees (read only); together
//                                 with the centre, the region a screen takes as its viewport
//   zoom, moving                  (read only)
//   setRegion(latitude, longitude, northSouthMetres, eastWestMetres[, animated = true])
//                                 shows at least that much ground around the point, in the
//                                 map's aspect; waits for the map to have a size if need be
//   zoomIn(), zoomOut()
//   signal movementEnded()        a movement came to rest (drag released and its glide over,
//                                 a wheel burst paused, a pinch ended, an animation finished);
//                                 the region properties then hold what is visible
//   signal userMoved()            the user, not setRegion(), moved the camera (once per gesture)
//   showsControls                 the zoom buttons, scale bar and north indicator (default on)
//   content                       MapAnnotation items, or Repeaters of them, declared inside:
//                                 latitude, longitude, anchor (MapAnnotation.Bottom for pins,
//                                 MapAnnotation.Center for markers) or radiusMetres for a circle
//                                 on the ground; they draw in the order declared, under the
//                                 controls.
MapCanvas {
    id: map

    property bool showsControls: true
    readonly property bool dark: Material.theme === Material.Dark

    backgroundColor: dark ? "#2A2C31" : "#ECE9E2"
    graticuleColor: dark ? Qt.rgba(1, 1, 1, 0.07) : Qt.rgba(0, 0, 0, 0.07)
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("Map")

    PinchHandler {
        id: pinch
        target: null
        property real previous: 1
        onActiveChanged: {
            if (active)
                previous = 1
            else
                map.pinchFinished()
        }
        onScaleChanged: {
            if (!active)
                return
            map.pinchBy(scale / previous, centroid.position)
            previous = scale
        }
    }

    // The controls' faces are opaque in either theme: the dark theme's translucent button
    // colour all but vanishes on the light tiles. (The light one is the theme's own.)
    readonly property color controlColor: dark ? "#3A3C42" : "white"
    readonly property color buttonColor: dark ? "#3A3C42" : "#D6D7D7"
    readonly property color controlTextColor: dark ? "white" : "#202124"

    // North is always up; the indicator says so, as a compass would.
    Rectangle {
        id: north
        objectName: "map.north"
        visible: map.showsControls
        z: 100
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        anchors.topMargin: 96
        width: 34
        height: 34
        radius: 17
        color: map.controlColor
        opacity: 0.92
        Accessible.role: Accessible.Indicator
        Accessible.name: qsTr("North is up")
        Canvas {
            anchors.centerIn: parent
            width: 12
            height: 20
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.fillStyle = Theme.coral
                ctx.beginPath(); ctx.moveTo(6, 0); ctx.lineTo(12, 10); ctx.lineTo(0, 10); ctx.fill()
                ctx.fillStyle = "#9A9A9A"
                ctx.beginPath(); ctx.moveTo(0, 10); ctx.lineTo(12, 10); ctx.lineTo(6, 20); ctx.fill()
            }
        }
    }

    // Half-way down the map, and below the north indicator when the map is too short for that.
    Column {
        visible: map.showsControls
        z: 100
        anchors.right: parent.right
        anchors.rightMargin: 6
        y: Math.max(north.y + north.height + 6, (map.height - height) / 2)
        spacing: 0
        RoundButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "map.zoomIn"
            text: "+"
            font.pixelSize: 20
            Material.background: map.buttonColor
            Material.foreground: map.controlTextColor
            Accessible.name: qsTr("Zoom in")
            enabled: map.zoom < 19
            onClicked: map.zoomIn()
        }
        RoundButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "map.zoomOut"
            text: "−"
            font.pixelSize: 20
            Material.background: map.buttonColor
            Material.foreground: map.controlTextColor
            Accessible.name: qsTr("Zoom out")
            enabled: map.zoom > 0
            onClicked: map.zoomOut()
        }
    }

    // Scale bar, in metres (kilometres from 1000 m).
    Item {
        objectName: "map.scale"
        visible: map.showsControls && map.scaleBarPixels > 0
        z: 100
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 10
        width: Math.max(map.scaleBarPixels, scaleLabel.implicitWidth)
        height: scaleLabel.implicitHeight + 6
        Accessible.role: Accessible.StaticText
        Accessible.name: scaleLabel.text
        Label {
            id: scaleLabel
            objectName: "map.scaleLabel"
            text: map.scaleBarMetres >= 1000 ? (map.scaleBarMetres / 1000) + " km"
                                              : map.scaleBarMetres + " m"
            font.pixelSize: 11
            font.bold: true
            // Dark with a light edge in either theme: the tiles under it are light, and the
            // edge keeps it readable on the dark theme's background where none arrived.
            color: "#222222"
            style: Text.Outline
            styleColor: "white"
        }
        Rectangle {
            objectName: "map.scaleBar"
            anchors.bottom: parent.bottom
            width: map.scaleBarPixels
            height: 4
            color: "#333333"
            border.color: "white"
            border.width: 1
        }
    }

    // The tile service's licence asks for this notice, linked to its copyright page.
    Label {
        objectName: "map.attribution"
        z: 100
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        padding: 3
        leftPadding: 5
        rightPadding: 5
        font.pixelSize: 10
        textFormat: Text.StyledText
        text: "<a href=\"https://www.openstreetmap.org/copyright\">© OpenStreetMap contributors</a>"
        linkColor: map.dark ? "#9DB8FF" : "#1F4FB0"
        background: Rectangle { color: map.dark ? "#CC202124" : "#CCFFFFFF" }
        Accessible.role: Accessible.Link
        Accessible.name: "© OpenStreetMap contributors"
        onLinkActivated: link => Qt.openUrlExternally(link)
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
