import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Rondevo

// The profile tab: the signed-in user's name, picture, home location and switches, the
// interface's appearance and language, and sign-out. Edits stay on this screen until a save
// button sends them.
Page {
    id: screen
    objectName: "profile"
    title: qsTr("Profile")

    ProfileViewModel {
        id: vm
        store: Store
    }

    // Each time the tab comes back into view: a new user's values replace the fields, the
    // same user's unsaved typing stays.
    onVisibleChanged: if (visible) vm.syncProfileState()
    Component.onCompleted: vm.syncProfileState()

    RefreshShortcut {
        page: screen
        screenModel: vm
    }

    header: ScreenHeader {
        page: screen
        screenName: "profile"
        title: qsTr("Profile")

        RefreshButton {
            screenModel: vm
            screenName: "profile"
        }
    }

    FileDialog {
        id: photoDialog
        objectName: "profile.photoDialog"
        title: qsTr("Choose a photo")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("Images (*.jpg *.jpeg *.png *.webp *.heic *.gif *.bmp *.tif *.tiff)")]
        onAccepted: vm.updateAvatar(selectedFile)
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            id: form
            width: scroller.availableWidth - 32
            x: 16
            spacing: 8

            // Header: the picture (a button that picks a new one) and who this is.
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 16
                spacing: 14

                AbstractButton {
                    Accessible.onPressAction: if (enabled) clicked()
                    id: avatarButton
                    objectName: "profile.avatar"
                    implicitWidth: 72
                    implicitHeight: 72
                    enabled: vm.hasUser
                    hoverEnabled: true
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Change photo")
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: qsTr("Change photo")
                    onClicked: photoDialog.open()
                    contentItem: AvatarView {
                        profile: vm.hasUser ? vm.person : null
                        size: 72
                        opacity: avatarButton.hovered ? 0.85 : 1
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "profile.title"
                        Layout.fillWidth: true
                        text: vm.hasUser ? vm.profileName : qsTr("My profile")
                        font.pixelSize: 22
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: vm.email !== ""
                        text: vm.email
                        font.pixelSize: 12
                        opacity: Theme.secondaryOpacity
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Click the avatar to change photo")
                        font.pixelSize: 11
                        color: Theme.accentText
                        wrapMode: Text.Wrap
                    }
                }
            }

            // Only while there is no profile to edit.
            ColumnLayout {
                Layout.fillWidth: true
                visible: !vm.hasUser
                spacing: 6
                RowLayout {
                    spacing: 8
                    BusyIndicator {
                        visible: vm.loading
                        running: visible
                        implicitWidth: 28
                        implicitHeight: 28
                    }
                    Label {
                        objectName: "profile.loadingText"
                        text: vm.loading ? qsTr("Loading profile…") : qsTr("Profile unavailable")
                    }
                }
                Button {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "profile.retry"
                    text: qsTr("Retry")
                    Accessible.name: text
                    enabled: !vm.loading
                    onClicked: vm.retryLoadProfile()
                }
            }

            SectionTitle { text: qsTr("Personal information") }
            ColumnLayout {
                Layout.fillWidth: true
                enabled: vm.hasUser
                spacing: 4
                TextField {
                    objectName: "profile.name"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Full name")
                    Accessible.name: qsTr("Full name")
                    text: vm.name
                    onTextEdited: vm.name = text
                    onAccepted: focus = false
                }
                Button {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "profile.save"
                    text: qsTr("Save name")
                    Accessible.name: text
                    enabled: vm.canSaveName
                    onClicked: vm.saveName()
                }
            }

            SectionTitle { text: qsTr("Home location") }
            ColumnLayout {
                Layout.fillWidth: true
                enabled: vm.hasUser
                spacing: 4
                TextField {
                    objectName: "profile.address"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Address")
                    Accessible.name: qsTr("Address")
                    text: vm.address
                    onTextEdited: vm.address = text
                    onAccepted: if (vm.canFindAddress) vm.findAddress()
                }
                Button {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "profile.findAddress"
                    text: qsTr("Find address")
                    Accessible.name: text
                    icon.source: Theme.icon("magnifyingglass")
                    enabled: vm.canFindAddress
                    onClicked: vm.findAddress()
                }
                Repeater {
                    model: vm.addressMatches
                    // Stays enabled while busy: choosing a match sends nothing.
                    ItemDelegate {
                        focusPolicy: Qt.StrongFocus
                        Accessible.onPressAction: if (enabled) clicked()
                        objectName: "profile.address-result." + index
                        Layout.fillWidth: true
                        Accessible.name: model.name !== "" ? model.name : qsTr("Address")
                        onClicked: vm.selectMatch(index)
                        contentItem: ColumnLayout {
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: model.name !== "" ? model.name : qsTr("Address")
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: model.title !== ""
                                text: model.title
                                font.pixelSize: 12
                                opacity: Theme.secondaryOpacity
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
                GridLayout {
                    Layout.fillWidth: true
                    columns: 2
                    columnSpacing: 12
                    Label { text: qsTr("Latitude") }
                    TextField {
                        objectName: "profile.latitude"
                        Layout.fillWidth: true
                        placeholderText: qsTr("Latitude")
                        Accessible.name: qsTr("Latitude")
                        horizontalAlignment: TextInput.AlignRight
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: vm.latitude
                        onTextEdited: vm.latitude = text
                    }
                    Label { text: qsTr("Longitude") }
                    TextField {
                        objectName: "profile.longitude"
                        Layout.fillWidth: true
                        placeholderText: qsTr("Longitude")
                        Accessible.name: qsTr("Longitude")
                        horizontalAlignment: TextInput.AlignRight
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: vm.longitude
                        onTextEdited: vm.longitude = text
                    }
                }
                Label {
                    objectName: "profile.locationProblem"
                    Layout.fillWidth: true
                    visible: vm.locationProblem !== ""
                    text: vm.locationProblem
                    color: Theme.danger
                    wrapMode: Text.Wrap
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Button {
                        Accessible.onPressAction: if (enabled) clicked()
                        objectName: "profile.currentLocation"
                        text: qsTr("Use current location")
                        Accessible.name: text
                        icon.source: Theme.icon("location")
                        enabled: !vm.busy
                        onClicked: vm.currentLocation()
                    }
                    Button {
                        Accessible.onPressAction: if (enabled) clicked()
                        objectName: "profile.saveLocation"
                        text: qsTr("Save location")
                        Accessible.name: text
                        enabled: vm.canSaveLocation
                        onClicked: vm.saveLocation()
                    }
                }
            }

            SectionTitle { text: qsTr("Privacy & notifications") }
            ColumnLayout {
                Layout.fillWidth: true
                enabled: vm.hasUser
                spacing: 0
                SwitchRow {
                    objectName: "profile.shareMyLocation"
                    Layout.fillWidth: true
                    text: qsTr("Share home location with friends")
                    checked: vm.shareMyLocation
                    onToggled: vm.shareMyLocation = checked
                }
                SwitchRow {
                    objectName: "profile.meetingInvites"
                    Layout.fillWidth: true
                    text: qsTr("Meeting invites")
                    checked: vm.meetingInvites
                    onToggled: vm.meetingInvites = checked
                }
                SwitchRow {
                    objectName: "profile.pollReminders"
                    Layout.fillWidth: true
                    text: qsTr("Poll reminders")
                    checked: vm.pollReminders
                    onToggled: vm.pollReminders = checked
                }
                SwitchRow {
                    objectName: "profile.privateAccount"
                    Layout.fillWidth: true
                    text: qsTr("Private account")
                    checked: vm.privateAccount
                    onToggled: vm.privateAccount = checked
                }
                Button {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "profile.saveSettings"
                    text: qsTr("Save preferences")
                    Accessible.name: text
                    enabled: !vm.busy
                    onClicked: vm.saveSettings()
                }
                Button {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "profile.enableReminders"
                    Layout.fillWidth: true
                    text: qsTr("Enable desktop meeting reminders")
                    Accessible.name: text
                    icon.source: Theme.icon("bell")
                    enabled: !vm.busy
                    onClicked: vm.enableReminders()
                }
                Button {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "profile.disableReminders"
                    Layout.fillWidth: true
                    visible: vm.nativeReminders
                    text: qsTr("Disable desktop meeting reminders")
                    Accessible.name: text
                    flat: true
                    onClicked: vm.disableReminders()
                }
            }

            // Kept on this device, so they hold whoever is signed in.
            SectionTitle { text: qsTr("Desktop notifications") }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                // The same as the buttons above: turning it on asks the desktop first, and it
                // shows what the store holds, whatever the answer.
                SwitchRow {
                    objectName: "profile.desktop.reminders"
                    Layout.fillWidth: true
                    enabled: vm.hasUser && !vm.busy
                    text: qsTr("Meeting reminders")
                    checked: vm.nativeReminders
                    onToggled: {
                        if (checked)
                            vm.enableReminders()
                        else
                            vm.disableReminders()
                        checked = Qt.binding(() => vm.nativeReminders)
                    }
                }
                Repeater {
                    model: [
                        { key: "messages", label: qsTr("New messages") },
                        { key: "invitations", label: qsTr("Invitations") },
                        { key: "pollResults", label: qsTr("Poll results") },
                        { key: "arrivals", label: qsTr("Arrivals at the meeting place") }
                    ]
                    SwitchRow {
                        required property var modelData
                        objectName: "profile.desktop." + modelData.key
                        Layout.fillWidth: true
                        text: modelData.label
                        checked: DesktopNews[modelData.key]
                        onToggled: DesktopNews[modelData.key] = checked
                    }
                }
            }

            SectionTitle { text: qsTr("Appearance") }
            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 12
                Label { text: qsTr("Theme") }
                ComboBox {
                    id: theme
                    objectName: "profile.theme"
                    Layout.fillWidth: true
                    Accessible.name: qsTr("Theme")
                    textRole: "title"
                    valueRole: "value"
                    model: [
                        { value: "system", title: qsTr("System") },
                        { value: "light", title: qsTr("Light") },
                        { value: "dark", title: qsTr("Dark") }
                    ]
                    Component.onCompleted: currentIndex = indexOfValue(InterfacePreferences.appearance)
                    onActivated: InterfacePreferences.appearance = currentValue
                    // A language change gives the box a new model (the titles are translated),
                    // which puts it back on its first entry.
                    Connections {
                        target: InterfacePreferences
                        function onLanguageChanged() {
                            theme.currentIndex = theme.indexOfValue(InterfacePreferences.appearance)
                        }
                    }
                }
                Label { text: qsTr("Language") }
                ComboBox {
                    id: language
                    objectName: "profile.language"
                    Layout.fillWidth: true
                    Accessible.name: qsTr("Language")
                    textRole: "title"
                    valueRole: "value"
                    // Each language is named in itself, so it is never translated.
                    model: [
                        { value: "en", title: "English" },
                        { value: "vi", title: "Tiếng Việt" }
                    ]
                    Component.onCompleted: currentIndex = indexOfValue(InterfacePreferences.language)
                    onActivated: InterfacePreferences.language = currentValue
                }
                SwitchRow {
                    objectName: "profile.deviceTimes"
                    Layout.fillWidth: true
                    Layout.columnSpan: 2
                    text: qsTr("Also show times in this computer's time zone")
                    checked: InterfacePreferences.deviceTimes
                    onToggled: InterfacePreferences.deviceTimes = checked
                }
            }

            // Where squad-mates send their shares of a bill by VietQR code.
            Button {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "profile.bankAccount"
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: qsTr("Bank account for VietQR")
                icon.source: Theme.icon("qrcode")
                Accessible.name: text
                flat: true
                onClicked: screen.StackView.view.push(
                               Screens.bankAccount)
            }

            CalendarFeedRow {
                Layout.fillWidth: true
                store: Store
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 24
                Button {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "profile.logout"
                    Layout.fillWidth: true
                    text: qsTr("Sign Out")
                    Accessible.name: text
                    flat: true
                    Material.foreground: Theme.danger
                    onClicked: vm.signOut()
                }
                BusyIndicator {
                    visible: vm.busy
                    running: visible
                    implicitWidth: 28
                    implicitHeight: 28
                }
            }
        }
    }
}
