<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AuthView</name>
    <message>
        <location filename="../src/views/auth/AuthView.qml" line="+13"/>
        <source>Welcome back</source>
        <translation>Welcome back</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Create your account</source>
        <translation>Create your account</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Verify your email</source>
        <translation>Verify your email</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+215"/>
        <source>Forgot password?</source>
        <translation>Forgot password?</translation>
    </message>
    <message>
        <location line="-215"/>
        <source>Reset password</source>
        <translation>Reset password</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sign In</source>
        <translation>Sign In</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+323"/>
        <source>Sign Up</source>
        <translation>Sign Up</translation>
    </message>
    <message>
        <location line="-323"/>
        <source>Verify</source>
        <translation>Verify</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Send reset code</source>
        <translation>Send reset code</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Update password</source>
        <translation>Update password</translation>
    </message>
    <message>
        <location line="+75"/>
        <source>Meet your people, your way</source>
        <translation>Meet your people, your way</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Good times start with a plan.</source>
        <translation>Good times start with a plan.</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Enter the six-digit code sent to your email.</source>
        <translation>Enter the six-digit code sent to your email.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Plan moments that bring people together.</source>
        <translation>Plan moments that bring people together.</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+4"/>
        <source>Full name</source>
        <translation>Full name</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Invalid email format</source>
        <translation>Invalid email format</translation>
    </message>
    <message>
        <location line="+14"/>
        <location line="+4"/>
        <source>Verification code</source>
        <translation>Verification code</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>New password</source>
        <translation>New password</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+8"/>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>Incorrect email or password</source>
        <translation>Incorrect email or password</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Invalid password</source>
        <translation>Invalid password</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Use at least 8 characters.</source>
        <translation>Use at least 8 characters.</translation>
    </message>
    <message>
        <location line="+72"/>
        <source>Finish signing in in your browser.</source>
        <translation>Finish signing in in your browser.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Continue with Google</source>
        <translation>Continue with Google</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Sign in with Apple</source>
        <translation>Sign in with Apple</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>New here?</source>
        <translation>New here?</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Resend code</source>
        <translation>Resend code</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Back to Sign In</source>
        <translation>Back to Sign In</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Already have a code? Verify email</source>
        <translation>Already have a code? Verify email</translation>
    </message>
</context>
<context>
    <name>AvatarView</name>
    <message>
        <location filename="../src/views/components/AvatarView.qml" line="+19"/>
        <source>Profile</source>
        <translation>Profile</translation>
    </message>
</context>
<context>
    <name>CreateSquadView</name>
    <message>
        <location filename="../src/views/squads/CreateSquadView.qml" line="+11"/>
        <location line="+11"/>
        <location line="+82"/>
        <source>Create squad</source>
        <translation>Create squad</translation>
    </message>
    <message>
        <location line="-77"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Your squad</source>
        <translation>Your squad</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+1"/>
        <source>Squad name</source>
        <translation>Squad name</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+1"/>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+4"/>
        <source>Emoji</source>
        <translation>Emoji</translation>
    </message>
</context>
<context>
    <name>HomeView</name>
    <message>
        <location filename="../src/views/home/HomeView.qml" line="+34"/>
        <source>Notifications</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unread notifications</source>
        <translation>Unread notifications</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Hello, </source>
        <translation>Hello, </translation>
    </message>
    <message>
        <location line="+0"/>
        <source>friend</source>
        <translation>friend</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Good times start with a plan.</source>
        <translation>Good times start with a plan.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Explore</source>
        <translation>Explore</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Public events</source>
        <translation>Public events</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Upcoming meets</source>
        <translation>Upcoming meets</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Your next memory awaits</source>
        <translation>Your next memory awaits</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Create a meet and invite your people.</source>
        <translation>Create a meet and invite your people.</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <location filename="../src/views/shell/Main.qml" line="+71"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Sign out of Rondevo?</source>
        <translation>Sign out of Rondevo?</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Sign Out</source>
        <translation>Sign Out</translation>
    </message>
</context>
<context>
    <name>MainTabs</name>
    <message>
        <location filename="../src/views/shell/MainTabs.qml" line="+38"/>
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Meets</source>
        <translation>Meets</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Squads</source>
        <translation>Squads</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Profile</source>
        <translation>Profile</translation>
    </message>
