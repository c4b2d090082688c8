import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T

// Where the keyboard is: a ring of two contrasting lines drawn over the control that Tab (or
// another key) reached, so that one of them stands out against any background, light or dark,
// the purple header included; and that control scrolled into view when it was out of sight.
// A click gives no ring: the pointer already shows where it is.
Item {
    id: ring

    required property Window window

    readonly property Item target: window.activeFocusItem
    // Text fields show their own focus line; controls say whether the keyboard moved there.
    readonly property bool byKeyboard: target !== null && target.visualFocus === true

    parent: byKeyboard ? target : null
    anchors.fill: parent
    z: 1000
    visible: byKeyboard
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        radius: 4
        border.width: 2
        border.color: Theme.dark ? "white" : "#141414"
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        color: "transparent"
        radius: 3
        border.width: 1
        border.color: Theme.dark ? "#141414" : "white"
    }

    // Return and Enter work a row or a link the keyboard reached, as Space does: the desktop's
    // way with a focused row (Qt's rows take Space only).
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: ring.byKeyboard && ring.target instanceof T.ItemDelegate && ring.target.enabled
        onActivated: {
            if (ring.target.checkable) {
                ring.target.toggle()
                ring.target.toggled()
            } else {
                ring.target.clicked()
            }
        }
    }

    onTargetChanged: if (byKeyboard) scrollIntoView(target)
    // Some controls learn that the keyboard brought them the focus only after they have it.
    onByKeyboardChanged: if (byKeyboard) scrollIntoView(target)

    function scrollIntoView(item) {
        for (let view = item.parent; view; view = view.parent) {
            if (view.contentY === undefined || view.flicking === undefined)
                continue
            // A row of tabs or chips scrolls sideways only: the page around it scrolls.
            if (view.contentHeight <= view.height + 0.5)
                continue
            const margin = 8
            const top = item.mapToItem(view.contentItem, 0, 0).y
            const bottom = top + item.height
            let y = view.contentY
            if (top - margin < y)
                y = top - margin
            else if (bottom + margin > y + view.height)
                y = bottom + margin - view.height
            const lowest = view.originY
            const highest = Math.max(lowest, view.originY + view.contentHeight - view.height)
            view.contentY = Math.min(highest, Math.max(lowest, y))
            return
        }
    }
}
