import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Rondevo

// The sign-in screen: brand, headline and the form card of the current mode.
Page {
    id: screen
    objectName: "auth"
    Accessible.name: titles[model.mode]

    readonly property bool dark: Material.theme === Material.Dark
    readonly property var titles: [qsTr("Welcome back"), qsTr("Create your account"),
        qsTr("Verify your email"), qsTr("Forgot password?"), qsTr("Reset password")]
    readonly property var submitLabels: [qsTr("Sign In"), qsTr("Sign Up"), qsTr("Verify"),
        qsTr("Send reset code"), qsTr("Update password")]
    readonly property bool codeMode: model.mode === AuthViewModel.Verify
                                     || model.mode === AuthViewModel.Reset

    // Enter in any box of the form sends it, as the main button does (which is disabled while
    // a request runs).
    function submitFromKeyboard() {
        if (submit.enabled)
            model.submit()
    }

    AuthViewModel {
        id: model
        store: Store
        sheets: SignInSheets
    }

    background: Rectangle {
        color: screen.dark ? screen.Material.backgroundColor : Theme.signInBackground
        clip: true
        Rectangle {
            width: 280; height: 280; radius: 140
            x: parent.width - 200; y: -90
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.07)
        }
        Rectangle {
            width: 190; height: 190; radius: 95
            x: -70; y: parent.height * 0.55
            color: Qt.rgba(Theme.coral.r, Theme.coral.g, Theme.coral.b, 0.06)
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        // Scrolling puts the keyboard away, as dragging a form does on a phone.
        onMovementStarted: screen.forceActiveFocus()

        ColumnLayout {
            id: column
            width: Math.min(scroller.width - 40, 560)
            x: (scroller.width - width) / 2
            y: 24
            spacing: 20

            // Brand row.
            RowLayout {
                spacing: 12
                Image {
                    source: Theme.icon("BrandMark")
                    sourceSize: Qt.size(88, 88)
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    Accessible.ignored: true
                }
                Label {
                    text: "Rondevo"
                    font.pixelSize: 25
                    font.weight: Font.Black
                    font.letterSpacing: -0.8
                }
                Item { Layout.fillWidth: true }
                Icon {
                    symbol: "sparkle"
                    color: Theme.coral
                    size: 22
                    Accessible.ignored: true
                }
            }

            // Headline.
            RowLayout {
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Meet your people, your way")
                        font.pixelSize: 34
                        font.bold: true
                        font.letterSpacing: -1.2
                        wrapMode: Text.Wrap
                    }
                    RowLayout {
                        spacing: 8
                        Rectangle { width: 7; height: 7; radius: 3.5; color: Theme.coral }
                        Label {
                            Layout.fillWidth: true
                            text: qsTr("Good times start with a plan.")
                            opacity: 0.7
                            wrapMode: Text.Wrap
                        }
                    }
                }
                Item {
                    implicitWidth: 64
                    implicitHeight: 64
                    Accessible.ignored: true
                    Icon { symbol: "person.2.fill"; size: 48; color: Theme.accentText; anchors.centerIn: parent }
                    Icon { symbol: "heart.fill"; size: 20; color: Theme.coral; anchors.right: parent.right; anchors.top: parent.top }
                }
            }

            // The form card.
            Pane {
                id: card
                Layout.fillWidth: true
                padding: 22
                Material.elevation: 0
                background: Item {
                    // A soft accent shadow under the card.
                    SoftShadow {
                        anchors.fill: parent
                        anchors.margins: -blur
                        anchors.topMargin: -blur + 8
                        anchors.bottomMargin: -blur - 8
                        blur: 24
                        radius: 28
                        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14)
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 28
                        color: screen.Material.dialogColor
                        border.width: 1
                        border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.06)
                    }
                }

                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 16

                    Label {
                        objectName: "auth.title"
                        Layout.fillWidth: true
                        text: screen.titles[model.mode]
                        font.pixelSize: 27
                        font.bold: true
                        font.letterSpacing: -0.6
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Label {
                        Layout.fillWidth: true
                        text: screen.codeMode ? qsTr("Enter the six-digit code sent to your email.")
                                              : qsTr("Plan moments that bring people together.")
                        opacity: 0.7
                        wrapMode: Text.Wrap
                    }

                    AuthField {
                        visible: model.mode === AuthViewModel.Signup
                        label: qsTr("Full name")
                        symbol: "person"
                        dark: screen.dark
                        field.objectName: "auth.name"
                        field.placeholderText: qsTr("Full name")
                        field.text: model.name
                        field.onTextEdited: model.name = field.text
                        field.onActiveFocusChanged: model.focusedField = field.activeFocus
                            ? AuthViewModel.NameField
                            : (model.focusedField === AuthViewModel.NameField ? AuthViewModel.NoField : model.focusedField)
                        field.onAccepted: screen.submitFromKeyboard()
                    }
                    AuthField {
                        label: qsTr("Email")
                        symbol: "envelope"
                        dark: screen.dark
                        invalid: model.emailInvalid
                        invalidLabel: qsTr("Invalid email format")
                        invalidIdentifier: "auth.email.invalid"
                        field.objectName: "auth.email"
                        field.placeholderText: qsTr("you@example.com")
                        field.inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                                                | Qt.ImhNoPredictiveText
                        field.text: model.email
                        field.onTextEdited: model.email = field.text
                        field.onActiveFocusChanged: model.focusedField = field.activeFocus
                            ? AuthViewModel.EmailField
                            : (model.focusedField === AuthViewModel.EmailField ? AuthViewModel.NoField : model.focusedField)
                        field.onAccepted: screen.submitFromKeyboard()
                    }
                    AuthField {
                        visible: screen.codeMode
                        label: qsTr("Verification code")
                        symbol: "number"
                        dark: screen.dark
                        field.objectName: "auth.code"
                        field.placeholderText: qsTr("Verification code")
                        field.inputMethodHints: Qt.ImhDigitsOnly
                        field.text: model.code
                        field.onTextEdited: model.code = field.text
                        field.onActiveFocusChanged: model.focusedField = field.activeFocus
                            ? AuthViewModel.CodeField
                            : (model.focusedField === AuthViewModel.CodeField ? AuthViewModel.NoField : model.focusedField)
                        field.onAccepted: screen.submitFromKeyboard()
                    }
                    AuthField {
                        visible: model.mode !== AuthViewModel.Verify && model.mode !== AuthViewModel.Forgot
                        label: model.mode === AuthViewModel.Reset ? qsTr("New password") : qsTr("Password")
                        symbol: "lock"
                        dark: screen.dark
                        invalid: model.passwordInvalid
                        invalidLabel: model.mode === AuthViewModel.Login ? qsTr("Incorrect email or password")
                                                                         : qsTr("Invalid password")
                        invalidIdentifier: "auth.password.invalid"
                        field.objectName: "auth.password"
                        field.placeholderText: qsTr("Password")
                        field.echoMode: TextInput.Password
                        field.inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                        field.text: model.password
                        field.onTextEdited: model.password = field.text
                        field.onActiveFocusChanged: model.focusedField = field.activeFocus
                            ? AuthViewModel.PasswordField
                            : (model.focusedField === AuthViewModel.PasswordField ? AuthViewModel.NoField : model.focusedField)
                        field.onAccepted: screen.submitFromKeyboard()
                    }
                    Label {
                        visible: model.mode === AuthViewModel.Signup || model.mode === AuthViewModel.Reset
                        text: qsTr("Use at least 8 characters.")
                        font.pixelSize: 12
                        opacity: 0.7
                    }
                    Button {
                        Accessible.onPressAction: if (enabled) clicked()
                        objectName: "auth.forgot"
                        visible: model.mode === AuthViewModel.Login
                        Layout.alignment: Qt.AlignRight
                        flat: true
                        text: qsTr("Forgot password?")
                        font.weight: Font.DemiBold
                        Material.foreground: Theme.accentText
                        Accessible.name: text
                        onClicked: model.change(AuthViewModel.Forgot)
                    }
                    Label {
                        objectName: "auth.notice"
                        visible: model.notice !== ""
                        Layout.fillWidth: true
                        text: qsTranslate("rondevo::AuthViewModel", model.notice)
                        color: Theme.success
                        wrapMode: Text.Wrap
                    }

                    AbstractButton {
                        Accessible.onPressAction: if (enabled) clicked()
                        id: submit
                        objectName: "auth.submit"
                        Layout.fillWidth: true
                        implicitHeight: 54
                        enabled: !model.busy
                        Accessible.role: Accessible.Button
                        Accessible.name: screen.submitLabels[model.mode]
                        onClicked: model.submit()
                        background: Item {
                            opacity: submit.enabled ? (submit.down ? 0.85 : 1) : 0.6
                            SoftShadow {
                                anchors.fill: parent
                                anchors.margins: -blur
                                anchors.topMargin: -blur + 6
                                anchors.bottomMargin: -blur - 6
                                blur: 14
                                radius: 16
                                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.22)
                            }
                            GradientFill {
                                anchors.fill: parent
                                radius: 16
                            }
                        }
                        contentItem: RowLayout {
                            spacing: 8
                            Item { Layout.fillWidth: true }
                            BusyIndicator {
                                visible: model.busy
                                running: model.busy
                                implicitWidth: 22
                                implicitHeight: 22
                                objectName: "auth.submit.busy"
                                // Material draws the spinner in the accent, which vanishes on the gradient.
                                Material.accent: Theme.textOnAccent
                            }
                            Label {
                                text: screen.submitLabels[model.mode]
                                color: Theme.textOnAccent
                                font.pixelSize: 17
                                font.weight: Font.DemiBold
                            }
                            Icon {
                                symbol: "arrow.right"
                                color: Theme.textOnAccent
                                size: 18
                                Accessible.ignored: true
                            }
                            Item { Layout.fillWidth: true }
                        }
                    }

                    RowLayout {
                        objectName: "auth.waiting"
                        visible: model.waitingForBrowser
                        Layout.fillWidth: true
                        Label {
                            Layout.fillWidth: true
                            text: qsTr("Finish signing in in your browser.")
                            wrapMode: Text.Wrap
                            opacity: 0.7
                        }
                        Button {
                            Accessible.onPressAction: if (enabled) clicked()
                            objectName: "auth.cancel-browser"
                            flat: true
                            text: qsTr("Cancel")
                            Accessible.name: text
                            onClicked: model.cancelBrowser()
                        }
                    }

                    // The lower group of each mode.
                    ColumnLayout {
                        visible: model.mode === AuthViewModel.Login
                        Layout.fillWidth: true
                        spacing: 10
                        Button {
                            Accessible.onPressAction: if (enabled) clicked()
                            objectName: "auth.google"
                            Layout.fillWidth: true
                            enabled: !model.busy
                            text: qsTr("Continue with Google")
                            font.weight: Font.DemiBold
                            // Bordered: accent text on a light accent tint, shaped like the
                            // Apple button below it.
                            Material.foreground: Theme.accentText
                            background: Rectangle {
                                implicitHeight: 48
                                radius: 12
                                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b,
                                               parent.down ? 0.2 : 0.1)
                                border.width: 1
                                border.color: Qt.rgba(Theme.accent.r, Theme.accent.g,
                                                      Theme.accent.b, 0.35)
                                opacity: parent.enabled ? 1 : 0.5
                            }
                            Accessible.name: text
                            onClicked: model.socialLogin(false)
                        }
                        Button {
                            Accessible.onPressAction: if (enabled) clicked()
                            objectName: "auth.apple"
                            Layout.fillWidth: true
                            enabled: !model.busy
                            text: qsTr("Sign in with Apple")
                            icon.source: Theme.icon("apple.logo")
                            icon.color: "white"
                            font.weight: Font.DemiBold
                            Material.foreground: "white"
                            background: Rectangle {
                                implicitHeight: 48
                                radius: 12
                                color: "black"
                                opacity: parent.enabled ? (parent.down ? 0.8 : 1) : 0.5
                            }
                            Accessible.name: text
                            onClicked: model.socialLogin(true)
                        }
                        RowLayout {
                            Layout.alignment: Qt.AlignHCenter
                            Label { text: qsTr("New here?"); opacity: 0.7 }
                            Button {
                                Accessible.onPressAction: if (enabled) clicked()
                                objectName: "auth.signup"
                                flat: true
                                text: qsTr("Sign Up")
                                font.bold: true
                                Material.foreground: Theme.accentText
                                Accessible.name: text
                                onClicked: model.change(AuthViewModel.Signup)
                            }
                        }
                    }
                    Button {
                        Accessible.onPressAction: if (enabled) clicked()
                        objectName: "auth.resend"
                        visible: model.mode === AuthViewModel.Verify
                        Layout.fillWidth: true
                        flat: true
                        enabled: !model.busy
                        text: qsTr("Resend code")
                        Material.foreground: Theme.accentText
                        Accessible.name: text
                        onClicked: model.resend()
                    }
                    Button {
                        Accessible.onPressAction: if (enabled) clicked()
                        objectName: "auth.back"
                        visible: model.mode !== AuthViewModel.Login
                        Layout.fillWidth: true
                        flat: true
                        text: qsTr("Back to Sign In")
                        font.weight: Font.DemiBold
                        Material.foreground: Theme.accentText
                        Accessible.name: text
                        onClicked: model.change(AuthViewModel.Login)
                    }
                }
            }

            Button {
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "auth.verify-link"
                visible: model.mode === AuthViewModel.Login
                Layout.fillWidth: true
                flat: true
                text: qsTr("Already have a code? Verify email")
                font.pixelSize: 13
                // Secondary, not a link colour: it sits under the card as a quiet way in.
                opacity: Theme.secondaryOpacity
                Accessible.name: text
                onClicked: model.change(AuthViewModel.Verify)
            }
        }
    }
}
