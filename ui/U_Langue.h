#pragma once
// Display-time translation of the program's French texts.
#include <QString>

// Current interface language: "FR" (default), "AR" or "FA".
QString LangueCourante();
// Selects the language; any other code falls back to "FR".
void ChoisirLangue(const QString &code);
// The text to show for a French text in the current language.
QString Traduire(const QString &texte);
