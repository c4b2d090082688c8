import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A sheet over the whole window, as a phone presents one: modal (nothing behind it reacts
// while it is open), with a navigation stack of its own. present() shows a fresh `page`, so
// every opening starts from the page's initial state; closing discards it. The page receives
// the sheet as its `sheet` property and closes it when done. Escape closes it like "Cancel".
Popup {
    id: sheet

    property Component page
    readonly property Item currentPage: stack.currentItem
    readonly property int topGap: 24
    // The sheet this one opens over, if any. While this one is open, that one gives up its
    // modality: this one's already keeps everything below from reacting, and with two modal
    // popups open the toolkit delivers no wheel to the upper one's lists.
    property var over: null
    property bool covered: false

    function present(properties) {
        const values = properties || {}
        values.sheet = sheet
        stack.clear(StackView.Immediate)
        stack.push(page, values, StackView.Immediate)
        open()
    }

    parent: Overlay.overlay
    modal: !covered
    focus: true
    closePolicy: Popup.CloseOnEscape
    x: 0
    y: topGap
    width: parent ? parent.width : 0
    height: parent ? parent.height - topGap : 0
    padding: 0
    Material.elevation: 12

    background: Rectangle {
        color: sheet.Material.backgroundColor
        radius: 12
        // Square bottom corners: the sheet runs off the window's edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    enter: Transition {
        NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 800; to: sheet.topGap; duration: 220; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "y"; to: sheet.parent ? sheet.parent.height : 800; duration: 180; easing.type: Easing.InCubic }
    }

    contentItem: StackView {
        id: stack
        clip: true
    }

    onAboutToShow: if (over) over.covered = true
    onAboutToHide: if (over) over.covered = false
    onClosed: stack.clear(StackView.Immediate)
}
