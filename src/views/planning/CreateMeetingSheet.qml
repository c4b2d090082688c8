import QtQuick
import Rondevo

// The create-meeting form as a sheet; `created` hands on the new meeting's id once the sheet
// has closed, for the opening screen to show it. beginEdit opens the same form on a meeting.
Sheet {
    id: sheet

    signal created(string meetingId)

    function begin() {
        present({})
    }
    function beginEdit(meetingId) {
        present({ editedID: meetingId })
    }

    page: Component {
        CreateMeetingView {
            onCreated: meetingId => {
                sheet.close()
                sheet.created(meetingId)
            }
            onSaved: sheet.close()
        }
    }
}
