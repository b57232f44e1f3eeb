#pragma once
// Session facts the interface toolkit needs: the server's date of today and the
// user's rights. They come from the data module (server clock, session rights);
// tests and tools may plug in their own.
#include <QDate>
#include <QString>
#include <functional>

// Replaces the sources (an empty function brings the data module's back).
void DefinirContexteUI(std::function<QDate()> aujourdhui, std::function<bool(const QString &droit)> aDroit);
QDate AujourdhuiUI();
bool ADroitUI(const QString &droit);
