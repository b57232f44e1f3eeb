#pragma once
// Fixture of the administration screens' tests, against the run's throwaway server: a
// fresh copy of the template database, the program's data module with the
// administrator's session, a second workstation with its own session, a change
// listener that delivers notifications as the real one does, and answers to the
// program's input dialogs.
#include "BaseTest.h"
#include "RepondeurModal.h"
#include "core/EcouteurChangements.h"
#include "cadre/U_Base.h"
#include "ui/Application.h"
#include "ui/Dialogue.h"
#include "ui/EditeursChamps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <memory>

// Change listener of the tests: each delivery is a new pass; queries are refreshed by
// the default rule (open and not being edited).
class TEcouteurEssai : public IEcouteurChangements {
public:
    int passe = 0;
    int Passe() const override { return passe; }
    // Tables changed together, delivered to one screen.
    void Notifier(TF_Base *ecran, const QStringList &tables)
    {
        ++passe;
        for (const QString &t : tables)
            ecran->RefreshFor(t);
    }
};

struct TPostesAdmin {
    std::unique_ptr<TData1> ici;   // the program's data module (the screens use it)
    std::unique_ptr<TData1> autre; // another workstation
    TEcouteurEssai ecouteur;

    void Ouvrir(const QString &base)
    {
        InstallerAfficheurErreurs();
        CloneModele(base);
        ici = std::make_unique<TData1>();
        ConnecterTest(*ici, base);
        ici->OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
        autre = std::make_unique<TData1>();
        ConnecterTest(*autre, base);
        autre->OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
        DefinirEcouteurChangements(&ecouteur);
    }
    void Fermer()
    {
        DefinirEcouteurChangements(nullptr);
        autre.reset();
        ici.reset();
    }
};

// A screen built, shown at a usual size and initialised, as the main window opens it.
template <class T> std::unique_ptr<T> OuvrirEcran()
{
    std::unique_ptr<T> e(TF_Base::Creer<T>());
    e->resize(1400, 700);
    e->show();
    e->Initialiser(QVariant());
    return e;
}

// What an input dialog showed when it opened.
struct TDialogueVu {
    QString titre;
    QString explication;
    QStringList libelles;
    QVariantList valeurs; // initial values by the read-back rules
};

// Sets the editor of a dialog field to a value, as a user would.
inline void SaisirChamp(QWidget *e, const QVariant &v)
{
    if (auto *n = qobject_cast<TEditeurNombre *>(e))
        n->DefinirValeur(v);
    else if (auto *h = qobject_cast<TEditeurHeure *>(e))
        h->DefinirValeur(v);
    else if (auto *d = qobject_cast<TEditeurDate *>(e))
        d->DefinirValeur(v);
    else if (auto *l = qobject_cast<QLineEdit *>(e))
        l->setText(v.toString());
    else if (auto *k = qobject_cast<QCheckBox *>(e))
        k->setChecked(v.toBool());
    else if (auto *m = qobject_cast<QPlainTextEdit *>(e))
        m->setPlainText(v.toString());
    else if (auto *c = qobject_cast<QComboBox *>(e))
        c->setCurrentIndex(c->findText(v.toString()));
}

// A dialog step: notes what the dialog showed, fills the fields named (by label, without
// the " *" marker), then "Valider" (or cancels when `valider` is false).
inline TRepondeur::TEtape Remplir(QMap<QString, QVariant> valeurs, TDialogueVu *vu = nullptr, bool valider = true)
{
    return [valeurs, vu, valider](QWidget *w) {
        auto *f = qobject_cast<TDialogueForm *>(w);
        if (!f) {
            w->close();
            return;
        }
        if (vu) {
            vu->titre = f->windowTitle();
            for (QLabel *l : f->findChildren<QLabel *>())
                if (l->wordWrap())
                    vu->explication = l->text();
            for (int i = 0; i < f->Champs.size(); ++i) {
                vu->libelles << f->Champs.at(i).Libelle;
                vu->valeurs << f->LireValeur(i);
            }
        }
        for (int i = 0; i < f->Champs.size(); ++i)
            if (valeurs.contains(f->Champs.at(i).Libelle))
                SaisirChamp(f->Editeurs.at(i), valeurs.value(f->Champs.at(i).Libelle));
        if (valider)
            f->Valider();
        else
            f->reject();
    };
}

