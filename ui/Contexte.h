#pragma once
// Session facts the interface toolkit needs: the server's date of today and the
// user's rights. The data module plugs them in when it opens the session; until then
// the local date is used and no right is held.
#include <QDate>
#include <QString>
#include <functional>

void DefinirContexteUI(std::function<QDate()> aujourdhui, std::function<bool(const QString &droit)> aDroit);
QDate AujourdhuiUI();
bool ADroitUI(const QString &droit);
