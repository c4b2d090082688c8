import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// "Choose on map": catalogue places on a map and in a list, up to `limit`. Shown in a sheet;
// "Done" hands the chosen places to `confirmAction` in catalogue order, "Cancel" changes nothing.
Page {
    id: screen
    objectName: "picker"
    title: qsTr("Choose on map")

    property var sheet
    property alias limit: vm.limit
    property alias selected: vm.selected
    // Called with the chosen ids and their places (maps of id, name, address).
    property var confirmAction: function(ids, places) {}

    MeetingPlacePickerViewModel {
        id: vm
        store: Store
        onCameraRequested: (latitude, longitude, northSouth, eastWest) =>
                           map.setRegion(latitude, longitude, northSouth, eastWest)
        onConfirmed: (ids, places) => {
            screen.confirmAction(ids, places)
            if (screen.sheet)
                screen.sheet.close()
        }
    }

    Component.onCompleted: {
        map.setRegion(10.7769, 106.7009, 3000, 3000, false)
        vm.appear()
    }

    header: ScreenHeader {
        page: screen
        screenName: "picker"
        title: qsTr("Choose on map")
        showsBack: false

        ToolButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "picker.cancel"
            text: qsTr("Cancel")
            Accessible.name: text
            onClicked: if (screen.sheet) screen.sheet.close()
        }
        ToolButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "picker.done"
            text: qsTr("Done")
            font.weight: Font.DemiBold
            enabled: vm.doneEnabled
            Accessible.name: text
            onClicked: vm.confirm()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TextField {
            id: searchField
            objectName: "picker.search"
            Layout.fillWidth: true
            Layout.margins: 10
            placeholderText: qsTr("Search by name, category, or address")
            Accessible.name: qsTr("Search by name, category, or address")
            Accessible.role: Accessible.EditableText
            leftPadding: 40
            rightPadding: 40
            text: vm.search
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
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
            ToolButton {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "picker.clearSearch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: vm.search !== ""
                Accessible.name: qsTr("Clear search")
                contentItem: Icon { symbol: "xmark"; size: 16; opacity: 0.6 }
                onClicked: vm.search = ""
            }
        }

        MapSurface {
            id: map
            objectName: "picker.map"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 180

            onMovementEnded: vm.cameraMoved(latitude, longitude, latitudeDelta, longitudeDelta)

            Repeater {
                model: vm.pins
                delegate: MapAnnotation {
                    id: pin
                    required property var model
                    readonly property bool chosen: vm.draft.indexOf(model.id) >= 0
                    objectName: "picker.pin." + model.id
                    anchor: MapAnnotation.Bottom
                    latitude: model.latitude
                    longitude: model.longitude
                    width: icon.width
                    height: icon.height
                    z: chosen || vm.focusedID === model.id ? 2 : 1 - (latitude + 90) / 180
                    Accessible.role: Accessible.Button
                    Accessible.name: model.name
                    Accessible.selectable: true
                    Accessible.selected: chosen
                    Accessible.onPressAction: vm.focus(model.id)
                    PlaceMapIcon {
                        id: icon
                        category: pin.model.category
                        symbol: pin.model.symbol
                        pinColor: pin.model.teal ? Theme.teal : pin.model.color
                        selected: pin.chosen || vm.focusedID === pin.model.id
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: vm.focus(pin.model.id)
                    }
                }
            }
        }

        // The place last touched, above the list.
        Pane {
            objectName: "picker.focused"
            visible: vm.hasFocusedPlace
            Layout.fillWidth: true
            padding: 0
            Material.elevation: 2
            PlaceChoiceRow {
                width: parent.width
                identifierPrefix: "picker.focused."
                placeId: vm.focusedPlace.id || ""
                name: vm.focusedPlace.name || ""
                address: vm.focusedPlace.address || ""
                chosen: vm.focusedPlace.chosen || false
                enabled: vm.focusedPlace.enabled || false
                onClicked: vm.toggle(placeId)
            }
        }

        ListView {
            id: list
            objectName: "picker.list"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(220, contentHeight)
            Layout.maximumHeight: 220
            clip: true
            model: vm.rows
            ScrollBar.vertical: ScrollBar {}
            onMovementStarted: searchField.focus = false // scrolling puts the keyboard away
            // A header that takes another line moves the list's origin, not its content: kept
            // at the start unless the person scrolled away from it.
            property bool keepsStart: true
            onMovementEnded: keepsStart = atYBeginning
            onOriginYChanged: if (keepsStart) positionViewAtBeginning()

            header: ColumnLayout {
                width: list.width
                spacing: 0
                Label {
                    objectName: "picker.header"
                    Layout.fillWidth: true
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 8
                    text: vm.headerText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    opacity: 0.65
                    wrapMode: Text.Wrap
                    Accessible.name: text
                }
                Label {
                    objectName: "picker.empty"
                    visible: vm.showsEmpty
                    Layout.fillWidth: true
                    padding: 16
                    text: vm.emptyText
                    opacity: 0.65
                    wrapMode: Text.Wrap
                    Accessible.name: text
                }
            }
            delegate: PlaceChoiceRow {
                required property var model
                width: ListView.view.width
                placeId: model.id
                name: model.name
                address: model.address
                chosen: model.chosen
                enabled: model.enabled
                onClicked: vm.toggle(placeId)
            }
            footer: Label {
                width: list.width
                padding: 16
                text: qsTr("Search the catalogue or move and zoom the map to explore more places.")
                font.pixelSize: 12
                opacity: 0.65
                wrapMode: Text.Wrap
            }
        }

        Label {
            objectName: "picker.selected-count"
            Layout.fillWidth: true
            padding: 8
            horizontalAlignment: Text.AlignHCenter
            text: vm.selectedCountText
            font.pixelSize: 12
            Accessible.name: text
            background: Rectangle { color: screen.Material.dialogColor }
        }
    }
}
