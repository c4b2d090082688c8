import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// One message of a conversation: author and time, then the bill, the photo or the text, then
// the reactions. Its actions run through the conversation's model, each message on its own
// busy flag.
Pane {
    id: row

    // A row of SquadDetailViewModel.messages.
    property var message
    property SquadDetailViewModel viewModel

    signal settleRequested(string id)
    // The reader asked for the message this one answers, or to act on this one.
    signal quoteActivated(string id)
    signal replyRequested(string id)
    signal editRequested(string id)
    signal deleteRequested(string id)

    // Reply, and for one's own text still within its window, edit and delete; from the
    // "…" button, a right click or the menu key while the row has the focus.
    function openActions() {
        actionsMenu.popup(actionsButton, 0, actionsButton.height)
    }

    objectName: "chat.message." + message.id
    padding: 16
    Accessible.role: Accessible.ListItem
    // A photo is read as one, not as the address it is loaded from.
    Accessible.name: message.author + ": " + (message.kind === "bill" ? message.billTitle
                                              : message.kind === "image" ? qsTr("Photo")
                                              : message.content)
                     + (message.edited ? " (" + qsTr("edited") + ")" : "")
    Keys.onMenuPressed: openActions()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            openActions()
            event.accepted = true
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: row.openActions()
    }

    background: Rectangle {
        radius: 18
        color: row.message.mine ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.07)
                                : (row.Material.theme === Material.Dark ? Qt.rgba(1, 1, 1, 0.06)
                                                                        : Qt.rgba(0, 0, 0, 0.04))
    }

    contentItem: ColumnLayout {
        spacing: 10

        // Header: author, time of day.
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: row.message.author
                font.pixelSize: 12
                font.bold: true
                color: Theme.accentText
                elide: Text.ElideRight
            }
            Label {
                objectName: "chat.edited." + row.message.id
                visible: row.message.edited === true
                text: qsTr("edited")
                font.pixelSize: 11
                font.italic: true
                opacity: 0.65
            }
            Label {
                visible: row.message.time !== ""
                text: row.message.time
                font.pixelSize: 11
                opacity: 0.65
            }
            ToolButton {
                Accessible.onPressAction: if (enabled) clicked()
                id: actionsButton
                objectName: "chat.actions." + row.message.id
                visible: row.message.deleted !== true
                implicitWidth: 28
                implicitHeight: 28
                padding: 4
                Accessible.name: qsTr("Message actions")
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: qsTr("Message actions")
                contentItem: Icon { symbol: "ellipsis"; size: 16; color: row.Material.foreground; opacity: 0.7 }
                onClicked: row.openActions()
                Menu {
                    id: actionsMenu
                    MenuItem {
                        Accessible.onPressAction: if (enabled) clicked()
                        objectName: "chat.reply." + row.message.id
                        text: qsTr("Reply")
                        Accessible.name: text
                        onTriggered: row.replyRequested(row.message.id)
                    }
                    MenuItem {
                        Accessible.onPressAction: if (enabled) clicked()
                        objectName: "chat.edit." + row.message.id
                        visible: row.message.canChange === true
                        height: visible ? implicitHeight : 0
                        text: qsTr("Edit")
                        Accessible.name: text
                        onTriggered: row.editRequested(row.message.id)
                    }
                    MenuItem {
                        Accessible.onPressAction: if (enabled) clicked()
                        objectName: "chat.delete." + row.message.id
                        visible: row.message.canChange === true
                        height: visible ? implicitHeight : 0
                        enabled: !row.message.busy
                        text: qsTr("Delete")
                        icon.source: Theme.icon("trash")
                        Accessible.name: text
                        onTriggered: row.deleteRequested(row.message.id)
                    }
                }
            }
        }

        // The message this one answers: its author and start; tapping it goes there.
        AbstractButton {
            Accessible.onPressAction: if (enabled) clicked()
            objectName: "chat.quote." + row.message.id
            Layout.fillWidth: true
            visible: (row.message.replyId || "") !== ""
            padding: 8
            leftPadding: 12
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Reply to %1: %2").arg(row.message.replyAuthor || "")
                                                     .arg(row.message.replyExcerpt || "")
            background: Rectangle {
                radius: 8
                color: Qt.rgba(0.5, 0.5, 0.5, 0.10)
                Rectangle {
                    width: 3
                    height: parent.height
                    radius: 1.5
                    color: Theme.accentText
                }
            }
            contentItem: ColumnLayout {
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: row.message.replyAuthor || ""
                    font.pixelSize: 12
                    font.bold: true
                    color: Theme.accentText
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    text: row.message.replyExcerpt || ""
                    font.pixelSize: 13
                    opacity: 0.75
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                }
            }
            onClicked: row.quoteActivated(row.message.replyId)
        }

        // What stays of a deleted message.
        Label {
            objectName: "chat.deleted." + row.message.id
            Layout.fillWidth: true
            visible: row.message.kind === "deleted"
            text: row.message.content
            font.pixelSize: 15
            font.italic: true
            opacity: 0.65
            wrapMode: Text.Wrap
        }

        // Bill.
        ColumnLayout {
            Layout.fillWidth: true
            visible: row.message.kind === "bill"
            spacing: 8

            RowLayout {
                spacing: 6
                Icon { symbol: "creditcard"; size: 18; color: row.Material.foreground; Accessible.ignored: true }
                Label {
                    Layout.fillWidth: true
                    text: row.message.billTitle || ""
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
            }
            Label {
                objectName: "chat.billTotal." + row.message.id
                text: row.message.billTotal || ""
                font.pixelSize: 20
                font.bold: true
            }
            Label {
                text: qsTr("Paid by ") + (row.message.billPaidBy || "")
                font.pixelSize: 12
                opacity: 0.65
            }
            Repeater {
                model: row.message.splits || []
                delegate: RowLayout {
                    required property var modelData
                    objectName: "chat.split." + row.message.id + "." + modelData.userId
                    Layout.fillWidth: true
                    spacing: 8
                    Accessible.name: modelData.name + " " + modelData.amount
                    Label {
                        Layout.fillWidth: true
                        text: modelData.name
                        elide: Text.ElideRight
                    }
                    Label { text: modelData.amount }
                    Icon {
                        symbol: modelData.paid ? "checkmark.circle.fill" : "clock"
                        size: 18
                        color: modelData.paid ? "#16a34a" : row.Material.foreground
                        opacity: modelData.paid ? 1 : 0.6
                        Accessible.name: modelData.paid ? qsTr("Paid") : qsTr("Not paid yet")
                    }
                }
            }
            // Hidden with its buttons: a Flow keeps the height of buttons that went.
            Flow {
                Layout.fillWidth: true
                visible: row.message.canMarkPaid === true || row.message.canSettle === true
                spacing: 4
                Button {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "chat.markPaid." + row.message.id
                    visible: row.message.canMarkPaid === true
                    enabled: !row.message.busy
                    flat: true
                    text: qsTr("Mark my share paid")
                    Accessible.name: text
                    Material.foreground: Theme.accentText
                    onClicked: row.viewModel.markPaid(row.message.id)
                }
                Button {
                    Accessible.onPressAction: if (enabled) clicked()
                    objectName: "chat.settle." + row.message.id
                    visible: row.message.canSettle === true
                    flat: true
                    text: qsTr("Pay by VietQR")
                    icon.source: Theme.icon("qrcode")
                    Accessible.name: text
                    Material.foreground: Theme.accentText
                    onClicked: row.settleRequested(row.message.id)
                }
            }
        }

        // Photo: loaded bounded, a spinner meanwhile, a placeholder when it fails.
        Item {
            Layout.fillWidth: true
            visible: row.message.kind === "image"
            implicitHeight: photo.status === RemoteImage.Ready ? photo.implicitHeight
                          : photo.status === RemoteImage.Error ? unavailable.implicitHeight : 120

            RemoteImage {
                id: photo
                objectName: "chat.photo." + row.message.id
                source: row.message.kind === "image" ? row.message.content : ""
                maxWidth: parent.width
                maxHeight: 240
                radius: 12
                width: implicitWidth
                height: implicitHeight
                visible: status === RemoteImage.Ready
                Accessible.role: Accessible.Graphic
                Accessible.name: qsTr("Photo")
            }
            BusyIndicator {
                anchors.centerIn: parent
                visible: photo.status === RemoteImage.Loading
                running: visible
            }
            RowLayout {
                id: unavailable
                objectName: "chat.photoUnavailable." + row.message.id
                visible: photo.status === RemoteImage.Error
                spacing: 6
                Icon { symbol: "photo"; size: 18; color: row.Material.foreground; opacity: 0.65; Accessible.ignored: true }
                Label { text: qsTr("Image unavailable"); opacity: 0.65 }
            }
        }

        // A payment recorded between two members; its content says who paid whom how much.
        RowLayout {
            Layout.fillWidth: true
            visible: row.message.kind === "settlement"
            spacing: 8
            Icon { symbol: "creditcard"; size: 18; color: row.Material.foreground; Accessible.ignored: true }
            Label {
                objectName: "chat.settlement." + row.message.id
                Layout.fillWidth: true
                text: row.message.kind === "settlement" ? row.message.content : ""
                wrapMode: Text.Wrap
                font.bold: true
            }
        }

        // Text, selectable.
        TextEdit {
            Layout.fillWidth: true
            visible: row.message.kind === "text"
            text: row.message.kind === "text" ? row.message.content : ""
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            color: row.Material.foreground
            selectionColor: Theme.accent
            selectedTextColor: "white"
            font.pixelSize: 15
            textFormat: TextEdit.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        // Reactions; a deleted message takes none.
        Flow {
            Layout.fillWidth: true
            visible: row.message.kind !== "deleted"
            spacing: 6
            enabled: !row.message.busy

            Repeater {
                model: row.message.reactions || []
                delegate: AbstractButton {
                    Accessible.onPressAction: if (enabled) clicked()
                    required property var modelData
                    objectName: "chat.reaction." + row.message.id + "." + modelData.emoji
                    padding: 6
                    leftPadding: 10
                    rightPadding: 10
                    Accessible.name: modelData.label
                    Accessible.role: Accessible.Button
                    // The emoji in the colour font, which the label's own font would not use.
                    contentItem: Row {
                        spacing: 4
                        Label {
                            text: modelData.emoji
                            font.pixelSize: 12
                            font.family: Theme.emojiFamily
                        }
                        Label { text: modelData.count; font.pixelSize: 12 }
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: modelData.mine ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
                                              : Qt.rgba(0.5, 0.5, 0.5, 0.08)
                    }
                    onClicked: row.viewModel.react(row.message.id, modelData.emoji)
                }
            }
            ToolButton {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "chat.react." + row.message.id
                implicitWidth: 32
                implicitHeight: 32
                padding: 4
                Accessible.name: qsTr("React to message")
                contentItem: Icon { symbol: "face.smiling"; size: 20; color: row.Material.foreground; opacity: 0.7 }
                onClicked: reactMenu.open()
                Menu {
                    id: reactMenu
                    Repeater {
                        model: row.viewModel ? row.viewModel.reactionChoices() : []
                        delegate: MenuItem {
                            Accessible.onPressAction: if (enabled) clicked()
                            required property string modelData
                            objectName: "chat.reactWith." + modelData
                            text: modelData
                            font.family: Theme.emojiFamily
                            font.pixelSize: 22
                            Accessible.name: modelData
                            onTriggered: row.viewModel.react(row.message.id, modelData)
                        }
                    }
                }
            }
        }
    }
}
