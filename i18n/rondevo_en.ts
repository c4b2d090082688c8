<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AddToCalendar</name>
    <message>
        <source>Saved to %1</source>
        <translation>Saved to %1</translation>
    </message>
    <message>
        <source>Add to calendar</source>
        <translation>Add to calendar</translation>
    </message>
    <message>
        <source>Save as file…</source>
        <translation>Save as file…</translation>
    </message>
    <message>
        <source>Open in calendar</source>
        <translation>Open in calendar</translation>
    </message>
    <message>
        <source>Save calendar file</source>
        <translation>Save calendar file</translation>
    </message>
    <message>
        <source>Calendar files (*.ics)</source>
        <translation>Calendar files (*.ics)</translation>
    </message>
</context>
<context>
    <name>AuthView</name>
    <message>
        <source>Welcome back</source>
        <translation>Welcome back</translation>
    </message>
    <message>
        <source>Create your account</source>
        <translation>Create your account</translation>
    </message>
    <message>
        <source>Verify your email</source>
        <translation>Verify your email</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>Forgot password?</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>Reset password</translation>
    </message>
    <message>
        <source>Sign In</source>
        <translation>Sign In</translation>
    </message>
    <message>
        <source>Sign Up</source>
        <translation>Sign Up</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Verify</translation>
    </message>
    <message>
        <source>Send reset code</source>
        <translation>Send reset code</translation>
    </message>
    <message>
        <source>Update password</source>
        <translation>Update password</translation>
    </message>
    <message>
        <source>Meet your people, your way</source>
        <translation>Meet your people, your way</translation>
    </message>
    <message>
        <source>Good times start with a plan.</source>
        <translation>Good times start with a plan.</translation>
    </message>
    <message>
        <source>Enter the six-digit code sent to your email.</source>
        <translation>Enter the six-digit code sent to your email.</translation>
    </message>
    <message>
        <source>Plan moments that bring people together.</source>
        <translation>Plan moments that bring people together.</translation>
    </message>
    <message>
        <source>Full name</source>
        <translation>Full name</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Invalid email format</source>
        <translation>Invalid email format</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>Verification code</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Incorrect email or password</source>
        <translation>Incorrect email or password</translation>
    </message>
    <message>
        <source>Invalid password</source>
        <translation>Invalid password</translation>
    </message>
    <message>
        <source>Use at least 8 characters.</source>
        <translation>Use at least 8 characters.</translation>
    </message>
    <message>
        <source>Finish signing in in your browser.</source>
        <translation>Finish signing in in your browser.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation>Continue with Google</translation>
    </message>
    <message>
        <source>Sign in with Apple</source>
        <translation>Sign in with Apple</translation>
    </message>
    <message>
        <source>New here?</source>
        <translation>New here?</translation>
    </message>
    <message>
        <source>Resend code</source>
        <translation>Resend code</translation>
    </message>
    <message>
        <source>Back to Sign In</source>
        <translation>Back to Sign In</translation>
    </message>
    <message>
        <source>Already have a code? Verify email</source>
        <translation>Already have a code? Verify email</translation>
    </message>
    <message>
        <source>you@example.com</source>
        <translation>you@example.com</translation>
    </message>
</context>
<context>
    <name>AvatarView</name>
    <message>
        <source>Profile</source>
        <translation>Profile</translation>
    </message>
</context>
<context>
    <name>BalancesView</name>
    <message>
        <source>Balances</source>
        <translation>Balances</translation>
    </message>
    <message>
        <source>No bills yet: nobody owes anything.</source>
        <translation>No bills yet: nobody owes anything.</translation>
    </message>
    <message>
        <source>The server&apos;s balances differ from the bills this app has. Refresh to load them again.</source>
        <translation>The server&apos;s balances differ from the bills this app has. Refresh to load them again.</translation>
    </message>
    <message>
        <source>is owed %1</source>
        <translation>is owed %1</translation>
    </message>
    <message>
        <source>owes %1</source>
        <translation>owes %1</translation>
    </message>
    <message>
        <source>settled</source>
        <translation>settled</translation>
    </message>
    <message>
        <source>To settle up</source>
        <translation>To settle up</translation>
    </message>
    <message>
        <source>%1 pays %2 %3</source>
        <translation>%1 pays %2 %3</translation>
    </message>
    <message>
        <source>Pay by VietQR</source>
        <translation>Pay by VietQR</translation>
    </message>
    <message>
        <source>Pay %1 to %2 by VietQR</source>
        <translation>Pay %1 to %2 by VietQR</translation>
    </message>
    <message>
        <source>Mark it paid</source>
        <translation>Mark it paid</translation>
    </message>
    <message>
        <source>Once the transfer has gone through, mark it paid.</source>
        <translation>Once the transfer has gone through, mark it paid.</translation>
    </message>
    <message>
        <source>Mark %1 to %2 paid</source>
        <translation>Mark %1 to %2 paid</translation>
    </message>
    <message>
        <source>Payments</source>
        <translation>Payments</translation>
    </message>
    <message>
        <source>%1 paid %2 %3</source>
        <translation>%1 paid %2 %3</translation>
    </message>
    <message>
        <source>confirmed</source>
        <translation>confirmed</translation>
    </message>
    <message>
        <source>undone</source>
        <translation>undone</translation>
    </message>
    <message>
        <source>waiting for confirmation</source>
        <translation>waiting for confirmation</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Confirm the payment from %1</source>
        <translation>Confirm the payment from %1</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Undo the payment from %1</source>
        <translation>Undo the payment from %1</translation>
    </message>
</context>
<context>
    <name>BankAccountView</name>
    <message>
        <source>Bank account</source>
        <translation>Bank account</translation>
    </message>
    <message>
        <source>Squad members who owe you a share can pay it with a VietQR code for this account. Only members of your squads see it.</source>
        <translation>Squad members who owe you a share can pay it with a VietQR code for this account. Only members of your squads see it.</translation>
    </message>
    <message>
        <source>Bank</source>
        <translation>Bank</translation>
    </message>
    <message>
        <source>Choose your bank</source>
        <translation>Choose your bank</translation>
    </message>
    <message>
        <source>Account number</source>
        <translation>Account number</translation>
    </message>
    <message>
        <source>An account number has 6 to 19 digits.</source>
        <translation>An account number has 6 to 19 digits.</translation>
    </message>
    <message>
        <source>Account name</source>
        <translation>Account name</translation>
    </message>
    <message>
        <source>Shown as %1</source>
        <translation>Shown as %1</translation>
    </message>
    <message>
        <source>Save bank account</source>
        <translation>Save bank account</translation>
    </message>
    <message>
        <source>Remove bank account</source>
        <translation>Remove bank account</translation>
    </message>
