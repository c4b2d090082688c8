import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material
import QtQuick.Controls.impl as Impl

// A symbol from the app's icon set, tinted with one colour.
Impl.IconImage {
    property string symbol
    property real size: 20

    source: symbol ? Theme.icon(symbol) : ""
    sourceSize: Qt.size(size, size)
    width: size
    height: size
    // An image's implicit size is its picture's; layouts take these instead.
    Layout.preferredWidth: size
    Layout.preferredHeight: size
    fillMode: Image.PreserveAspectFit
    // Untinted, the symbols are black, which vanishes on a dark page.
    color: Material.foreground
}
