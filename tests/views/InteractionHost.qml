import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Rondevo

// One screen on a navigation stack in a window of the smallest size, as a tab holds it.
ApplicationWindow {
    id: host

    property url screen
    property var screenProperties: ({})
    // Whether the screen is pushed over another, as one reached from a tab's first screen is
    // (its top bar then shows "back").
    property bool pushed: false
    // The scheme, and the colours the app's window hands to every control.
    property bool dark: false
    Material.theme: dark ? Material.Dark : Material.Light
    Material.accent: Theme.accentText
    Material.primary: Theme.accent
    Binding { target: Theme; property: "dark"; value: host.dark }

    width: 360
    height: 720
    visible: true
    font.capitalization: Font.MixedCase

    KeyboardFocusRing {
        objectName: "host.focusRing"
        window: host
    }

    StackView {
        id: stack
        objectName: "host.stack"
        anchors.fill: parent
    }
    Component.onCompleted: {
        if (pushed)
            stack.push(Qt.createQmlObject("import QtQuick; Item {}", stack))
        stack.push(screen, screenProperties)
    }
}
