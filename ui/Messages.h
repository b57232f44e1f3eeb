#pragma once
// The four message boxes of the program, titled "QUELTA ORMIZAN", and the capture
// mode of the self-test, in which nothing modal is shown: every message, dialog and
// export writes one journal line through the capture function instead.
#include <QString>
#include <functional>

void Info(const QString &texte);
void Erreur(const QString &texte);
void Attention(const QString &texte);
// Yes / No question; true on Yes. In capture mode: journalled, answers No.
bool Confirmer(const QString &texte);
// The same question with a code to compare aloud (a certificate fingerprint) shown on lines
// of its own, in a fixed-pitch font, between `avant` and `apres`.
bool ConfirmerCode(const QString &avant, const QString &code, const QString &apres);

// Typed input about to be left: « Enregistrer » saves it, « Ne pas enregistrer » drops
// it, « Annuler » leaves everything as it was. In capture mode: journalled, answers Annuler.
enum class TChoixSaisie { Enregistrer, NePasEnregistrer, Annuler };
TChoixSaisie DemanderEnregistrement(const QString &texte);

// Self-test capture mode.
using TCaptureMessages = std::function<void(const QString &ligne)>;
void DefinirModeAutoTest(bool actif, TCaptureMessages capture = {});
bool ModeAutoTest();
// Writes a line through the capture function (nothing when there is none).
void CapturerMessage(const QString &ligne);

// Title of every box and dialog of the program.
QString TitreApplication();
// True when the message boxes read right to left (Arabic interface).
bool MessagesDroiteAGauche();
