import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// One meeting as the latest snapshot has it: summary, joining, the invitation, what members
// do together, and who is coming.
Page {
    id: screen
    objectName: "meeting"
    title: qsTr("Meet details")

    property alias meetingID: vm.meetingID

    MeetingDetailViewModel {
        id: vm
        store: Store
        language: InterfacePreferences.language
        onShared: copiedNotice.show()
    }

    RefreshShortcut {
        page: screen
        screenModel: vm
    }

    header: ScreenHeader {
        page: screen
        screenName: "meeting"
        title: qsTr("Meet details")

        RefreshButton {
            screenModel: vm
            screenName: "meeting"
        }
    }

    EmptyCard {
        objectName: "meeting.unavailable"
        visible: !vm.available
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        title: qsTr("Meeting unavailable")
        detail: qsTr("Refresh to load the latest data.")
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        visible: vm.available

        ColumnLayout {
            width: scroller.availableWidth - 32
            x: 16
            spacing: 6

            // Summary.
            Label {
                objectName: "meeting.emoji"
                Layout.topMargin: 12
                text: vm.emoji
                font.pixelSize: 54
                font.family: Theme.emojiFamily
                Accessible.name: text
            }
            Label {
                objectName: "meeting.title"
                Layout.fillWidth: true
                text: vm.title
                font.pixelSize: 26
                font.bold: true
                wrapMode: Text.Wrap
                Accessible.name: text
            }
            Label {
                objectName: "meeting.description"
                Layout.fillWidth: true
                visible: vm.hasDescription
                text: vm.description
                wrapMode: Text.Wrap
                Accessible.name: text
            }
            RowLayout {
                spacing: 8
                Icon { symbol: "calendar"; size: 18; color: Theme.accentText; Layout.alignment: Qt.AlignTop; Accessible.ignored: true }
                Label {
                    objectName: "meeting.date"
                    Layout.fillWidth: true
                    text: vm.dateLine
                    wrapMode: Text.Wrap
                    Accessible.name: text
                }
            }
            Label {
                readonly property string there: vm.available && InterfacePreferences.deviceTimes
                                                ? vm.deviceDateLine(InterfacePreferences.language)
                                                : ""
                objectName: "meeting.deviceTime"
                Layout.fillWidth: true
                Layout.leftMargin: 26
                visible: there !== ""
                text: qsTr("Your time: %1").arg(there)
                font.pixelSize: 13
                opacity: 0.65
                wrapMode: Text.Wrap
                Accessible.name: text
            }
            Label {
                objectName: "meeting.organiser"
                Layout.fillWidth: true
                text: qsTr("Organised by %1").arg(vm.organiserName)
                wrapMode: Text.Wrap
                Accessible.name: text
            }
            Label {
                objectName: "meeting.seats"
                Layout.fillWidth: true
                visible: vm.hasSeats
                text: vm.seatsLeft > 0 ? qsTr("%n seat(s) left", "", vm.seatsLeft)
                                       : qsTr("Full: no seats left")
                color: vm.seatsLeft > 0 ? palette.windowText : Theme.danger
                wrapMode: Text.Wrap
                Accessible.name: text
            }
            Label {
                objectName: "meeting.typeStatus"
                Layout.fillWidth: true
                text: vm.available ? qsTranslate("RecordValue", vm.typeTitle) + " · "
                                     + qsTranslate("RecordValue", vm.statusTitle) : ""
                opacity: 0.65
                Accessible.name: text
            }
            RowLayout {
                visible: vm.hasVenueName
                spacing: 8
                Icon { symbol: "mappin.and.ellipse"; size: 18; color: Theme.accentText; Layout.alignment: Qt.AlignTop; Accessible.ignored: true }
                Label {
                    objectName: "meeting.venueName"
                    Layout.fillWidth: true
                    text: vm.venueName
                    wrapMode: Text.Wrap
                    Accessible.name: text
                }
            }
            Label {
                objectName: "meeting.venueAddress"
                Layout.fillWidth: true
                visible: vm.hasVenueAddress
                text: vm.venueAddress
                opacity: 0.65
                wrapMode: Text.Wrap
                Accessible.name: text
            }

            // Join.
            PrimaryButton {
                objectName: "meeting.join"
                Layout.topMargin: 12
                visible: vm.showJoin
                title: qsTr("Join event")
                busy: vm.busy
                enabled: vm.joinEnabled && !vm.busy
                // The reason travels with the button, for those who cannot see the note.
                Accessible.description: vm.joinNote
                onClicked: vm.join()
            }
            Label {
                objectName: "meeting.joinNote"
                Layout.fillWidth: true
                visible: vm.joinNote !== ""
                text: vm.joinNote
                color: Theme.danger
                wrapMode: Text.Wrap
                Accessible.name: text
            }

            // What the organiser or a member may still change.
            Flow {
                objectName: "meeting.manage"
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8
                visible: vm.canEdit || vm.canCancel || vm.canLeave || vm.canChangeAnswer
                enabled: !vm.busy
                Button {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "meeting.edit"
                    visible: vm.canEdit
                    text: qsTr("Edit")
                    Accessible.name: qsTr("Edit the meet")
                    onClicked: editSheet.beginEdit(vm.meetingID)
                }
                Button {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "meeting.changeAnswer"
                    visible: vm.canChangeAnswer
                    text: vm.hasAccepted ? qsTr("Can't go after all") : qsTr("I'll come after all")
                    Accessible.name: text
                    onClicked: vm.changeAnswer()
                }
                Button {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "meeting.leave"
                    visible: vm.canLeave
                    text: qsTr("Leave event")
                    flat: true
                    Material.foreground: Theme.danger
                    Accessible.name: text
                    onClicked: vm.leave()
                }
                Button {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "meeting.cancelMeeting"
                    visible: vm.canCancel
                    text: qsTr("Cancel meet")
                    flat: true
                    Material.foreground: Theme.danger
                    Accessible.name: text
                    onClicked: cancelConfirm.open()
                }
            }

            // Invitation.
            SectionTitle {
                visible: vm.showInvitation
                text: qsTr("Your invitation")
            }
            RowLayout {
                objectName: "meeting.invitation"
                visible: vm.showInvitation
                enabled: !vm.busy
                Layout.fillWidth: true
                spacing: 12
                Button {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "meeting.accept"
                    Layout.fillWidth: true
                    text: qsTr("Accept")
                    highlighted: true
                    // Filled with the accent under white text, in either scheme.
                    Material.accent: Theme.accent
                    Accessible.name: text
                    onClicked: vm.accept()
                }
                Button {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "meeting.decline"
                    Layout.fillWidth: true
                    text: qsTr("Decline")
                    // The red reads on the page itself, not on a grey button (under 4.5:1 in
                    // either scheme).
                    flat: true
                    Material.foreground: Theme.danger
                    Accessible.name: text
                    onClicked: vm.decline()
                }
            }

            // Together.
            SectionTitle {
                visible: vm.showTogether
                text: qsTr("Together")
            }
            ItemDelegate {
                focusPolicy: Qt.StrongFocus
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "meeting.mapLink"
                visible: vm.showTogether
                Layout.fillWidth: true
                // A lone "&" in a control's text marks a keyboard mnemonic; "&&" shows the sign.
                text: Accessible.name.replace("&", "&&")
                icon.source: Theme.icon("map")
                icon.color: Theme.accentText
                Accessible.name: qsTr("Meeting map & location")
                onClicked: screen.StackView.view.push(
                               Screens.meetingMap,
                               { meetingID: vm.meetingID })
            }
            ItemDelegate {
                focusPolicy: Qt.StrongFocus
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "meeting.pollLink"
                visible: vm.showTogether && vm.pollOffered
                Layout.fillWidth: true
                text: qsTr("Choose a place · Poll")
                icon.source: Theme.icon("chart.bar.xaxis")
                icon.color: Theme.accentText
                Accessible.name: text
                onClicked: screen.StackView.view.push(
                               Screens.poll,
                               { meetingID: vm.meetingID })
            }
            ItemDelegate {
                focusPolicy: Qt.StrongFocus
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "meeting.share"
                visible: vm.showTogether
                Layout.fillWidth: true
                text: qsTr("Share the plan")
                icon.source: Theme.icon("square.and.arrow.up")
                icon.color: Theme.accentText
                Accessible.name: text
                onClicked: vm.share()
            }
            Label {
                id: copiedNotice
                objectName: "meeting.shareCopied"
                visible: false
                leftPadding: 16
                text: qsTr("Copied to clipboard")
                color: Theme.accentText
                font.pixelSize: 13
                Accessible.name: text
                Accessible.role: Accessible.StaticText

                function show() {
                    visible = true
                    hideTimer.restart()
                }
                Timer {
                    id: hideTimer
                    interval: 2500
                    onTriggered: copiedNotice.visible = false
                }
            }

            AddToCalendar {
                Layout.fillWidth: true
                store: Store
                meetingID: vm.meetingID
            }

            // Members.
            SectionTitle {
                objectName: "meeting.membersHeader"
                text: qsTr("Members (") + vm.acceptedCount + ")"
            }
            Repeater {
                model: vm.members
                delegate: RowLayout {
                    required property var model
                    objectName: "meeting.member." + model.id
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Layout.bottomMargin: 4
                    spacing: 8
                    Accessible.name: model.name
                    Label {
                        Layout.fillWidth: true
                        text: parent.model.name
                        elide: Text.ElideRight
                    }
                    Label {
                        text: qsTranslate("RecordValue", parent.model.statusTitle)
                        font.pixelSize: 12
                        opacity: 0.65
                    }
                }
            }
            Item { Layout.preferredHeight: 24 }
        }
    }

    CreateMeetingSheet {
        id: editSheet
    }

    Dialog {
        id: cancelConfirm
        objectName: "meeting.cancelConfirm"
        anchors.centerIn: Overlay.overlay
        width: Math.min(screen.width - 32, 360)
        modal: true
        focus: true
        title: qsTr("Cancel this meet?")
        Label {
            anchors.left: parent.left
            anchors.right: parent.right
            text: qsTr("Everyone invited is told that it will not take place. This cannot be undone.")
            wrapMode: Text.Wrap
            Accessible.name: text
        }
        footer: DialogButtonBox {
            Button {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "meeting.cancelConfirm.keep"
                text: qsTr("Keep it")
                Accessible.name: text
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "meeting.cancelConfirm.confirm"
                text: qsTr("Cancel meet")
                flat: true
                Material.foreground: Theme.danger
                Accessible.name: text
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: vm.cancelMeeting()
    }
}
