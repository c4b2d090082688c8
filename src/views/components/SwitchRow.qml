import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A switch with its label on one row, the label wrapping onto more lines instead of being cut
// short when the window is narrow (a long Vietnamese label at the smallest window).
SwitchDelegate {
    focusPolicy: Qt.StrongFocus
    Accessible.onPressAction: if (enabled) { toggle(); toggled() }
    id: row
    Accessible.name: text
    contentItem: Label {
        text: row.text
        font: row.font
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
        color: row.enabled ? row.Material.foreground : row.Material.hintTextColor
    }
}