</context>
<context>
    <name>BillComposer</name>
    <message>
        <source>Split a bill</source>
        <translation>Split a bill</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Bill</source>
        <translation>Bill</translation>
    </message>
    <message>
        <source>Bill title</source>
        <translation>Bill title</translation>
    </message>
    <message>
        <source>Total amount</source>
        <translation>Total amount</translation>
    </message>
    <message>
        <source>Currency</source>
        <translation>Currency</translation>
    </message>
    <message>
        <source>Paid by</source>
        <translation>Paid by</translation>
    </message>
    <message>
        <source>Bank account for VietQR saved</source>
        <translation>Bank account for VietQR saved</translation>
    </message>
    <message>
        <source>Add a bank account for VietQR</source>
        <translation>Add a bank account for VietQR</translation>
    </message>
    <message>
        <source>Split equally between</source>
        <translation>Split equally between</translation>
    </message>
    <message>
        <source>Each share</source>
        <translation>Each share</translation>
    </message>
    <message>
        <source>Share bill</source>
        <translation>Share bill</translation>
    </message>
</context>
<context>
    <name>CalendarFeedRow</name>
    <message>
        <source>Calendar feed</source>
        <translation>Calendar feed</translation>
    </message>
    <message>
        <source>Calendar applications that subscribe to this link show the meets you organise or accepted. Anyone with the link can see them.</source>
        <translation>Calendar applications that subscribe to this link show the meets you organise or accepted. Anyone with the link can see them.</translation>
    </message>
    <message>
        <source>Copy link</source>
        <translation>Copy link</translation>
    </message>
    <message>
        <source>Create and copy link</source>
        <translation>Create and copy link</translation>
    </message>
    <message>
        <source>Revoke</source>
        <translation>Revoke</translation>
    </message>
    <message>
        <source>Copied to clipboard</source>
        <translation>Copied to clipboard</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>rondevo: unknown option “%1”. See “rondevo --help”.</source>
        <translation>rondevo: unknown option “%1”. See “rondevo --help”.</translation>
    </message>
    <message>
        <source>Rondevo %1</source>
        <translation>Rondevo %1</translation>
    </message>
    <message>
        <source>Usage: rondevo [options] [address]
Plan meet-ups with your squads.

Options:
  -h, --help     Show this help and exit.
  -v, --version  Show the version and exit.

