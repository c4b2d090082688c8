import QtQuick
import Rondevo

// The pin drawing: the category's colour and symbol in a white-edged pin with a soft shadow;
// a selected pin is larger, with a stronger shadow. Lists that already know the style pass
// symbol and pinColor and skip the category lookup.
Item {
    id: icon

    property string category
    property bool selected: false
    property string symbol: icon.style().symbol
    property color pinColor: icon.style().teal ? Theme.teal : icon.style().color

    function style() {
        return PlaceStyles.forCategory(icon.category)
    }

    width: selected ? 36 : 28
    height: Math.round(width * 1.3)

    PlacePinShape {
        anchors.fill: parent
        anchors.margins: -6 // room for the shadow
        insetAmount: 6
        fillColor: icon.pinColor
        strokeColor: "white"
        strokeWidth: 1.5
        shadowOpacity: icon.selected ? 0.2 : 0.12
        shadowRadius: icon.selected ? 4 : 2
    }
    Icon {
        symbol: icon.symbol
        size: icon.selected ? 16 : 13
        color: "white"
        x: (icon.width - size) / 2
        y: icon.width / 2 - size / 2
        Accessible.ignored: true
    }
}
