import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// "Create a meet": the plan (what and when, in Vietnam time), the venue, who is invited, and
// the create button. Shown in a sheet; "Cancel" closes it without a request.
Page {
    id: screen
    objectName: editedID ? "meeting.edit" : "meeting.create"
    title: editedID ? qsTr("Edit the meet") : qsTr("Create a meet")

    property var sheet
    // The meeting this form edits; empty for a new one.
    property string editedID
    signal created(string meetingId)
    signal saved()

    CreateMeetingViewModel {
        id: vm
        store: Store
        onCreated: meetingId => screen.created(meetingId)
        onSaved: screen.saved()
        Component.onCompleted: if (screen.editedID) editMeeting(screen.editedID)
        onDateChanged: {
            hourBox.value = vm.hour
            minuteBox.value = vm.minute
        }
    }

    header: ScreenHeader {
        page: screen
        screenName: screen.objectName
        title: screen.title
        showsBack: false

        ToolButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "meeting.cancel"
            text: qsTr("Cancel")
            Accessible.name: text
            onClicked: if (screen.sheet) screen.sheet.close()
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth - 32
            x: 16
            spacing: 8

            SectionTitle { text: qsTr("The plan") }
            TextField {
                objectName: "meeting.title"
                Layout.fillWidth: true
                placeholderText: qsTr("Meeting title")
                Accessible.name: qsTr("Meeting title")
                text: vm.title
                onTextEdited: vm.title = text
            }
            TextArea {
                // Tab moves on to the next control, as in every other field, instead of typing a tab.
                Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                objectName: "meeting.descriptionField"
                Layout.fillWidth: true
                // Three lines at first, growing to six, then scrolling.
                Layout.minimumHeight: Math.ceil(font.pixelSize * 1.4 * 3 + topPadding + bottomPadding)
                Layout.maximumHeight: Math.ceil(font.pixelSize * 1.4 * 6 + topPadding + bottomPadding)
                placeholderText: qsTr("Description")
                Accessible.name: qsTr("Description")
                wrapMode: TextEdit.Wrap
                text: vm.description
                onTextChanged: if (text !== vm.description) vm.description = text
            }
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Emoji")
                }
                ComboBox {
                    objectName: "meeting.emojiPicker"
                    Accessible.name: qsTr("Emoji")
                    model: vm.emojiChoices
                    currentIndex: vm.emojiChoices.indexOf(vm.emoji)
                    font.pixelSize: 20
                    onActivated: index => vm.emoji = vm.emojiChoices[index]
                }
            }

            // When: a Vietnam-time calendar and clock.
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: qsTr("When")
            }
            Label {
                objectName: "meeting.when"
                Layout.fillWidth: true
                text: vm.whenText
                font.weight: Font.DemiBold
                color: Theme.accentText
                wrapMode: Text.Wrap
                Accessible.name: qsTr("When") + ": " + text
            }
            MonthGrid {
                Layout.fillWidth: true
                form: vm
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Label {
                    text: qsTr("Time")
                }
                // Two steppers side by side fit the narrowest window only below their usual
                // width: they share what the row has, down to room for two digits.
                SpinBox {
                    id: hourBox
                    Layout.fillWidth: true
                    Layout.minimumWidth: 112
                    Layout.maximumWidth: 192
                    objectName: "meeting.hour"
                    from: 0
                    to: 23
                    editable: true
                    wrap: true
                    value: vm.hour
                    Accessible.name: qsTr("Hour")
                    textFromValue: (value, locale) => (value < 10 ? "0" : "") + value
                    valueFromText: (text, locale) => parseInt(text, 10)
                    onValueModified: vm.setTime(value, minuteBox.value)
                }
                Label { text: ":" }
                SpinBox {
                    id: minuteBox
                    Layout.fillWidth: true
                    Layout.minimumWidth: 112
                    Layout.maximumWidth: 192
                    objectName: "meeting.minute"
                    from: 0
                    to: 59
                    editable: true
                    wrap: true
                    value: vm.minute
                    Accessible.name: qsTr("Minute")
                    textFromValue: (value, locale) => (value < 10 ? "0" : "") + value
                    valueFromText: (text, locale) => parseInt(text, 10)
                    onValueModified: vm.setTime(hourBox.value, value)
                }
            }
            Label {
                objectName: "meeting.timezoneNote"
                Layout.fillWidth: true
                text: qsTr("Meeting times use Vietnam time (UTC+7).")
                font.pixelSize: 12
                opacity: 0.65
                wrapMode: Text.Wrap
                Accessible.name: text
            }
            TabBar {
                objectName: "meeting.visibility"
                // Who can see a meeting does not change once people were asked.
                visible: !vm.editing
                Layout.fillWidth: true
                Layout.topMargin: 4
                Accessible.name: qsTr("Visibility")
                currentIndex: vm.type === "public" ? 1 : 0
                TabButton {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "meeting.visibility.private"
                    text: qsTr("Private")
                    Accessible.name: text
                    onClicked: vm.type = "private"
                }
                TabButton {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "meeting.visibility.public"
                    text: qsTr("Public")
                    Accessible.name: text
                    onClicked: vm.type = "public"
                }
            }

            SectionTitle { text: qsTr("Venue") }
            ItemDelegate {
                focusPolicy: Qt.StrongFocus
                Accessible.onPressAction: if (enabled) clicked()
                id: chooseOnMap
                objectName: "meeting.choose-map"
                Layout.fillWidth: true
                visible: screen.pickerAvailable
                text: qsTr("Choose on map")
                icon.source: Theme.icon("map")
                icon.color: Theme.accentText
                Accessible.name: text
                onClicked: screen.choosePlace()
            }
            TextField {
                objectName: "meeting.venue"
                Layout.fillWidth: true
                placeholderText: qsTr("Venue name")
                Accessible.name: qsTr("Venue name")
                text: vm.venue
                onTextEdited: vm.venue = text
            }
            TextField {
                objectName: "meeting.address"
                Layout.fillWidth: true
                placeholderText: qsTr("Venue address")
                Accessible.name: qsTr("Venue address")
                text: vm.address
                onTextEdited: vm.address = text
            }
            RowLayout {
                Layout.fillWidth: true
                visible: vm.showsCapacity
                Label {
                    objectName: "meeting.capacityLabel"
                    Layout.fillWidth: true
                    text: qsTr("Capacity: ") + vm.capacity
                }
                SpinBox {
                    objectName: "meeting.capacity"
                    from: vm.minimumCapacity
                    to: vm.maximumCapacity
                    editable: true
                    value: vm.capacity
                    Accessible.name: qsTr("Capacity: ") + vm.capacity
                    onValueModified: vm.capacity = value
                }
            }

            MemberPicker {
                visible: !vm.editing
                Layout.fillWidth: true
                Layout.topMargin: 8
                store: Store
                selected: vm.members
                onSelectionEdited: ids => vm.members = ids
            }

            Label {
                objectName: "meeting.error"
                Layout.fillWidth: true
                Layout.topMargin: 8
                visible: vm.hasError
                text: vm.error
                color: Material.color(Material.Red)
                wrapMode: Text.Wrap
                Accessible.name: text
            }
            PrimaryButton {
                objectName: "meeting.submit"
                Layout.topMargin: 8
                title: vm.editing ? qsTr("Save changes") : qsTr("Create meeting")
                busy: vm.busy
                enabled: vm.canSubmit && !vm.busy
                onClicked: vm.submit()
            }
            Item { Layout.preferredHeight: 24 }
        }
    }

    // The venue from the catalogue: one place, which reopens the picker chosen.
    property bool pickerAvailable: true
    function choosePlace() {
        pickerSheet.present({
            limit: 1,
            selected: vm.selectedPlaces,
            confirmAction: function(ids, places) {
                vm.selectedPlaces = ids
                vm.placesChosen(places)
            }
        })
    }
    Sheet {
        id: pickerSheet
        z: 1
        over: screen.sheet || null
        page: Component { MeetingPlacePickerView {} }
    }
}
