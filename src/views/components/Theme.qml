pragma Singleton
import QtQuick

// The app's colours. The gradient runs from the top-leading to the bottom-trailing corner.
QtObject {
    readonly property color accent: Qt.rgba(0.31, 0.27, 0.90, 1)
    readonly property color purple: Qt.rgba(0.49, 0.23, 0.93, 1)
    readonly property color coral: Qt.rgba(1.0, 0.48, 0.36, 1)

    // The platform's named colours the maps use (pins, markers, the position dot). `purple`
    // above is the app's own; the platform's is platformPurple.
    readonly property color teal: Qt.rgba(0.19, 0.69, 0.78, 1)
    readonly property color indigo: Qt.rgba(0.35, 0.34, 0.84, 1)
    readonly property color platformPurple: Qt.rgba(0.69, 0.32, 0.87, 1)
    readonly property color green: Qt.rgba(0.20, 0.78, 0.35, 1)
    readonly property color blue: Qt.rgba(0.0, 0.48, 1.0, 1)

    function icon(symbol) {
        return Qt.resolvedUrl("../icons/" + symbol + ".svg")
    }
}
