#pragma once
// Shared pieces of the production list screens' tests: a change listener that refreshes
// queries as the real one does (one pass per notification), a workstation with its own
// connection and session on the test database, and the stand-in production file screen
// that notes the files it is asked to show.
#include "BaseTest.h"
#include "core/EcouteurChangements.h"
#include "cadre/U_Base.h"

#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>

class TEcouteurEssai : public IEcouteurChangements {
public:
    int passe = 1;
    int Passe() const override { return passe; }
    // Delivers a change of these tables to a screen, as one new pass.
    void Notifier(TF_Base &ecran, const QStringList &tables)
    {
        ++passe;
        for (const QString &t : tables)
            ecran.RefreshFor(t);
    }
};

// Another workstation: its own connection and the session of one account.
struct TPosteEssai {
    TData1 d;
    TPosteEssai(const QString &base, const QString &login, const QString &mdp)
    {
        ConnecterTest(d, base);
        d.OuvrirSession(login, mdp);
    }
};

// Clicks export buttons in self-test mode: the files go to `dossier` (the temporary folder
// of the time of the clicks).
inline void ExporterVers(const QString &dossier, std::initializer_list<QPushButton *> boutons)
{
    const QByteArray avant = qgetenv("TMPDIR");
    qputenv("TMPDIR", dossier.toLocal8Bit());
    for (QPushButton *b : boutons)
        b->click();
    qputenv("TMPDIR", avant);
}

// Stands for the production file screen: keeps the file it shows.
class TF_DossierEssai : public TF_Base {
    Q_OBJECT
public:
    using TF_Base::TF_Base;
    static inline QVariantList Ouverts;
    void Initialiser(const QVariant &AParam) override
    {
        Ouverts << AParam;
        TF_Base::Initialiser(AParam);
    }
};
