import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// A squad's conversation: messages, photo links and bills, the composer bar, the members,
// and a reload every 5 seconds while the screen is shown and the app is in the foreground.
Page {
    id: screen
    objectName: "chat"
    title: vm.title

    property alias squadID: vm.squadID

    SquadDetailViewModel {
        id: vm
        store: Store
        language: InterfacePreferences.language
        // Only while on screen: on top of its stack (a composer pushed over it pauses it) and
        // in the tab being shown.
        active: screen.visible && screen.StackView.status === StackView.Active
        onJumpToNewest: animated => list.showNewest(animated)
        // The model follows new messages only while the newest is in view.
        atNewest: list.followsNewest
    }
    // What the user reads here needs no desktop notice.
    Binding {
        target: DesktopNews
        property: "squadOnScreen"
        value: vm.squadID
        when: vm.active
    }

    header: ScreenHeader {
        page: screen
        screenName: "chat"
        // The model's title is the emoji, a blank and the name.
        readonly property int nameStart: vm.title.indexOf(" ")
        emoji: vm.title.substring(0, Math.max(0, nameStart))
        title: vm.title.substring(nameStart + 1)

        ToolButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "chat.balances"
            icon.source: Theme.icon("creditcard")
            Accessible.name: qsTr("Balances")
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: qsTr("Balances")
            onClicked: screen.StackView.view.push(Screens.balances, { squadID: vm.squadID })
        }
        ToolButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "chat.members"
            icon.source: Theme.icon("person.3")
            Accessible.name: qsTr("Squad members")
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: qsTr("Squad members")
            onClicked: membersDialog.open()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

        ListView {
            id: list
            objectName: "chat.list"
            anchors.fill: parent
            clip: true
            spacing: 16
            topMargin: 16
            bottomMargin: 16
            // Rows are made as they scroll into view.
            model: vm.messages
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
                onPressedChanged: if (!pressed) list.followsNewest = list.showsLastRow()
            }

            // Rows grow after they are made (a photo arrives after its row is shown), so a list
            // that was showing the newest message keeps showing it until the reader scrolls away.
            property bool followsNewest: true
            onMovementStarted: followsNewest = false
            onMovementEnded: followsNewest = showsLastRow()
            onContentHeightChanged: if (followsNewest) Qt.callLater(keepNewestInView)

            // The last row's bottom is in view (the bottom margin may be scrolled off).
            function showsLastRow() {
                return contentY + height >= originY + contentHeight - 1
            }

            function keepNewestInView() {
                if (followsNewest && count > 0 && !scrollAnimation.running)
                    positionViewAtEnd()
            }

            // Brings a message into view (a reply's original) and leaves the newest behind.
            function showMessage(id) {
                const index = vm.indexOf(id)
                if (index < 0)
                    return
                scrollAnimation.stop()
                followsNewest = false
                positionViewAtIndex(index, ListView.Center)
                const shown = itemAtIndex(index)
                if (shown)
                    shown.forceActiveFocus(Qt.OtherFocusReason)
            }

            function showNewest(animated) {
                if (count === 0)
                    return
                followsNewest = true
                if (animated) {
                    scrollAnimation.from = contentY
                    positionViewAtEnd()
                    scrollAnimation.to = contentY
                    contentY = scrollAnimation.from
                    scrollAnimation.restart()
                } else {
                    positionViewAtEnd()
                }
            }

            NumberAnimation {
                id: scrollAnimation
                target: list
                property: "contentY"
                duration: 250
                easing.type: Easing.InOutQuad
                // A row that grew while the list was scrolling moved the end.
                onFinished: list.keepNewestInView()
            }

            header: Item {
                width: list.width
                height: vm.isEmpty ? emptyCard.implicitHeight : 0
                EmptyCard {
                    id: emptyCard
                    objectName: "chat.empty"
                    visible: vm.isEmpty
                    x: 16
                    width: parent.width - 32
                    title: qsTr("Start the conversation")
                    detail: qsTr("Share a message, a photo link or a bill.")
                    icon: "bubble.left.and.bubble.right"
                }
            }

            // A day's first message has the day above it, in the interface language.
            section.property: "day"
            section.criteria: ViewSection.FullString
            section.delegate: Item {
                required property string section
                width: ListView.view.width
                height: section === "" ? 0 : dayLabel.implicitHeight + 16
                visible: section !== ""
                Label {
                    id: dayLabel
                    objectName: "chat.day." + parent.section
                    anchors.centerIn: parent
                    text: parent.section
                    font.pixelSize: 12
                    font.bold: true
                    opacity: 0.7
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 3
                    bottomPadding: 3
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    background: Rectangle {
                        radius: height / 2
                        color: Qt.rgba(0.5, 0.5, 0.5, 0.12)
                    }
                }
            }

            delegate: MessageRow {
                required property var model
                x: 16
                width: ListView.view.width - 32
                message: model
                viewModel: vm
                onSettleRequested: id => screen.StackView.view.push(
                                       Screens.settleUp,
                                       { settlement: vm.settlement(id), messageID: id, viewModel: vm })
                onQuoteActivated: id => list.showMessage(id)
                onReplyRequested: id => { vm.startReply(id); messageField.forceActiveFocus() }
                onEditRequested: id => { vm.startEdit(id); messageField.forceActiveFocus() }
                onDeleteRequested: id => { deleteDialog.messageID = id; deleteDialog.open() }
            }
        }

        // Up in the history: back down to the newest, with what arrived meanwhile.
        RoundButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "chat.jumpToNewest"
            visible: !list.followsNewest && list.count > 0
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
            background: Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: height / 2
                color: Theme.accent
            }
            leftPadding: vm.newBelow > 0 ? 14 : padding
            rightPadding: vm.newBelow > 0 ? 14 : padding
            // A chevron turned to point down, and the count when something arrived.
            contentItem: Row {
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "chevron.right"
                    rotation: 90
                    size: 14
                    color: Theme.textOnAccent
                    Accessible.ignored: true
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: vm.newBelow > 0
                    text: vm.newBelowText
                    color: Theme.textOnAccent
                    font.pixelSize: 13
                    font.bold: true
                }
            }
            Accessible.name: vm.newBelow > 0 ? qsTr("Jump to newest, %1").arg(vm.newBelowText)
                                             : qsTr("Jump to newest")
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: qsTr("Jump to newest")
            onClicked: vm.showNewest()
        }
        }

        // What the text being typed answers or replaces, with a way out.
        Pane {
            objectName: "chat.compose"
            Layout.fillWidth: true
            visible: vm.replyID !== "" || vm.editingID !== ""
            padding: 8
            leftPadding: 16
            Material.elevation: 0
            RowLayout {
                anchors.fill: parent
                spacing: 8
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: vm.editingID !== "" ? qsTr("Editing message")
                                                  : qsTr("Replying to %1").arg(vm.replyAuthor)
                        font.pixelSize: 12
                        font.bold: true
                        color: Theme.accentText
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: vm.editingID === ""
                        text: vm.replyExcerpt
                        font.pixelSize: 13
                        opacity: 0.75
                        elide: Text.ElideRight
                    }
                }
                ToolButton {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "chat.cancelCompose"
                    Accessible.name: vm.editingID !== "" ? qsTr("Cancel editing") : qsTr("Cancel reply")
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: Accessible.name
                    contentItem: Icon { symbol: "xmark"; size: 16; color: Material.foreground }
                    onClicked: vm.cancelCompose()
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Material.dividerColor
        }

        // The composer bar.
        Pane {
            Layout.fillWidth: true
            padding: 10
            Material.elevation: 0

            RowLayout {
                anchors.fill: parent
                spacing: 10

                ToolButton {
                    Accessible.onPressAction: if (enabled) clicked()
                    id: attachButton
                    objectName: "chat.attachments"
                    Layout.alignment: Qt.AlignBottom
                    Accessible.name: qsTr("Message attachments")
                    contentItem: Icon { symbol: "plus.circle.fill"; size: 26; color: Theme.accentText }
                    onClicked: attachMenu.open()

                    Menu {
                        id: attachMenu
                        y: -implicitHeight
                        MenuItem {
                            Accessible.onPressAction: if (enabled) clicked()
                            objectName: "chat.splitBill"
                            text: qsTr("Split a bill")
                            icon.source: Theme.icon("creditcard")
                            Accessible.name: text
                            onTriggered: screen.StackView.view.push(
                                             Screens.billComposer, { squadID: vm.squadID })
                        }
                        MenuItem {
                            Accessible.onPressAction: if (enabled) clicked()
                            objectName: "chat.sendImage"
                            text: qsTr("Send image link")
                            icon.source: Theme.icon("photo")
                            Accessible.name: text
                            onTriggered: imageDialog.open()
                        }
                    }
                }

                ScrollView {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBottom
                    // One to four lines, then it scrolls.
                    Layout.preferredHeight: Math.min(messageField.implicitHeight,
                                                     messageField.font.pixelSize * 1.4 * 4 + 20)
                    TextArea {
                        // Tab moves on to the next control, as in every other field, instead of typing a tab.
                        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        id: messageField
                        objectName: "chat.message"
                        placeholderText: qsTr("Message")
                        Accessible.name: qsTr("Message")
                        wrapMode: TextEdit.Wrap
                        text: vm.text
                        onTextChanged: if (text !== vm.text) vm.text = text
                        Keys.onEscapePressed: event => {
                            if (vm.replyID !== "" || vm.editingID !== "")
                                vm.cancelCompose()
                            else
                                event.accepted = false
                        }
                        Keys.onReturnPressed: event => {
                            // Enter sends; Shift+Enter starts a new line.
                            if (event.modifiers & Qt.ShiftModifier) {
                                event.accepted = false
                            } else if (vm.canSend) {
                                vm.send()
                            }
                        }
                    }
                }

                ToolButton {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "chat.send"
                    // A click sends and leaves the keyboard in the field for the next message;
                    // Tab still reaches the button.
                    focusPolicy: Qt.TabFocus
                    Layout.alignment: Qt.AlignBottom
                    enabled: vm.canSend
                    Accessible.name: vm.editingID !== "" ? qsTr("Save changes") : qsTr("Send message")
                    contentItem: Item {
                        implicitWidth: 28
                        implicitHeight: 28
                        BusyIndicator {
                            anchors.fill: parent
                            visible: vm.busy
                            running: vm.busy
                        }
                        Icon {
                            anchors.centerIn: parent
                            visible: !vm.busy
                            symbol: "arrow.up.circle.fill"
                            size: 28
                            color: Theme.accentText
                            opacity: vm.canSend ? 1 : 0.4
                        }
                    }
                    onClicked: vm.send()
                }
            }
        }
    }

    Dialog {
        id: imageDialog
        objectName: "chat.imageDialog"
        title: qsTr("Send image link")
        anchors.centerIn: Overlay.overlay
        width: Math.min(screen.width - 32, 360)
        modal: true

        ColumnLayout {
            anchors.fill: parent
            spacing: 8
            Label {
                Layout.fillWidth: true
                text: qsTr("Enter a publicly accessible HTTPS image URL.")
                wrapMode: Text.Wrap
            }
            TextField {
                objectName: "chat.imageURL"
                Layout.fillWidth: true
                placeholderText: qsTr("https://…")
                Accessible.name: qsTr("Send image link")
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                text: vm.imageURL
                onTextEdited: vm.imageURL = text
            }
        }

        footer: DialogButtonBox {
            Button {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "chat.imageCancel"
                text: qsTr("Cancel")
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "chat.imageSend"
                text: qsTr("Send")
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        // Cancel keeps the typed link for next time.
        onAccepted: vm.sendImage()
    }

    Dialog {
        id: deleteDialog
        objectName: "chat.deleteDialog"
        property string messageID
        title: qsTr("Delete message?")
        anchors.centerIn: Overlay.overlay
        width: Math.min(screen.width - 32, 360)
        modal: true

        Label {
            width: parent.width
            text: qsTr("Everyone in the squad will see that a message was deleted.")
            wrapMode: Text.Wrap
        }

        footer: DialogButtonBox {
            Button {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "chat.deleteCancel"
                text: qsTr("Cancel")
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "chat.deleteConfirm"
                text: qsTr("Delete")
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: deleteDialog.accept()
            }
        }
        onAccepted: vm.deleteMessage(messageID)
    }

    Dialog {
        id: membersDialog
        objectName: "chat.membersSheet"
        title: qsTr("Squad members")
        anchors.centerIn: Overlay.overlay
        width: Math.min(screen.width - 32, 360)
        height: Math.min(screen.height - 64, implicitHeight)
        modal: true

        ListView {
            anchors.fill: parent
            implicitHeight: contentHeight
            clip: true
            model: vm.members
            delegate: ItemDelegate {
                focusPolicy: Qt.StrongFocus
                Accessible.onPressAction: if (enabled) clicked()
                required property var model
                objectName: "chat.member." + model.id
                width: ListView.view.width
                text: model.name
                Accessible.name: model.name
            }
        }

        footer: DialogButtonBox {
            Button {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "chat.manageMembers"
                text: qsTr("Manage")
                Accessible.name: qsTr("Manage squad members")
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
                onClicked: {
                    membersDialog.close()
                    screen.StackView.view.push(Screens.squadMembers, {"squadID": vm.squadID})
                }
            }
            Button {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "chat.membersDone"
                text: qsTr("Done")
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
    }
}
