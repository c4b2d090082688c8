import QtQuick
import QtQuick.Controls

// F5 and Ctrl+R reload the screen on top of the visible tab, and only that one.
Shortcut {
    property Item page
    property var screenModel

    sequences: [StandardKey.Refresh, "Ctrl+R", "F5"]
    context: Qt.WindowShortcut
    enabled: page !== null && page.visible && screenModel !== null
             && (page.StackView.view === null || page.StackView.status === StackView.Active)
    // The platform's Refresh key may be one of the others: the same key twice is ambiguous.
    onActivated: screenModel.refresh()
    onActivatedAmbiguously: screenModel.refresh()
}
