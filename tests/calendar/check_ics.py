#!/usr/bin/python3
"""Reads an .ics file with the icalendar library, a parser written apart from ours, and checks
one event in it.

    check_ics.py FILE UID SUMMARY DTSTART LOCATION

DTSTART is the expected start in UTC as YYYYMMDDTHHMMSSZ. Exits 0 when the file parses, every
line ends in CR LF within 75 octets, and the event carries the UID, a start in UTC, an end after
it, the summary, the location and a display alarm 30 minutes before; otherwise prints what is
wrong and exits 1.
"""

import datetime
import sys

import icalendar


def fail(message):
    print("check_ics: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    if len(sys.argv) != 6:
        fail("usage: check_ics.py FILE UID SUMMARY DTSTART LOCATION")
    path, uid, summary, dtstart, location = sys.argv[1:]
    with open(path, "rb") as file:
        raw = file.read()

    if not raw.endswith(b"\r\n"):
        fail("the file does not end in CR LF")
    for number, line in enumerate(raw.split(b"\r\n")[:-1], 1):
        if b"\n" in line or b"\r" in line:
            fail("line %d has a bare line break" % number)
        if len(line) > 75:
            fail("line %d has %d octets" % (number, len(line)))
        line.decode("utf-8")  # each physical line is whole UTF-8: no character was cut

    calendar = icalendar.Calendar.from_ical(raw)
    if str(calendar.get("VERSION")) != "2.0" or not calendar.get("PRODID"):
        fail("VERSION 2.0 and PRODID are required")

    events = [c for c in calendar.walk("VEVENT") if str(c.get("UID")) == uid]
    if len(events) != 1:
        fail("expected one event with UID %s, found %d" % (uid, len(events)))
    event = events[0]

    start = event.decoded("DTSTART")
    end = event.decoded("DTEND")
    if not isinstance(start, datetime.datetime) or start.utcoffset() != datetime.timedelta(0):
        fail("DTSTART is not a time in UTC: %r" % (start,))
    expected = datetime.datetime.strptime(dtstart, "%Y%m%dT%H%M%SZ").replace(
        tzinfo=datetime.timezone.utc)
    if start != expected:
        fail("DTSTART is %s, expected %s" % (start.isoformat(), expected.isoformat()))
    if not end > start:
        fail("DTEND %s is not after DTSTART" % end.isoformat())
    if str(event.get("SUMMARY")) != summary:
        fail("SUMMARY is %r, expected %r" % (str(event.get("SUMMARY")), summary))
    if str(event.get("LOCATION")) != location:
        fail("LOCATION is %r, expected %r" % (str(event.get("LOCATION")), location))

    alarms = event.walk("VALARM")
    if len(alarms) != 1:
        fail("expected one alarm, found %d" % len(alarms))
    alarm = alarms[0]
    if str(alarm.get("ACTION")) != "DISPLAY":
        fail("the alarm's ACTION is %r" % str(alarm.get("ACTION")))
    if alarm.decoded("TRIGGER") != -datetime.timedelta(minutes=30):
        fail("the alarm's TRIGGER is %r" % (alarm.decoded("TRIGGER"),))
    print("check_ics: %s: %s at %s, %s" % (path, summary, start.isoformat(), location))


if __name__ == "__main__":
    main()
