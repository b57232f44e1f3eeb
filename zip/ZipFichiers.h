#pragma once
// File-system failures of the container: raised as EOrmizan of a file kind, with
// the path and the system's own reason.
#include <QFileDevice>
#include <QIODevice>

// The file `f` could not be opened for reading, or read.
[[noreturn]] void ErreurLectureFichier(const QFileDevice &f, bool aLOuverture);
// The file `f` could not be created, or written.
[[noreturn]] void ErreurEcritureFichier(const QFileDevice &f, bool aLaCreation);

// Reading or writing failed on `d`: a file error when `d` is a file, else an internal error.
[[noreturn]] void ErreurLecture(const QIODevice &d);
[[noreturn]] void ErreurEcriture(const QIODevice &d);

// Writes all of `n` bytes or raises.
void EcrireTout(QIODevice &d, const char *donnees, qint64 n);
