#pragma once
// Registration of the program's screens with the main window's screen list. Called once
// at start-up (and by tests) before the main window opens any screen.

void EnregistrerEcransProduction();
void EnregistrerEcransStocks();
void EnregistrerEcransRapports();
void EnregistrerEcransAdministration();

// Every screen of the program.
void EnregistrerEcransProgramme();
