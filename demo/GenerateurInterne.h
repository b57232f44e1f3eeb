#pragma once
// Inside of the demonstration generator (Generateur.cpp: preparation and the day loop;
// GenerateurPoste.cpp: what a shift records; GenerateurCircuit.cpp: validation by the
// chiefs and management, returns and reopenings).
#include "demo/Generateur.h"
#include "demo/Hasard.h"
#include "demo/Usine.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <memory>

namespace DemoInterne {

QString Texte(const char *t);
// Operation identifier drawn from the seed, so that a history is rebuilt identically.
QString Guid(THasard &h);
QString Immatriculation(THasard &h);
// Text, or NULL when empty; count, or NULL (not counted) when negative.
QVariant Ou(const QString &t);
QVariant Compte(int n);

// A production file as the generator follows it until management has validated it.
struct TDossierDemo {
    int id = 0;
    QDate jour;
    int indexPoste = 0;                 // 0 M, 1 A, 2 N
    bool sansSortie = false;            // a kiln gave nothing (warnings no correction removes)
    int aCorriger = 0;                  // what management asked to correct: 1 or 2 a line, 0 a kiln exit
    TMoulageLigne lignes[2];
    QVector<int> sorties;               // exits in force, with what they hold
    QVector<TSortieFour> detailSorties;
    QDate valideLe;                     // validated by management on that day

    // Warnings the server asks the chief to confirm: an anomaly of a segment as it stands
    // now (a correction may clear it), or a kiln without exit.
    bool Avertissements() const { return sansSortie || lignes[0].AvecAvertissement() || lignes[1].AvecAvertissement(); }
};

// Why a file comes back to the chief.
enum class ECorrection { Retour, Reouverture };

// The generation of one history: the accounts' sessions, the plant model, and the
// files still on their way through the validation circuit.
class TGenerateur {
public:
    TGenerateur(const TParametresConnexion &p, const QString &base, const TOptionsDemo &o, TBilanDemo &b)
        : P(p), Base(base), O(o), B(b), Racine(o.graine)
    {
    }

    void Generer(const TSuiviDemo &suivi);

private:
    void Preparer();
    void CreerComptes();
    TReferenceUsine ReferenceDu(int produitId, const QDate &jour) const;
    void Evenements(const QDate &jour);
    void Direction(const QDate &jour, THasard &h);
    void Corriger(const QDate &jour, TSessionDemo &chef, THasard &h);
    void Poste(const QDate &jour, int indexPoste, TSessionDemo &chef, TSessionDemo &four, THasard &h, bool valider);
    void SaisirMoulage(TDossierDemo &d, int ligne, TSessionDemo &chef, THasard &h);
    void Mouvements(const QDate &jour, QTime debut, TSessionDemo &chef, THasard &h, const QHash<int, int> &transferes,
                    int indexPoste);
    void Stocks(const QDate &jour, TSessionDemo &chef, THasard &h, bool ouverture);
    void ValiderEtTransmettre(TDossierDemo &d, TSessionDemo &chef, THasard &h, const QString &commentaire);
    // Collects every call still travelling, on every account (before a step that depends
    // on what another account wrote).
    void ViderTout();
    QStringList Equipes(const QDate &jour);
    void Contexte(const QDate &jour, const QString &etape)
    {
        B.appels.contexte = jour.toString(Qt::ISODate) + QLatin1Char(' ') + etape;
    }

    const TParametresConnexion P;
    const QString Base;
    const TOptionsDemo O;
    TBilanDemo &B;
    THasard Racine;

    std::unique_ptr<TSessionDemo> FAdmin;
    QHash<QChar, std::shared_ptr<TSessionDemo>> FChefs, FFours;
    QVector<std::shared_ptr<TSessionDemo>> FDirection;
    QTime FDebuts[3];
    const QString FCodesPostes[3] = {QStringLiteral("M"), QStringLiteral("A"), QStringLiteral("N")};
    QMap<int, QMap<QDate, TReferenceUsine>> FReferences; // versions per product
    std::unique_ptr<TUsine> FUsine;
    QHash<int, TDossierDemo> FDossiers;
    QVector<int> FTransmis;                       // waiting for management
    QVector<QPair<int, ECorrection>> FACorriger;  // returned or reopened
    QVector<int> FValides;
};

} // namespace DemoInterne
