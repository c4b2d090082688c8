pragma Singleton
import QtQuick

// The app's colours. The gradient runs from the top-leading to the bottom-trailing corner.
QtObject {
    readonly property color accent: Qt.rgba(0.31, 0.27, 0.90, 1)
    readonly property color purple: Qt.rgba(0.49, 0.23, 0.93, 1)
    readonly property color coral: Qt.rgba(1.0, 0.48, 0.36, 1)

    function icon(symbol) {
        return Qt.resolvedUrl("../icons/" + symbol + ".svg")
    }
}
