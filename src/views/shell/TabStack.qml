import QtQuick
import QtQuick.Controls

// One tab's own navigation stack: screens pushed in a tab stay when the user switches tabs.
StackView {
    id: stack

    property Component rootScreen

    Component.onCompleted: push(rootScreen)
}
