#pragma once
// The user's own password change: at the first log-in (mandatory) and from the
// ribbon. The server checks the current password and the length rules.

// Shows the password dialog until the change succeeds or the user cancels.
// Returns true when the password was changed.
bool DemanderChangementMotDePasse(bool APremiereConnexion);
