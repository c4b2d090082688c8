import QtQuick
import QtQuick.Controls
import Rondevo

// One screen on a navigation stack in a window of the smallest size, as a tab holds it.
ApplicationWindow {
    property url screen
    property var screenProperties: ({})

    width: 360
    height: 720
    visible: true
    font.capitalization: Font.MixedCase

    StackView {
        id: stack
        objectName: "host.stack"
        anchors.fill: parent
    }
    Component.onCompleted: stack.push(screen, screenProperties)
}
