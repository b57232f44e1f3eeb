#pragma once
// Production files as the main window's commands reach them: opened (created when
// missing) through the session's procedures, or looked up when the user may not enter.
#include <QDate>
#include <QString>

class TData1;

// File of the shift in progress, opened (created when missing); 0 when none comes back.
int OuvrirDossierCourant(TData1 &d);
// Existing file of the shift in progress, 0 when none has been created yet.
int DossierDuPosteEnCours(TData1 &d);
// File of a date and shift (code M, A or N), opened (created when missing); 0 when none.
int OuvrirDossierDe(TData1 &d, const QDate &date, const QString &poste);
// Existing file of a date and shift, 0 when there is none.
int DossierDe(TData1 &d, const QDate &date, const QString &poste);

// Date and shift name of a file, for its page's title.
struct TEnteteDossier {
    QDate Date;
    QString Poste;
};
// False when the file does not exist.
bool LireEnteteDossier(TData1 &d, int id, TEnteteDossier &entete);
