#pragma once
// Entry names: decoding of the stored bytes, and the file name under which an
// entry may be extracted.
#include <QByteArray>
#include <QString>

// UTF-8 when the entry says so (flag bit 11), otherwise code page 437.
QString NomDepuisOctets(const QByteArray &octets, bool utf8);

// The last part of `nom` after any "/" or "\" (the folder part is dropped); empty
// when nothing usable as a file name remains ("", ".", "..", a NUL character), so
// that an entry can never write outside the destination folder.
QString NomFichierSansDossier(const QString &nom);

// `nom` names a place outside the folder it is extracted to: an absolute name ("/x",
// "\\serveur\x", "C:x") or a ".." part. Such an entry is refused, never shortened.
bool NomHorsDossier(const QString &nom);
