import QtQuick
import Rondevo

// A place's pin on a MapSurface, anchored at its tip; clicking it asks to select the place
// (picked), and it shows itself selected while `selection` holds its id. Clicking a selected
// pin keeps it selected. Give it a row of a pin model (id, name, category, latitude, longitude,
// and optionally symbol, color, teal).
MapAnnotation {
    id: pin

    property string placeId
    property string placeName
    property string category
    property string symbol
    property color pinColor
    property bool styled: symbol !== ""
    property string selection
    readonly property bool selected: selection === placeId

    signal picked(string placeId)

    objectName: "place.pin." + placeId
    anchor: MapAnnotation.Bottom
    width: icon.width
    height: icon.height
    // The selected pin on top; otherwise the southern pins over the northern ones, as the eye
    // expects of pins standing on the ground.
    z: selected ? 2 : 1 - (latitude + 90) / 180

    Accessible.role: Accessible.Button
    Accessible.name: placeName
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: pin.picked(pin.placeId)

    PlaceMapIcon {
        id: icon
        category: pin.category
        selected: pin.selected
        symbol: pin.styled ? pin.symbol : icon.style().symbol
        pinColor: pin.styled ? pin.pinColor : (icon.style().teal ? Theme.teal : icon.style().color)
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: pin.picked(pin.placeId)
    }
}
