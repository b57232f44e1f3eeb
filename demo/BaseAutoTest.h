#pragma once
// The database the self-test runs against: the four test accounts ("chef", "dir",
// "four", "admin" with the self-test passwords of the deployment settings), the morning
// files of 5, 16, 18 and 23 October 2026 in the four states the scenarios expect
// (validated by management, returned for correction, transmitted, being entered),
// and stock days and movements from 22 to 29 October 2026. Written through the
// server's procedures, as those users would.
#include "demo/SessionDemo.h"

#include <QDate>
#include <QString>

// Default name of the self-test database.
QString BaseAutoTestDefaut();

// Passwords of the test accounts from the deployment settings (section SELFTEST), by
// login; throws EOrmizan when one is outside what the server accepts (4 to 50 characters).
QString MotDePasseAutoTest(const QString &login);

// Fills the installed, still empty database `base`; `mdpAdmin` is the current
// (installation) password of "admin". Returns the calls made and what was refused.
TBilanAppels ConstruireBaseAutoTest(const TParametresConnexion &p, const QString &base, const QString &mdpAdmin);

// Fixed dates of the test data.
namespace AutoTest {
inline QDate DossierValide() { return QDate(2026, 10, 5); }
inline QDate DossierRetourne() { return QDate(2026, 10, 16); }
inline QDate DossierTransmis() { return QDate(2026, 10, 18); }
inline QDate DossierEnCours() { return QDate(2026, 10, 23); }
inline QDate PremierJourStock() { return QDate(2026, 10, 22); }
inline QDate DernierJourStock() { return QDate(2026, 10, 29); }
} // namespace AutoTest
