import QtQuick
import QtQuick.Controls

// A notification's age as a phrase, "5 minutes ago", from NotificationListModel's time roles.
Label {
    property string unit
    property int count
    property bool future

    function phrase(unit, n, future) {
        switch (unit) {
        case "now":
            return qsTr("just now")
        case "minute":
            return future ? (n === 1 ? qsTr("in 1 minute") : qsTr("in %1 minutes").arg(n))
                          : (n === 1 ? qsTr("1 minute ago") : qsTr("%1 minutes ago").arg(n))
        case "hour":
            return future ? (n === 1 ? qsTr("in 1 hour") : qsTr("in %1 hours").arg(n))
                          : (n === 1 ? qsTr("1 hour ago") : qsTr("%1 hours ago").arg(n))
        case "day":
            return future ? (n === 1 ? qsTr("in 1 day") : qsTr("in %1 days").arg(n))
                          : (n === 1 ? qsTr("1 day ago") : qsTr("%1 days ago").arg(n))
        case "week":
            return future ? (n === 1 ? qsTr("in 1 week") : qsTr("in %1 weeks").arg(n))
                          : (n === 1 ? qsTr("1 week ago") : qsTr("%1 weeks ago").arg(n))
        case "month":
            return future ? (n === 1 ? qsTr("in 1 month") : qsTr("in %1 months").arg(n))
                          : (n === 1 ? qsTr("1 month ago") : qsTr("%1 months ago").arg(n))
        case "year":
            return future ? (n === 1 ? qsTr("in 1 year") : qsTr("in %1 years").arg(n))
                          : (n === 1 ? qsTr("1 year ago") : qsTr("%1 years ago").arg(n))
        }
        return ""
    }

    text: phrase(unit, count, future)
    font.pixelSize: 12
    opacity: 0.6
    Accessible.name: text
}
