import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// A screen's top bar: back on a pushed screen, the title, then the screen's own actions.
ToolBar {
    id: bar

    property string title
    // Shown before the title in the colour emoji font; the title's own font would draw a
    // symbol such as ☕ as a flat glyph.
    property string emoji
    // The page this bar heads; its place in the tab's stack decides whether "back" shows.
    property Item page
    // The prefix of the identifiers, "home" for "home.back".
    property string screenName
    // Sheets close with their own "Cancel" instead of going back.
    property bool showsBack: true
    default property alias actions: trailing.data

    // The bar is the accent colour: its title, icons and text buttons are white on it.
    Material.foreground: Theme.textOnAccent

    // Escape and the desktop's "back" key (Alt+Left) leave a pushed screen, as its back button
    // does; an open menu or dialog takes Escape first.
    Shortcut {
        sequences: [StandardKey.Back, "Escape", "Alt+Left"]
        context: Qt.WindowShortcut
        enabled: back.visible && bar.page.visible && bar.page.StackView.status === StackView.Active
        onActivated: bar.page.StackView.view.pop()
        onActivatedAmbiguously: bar.page.StackView.view.pop()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ToolButton {
            Accessible.onPressAction: if (enabled) clicked()
            id: back
            objectName: bar.screenName + ".back"
            visible: bar.showsBack && bar.page !== null && bar.page.StackView.index > 0
            Accessible.name: qsTr("Back")
            contentItem: Icon {
                symbol: "chevron.right"
                mirror: true
                size: 20
                color: Theme.textOnAccent
            }
            onClicked: bar.page.StackView.view.pop()
        }
        Label {
            visible: bar.emoji !== ""
            leftPadding: 16
            text: bar.emoji
            font.pixelSize: 20
            font.family: Theme.emojiFamily
            Accessible.ignored: true
        }
        Label {
            Layout.fillWidth: true
            leftPadding: bar.emoji !== "" ? 8 : 16
            text: bar.title
            elide: Text.ElideRight
            font.pixelSize: 20
            font.bold: true
            color: Theme.textOnAccent
            Accessible.role: Accessible.Heading
            Accessible.name: bar.title
        }
        RowLayout {
            id: trailing
            spacing: 0
        }
    }
}
