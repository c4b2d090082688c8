import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The header of a grouped section.
Label {
    Layout.fillWidth: true
    Layout.topMargin: 16
    leftPadding: 4
    font.pixelSize: 13
    font.weight: Font.DemiBold
    font.capitalization: Font.AllUppercase
    opacity: 0.6
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
