#pragma once
// Dates, times and timestamps of the server's text form ("2026-03-29 02:30:00.123456",
// "+01" at the end of a timestamptz) turned into Qt values without a system call per value.
//
// A timestamp without zone is the plant's wall-clock time: it is placed in the workstation's
// zone, as QDateTime's local time would place it, but through a table of that zone's offsets
// built once from the C library's rules (the same rules mktime uses). Qt's local time asks the
// C library for every value, and the C library looks at /etc/localtime at each call when TZ is
// not set. The value is returned with its UTC offset fixed (same instant, same wall-clock date
// and time as local time would give).
//
// A text these functions cannot read, or a wall-clock time the zone skips (the hour lost in
// spring), gives an invalid value; the caller keeps its slower general reading for those.
#include <QDateTime>

// "YYYY-MM-DD" (four-digit year, Anno Domini).
QDate DatePg(const char *texte, int longueur);
// "HH:MM:SS" with an optional fraction of a second, rounded to the nearest millisecond as
// Qt's ISO reading does (invalid when that reaches the next second).
QTime HeurePg(const char *texte, int longueur);
// "YYYY-MM-DD HH:MM:SS[.fraction]" in the local zone, or with an offset "+HH", "+HH:MM" or
// "+HH:MM:SS" (timestamptz), then kept with that offset.
QDateTime HorodatagePg(const char *texte, int longueur);

// UTC offset (seconds) of the local zone for wall-clock time `local` (seconds since
// 1970-01-01 00:00 read as if UTC); in an hour that occurs twice (autumn) the first one is
// taken. False when the zone skips that time or it lies outside the table (1901-2200).
bool DecalageLocal(qint64 local, int &decalage);
