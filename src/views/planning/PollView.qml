import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// "Place poll": the vote on where to meet, and, while the meeting is being planned, the
// catalogue to suggest places from (searched, 40 rows a page) with "Add to poll" below.
Page {
    id: screen
    objectName: "poll"
    title: qsTr("Place poll")

    property alias meetingID: vm.meetingID

    PollViewModel {
        id: vm
        store: Store
        // The vote heads the list: shown from its start, also while its new options are laid
        // out, until the person scrolls.
        onAdded: {
            list.showsVote = true
            list.positionViewAtBeginning()
        }
    }

    Component.onCompleted: vm.appear()

    RefreshShortcut {
        page: screen
        screenModel: vm
    }

    header: ScreenHeader {
        page: screen
        screenName: "poll"
        title: qsTr("Place poll")

        RefreshButton {
            screenModel: vm
            screenName: "poll"
        }
    }

    ListView {
        id: list
        objectName: "poll.list"
        anchors.fill: parent
        clip: true
        visible: vm.available
        model: vm.suggestions
        ScrollBar.vertical: ScrollBar {}
        property bool showsVote: false
        onMovementStarted: {
            showsVote = false
            screen.forceActiveFocus() // scrolling puts the keyboard away
        }
        onOriginYChanged: if (showsVote) positionViewAtBeginning()

        header: ColumnLayout {
            width: list.width
            spacing: 0

            // The vote.
            SectionTitle {
                objectName: "poll.voteHeader"
                visible: vm.hasPoll
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                text: vm.voteHeader
            }
            Label {
                objectName: "poll.closes"
                visible: vm.closesText !== ""
                Layout.fillWidth: true
                leftPadding: 20
                rightPadding: 16
                text: vm.countdown !== "" ? vm.closesText + " · " + vm.countdown : vm.closesText
                font.pixelSize: 13
                opacity: 0.75
                wrapMode: Text.Wrap
                // Read out when asked, not every second.
                Accessible.name: text
            }
            Label {
                objectName: "poll.winner"
                visible: vm.winnerName !== ""
                Layout.fillWidth: true
                leftPadding: 20
                rightPadding: 16
                topPadding: 4
                text: qsTr("Winning place: %1").arg(vm.winnerName)
                font.weight: Font.DemiBold
                color: Theme.accentText
                wrapMode: Text.Wrap
                Accessible.name: text
            }
            Repeater {
                model: vm.options
                delegate: ItemDelegate {
                    focusPolicy: Qt.StrongFocus
                    Accessible.onPressAction: if (enabled) clicked()
                    id: option
                    required property var model
                    objectName: "poll.option." + model.id
                    Layout.fillWidth: true
                    enabled: model.enabled
                    leftPadding: 16
                    rightPadding: 16
                    Accessible.role: Accessible.Button
                    Accessible.name: model.name
                    Accessible.selectable: true
                    Accessible.selected: model.voted
                    Accessible.description: (model.voted ? qsTr("Selected") : qsTr("Not selected"))
                                            + (model.voters !== "" ? ". " + qsTr("Voted: %1").arg(model.voters) : "")
                    onClicked: vm.vote(model.id)
                    contentItem: RowLayout {
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: option.model.name
                                font.weight: option.model.winner ? Font.DemiBold : Font.Normal
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: option.model.address
                                font.pixelSize: 12
                                opacity: 0.65
                                elide: Text.ElideRight
                            }
                            Label {
                                objectName: "poll.option.voters." + option.model.id
                                Layout.fillWidth: true
                                visible: option.model.voters !== ""
                                text: qsTr("Voted: %1").arg(option.model.voters)
                                font.pixelSize: 12
                                color: Theme.accentText
                                wrapMode: Text.Wrap
                            }
                        }
                        Label {
                            objectName: "poll.option.votes." + option.model.id
                            text: option.model.votes
                            font.weight: Font.DemiBold
                            Accessible.name: text
                        }
                        Icon {
                            symbol: option.model.voted ? "checkmark.circle.fill" : "circle"
                            size: 22
                            color: option.model.voted ? Theme.accentText : option.Material.hintTextColor
                            Accessible.ignored: true
                        }
                    }
                }
            }

            // Suggesting places.
            ColumnLayout {
                visible: vm.showsSuggest
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 6

                SectionTitle { text: qsTr("Suggest places") }
                ItemDelegate {
                    focusPolicy: Qt.StrongFocus
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "poll.choose-map"
                    Layout.fillWidth: true
                    text: qsTr("Choose on map")
                    icon.source: Theme.icon("map")
                    icon.color: Theme.accentText
                    enabled: vm.chooseMapEnabled
                    Accessible.name: text
                    onClicked: pickerSheet.present({
                        limit: 20,
                        selected: vm.selected,
                        confirmAction: function(ids, places) { vm.selected = ids }
                    })
                }
                TextField {
                    objectName: "poll.search"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Search by name, category, or address")
                    Accessible.name: qsTr("Search by name, category, or address")
                    Accessible.role: Accessible.EditableText
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    text: vm.searchText
                    onTextEdited: vm.searchText = text
                }
                Label {
                    objectName: "poll.result-count"
                    Layout.fillWidth: true
                    text: vm.resultCountText
                    font.pixelSize: 12
                    opacity: 0.65
                    Accessible.name: text
                }
                Label {
                    objectName: "poll.notice"
                    visible: !vm.canParticipate
                    Layout.fillWidth: true
                    text: qsTr("Only the organizer or accepted members can suggest places.")
                    font.pixelSize: 12
                    opacity: 0.65
                    wrapMode: Text.Wrap
                    Accessible.name: text
                }
                Label {
                    objectName: "poll.noPlaces"
                    visible: vm.showsNoPlaces
                    Layout.fillWidth: true
                    text: vm.noPlacesText
                    opacity: 0.65
                    wrapMode: Text.Wrap
                    Accessible.name: text
                }
            }
        }

        delegate: PlaceChoiceRow {
            required property var model
            width: ListView.view.width
            identifierPrefix: "poll.suggest."
            placeId: model.id
            name: model.name
            address: model.address
            chosen: model.chosen
            enabled: vm.suggestEnabled
            onClicked: vm.toggle(placeId)
        }

        footer: ColumnLayout {
            width: list.width
            Button {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "poll.load-more"
                visible: vm.showsSuggest && vm.canLoadMore
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: qsTr("Load more")
                Accessible.name: text
                onClicked: vm.loadMore()
            }
            Item { Layout.preferredHeight: 16 }
        }
    }

    footer: Pane {
        visible: vm.available && vm.showsSuggest
        padding: 12
        Material.elevation: 4
        ColumnLayout {
            anchors.fill: parent
            spacing: 4
            Label {
                objectName: "poll.selected-count"
                visible: vm.selected.length > 0
                Layout.alignment: Qt.AlignHCenter
                text: vm.selectedCountText
                font.pixelSize: 12
                opacity: 0.65
                Accessible.name: text
            }
            PrimaryButton {
                objectName: "poll.add"
                title: qsTr("Add to poll")
                busy: vm.busy
                enabled: vm.addEnabled
                onClicked: vm.add()
            }
        }
    }

    Sheet {
        id: pickerSheet
        page: Component { MeetingPlacePickerView {} }
    }
}
