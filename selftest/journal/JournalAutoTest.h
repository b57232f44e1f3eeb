#pragma once
// The self-test journal: timed lines kept in memory for the whole run, each one also
// appended at once to a running file (a crash leaves a trace), the whole journal
// saved at the end, and the failure count that becomes the exit code.
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>

class TJournalAutoTest {
public:
    // `fichierEnCours` empty: no running file. The running file is emptied first.
    explicit TJournalAutoTest(QString fichierEnCours = QString());

    // Clock of the line times (tests set their own).
    std::function<QTime()> Horloge = [] { return QTime::currentTime(); };
    // Called with each line as written (the self-test echoes it on the standard error).
    std::function<void(const QString &ligne)> Echo;

    // Appends "hh:mm:ss.zzz " + texte (and to the running file; write errors ignored).
    void Ecrire(const QString &texte);
    // One more failure, then "ECHEC  " + texte.
    void Echec(const QString &texte);

    int Echecs() const { return FEchecs; }
    const QStringList &Lignes() const { return FLignes; }
    // Texts of the lines without their time.
    QStringList Textes() const;

    // Writes the whole journal, UTF-8, one line each; false when the file cannot be written.
    bool Enregistrer(const QString &fichier) const;

private:
    QString FEnCours;
    QStringList FLignes;
    int FEchecs = 0;
};

// A journal line that a pass of the ribbon or of the screens gave ("OK ...", "ECHEC ...")
// copied into the journal: a line starting with "ECHEC" (any case) becomes a failure of
// its text from the eighth character on; any other is written as it is.
void CopierLigne(TJournalAutoTest &journal, const QString &ligne);

// Milliseconds elapsed since `chrono` started, as an int.
inline int Ms(const QElapsedTimer &chrono) { return int(chrono.elapsed()); }
