import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// The map of one meeting: its place, where each member last shared a position, the group's
// midpoint, and the user's own sharing, with the members' positions listed under the map.
Page {
    id: screen
    objectName: "meeting.mapScreen"
    title: qsTr("Meeting map")

    property string meetingID

    // The status words and the live status lines come from the model and the store as their
    // English texts; these are their translations.
    readonly property var words: ({
        "Not sharing": qsTr("Not sharing"),
        "Location shared": qsTr("Location shared"),
        "Arrived": qsTr("Arrived"),
        "Nearby": qsTr("Nearby"),
        "On the way": qsTr("On the way"),
        "Live \u00B7 near destination": qsTr("Live \u00B7 near destination"),
        "Live \u00B7 on the way": qsTr("Live \u00B7 on the way")
    })
    function word(key) { return words[key] !== undefined ? words[key] : qsTranslate("Messages", key) }

    MeetingMapViewModel {
        id: vm
        store: Store
        meetingID: screen.meetingID
        onCameraRequested: (latitude, longitude, northSouth, eastWest) =>
                           map.setRegion(latitude, longitude, northSouth, eastWest)
    }

    header: ScreenHeader {
        page: screen
        screenName: "meeting.mapScreen"
        title: qsTr("Meeting map")
    }

    // The reload loop runs while the screen is the one shown in its tab, and its tab is the one
    // shown (the other tabs' stacks are hidden, their top screens still active).
    readonly property bool shown: visible
                                  && (StackView.status === StackView.Active || StackView.view === null)
    onShownChanged: shown ? vm.appeared() : vm.disappeared()
    Component.onCompleted: {
        map.setRegion(10.7769, 106.7009, 3000, 3000, false)
        if (shown)
            vm.appeared()
    }
    Component.onDestruction: vm.disappeared()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        MapSurface {
            id: map
            objectName: "meeting.map"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 260

            onMovementEnded: vm.setRegion(latitude, longitude, latitudeDelta, longitudeDelta)

            MapAnnotation {
                objectName: "meeting.midpointArea"
                visible: vm.showMidpoint && vm.hasMidpoint
                anchor: MapAnnotation.Center
                latitude: vm.midpointLat
                longitude: vm.midpointLng
                radiusMetres: vm.midpointRadius
                z: 1
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
                    Accessible.ignored: true
                }
            }
            MapAnnotation {
                objectName: "meeting.midpoint"
                visible: vm.showMidpoint && vm.hasMidpoint
                anchor: MapAnnotation.Bottom
                latitude: vm.midpointLat
                longitude: vm.midpointLng
                width: midpointPin.width
                height: midpointPin.height
                z: 2
                Accessible.role: Accessible.Graphic
                Accessible.name: qsTr("Group midpoint")
                PlaceMapIcon {
                    id: midpointPin
                    symbol: "person.2.fill"
                    pinColor: Theme.platformPurple
                }
            }

            MapAnnotation {
                objectName: "meeting.destination"
                visible: vm.destinationOnMap
                anchor: MapAnnotation.Center
                latitude: vm.destination.lat || 0
                longitude: vm.destination.lng || 0
                width: flag.width
                height: flag.height
                z: 4
                Accessible.role: Accessible.Graphic
                Accessible.name: vm.destination.name || ""
                MapSymbolIcon {
                    id: flag
                    symbol: "flag.checkered"
                    color: Theme.green
                    selected: true
                }
            }

            Repeater {
                model: vm.markers
                delegate: MapAnnotation {
                    id: member
                    objectName: "meeting.member." + model.id
                    anchor: MapAnnotation.Bottom
                    latitude: model.lat
                    longitude: model.lng
                    width: Math.max(memberPin.width, memberName.implicitWidth)
                    height: memberPin.height + memberName.implicitHeight
                    // Names of members who stand together rise above each other.
                    labelHeight: memberName.implicitHeight
                    z: 5
                    Accessible.role: Accessible.Graphic
                    Accessible.name: model.name
                    Label {
                        id: memberName
                        objectName: "meeting.member.name." + model.id
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: -member.labelShift
                        text: model.name
                        font.pixelSize: 11
                        font.bold: true
                        style: Text.Outline
                        styleColor: Material.theme === Material.Dark ? "black" : "white"
                    }
                    PlaceMapIcon {
                        id: memberPin
                        y: memberName.implicitHeight
                        anchors.horizontalCenter: parent.horizontalCenter
                        symbol: "person.fill"
                        pinColor: Theme.accent
                    }
                }
            }

            Repeater {
                model: vm.pins
                delegate: MapAnnotation {
                    objectName: "meeting.place.pin." + model.id
                    anchor: MapAnnotation.Bottom
                    latitude: model.latitude
                    longitude: model.longitude
                    width: placePin.width
                    height: placePin.height
                    z: 3
                    Accessible.role: Accessible.Graphic
                    Accessible.name: model.name
                    PlaceMapIcon {
                        id: placePin
                        symbol: model.symbol
                        pinColor: model.teal ? Theme.teal : model.color
                    }
                }
            }

            // How many places the map shows, over its top edge; clicks go through to the map.
            Pane {
                objectName: "meeting.map.result-count"
                z: 100
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.topMargin: 8
                padding: 8
                Material.elevation: 1
                background: Rectangle {
                    radius: 10
                    color: Material.theme === Material.Dark ? "#E6202124" : "#E6FFFFFF"
                }
                // Clicks go through to the map; the text keeps the normal colour a disabled
                // control would grey out.
                enabled: false
                Label {
                    font.pixelSize: 12
                    color: Material.foreground
                    text: vm.shownCount < vm.totalCount
                          ? qsTr("Showing %1 of %2 places in this area.")
                                .arg(vm.shownCount.toLocaleString(Qt.locale(), "f", 0))
                                .arg(vm.totalCount.toLocaleString(Qt.locale(), "f", 0))
                          : qsTr("%1 places in this area").arg(vm.totalCount.toLocaleString(Qt.locale(), "f", 0))
                    Accessible.name: text
                }
            }
        }

        ScrollView {
            id: list
            objectName: "meeting.map.list"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(340, column.implicitHeight)
            Layout.maximumHeight: 340
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                id: column
                width: list.availableWidth
                spacing: 6

                SectionTitle { text: qsTr("Your location"); Layout.leftMargin: 16; Layout.topMargin: 8 }

                Switch {
                    Accessible.onPressAction: if (enabled) { toggle(); toggled() }
                    objectName: "meeting.map.midpoint"
                    Layout.leftMargin: 12
                    Layout.fillWidth: true
                    text: qsTr("Show group midpoint")
                    enabled: vm.hasMidpoint
                    checked: vm.showMidpoint
                    Accessible.name: text
                    onToggled: vm.showMidpoint = checked
                }
                Label {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    text: qsTr("Sharing sends your current position to meeting members. Tap again to update it.")
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    opacity: 0.7
                }
                Button {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "meeting.map.share"
                    Layout.leftMargin: 12
                    text: vm.sharing ? qsTr("Update shared location") : qsTr("Share my current location")
                    enabled: vm.shareEnabled
                    flat: true
                    Material.foreground: Theme.accentText
                    Accessible.name: text
                    onClicked: vm.share()
                }
                Button {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "meeting.map.stopSharing"
                    Layout.leftMargin: 12
                    visible: vm.sharing
                    text: qsTr("Stop sharing")
                    enabled: !vm.busy
                    flat: true
                    Material.foreground: Theme.danger
                    Accessible.name: text
                    onClicked: vm.stop()
                }
                Button {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "meeting.map.live"
                    Layout.leftMargin: 12
                    visible: vm.hasDestination
                    text: vm.liveRunning ? qsTr("Stop live sharing") : qsTr("Start live sharing")
                    enabled: !vm.busy
                    flat: true
                    Material.foreground: vm.liveRunning ? Theme.danger : Theme.accentText
                    Accessible.name: text
                    onClicked: vm.toggleLive()
                }
                Label {
                    objectName: "meeting.map.liveStatus"
                    visible: vm.hasDestination
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    text: vm.liveRunning ? screen.word(vm.liveStatus)
                                         : qsTr("Live sharing checks every 10 seconds while the app is active.")
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    opacity: 0.7
                }

                SectionTitle {
                    visible: vm.available
                    text: qsTr("Member positions")
                    Layout.leftMargin: 16
                    Layout.topMargin: 8
                }
                Repeater {
                    model: vm.available ? vm.members : null
                    delegate: ColumnLayout {
                        objectName: "meeting.map.member." + model.id
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        spacing: 0
                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                text: model.name
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                            Label {
                                text: screen.word(model.status)
                                font.pixelSize: 12
                                opacity: 0.7
                            }
                        }
                        Label {
                            objectName: "meeting.map.member.eta." + model.id
                            visible: model.etaMinutes > 0
                            // From the member's recent speed in a straight line: an estimate.
                            text: visible ? qsTr("About %n min away (estimate)", "", Number(model.etaMinutes)) : ""
                            font.pixelSize: 12
                            opacity: 0.7
                        }
                        Label {
                            visible: !isNaN(model.updatedAt)
                            text: qsTr("Updated %1").arg(
                                      visible ? model.updatedAt.toLocaleTimeString(Qt.locale(), Locale.ShortFormat) : "")
                            font.pixelSize: 12
                            opacity: 0.7
                        }
                    }
                }

                SectionTitle {
                    visible: vm.hasDestination
                    text: qsTr("Meeting place")
                    Layout.leftMargin: 16
                    Layout.topMargin: 8
                }
                PlaceCard {
                    visible: vm.hasDestination
                    place: vm.destination
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                }

                SectionTitle {
                    visible: vm.showMidpoint && vm.hasMidpoint
                    text: qsTr("Places near midpoint")
                    Layout.leftMargin: 16
                    Layout.topMargin: 8
                }
                Repeater {
                    model: vm.showMidpoint && vm.hasMidpoint ? vm.nearby : null
                    delegate: PlaceCard {
                        place: model
                        Layout.fillWidth: true
                        Layout.leftMargin: 12
                        Layout.rightMargin: 12
                    }
                }
                Item { Layout.preferredHeight: 8 }
            }
        }
    }
}