</context>
<context>
    <name>MeetingDetailView</name>
    <message>
        <location filename="../src/views/meetings/MeetingDetailView.qml" line="+12"/>
        <location line="+18"/>
        <source>Meet details</source>
        <translation>Meet details</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Meeting unavailable</source>
        <translation>Meeting unavailable</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Refresh to load the latest data.</source>
        <translation>Refresh to load the latest data.</translation>
    </message>
    <message>
        <location line="+84"/>
        <source>Join event</source>
        <translation>Join event</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Your invitation</source>
        <translation>Your invitation</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Accept</source>
        <translation>Accept</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Decline</source>
        <translation>Decline</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Together</source>
        <translation>Together</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Share the plan</source>
        <translation>Share the plan</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Copied to clipboard</source>
        <translation>Copied to clipboard</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Members (</source>
        <translation>Members (</translation>
    </message>
</context>
<context>
    <name>MeetingRow</name>
    <message>
        <location filename="../src/views/components/MeetingRow.qml" line="+45"/>
        <source> members · </source>
        <translation> members · </translation>
    </message>
</context>
<context>
    <name>MeetingsView</name>
    <message>
        <location filename="../src/views/meetings/MeetingsView.qml" line="+11"/>
        <location line="+19"/>
        <source>My meets</source>
        <translation>My meets</translation>
    </message>
    <message>
        <location line="-16"/>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Planning</source>
        <translation>Planning</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Confirmed</source>
        <translation>Confirmed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Completed</source>
        <translation>Completed</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>No meetings yet</source>
        <translation>No meetings yet</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Create a meet or join a public event.</source>
        <translation>Create a meet or join a public event.</translation>
    </message>
</context>
<context>
    <name>MemberPicker</name>
    <message>
        <location filename="../src/views/components/MemberPicker.qml" line="+24"/>
        <source>Invite members</source>
        <translation>Invite members</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+1"/>
        <source>Find by exact email</source>
        <translation>Find by exact email</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Find</source>
        <translation>Find</translation>
    </message>
</context>
<context>
    <name>NotificationsView</name>
    <message>
        <location filename="../src/views/notifications/NotificationsView.qml" line="+11"/>
        <location line="+25"/>
        <source>Notifications</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Read all</source>
        <translation>Read all</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>You&apos;re all caught up</source>
        <translation>You&apos;re all caught up</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Invites, votes and reminders appear here.</source>
        <translation>Invites, votes and reminders appear here.</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Unread</source>
        <translation>Unread</translation>
    </message>
    <message>
        <location line="+31"/>
        <location line="+21"/>
        <source>Read</source>
        <translation>Read</translation>
    </message>
</context>
<context>
    <name>ProfileTab</name>
    <message>
        <location filename="../src/views/shell/ProfileTab.qml" line="+10"/>
        <location line="+13"/>
        <source>Profile</source>
        <translation>Profile</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Appearance</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+5"/>
        <source>Theme</source>
        <translation>Theme</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Light</source>
        <translation>Light</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dark</source>
        <translation>Dark</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+5"/>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Sign Out</source>
        <translation>Sign Out</translation>
    </message>
</context>
<context>
    <name>PublicEventsView</name>
    <message>
        <location filename="../src/views/events/PublicEventsView.qml" line="+11"/>
        <location line="+15"/>
        <source>Public events</source>
        <translation>Public events</translation>
    </message>
    <message>
        <location line="+25"/>
        <location line="+1"/>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>No public events</source>
        <translation>No public events</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Create a public meet to get everyone together.</source>
        <translation>Create a public meet to get everyone together.</translation>
    </message>
</context>
<context>
    <name>RefreshButton</name>
    <message>
        <location filename="../src/views/meetings/RefreshButton.qml" line="+18"/>
        <location line="+3"/>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
</context>
<context>
    <name>RelativeAgeLabel</name>
    <message>
        <location filename="../src/views/notifications/RelativeAgeLabel.qml" line="+13"/>
        <source>just now</source>
        <translation>just now</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>in 1 minute</source>
        <translation>in 1 minute</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>in %1 minutes</source>
        <translation>in %1 minutes</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>1 minute ago</source>
        <translation>1 minute ago</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 minutes ago</source>
        <translation>%1 minutes ago</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>in 1 hour</source>
        <translation>in 1 hour</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>in %1 hours</source>
        <translation>in %1 hours</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>1 hour ago</source>
        <translation>1 hour ago</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 hours ago</source>
        <translation>%1 hours ago</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>in 1 day</source>
        <translation>in 1 day</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>in %1 days</source>
        <translation>in %1 days</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>1 day ago</source>
        <translation>1 day ago</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 days ago</source>
        <translation>%1 days ago</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>in 1 week</source>
        <translation>in 1 week</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>in %1 weeks</source>
        <translation>in %1 weeks</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>1 week ago</source>
        <translation>1 week ago</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 weeks ago</source>
        <translation>%1 weeks ago</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>in 1 month</source>
        <translation>in 1 month</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>in %1 months</source>
        <translation>in %1 months</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>1 month ago</source>
        <translation>1 month ago</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 months ago</source>
        <translation>%1 months ago</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>in 1 year</source>
        <translation>in 1 year</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>in %1 years</source>
        <translation>in %1 years</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>1 year ago</source>
        <translation>1 year ago</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 years ago</source>
        <translation>%1 years ago</translation>
    </message>
</context>
<context>
    <name>ScreenHeader</name>
    <message>
        <location filename="../src/views/meetings/ScreenHeader.qml" line="+27"/>
        <source>Back</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>SquadsView</name>
    <message>
        <location filename="../src/views/squads/SquadsView.qml" line="+11"/>
        <location line="+15"/>
        <source>Squads</source>
        <translation>Squads</translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+3"/>
        <source>Create squad</source>
        <translation>Create squad</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Find your squad</source>
        <translation>Find your squad</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Create a group for your favorite people.</source>
        <translation>Create a group for your favorite people.</translation>
    </message>
    <message>
        <location line="+41"/>
        <source> members</source>
        <translation> members</translation>
    </message>
</context>
<context>
    <name>rondevo::AuthViewModel</name>
    <message>
        <location filename="../src/views/auth/AuthViewModel.cpp" line="+120"/>
        <source>Please enter a valid email address.</source>
        <translation>Please enter a valid email address.</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Password must contain 8 to 72 bytes</source>
        <translation>Password must contain 8 to 72 bytes</translation>
    </message>
    <message>
        <location line="+59"/>
        <source>Account created, but verification email could not be sent. Please resend the code.</source>
        <translation>Account created, but verification email could not be sent. Please resend the code.</translation>
    </message>
</context>
</TS>
