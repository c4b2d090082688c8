import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// A place's details under a map: name, address, rating (its label when the place has one) and
// category, and "Directions", which hands the place to the desktop's maps or the browser.
// `place` holds name, address, ratingText, category, latitude and longitude.
Pane {
    id: card

    property var place: ({})

    objectName: "place.card"
    padding: 14
    Material.elevation: 2
    background: Rectangle {
        color: card.Material.dialogColor
        radius: 12
        border.color: card.Material.dividerColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 4
        Label {
            objectName: "place.card.name"
            Layout.fillWidth: true
            text: card.place.name || ""
            font.pixelSize: 17
            font.bold: true
            wrapMode: Text.Wrap
            Accessible.name: text
        }
        Label {
            objectName: "place.card.address"
            Layout.fillWidth: true
            text: card.place.address || ""
            font.pixelSize: 14
            opacity: 0.65
            wrapMode: Text.Wrap
            Accessible.name: text
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Icon {
                symbol: "star.fill"
                size: 14
                color: "#F5A623"
                Accessible.ignored: true
            }
            Label {
                objectName: "place.card.rating"
                text: card.place.ratingText || ""
                font.pixelSize: 14
                Accessible.name: text
            }
            Label {
                objectName: "place.card.category"
                Layout.fillWidth: true
                text: card.place.category || ""
                font.pixelSize: 14
                opacity: 0.65
                elide: Text.ElideRight
                Accessible.name: text
            }
            Button {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "place.card.directions"
                text: qsTr("Directions")
                highlighted: true
                Material.accent: Theme.accent
                Accessible.name: text
                onClicked: MapLinks.directions(card.place.latitude, card.place.longitude,
                                               card.place.name)
            }
        }
    }
}
