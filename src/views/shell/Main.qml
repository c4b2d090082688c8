import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// The one window: loading, sign-in or the tabs, the error alert and the sign-out confirmation.
ApplicationWindow {
    id: window

    width: 430
    height: 880
    minimumWidth: 360
    minimumHeight: 560
    visible: true
    title: "Rondevo"
    // Button texts are shown as written, never in capitals.
    font.capitalization: Font.MixedCase

    // Controls draw their accent (selected tab, links, focus lines) as text on the page.
    Material.accent: Theme.accentText
    Material.primary: Theme.accent
    Material.theme: InterfacePreferences.shownScheme === InterfacePreferences.Dark ? Material.Dark
                  : InterfacePreferences.shownScheme === InterfacePreferences.Light ? Material.Light
                  : Material.System

    Binding {
        target: Theme
        property: "dark"
        value: window.Material.theme === Material.Dark
    }

    RootViewModel {
        id: root
        store: Store
    }

    // On a desktop the app is in the foreground while its window can be seen: clicking into
    // another program takes the focus away, not the window.
    readonly property bool inForeground: visible && visibility !== Window.Minimized
                                         && visibility !== Window.Hidden
    onInForegroundChanged: root.setActive(inForeground)
    Component.onCompleted: {
        root.setActive(inForeground)
        root.start()
    }

    KeyboardFocusRing {
        window: window
    }

    // The desktop's own keys for ending the app and closing its window.
    Shortcut {
        objectName: "root.quit"
        sequences: [StandardKey.Quit, "Ctrl+Q"]
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
        onActivatedAmbiguously: Qt.quit()
    }
    Shortcut {
        objectName: "root.closeWindow"
        sequences: [StandardKey.Close, "Ctrl+W"]
        onActivated: window.close()
        onActivatedAmbiguously: window.close()
    }

    Loader {
        id: content
        anchors.fill: parent
        objectName: "root.content"
        sourceComponent: root.content === RootViewModel.Loading ? loading
                       : root.content === RootViewModel.Tabs ? tabs : signIn
    }
    Component { id: loading; LoadingView {} }
    Component { id: signIn; AuthView {} }
    Component { id: tabs; MainTabs {} }

    Dialog {
        id: alert
        objectName: "root.alert"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        modal: true
        title: "Rondevo"
        visible: root.alertVisible
        closePolicy: Popup.CloseOnEscape
        // The keyboard is the alert's while it shows: Enter answers "OK", as Escape dismisses.
        focus: true
        Label {
            width: parent.width
            objectName: "root.alert.message"
            // Messages the app words itself have translations; the server's pass as they are.
            text: qsTranslate("Messages", root.alertMessage)
            wrapMode: Text.Wrap
            focus: true
            Keys.onReturnPressed: alert.accept()
            Keys.onEnterPressed: alert.accept()
        }
        footer: DialogButtonBox {
            Button {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "root.alert.ok"
                text: qsTr("OK")
                Accessible.name: text
                // Reached by Tab, the button answers Enter as the message does.
                Keys.onReturnPressed: alert.accept()
                Keys.onEnterPressed: alert.accept()
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        // However the alert goes away, the error is cleared.
        onClosed: root.dismissAlert()
    }

    Dialog {
        id: confirmation
        objectName: "root.signout"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        modal: true
        title: qsTr("Sign out of Rondevo?")
        visible: root.confirmationVisible
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        footer: DialogButtonBox {
            Button {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "root.signout.cancel"
                text: qsTr("Cancel")
                flat: true
                Accessible.name: text
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "root.signout.confirm"
                text: qsTr("Sign Out")
                flat: true
                Material.foreground: Theme.danger
                Accessible.name: text
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: {
                    root.signOut()
                    confirmation.close()
                }
            }
        }
        onClosed: root.cancelSignOut()
    }
}
