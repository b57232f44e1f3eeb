#pragma once
// The audit journal written by the server, in readable form: who did what, when, from
// which computer, on which production file, and what changed field by field, over a
// period with section and action filters. It only reads.
#include "cadre/U_ListeBase.h"

class QComboBox;
class QPlainTextEdit;
class TRequete;
class TVueGrille;

class TF_Journal : public TF_ListeBase {
    Q_OBJECT
public:
    using TF_ListeBase::TF_ListeBase;

    void Construire() override;
    void Initialiser(const QVariant &AParam) override;
    void Rafraichir() override;
    TGrille *GrilleExport() override;

    // Most lines shown (the most recent first).
    static constexpr int LIGNES_MAX = 5000;

    // The statement of the journal lines and its parameters for the current filters.
    static QString Sql();
    QVariantList Parametres() const;
    // Values sent for the chosen section and action (empty: no filter).
    QString TableChoisie() const;
    QString ActionChoisie() const;
    // Detail text of the current line.
    void AfficherDetail();

    QComboBox *C_Table = nullptr;
    QComboBox *C_Action = nullptr;
    TRequete *Q = nullptr;
    TVueGrille *V = nullptr;
    QPlainTextEdit *M_Detail = nullptr;
};

// The readable change text of a journal line in the interface language: the server
// stores it in French ("Statut : Transmis à la Direction → Validé par la Direction   |
// Piles : 150 → 160"); each field's label is translated, and each value when the
// translation table knows it as a whole (a status, "Oui", "(vide)"); typed values stay.
QString TraduireModifications(const QString &modifications);

// The detail of one journal line: date and user, section and action, then each changed
// field on its own line.
QString TexteDetailJournal(const QDateTime &date, const QString &utilisateur, const QString &rubrique,
                           const QString &action, const QString &modifications);
