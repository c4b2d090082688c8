import QtQuick
import Rondevo

// The create-meeting form as a sheet; `created` hands on the new meeting's id once the sheet
// has closed, for the opening screen to show it.
Sheet {
    id: sheet

    signal created(string meetingId)

    function begin() {
        present({})
    }

    page: Component {
        CreateMeetingView {
            onCreated: meetingId => {
                sheet.close()
                sheet.created(meetingId)
            }
        }
    }
}