Arguments:
  address        A sign-in address (com.tessiva.rondevo://…) as the browser
                 hands it over, or an invitation link to a squad
                 (com.tessiva.rondevo://invite/…); a running window takes it.
</source>
        <translation>Usage: rondevo [options] [address]
Plan meet-ups with your squads.

Options:
  -h, --help     Show this help and exit.
  -v, --version  Show the version and exit.

Arguments:
  address        A sign-in address (com.tessiva.rondevo://…) as the browser
                 hands it over, or an invitation link to a squad
                 (com.tessiva.rondevo://invite/…); a running window takes it.
</translation>
    </message>
</context>
<context>
    <name>CreateMeetingView</name>
    <message>
        <source>Create a meet</source>
        <translation>Create a meet</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>The plan</source>
        <translation>The plan</translation>
    </message>
    <message>
        <source>Meeting title</source>
        <translation>Meeting title</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Emoji</source>
        <translation>Emoji</translation>
    </message>
    <message>
        <source>When</source>
        <translation>When</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Hour</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>Meeting times use Vietnam time (UTC+7).</source>
        <translation>Meeting times use Vietnam time (UTC+7).</translation>
    </message>
    <message>
        <source>Visibility</source>
        <translation>Visibility</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Private</translation>
    </message>
    <message>
        <source>Public</source>
        <translation>Public</translation>
    </message>
    <message>
        <source>Venue</source>
        <translation>Venue</translation>
    </message>
    <message>
        <source>Choose on map</source>
        <translation>Choose on map</translation>
    </message>
    <message>
        <source>Venue name</source>
        <translation>Venue name</translation>
    </message>
    <message>
        <source>Venue address</source>
        <translation>Venue address</translation>
    </message>
    <message>
        <source>Capacity: </source>
        <translation>Capacity: </translation>
    </message>
    <message>
        <source>Create meeting</source>
        <translation>Create meeting</translation>
    </message>
    <message>
        <source>Edit the meet</source>
        <translation>Edit the meet</translation>
    </message>
    <message>
        <source>Save changes</source>
        <translation>Save changes</translation>
    </message>
</context>
<context>
    <name>CreateSquadView</name>
    <message>
        <source>Create squad</source>
        <translation>Create squad</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Your squad</source>
        <translation>Your squad</translation>
    </message>
    <message>
        <source>Squad name</source>
        <translation>Squad name</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Emoji</source>
        <translation>Emoji</translation>
    </message>
</context>
<context>
    <name>HomeView</name>
    <message>
        <source>Notifications</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>Unread notifications</source>
        <translation>Unread notifications</translation>
    </message>
    <message>
        <source>Hello, </source>
        <translation>Hello, </translation>
    </message>
    <message>
        <source>friend</source>
        <translation>friend</translation>
    </message>
    <message>
        <source>Good times start with a plan.</source>
        <translation>Good times start with a plan.</translation>
    </message>
    <message>
        <source>Explore</source>
        <translation>Explore</translation>
    </message>
    <message>
        <source>Public events</source>
        <translation>Public events</translation>
    </message>
    <message>
        <source>Upcoming meets</source>
        <translation>Upcoming meets</translation>
    </message>
    <message>
        <source>Your next memory awaits</source>
        <translation>Your next memory awaits</translation>
    </message>
    <message>
        <source>Create a meet and invite your people.</source>
        <translation>Create a meet and invite your people.</translation>
    </message>
    <message>
        <source>Places &amp; map</source>
        <translation>Places &amp; map</translation>
    </message>
    <message>
        <source>Create a meet</source>
        <translation>Create a meet</translation>
    </message>
    <message>
        <source>See all upcoming meets</source>
        <translation>See all upcoming meets</translation>
    </message>
</context>
<context>
    <name>LiveSharingStrip</name>
    <message>
        <source>Live location sharing</source>
        <translation>Live location sharing</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Sign out of Rondevo?</source>
        <translation>Sign out of Rondevo?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Sign Out</source>
        <translation>Sign Out</translation>
    </message>
</context>
<context>
    <name>MainTabs</name>
    <message>
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>Meets</source>
        <translation>Meets</translation>
    </message>
    <message>
        <source>Squads</source>
        <translation>Squads</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profile</translation>
    </message>
</context>
<context>
    <name>MapSurface</name>
    <message>
        <source>Map</source>
        <translation>Map</translation>
    </message>
    <message>
        <source>North is up</source>
        <translation>North is up</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Zoom out</translation>
    </message>
</context>
<context>
    <name>MeetingDetailView</name>
    <message>
        <source>Meet details</source>
        <translation>Meet details</translation>
    </message>
    <message>
        <source>Meeting unavailable</source>
        <translation>Meeting unavailable</translation>
    </message>
    <message>
        <source>Refresh to load the latest data.</source>
        <translation>Refresh to load the latest data.</translation>
    </message>
    <message>
        <source>Join event</source>
        <translation>Join event</translation>
    </message>
    <message>
        <source>Your invitation</source>
        <translation>Your invitation</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>Decline</source>
        <translation>Decline</translation>
    </message>
    <message>
        <source>Together</source>
        <translation>Together</translation>
    </message>
    <message>
        <source>Share the plan</source>
        <translation>Share the plan</translation>
    </message>
    <message>
        <source>Copied to clipboard</source>
        <translation>Copied to clipboard</translation>
    </message>
    <message>
        <source>Members (</source>
        <translation>Members (</translation>
    </message>
    <message>
        <source>Meeting map &amp; location</source>
        <translation>Meeting map &amp; location</translation>
    </message>
    <message>
        <source>Choose a place · Poll</source>
        <translation>Choose a place · Poll</translation>
    </message>
    <message>
        <source>Your time: %1</source>
        <translation>Your time: %1</translation>
    </message>
    <message>
        <source>Organised by %1</source>
        <translation>Organised by %1</translation>
    </message>
    <message numerus="yes">
        <source>%n seat(s) left</source>
        <translation>
            <numerusform>%n seat left</numerusform>
            <numerusform>%n seats left</numerusform>
        </translation>
    </message>
    <message>
        <source>Full: no seats left</source>
        <translation>Full: no seats left</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Edit the meet</source>
        <translation>Edit the meet</translation>
    </message>
    <message>
        <source>Can&apos;t go after all</source>
        <translation>Can&apos;t go after all</translation>
    </message>
    <message>
        <source>I&apos;ll come after all</source>
        <translation>I&apos;ll come after all</translation>
    </message>
    <message>
        <source>Leave event</source>
        <translation>Leave event</translation>
    </message>
    <message>
        <source>Cancel meet</source>
        <translation>Cancel meet</translation>
    </message>
    <message>
        <source>Cancel this meet?</source>
        <translation>Cancel this meet?</translation>
    </message>
    <message>
        <source>Everyone invited is told that it will not take place. This cannot be undone.</source>
        <translation>Everyone invited is told that it will not take place. This cannot be undone.</translation>
    </message>
    <message>
        <source>Keep it</source>
        <translation>Keep it</translation>
    </message>
</context>
<context>
    <name>MeetingMapView</name>
    <message>
        <source>Meeting map</source>
        <translation>Meeting map</translation>
    </message>
    <message>
        <source>Not sharing</source>
        <translation>Not sharing</translation>
    </message>
    <message>
        <source>Location shared</source>
        <translation>Location shared</translation>
    </message>
    <message>
        <source>Arrived</source>
        <translation>Arrived</translation>
    </message>
    <message>
        <source>Nearby</source>
        <translation>Nearby</translation>
    </message>
    <message>
        <source>On the way</source>
        <translation>On the way</translation>
    </message>
    <message>
        <source>Live · near destination</source>
        <translation>Live · near destination</translation>
    </message>
    <message>
        <source>Live · on the way</source>
        <translation>Live · on the way</translation>
    </message>
    <message>
        <source>Group midpoint</source>
        <translation>Group midpoint</translation>
    </message>
    <message>
        <source>Showing %1 of %2 places in this area.</source>
        <translation>Showing %1 of %2 places in this area.</translation>
    </message>
    <message>
        <source>%1 places in this area</source>
        <translation>%1 places in this area</translation>
    </message>
    <message>
        <source>Your location</source>
        <translation>Your location</translation>
    </message>
    <message>
        <source>Show group midpoint</source>
        <translation>Show group midpoint</translation>
    </message>
    <message>
        <source>Sharing sends your current position to meeting members. Tap again to update it.</source>
        <translation>Sharing sends your current position to meeting members. Tap again to update it.</translation>
    </message>
    <message>
        <source>Update shared location</source>
        <translation>Update shared location</translation>
    </message>
    <message>
        <source>Share my current location</source>
        <translation>Share my current location</translation>
    </message>
    <message>
        <source>Stop sharing</source>
        <translation>Stop sharing</translation>
    </message>
    <message>
        <source>Stop live sharing</source>
        <translation>Stop live sharing</translation>
    </message>
    <message>
        <source>Start live sharing</source>
        <translation>Start live sharing</translation>
    </message>
    <message>
        <source>Live sharing checks every 10 seconds while the app is active.</source>
        <translation>Live sharing checks every 10 seconds while the app is active.</translation>
    </message>
    <message>
        <source>Member positions</source>
        <translation>Member positions</translation>
    </message>
    <message>
        <source>Updated %1</source>
        <translation>Updated %1</translation>
    </message>
    <message>
        <source>Meeting place</source>
        <translation>Meeting place</translation>
    </message>
    <message>
        <source>Places near midpoint</source>
        <translation>Places near midpoint</translation>
    </message>
    <message numerus="yes">
        <source>About %n min away (estimate)</source>
        <translation>
            <numerusform>About %n min away (estimate)</numerusform>
            <numerusform>About %n min away (estimate)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MeetingPlacePickerView</name>
    <message>
        <source>Choose on map</source>
        <translation>Choose on map</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Search by name, category, or address</source>
        <translation>Search by name, category, or address</translation>
    </message>
    <message>
        <source>Clear search</source>
        <translation>Clear search</translation>
    </message>
    <message>
        <source>Search the catalogue or move and zoom the map to explore more places.</source>
        <translation>Search the catalogue or move and zoom the map to explore more places.</translation>
    </message>
</context>
<context>
    <name>MeetingRow</name>
    <message numerus="yes">
        <source>%n member(s)</source>
        <translation>
            <numerusform>%n member</numerusform>
            <numerusform>%n members</numerusform>
        </translation>
    </message>
    <message>
        <source>Your time: %1</source>
        <translation>Your time: %1</translation>
    </message>
</context>
<context>
    <name>MeetingsView</name>
    <message>
        <source>My meets</source>
        <translation>My meets</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Planning</source>
        <translation>Planning</translation>
    </message>
    <message>
        <source>Confirmed</source>
        <translation>Confirmed</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completed</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>No meetings yet</source>
        <translation>No meetings yet</translation>
    </message>
    <message>
        <source>Create a meet or join a public event.</source>
        <translation>Create a meet or join a public event.</translation>
    </message>
    <message>
        <source>Create meeting</source>
        <translation>Create meeting</translation>
    </message>
    <message>
        <source>Upcoming meets</source>
        <translation>Upcoming meets</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelled</translation>
    </message>
</context>
<context>
    <name>MemberPicker</name>
    <message>
        <source>Invite members</source>
        <translation>Invite members</translation>
    </message>
    <message>
        <source>Find by exact email</source>
        <translation>Find by exact email</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Find</translation>
    </message>
</context>
<context>
    <name>MessageRow</name>
    <message>
        <source>Paid by </source>
        <translation>Paid by </translation>
    </message>
    <message>
        <source>Paid</source>
        <translation>Paid</translation>
    </message>
    <message>
        <source>Not paid yet</source>
        <translation>Not paid yet</translation>
    </message>
    <message>
        <source>Mark my share paid</source>
        <translation>Mark my share paid</translation>
    </message>
    <message>
        <source>Pay by VietQR</source>
        <translation>Pay by VietQR</translation>
    </message>
    <message>
        <source>Photo</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>Image unavailable</source>
        <translation>Image unavailable</translation>
    </message>
    <message>
        <source>React to message</source>
        <translation>React to message</translation>
    </message>
    <message>
        <source>edited</source>
        <translation>edited</translation>
    </message>
    <message>
        <source>Message actions</source>
        <translation>Message actions</translation>
    </message>
    <message>
        <source>Reply</source>
        <translation>Reply</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Reply to %1: %2</source>
        <translation>Reply to %1: %2</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>A location request is already running.</source>
        <translation>A location request is already running.</translation>
    </message>
    <message>
        <source>Allow location access in your system settings.</source>
        <translation>Allow location access in your system settings.</translation>
    </message>
    <message>
        <source>Location permission was denied.</source>
        <translation>Location permission was denied.</translation>
    </message>
    <message>
        <source>Location timed out. Try again.</source>
        <translation>Location timed out. Try again.</translation>
    </message>
    <message>
        <source>Location is not available on this computer.</source>
        <translation>Location is not available on this computer.</translation>
    </message>
    <message>
        <source>A confirmed meeting place is required for live sharing.</source>
        <translation>A confirmed meeting place is required for live sharing.</translation>
    </message>
    <message>
        <source>Only members who accepted this meeting can share their location.</source>
        <translation>Only members who accepted this meeting can share their location.</translation>
    </message>
    <message>
        <source>No address found. Try a more specific address.</source>
        <translation>No address found. Try a more specific address.</translation>
    </message>
    <message>
        <source>Unable to read this image.</source>
        <translation>Unable to read this image.</translation>
    </message>
    <message>
        <source>Unable to encode this image.</source>
        <translation>Unable to encode this image.</translation>
    </message>
    <message>
        <source>Allow notifications in your system settings to receive reminders.</source>
        <translation>Allow notifications in your system settings to receive reminders.</translation>
    </message>
    <message>
        <source>The server returned an unexpected response.</source>
        <translation>The server returned an unexpected response.</translation>
    </message>
    <message>
        <source>The server&apos;s reply is too large.</source>
        <translation>The server&apos;s reply is too large.</translation>
    </message>
    <message>
        <source>The request timed out.</source>
        <translation>The request timed out.</translation>
    </message>
    <message>
        <source>Please sign in again.</source>
        <translation>Please sign in again.</translation>
    </message>
    <message>
        <source>Invalid API URL</source>
        <translation>Invalid API URL</translation>
    </message>
    <message>
        <source>Invalid request header</source>
        <translation>Invalid request header</translation>
    </message>
    <message>
        <source>Invalid server response</source>
        <translation>Invalid server response</translation>
    </message>
    <message>
        <source>The network session is gone.</source>
        <translation>The network session is gone.</translation>
    </message>
    <message>
        <source>The server redirected the request to another address. It was not followed.</source>
        <translation>The server redirected the request to another address. It was not followed.</translation>
    </message>
    <message>
        <source>The server redirected the request too many times.</source>
        <translation>The server redirected the request too many times.</translation>
    </message>
    <message>
        <source>Request failed (%1)</source>
        <translation>Request failed (%1)</translation>
    </message>
    <message>
        <source>The server refused the connection.</source>
        <translation>The server refused the connection.</translation>
    </message>
    <message>
        <source>The server closed the connection.</source>
        <translation>The server closed the connection.</translation>
    </message>
    <message>
        <source>The server&apos;s address could not be found.</source>
        <translation>The server&apos;s address could not be found.</translation>
    </message>
    <message>
        <source>A secure connection to the server could not be made.</source>
        <translation>A secure connection to the server could not be made.</translation>
    </message>
    <message>
        <source>The network is not available.</source>
        <translation>The network is not available.</translation>
    </message>
    <message>
        <source>The proxy could not be reached.</source>
        <translation>The proxy could not be reached.</translation>
    </message>
    <message>
        <source>The server could not be reached.</source>
        <translation>The server could not be reached.</translation>
    </message>
    <message>
        <source>No certificate authority found in %1</source>
        <translation>No certificate authority found in %1</translation>
    </message>
    <message>
        <source>Configure RONDEVO_API_URL before running this build.</source>
        <translation>Configure RONDEVO_API_URL before running this build.</translation>
    </message>
    <message>
        <source>Sign in with Apple is not available on this computer.</source>
        <translation>Sign in with Apple is not available on this computer.</translation>
    </message>
    <message>
        <source>Unable to open secure sign-in.</source>
        <translation>Unable to open secure sign-in.</translation>
    </message>
    <message>
        <source>The sign-in was cancelled.</source>
        <translation>The sign-in was cancelled.</translation>
    </message>
    <message>
        <source>Unable to create a secure sign-in request.</source>
        <translation>Unable to create a secure sign-in request.</translation>
    </message>
    <message>
        <source>Sign-in did not return a result.</source>
        <translation>Sign-in did not return a result.</translation>
    </message>
    <message>
        <source>Invalid sign-in callback.</source>
        <translation>Invalid sign-in callback.</translation>
    </message>
    <message>
        <source>Sign-in is already in progress.</source>
        <translation>Sign-in is already in progress.</translation>
    </message>
    <message>
        <source>Apple did not return a valid identity.</source>
        <translation>Apple did not return a valid identity.</translation>
    </message>
    <message>
        <source>Unable to load places. Pull to refresh to retry.</source>
        <translation>Unable to load places. Pull to refresh to retry.</translation>
    </message>
    <message>
        <source>Your meeting starts in 30 minutes.</source>
        <translation>Your meeting starts in 30 minutes.</translation>
    </message>
    <message>
        <source>Unable to access secure session storage (%1).</source>
        <translation>Unable to access secure session storage (%1).</translation>
    </message>
</context>
<context>
    <name>MonthGrid</name>
    <message>
        <source>Previous month</source>
        <translation>Previous month</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Next month</translation>
    </message>
</context>
<context>
    <name>NotificationsView</name>
    <message>
        <source>Notifications</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>Read all</source>
        <translation>Read all</translation>
    </message>
    <message>
        <source>You&apos;re all caught up</source>
        <translation>You&apos;re all caught up</translation>
    </message>
    <message>
        <source>Invites, votes and reminders appear here.</source>
        <translation>Invites, votes and reminders appear here.</translation>
    </message>
    <message>
        <source>Unread</source>
        <translation>Unread</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Read</translation>
    </message>
</context>
<context>
    <name>PlaceCard</name>
    <message>
        <source>Directions</source>
        <translation>Directions</translation>
    </message>
</context>
<context>
    <name>PlaceChoiceRow</name>
    <message>
        <source>Selected</source>
        <translation>Selected</translation>
    </message>
    <message>
        <source>Not selected</source>
        <translation>Not selected</translation>
    </message>
</context>
<context>
    <name>PlacesMapView</name>
    <message>
        <source>Places &amp; map</source>
        <translation>Places &amp; map</translation>
    </message>
    <message>
        <source>My location</source>
        <translation>My location</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Group midpoint</source>
        <translation>Group midpoint</translation>
    </message>
    <message>
        <source>Move the map or search for a place or city.</source>
        <translation>Move the map or search for a place or city.</translation>
    </message>
    <message>
        <source>Places near group midpoint</source>
        <translation>Places near group midpoint</translation>
    </message>
</context>
<context>
    <name>PollView</name>
    <message>
        <source>Place poll</source>
        <translation>Place poll</translation>
    </message>
    <message>
        <source>Winning place: %1</source>
        <translation>Winning place: %1</translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>Selected</translation>
    </message>
    <message>
        <source>Not selected</source>
        <translation>Not selected</translation>
    </message>
    <message>
        <source>Suggest places</source>
        <translation>Suggest places</translation>
    </message>
    <message>
        <source>Choose on map</source>
        <translation>Choose on map</translation>
    </message>
    <message>
        <source>Search by name, category, or address</source>
        <translation>Search by name, category, or address</translation>
    </message>
    <message>
        <source>Only the organizer or accepted members can suggest places.</source>
        <translation>Only the organizer or accepted members can suggest places.</translation>
    </message>
    <message>
        <source>Load more</source>
        <translation>Load more</translation>
    </message>
    <message>
        <source>Add to poll</source>
        <translation>Add to poll</translation>
    </message>
    <message>
        <source>Voted: %1</source>
        <translation>Voted: %1</translation>
    </message>
</context>
<context>
    <name>ProfileView</name>
    <message>
        <source>Profile</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>Choose a photo</source>
        <translation>Choose a photo</translation>
    </message>
    <message>
        <source>Images (*.jpg *.jpeg *.png *.webp *.heic *.gif *.bmp *.tif *.tiff)</source>
        <translation>Images (*.jpg *.jpeg *.png *.webp *.heic *.gif *.bmp *.tif *.tiff)</translation>
    </message>
    <message>
        <source>Change photo</source>
        <translation>Change photo</translation>
    </message>
    <message>
        <source>My profile</source>
        <translation>My profile</translation>
    </message>
    <message>
        <source>Click the avatar to change photo</source>
        <translation>Click the avatar to change photo</translation>
    </message>
    <message>
        <source>Loading profile…</source>
        <translation>Loading profile…</translation>
    </message>
    <message>
        <source>Profile unavailable</source>
        <translation>Profile unavailable</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Personal information</source>
        <translation>Personal information</translation>
    </message>
    <message>
        <source>Full name</source>
        <translation>Full name</translation>
    </message>
    <message>
        <source>Save name</source>
        <translation>Save name</translation>
    </message>
    <message>
        <source>Home location</source>
        <translation>Home location</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Find address</source>
        <translation>Find address</translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>Longitude</translation>
    </message>
    <message>
        <source>Use current location</source>
        <translation>Use current location</translation>
    </message>
    <message>
        <source>Save location</source>
        <translation>Save location</translation>
    </message>
    <message>
        <source>Privacy &amp; notifications</source>
        <translation>Privacy &amp; notifications</translation>
    </message>
    <message>
        <source>Share home location with friends</source>
        <translation>Share home location with friends</translation>
    </message>
    <message>
        <source>Meeting invites</source>
        <translation>Meeting invites</translation>
    </message>
    <message>
        <source>Poll reminders</source>
        <translation>Poll reminders</translation>
    </message>
    <message>
        <source>Private account</source>
        <translation>Private account</translation>
    </message>
    <message>
        <source>Save preferences</source>
        <translation>Save preferences</translation>
    </message>
    <message>
        <source>Enable desktop meeting reminders</source>
        <translation>Enable desktop meeting reminders</translation>
    </message>
    <message>
        <source>Disable desktop meeting reminders</source>
        <translation>Disable desktop meeting reminders</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Theme</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Bank account for VietQR</source>
        <translation>Bank account for VietQR</translation>
    </message>
    <message>
        <source>Sign Out</source>
        <translation>Sign Out</translation>
    </message>
    <message>
        <source>Desktop notifications</source>
        <translation>Desktop notifications</translation>
    </message>
    <message>
        <source>New messages</source>
        <translation>New messages</translation>
    </message>
    <message>
        <source>Invitations</source>
        <translation>Invitations</translation>
    </message>
    <message>
        <source>Poll results</source>
        <translation>Poll results</translation>
    </message>
    <message>
        <source>Arrivals at the meeting place</source>
        <translation>Arrivals at the meeting place</translation>
    </message>
    <message>
        <source>Meeting reminders</source>
        <translation>Meeting reminders</translation>
    </message>
    <message>
        <source>Also show times in this computer&apos;s time zone</source>
        <translation>Also show times in this computer&apos;s time zone</translation>
    </message>
</context>
<context>
    <name>PublicEventsView</name>
    <message>
        <source>Public events</source>
        <translation>Public events</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>No public events</source>
        <translation>No public events</translation>
    </message>
    <message>
        <source>Create a public meet to get everyone together.</source>
        <translation>Create a public meet to get everyone together.</translation>
    </message>
</context>
<context>
    <name>RecordValue</name>
    <message>
        <source>Planning</source>
        <translation>Planning</translation>
    </message>
    <message>
        <source>Confirmed</source>
        <translation>Confirmed</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completed</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Pending</translation>
    </message>
    <message>
        <source>Accepted</source>
        <translation>Accepted</translation>
    </message>
    <message>
        <source>Declined</source>
        <translation>Declined</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Private</translation>
    </message>
    <message>
        <source>Public</source>
        <translation>Public</translation>
    </message>
    <message>
        <source>Meeting Invite</source>
        <translation>Meeting Invite</translation>
    </message>
    <message>
        <source>Poll Closed</source>
        <translation>Poll Closed</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>Meeting Updated</source>
        <translation>Meeting Updated</translation>
    </message>
    <message>
        <source>Everyone Arrived</source>
        <translation>Everyone Arrived</translation>
    </message>
    <message>
        <source>Meeting Cancelled</source>
        <translation>Meeting Cancelled</translation>
    </message>
</context>
<context>
    <name>RefreshButton</name>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
</context>
<context>
    <name>RelativeAgeLabel</name>
    <message>
        <source>just now</source>
        <translation>just now</translation>
    </message>
    <message>
        <source>in 1 minute</source>
        <translation>in 1 minute</translation>
    </message>
    <message>
        <source>in %1 minutes</source>
        <translation>in %1 minutes</translation>
    </message>
    <message>
        <source>1 minute ago</source>
        <translation>1 minute ago</translation>
    </message>
    <message>
        <source>%1 minutes ago</source>
        <translation>%1 minutes ago</translation>
    </message>
    <message>
        <source>in 1 hour</source>
        <translation>in 1 hour</translation>
    </message>
    <message>
        <source>in %1 hours</source>
        <translation>in %1 hours</translation>
    </message>
    <message>
        <source>1 hour ago</source>
        <translation>1 hour ago</translation>
    </message>
    <message>
        <source>%1 hours ago</source>
        <translation>%1 hours ago</translation>
    </message>
    <message>
        <source>in 1 day</source>
        <translation>in 1 day</translation>
    </message>
    <message>
        <source>in %1 days</source>
        <translation>in %1 days</translation>
    </message>
    <message>
        <source>1 day ago</source>
        <translation>1 day ago</translation>
    </message>
    <message>
        <source>%1 days ago</source>
        <translation>%1 days ago</translation>
    </message>
    <message>
        <source>in 1 week</source>
        <translation>in 1 week</translation>
    </message>
    <message>
        <source>in %1 weeks</source>
        <translation>in %1 weeks</translation>
    </message>
    <message>
        <source>1 week ago</source>
        <translation>1 week ago</translation>
    </message>
    <message>
        <source>%1 weeks ago</source>
        <translation>%1 weeks ago</translation>
    </message>
    <message>
        <source>in 1 month</source>
        <translation>in 1 month</translation>
    </message>
    <message>
        <source>in %1 months</source>
        <translation>in %1 months</translation>
    </message>
    <message>
        <source>1 month ago</source>
        <translation>1 month ago</translation>
    </message>
    <message>
        <source>%1 months ago</source>
        <translation>%1 months ago</translation>
    </message>
    <message>
        <source>in 1 year</source>
        <translation>in 1 year</translation>
    </message>
    <message>
        <source>in %1 years</source>
        <translation>in %1 years</translation>
    </message>
    <message>
        <source>1 year ago</source>
        <translation>1 year ago</translation>
    </message>
    <message>
        <source>%1 years ago</source>
        <translation>%1 years ago</translation>
    </message>
</context>
<context>
    <name>ScreenHeader</name>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>SettleUpView</name>
    <message>
        <source>Pay by VietQR</source>
        <translation>Pay by VietQR</translation>
    </message>
    <message>
        <source>Scan with your banking app to pay %1 to %2.</source>
        <translation>Scan with your banking app to pay %1 to %2.</translation>
    </message>
    <message>
        <source>VietQR payment code</source>
        <translation>VietQR payment code</translation>
    </message>
    <message>
        <source>Bank</source>
        <translation>Bank</translation>
    </message>
    <message>
        <source>Account number</source>
        <translation>Account number</translation>
    </message>
    <message>
        <source>Account name</source>
        <translation>Account name</translation>
    </message>
    <message>
        <source>Once the transfer has gone through, mark your share paid.</source>
        <translation>Once the transfer has gone through, mark your share paid.</translation>
    </message>
    <message>
        <source>Mark my share paid</source>
        <translation>Mark my share paid</translation>
    </message>
</context>
<context>
    <name>SquadDetailView</name>
    <message>
        <source>Squad members</source>
        <translation>Squad members</translation>
    </message>
    <message>
        <source>Start the conversation</source>
        <translation>Start the conversation</translation>
    </message>
    <message>
        <source>Share a message, a photo link or a bill.</source>
        <translation>Share a message, a photo link or a bill.</translation>
    </message>
    <message>
        <source>Message attachments</source>
        <translation>Message attachments</translation>
    </message>
    <message>
        <source>Split a bill</source>
        <translation>Split a bill</translation>
    </message>
    <message>
        <source>Send image link</source>
        <translation>Send image link</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Send message</source>
        <translation>Send message</translation>
    </message>
    <message>
        <source>Enter a publicly accessible HTTPS image URL.</source>
        <translation>Enter a publicly accessible HTTPS image URL.</translation>
    </message>
    <message>
        <source>https://…</source>
        <translation>https://…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Jump to newest, %1</source>
        <translation>Jump to newest, %1</translation>
    </message>
    <message>
        <source>Jump to newest</source>
        <translation>Jump to newest</translation>
    </message>
    <message>
        <source>Editing message</source>
        <translation>Editing message</translation>
    </message>
    <message>
        <source>Replying to %1</source>
        <translation>Replying to %1</translation>
    </message>
    <message>
        <source>Cancel editing</source>
        <translation>Cancel editing</translation>
    </message>
    <message>
        <source>Cancel reply</source>
        <translation>Cancel reply</translation>
    </message>
    <message>
        <source>Save changes</source>
        <translation>Save changes</translation>
    </message>
    <message>
        <source>Delete message?</source>
        <translation>Delete message?</translation>
    </message>
    <message>
        <source>Everyone in the squad will see that a message was deleted.</source>
        <translation>Everyone in the squad will see that a message was deleted.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Manage</source>
        <translation>Manage</translation>
    </message>
    <message>
        <source>Manage squad members</source>
        <translation>Manage squad members</translation>
    </message>
    <message>
        <source>Balances</source>
        <translation>Balances</translation>
    </message>
</context>
<context>
    <name>SquadMembersView</name>
    <message>
        <source>Squad members</source>
        <translation>Squad members</translation>
    </message>
    <message>
        <source>%1 (you)</source>
        <translation>%1 (you)</translation>
    </message>
    <message>
        <source>Creator</source>
        <translation>Creator</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Remove %1 from the squad</source>
        <translation>Remove %1 from the squad</translation>
    </message>
    <message>
        <source>Add a friend</source>
        <translation>Add a friend</translation>
    </message>
    <message>
        <source>All your friends are in this squad.</source>
        <translation>All your friends are in this squad.</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Add %1 to the squad</source>
        <translation>Add %1 to the squad</translation>
    </message>
    <message>
        <source>Copy an invitation link</source>
        <translation>Copy an invitation link</translation>
    </message>
    <message>
        <source>A friend who opens the link joins the squad after signing in or signing up. It works once, for 7 days.</source>
        <translation>A friend who opens the link joins the squad after signing in or signing up. It works once, for 7 days.</translation>
    </message>
    <message>
        <source>Link copied. It works once, until %1.</source>
        <translation>Link copied. It works once, until %1.</translation>
    </message>
    <message>
        <source>Leave squad</source>
        <translation>Leave squad</translation>
    </message>
    <message>
        <source>Leave this squad?</source>
        <translation>Leave this squad?</translation>
    </message>
    <message>
        <source>You will no longer see its conversation. The member who has been in it longest looks after it from now on.</source>
        <translation>You will no longer see its conversation. The member who has been in it longest looks after it from now on.</translation>
    </message>
    <message>
        <source>You will no longer see its conversation.</source>
        <translation>You will no longer see its conversation.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Leave</source>
        <translation>Leave</translation>
    </message>
    <message>
        <source>Copied to clipboard</source>
        <translation>Copied to clipboard</translation>
    </message>
</context>
<context>
    <name>SquadsView</name>
    <message>
        <source>Squads</source>
        <translation>Squads</translation>
    </message>
    <message>
        <source>Create squad</source>
        <translation>Create squad</translation>
    </message>
    <message>
        <source>Find your squad</source>
        <translation>Find your squad</translation>
    </message>
    <message>
        <source>Create a group for your favorite people.</source>
        <translation>Create a group for your favorite people.</translation>
    </message>
    <message numerus="yes">
        <source>%n member(s)</source>
        <translation>
            <numerusform>%n member</numerusform>
            <numerusform>%n members</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>rondevo::AuthViewModel</name>
    <message>
        <source>Please enter a valid email address.</source>
        <translation>Please enter a valid email address.</translation>
    </message>
    <message>
        <source>Password must contain 8 to 72 bytes</source>
        <translation>Password must contain 8 to 72 bytes</translation>
    </message>
    <message>
        <source>Account created, but verification email could not be sent. Please resend the code.</source>
        <translation>Account created, but verification email could not be sent. Please resend the code.</translation>
    </message>
    <message>
        <source>Password updated. Sign in with your new password.</source>
        <translation>Password updated. Sign in with your new password.</translation>
    </message>
    <message>
        <source>A new code has been sent.</source>
        <translation>A new code has been sent.</translation>
    </message>
</context>
<context>
    <name>rondevo::BalancesViewModel</name>
    <message>
        <source>Balances</source>
        <translation>Balances</translation>
    </message>
    <message>
        <source>Settle up</source>
        <translation>Settle up</translation>
    </message>
</context>
<context>
    <name>rondevo::BillComposerViewModel</name>
    <message>
        <source>Type the amount like %1.</source>
        <translation>Type the amount like %1.</translation>
    </message>
    <message>
        <source>%1 amounts are whole numbers, without decimals.</source>
        <translation>%1 amounts are whole numbers, without decimals.</translation>
    </message>
    <message>
        <source>%1 amounts have at most %2 decimals.</source>
        <translation>%1 amounts have at most %2 decimals.</translation>
    </message>
</context>
<context>
    <name>rondevo::CreateMeetingViewModel</name>
    <message>
        <source>That time has passed. Choose a later time.</source>
        <translation>That time has passed. Choose a later time.</translation>
    </message>
</context>
<context>
    <name>rondevo::DesktopNews</name>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>%1 new messages in %2</source>
        <translation>%1 new messages in %2</translation>
    </message>
    <message>
        <source>%1 sent a photo</source>
        <translation>%1 sent a photo</translation>
    </message>
    <message>
        <source>%1 added a bill</source>
        <translation>%1 added a bill</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Invitation: %1</source>
        <translation>Invitation: %1</translation>
    </message>
    <message>
        <source>%1 invited you · %2 %3</source>
        <translation>%1 invited you · %2 %3</translation>
    </message>
    <message>
        <source>Poll result: %1</source>
        <translation>Poll result: %1</translation>
    </message>
    <message>
        <source>The meeting place is %1.</source>
        <translation>The meeting place is %1.</translation>
    </message>
    <message>
        <source>The meeting place is chosen.</source>
        <translation>The meeting place is chosen.</translation>
    </message>
    <message>
        <source>%1 has arrived.</source>
        <translation>%1 has arrived.</translation>
    </message>
    <message>
        <source>%1 people have arrived.</source>
        <translation>%1 people have arrived.</translation>
    </message>
</context>
<context>
    <name>rondevo::MeetingCalendarExport</name>
    <message>
        <source>Choose a folder on this computer to save the calendar file in.</source>
        <translation>Choose a folder on this computer to save the calendar file in.</translation>
    </message>
    <message>
        <source>Could not save the calendar file in %1.</source>
        <translation>Could not save the calendar file in %1.</translation>
    </message>
    <message>
        <source>No calendar application could open the file. It was saved as %1.</source>
        <translation>No calendar application could open the file. It was saved as %1.</translation>
    </message>
    <message>
        <source>This meet has no start time, so it cannot be added to a calendar.</source>
        <translation>This meet has no start time, so it cannot be added to a calendar.</translation>
    </message>
    <message>
        <source>Could not save the calendar file %1: %2</source>
        <translation>Could not save the calendar file %1: %2</translation>
    </message>
</context>
<context>
    <name>rondevo::MeetingDetailViewModel</name>
    <message>
        <source>This event has been cancelled.</source>
        <translation>This event has been cancelled.</translation>
    </message>
    <message>
        <source>This event has already taken place.</source>
        <translation>This event has already taken place.</translation>
    </message>
    <message>
        <source>This event is full.</source>
        <translation>This event is full.</translation>
    </message>
</context>
<context>
    <name>rondevo::MeetingPlacePickerViewModel</name>
    <message>
        <source>Showing %1 of %2 places in this area</source>
        <translation>Showing %1 of %2 places in this area</translation>
    </message>
    <message>
        <source>No places available yet.</source>
        <translation>No places available yet.</translation>
    </message>
    <message>
        <source>No places in this area. Move the map or change your search.</source>
        <translation>No places in this area. Move the map or change your search.</translation>
    </message>
    <message>
        <source>%1 / %2 selected</source>
        <translation>%1 / %2 selected</translation>
    </message>
</context>
<context>
    <name>rondevo::PlacesMapViewModel</name>
    <message>
        <source>Showing %1 of %2 places in this area. Zoom in to see more.</source>
        <translation>Showing %1 of %2 places in this area. Zoom in to see more.</translation>
    </message>
    <message>
        <source>%1 places in this area</source>
        <translation>%1 places in this area</translation>
    </message>
    <message>
        <source>Current location unavailable. You can move the map or search.</source>
        <translation>Current location unavailable. You can move the map or search.</translation>
    </message>
</context>
<context>
    <name>rondevo::PollViewModel</name>
    <message>
        <source>Vote for your favorite</source>
        <translation>Vote for your favorite</translation>
    </message>
    <message>
        <source>Poll closed</source>
        <translation>Poll closed</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>Place</translation>
    </message>
    <message>
        <source>Showing %1 of %2 places</source>
        <translation>Showing %1 of %2 places</translation>
    </message>
    <message>
        <source>No places available yet.</source>
        <translation>No places available yet.</translation>
    </message>
    <message>
        <source>No places match your search.</source>
        <translation>No places match your search.</translation>
    </message>
    <message>
        <source>%1 selected</source>
        <translation>%1 selected</translation>
    </message>
    <message>
        <source>Closes %1 at %2 (UTC+7)</source>
        <translation>Closes %1 at %2 (UTC+7)</translation>
    </message>
    <message>
        <source>Closed %1 at %2 (UTC+7)</source>
        <translation>Closed %1 at %2 (UTC+7)</translation>
    </message>
    <message>
        <source>%1 h %2 min left</source>
        <translation>%1 h %2 min left</translation>
    </message>
    <message>
        <source>%1 min %2 s left</source>
        <translation>%1 min %2 s left</translation>
    </message>
    <message>
        <source>%1 s left</source>
        <translation>%1 s left</translation>
    </message>
    <message>
        <source>You</source>
        <translation>You</translation>
    </message>
</context>
<context>
    <name>rondevo::ProfileViewModel</name>
    <message>
        <source>Current location (%1, %2)</source>
        <translation>Current location (%1, %2)</translation>
    </message>
    <message>
        <source>Type the latitude and the longitude in degrees, such as 10.7769 and 106.7009.</source>
        <translation>Type the latitude and the longitude in degrees, such as 10.7769 and 106.7009.</translation>
    </message>
    <message>
        <source>The latitude goes from -90 to 90 degrees, the longitude from -180 to 180.</source>
        <translation>The latitude goes from -90 to 90 degrees, the longitude from -180 to 180.</translation>
    </message>
</context>
<context>
    <name>rondevo::SquadDetailViewModel</name>
    <message>
        <source>Squad</source>
        <translation>Squad</translation>
    </message>
    <message>
        <source>Payment</source>
        <translation>Payment</translation>
    </message>
    <message>
        <source>Paid %1 to %2</source>
        <translation>Paid %1 to %2</translation>
    </message>
    <message>
        <source>confirmed</source>
        <translation>confirmed</translation>
    </message>
    <message>
        <source>Message deleted</source>
        <translation>Message deleted</translation>
    </message>
    <message>
        <source>Photo</source>
        <translation>Photo</translation>
    </message>
    <message numerus="yes">
        <source>%n new messages</source>
        <translation>
            <numerusform>%n new message</numerusform>
            <numerusform>%n new messages</numerusform>
        </translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Yesterday</translation>
    </message>
    <message>
        <source>undone</source>
        <translation>undone</translation>
    </message>
</context>
<context>
    <name>rondevo::SquadsViewModel</name>
    <message numerus="yes">
        <source>%n unread messages</source>
        <translation>
            <numerusform>%n unread message</numerusform>
            <numerusform>%n unread messages</numerusform>
        </translation>
    </message>
</context>
</TS>
