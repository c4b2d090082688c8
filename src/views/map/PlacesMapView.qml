import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// The catalogue on a map: search (the camera jumps to the nearest match), the user's friends
// and own position, and the group midpoint with only the places near it.
Page {
    id: screen
    objectName: "places"
    title: qsTr("Places & map")

    PlacesMapViewModel {
        id: vm
        store: Store
        language: InterfacePreferences.language
        onCameraRequested: (latitude, longitude, northSouth, eastWest) =>
                           map.setRegion(latitude, longitude, northSouth, eastWest)
    }

    header: ScreenHeader {
        page: screen
        screenName: "places"
        title: qsTr("Places & map")

        ToolButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "places.locate"
            enabled: !vm.locating
            Accessible.name: qsTr("My location")
            icon.source: Theme.icon("location")
            icon.color: Theme.textOnAccent
            onClicked: vm.locate(true)
        }
    }

    Component.onCompleted: {
        map.setRegion(10.7769, 106.7009, 3000, 3000, false)
        vm.appear()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TextField {
            objectName: "places.search"
            Layout.fillWidth: true
            Layout.margins: 10
            placeholderText: qsTr("Search")
            Accessible.name: qsTr("Search")
            Accessible.role: Accessible.EditableText
            leftPadding: 40
            text: vm.search
            inputMethodHints: Qt.ImhNoPredictiveText
            onTextEdited: vm.search = text
            Icon {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                symbol: "magnifyingglass"
                size: 18
                opacity: 0.5
                Accessible.ignored: true
            }
        }

        MapSurface {
            id: map
            objectName: "places.map"
            Layout.fillWidth: true
            Layout.fillHeight: true

            onMovementEnded: vm.cameraMoved(latitude, longitude, latitudeDelta, longitudeDelta)
            onUserMoved: vm.userMoved()

            Repeater {
                model: vm.pins
                delegate: PlaceMapButton {
                    placeId: model.id
                    placeName: model.name
                    category: model.category
                    symbol: model.symbol
                    pinColor: model.teal ? Theme.teal : model.color
                    latitude: model.latitude
                    longitude: model.longitude
                    selection: vm.selected
                    onPicked: placeId => vm.selected = placeId
                }
            }

            Repeater {
                model: vm.friends
                delegate: MapAnnotation {
                    objectName: "places.friend." + model.id
                    anchor: MapAnnotation.Center
                    latitude: model.latitude
                    longitude: model.longitude
                    width: friendMarker.width
                    height: friendMarker.height
                    z: 3
                    Accessible.role: Accessible.Graphic
                    Accessible.name: model.name
                    MapSymbolIcon {
                        id: friendMarker
                        symbol: "person.fill"
                        color: Theme.indigo
                    }
                }
            }

            MapAnnotation {
                objectName: "places.myLocation"
                visible: vm.hasCurrentPosition
                anchor: MapAnnotation.Center
                latitude: vm.currentLatitude
                longitude: vm.currentLongitude
                width: 36
                height: 36
                z: 4
                Accessible.role: Accessible.Graphic
                Accessible.name: qsTr("My location")
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: Qt.rgba(Theme.blue.r, Theme.blue.g, Theme.blue.b, 0.15)
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    radius: 9
                    color: Theme.blue
                    border.color: "white"
                    border.width: 3
                }
            }

            MapAnnotation {
                objectName: "places.midpointArea"
                visible: vm.showsMidpoint
                anchor: MapAnnotation.Center
                latitude: vm.midpointLatitude
                longitude: vm.midpointLongitude
                radiusMetres: vm.midpointRadius
                z: 5
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
                    Accessible.ignored: true
                }
            }
            MapAnnotation {
                objectName: "places.midpoint"
                visible: vm.showsMidpoint
                anchor: MapAnnotation.Center
                latitude: vm.midpointLatitude
                longitude: vm.midpointLongitude
                width: midpointMarker.width
                height: midpointMarker.height
                z: 6
                Accessible.role: Accessible.Graphic
                Accessible.name: qsTr("Group midpoint")
                MapSymbolIcon {
                    id: midpointMarker
                    symbol: "person.2.fill"
                    color: Theme.platformPurple
                }
            }

            // What the map shows, over its top edge.
            Pane {
                z: 100
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 10
                anchors.rightMargin: 54
                padding: 10
                background: Rectangle {
                    radius: 12
                    color: map.dark ? Qt.rgba(0.13, 0.13, 0.15, 0.88) : Qt.rgba(1, 1, 1, 0.9)
                }
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 2
                    Label {
                        objectName: "map.result-count"
                        Layout.fillWidth: true
                        text: vm.countText
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                        Accessible.name: text
                    }
                    Label {
                        objectName: "places.emptyHint"
                        visible: vm.showsEmptyHint
                        Layout.fillWidth: true
                        text: qsTr("Move the map or search for a place or city.")
                        font.pixelSize: 12
                        opacity: 0.7
                        wrapMode: Text.Wrap
                        Accessible.name: text
                    }
                    Label {
                        objectName: "places.locationMessage"
                        visible: vm.locationMessage !== ""
                        Layout.fillWidth: true
                        text: vm.locationMessage
                        font.pixelSize: 12
                        color: Theme.coral
                        wrapMode: Text.Wrap
                        Accessible.name: text
                    }
                }
            }
        }

        PlaceCard {
            visible: vm.hasSelectedPlace
            Layout.fillWidth: true
            Layout.margins: 10
            Layout.bottomMargin: 0
            place: vm.selectedPlace
        }

        Switch {
            Accessible.onPressAction: if (enabled) { toggle(); toggled() }
            objectName: "places.midpointOnly"
            Layout.fillWidth: true
            Layout.margins: 6
            text: qsTr("Places near group midpoint")
            checked: vm.midpointOnly
            enabled: vm.midpointAvailable
            Material.accent: Theme.accent
            Accessible.name: text
            onToggled: vm.midpointOnly = checked
        }
    }
}
