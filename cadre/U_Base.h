#pragma once
// Base of every screen shown in a page of the main window: build, initialise with a
// parameter, refresh; the key under which the main window reuses a page; the server
// tables the screen follows and what to reload when one changes; frozen drawing
// during reloads.
#include "core/IRefreshable.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>
#include <functional>

class TRequete;

// One listener of a screen.
struct TEcoute {
    QString Table;                 // server table, compared without regard to case
    QPointer<TRequete> DataSet;    // query to refresh, or null
    std::function<void()> Action;  // what to run when there is no query
    int Passe = -1;                // last notification pass that served this listener
    bool AvecRequete = false;      // registered for a query (even if freed since)
    quint64 IdAction = 0;          // identity of the action (one per EcouterAction call)
};

class TF_Base : public QWidget, public IRefreshable {
    Q_OBJECT
    Q_INTERFACES(IRefreshable)
public:
    explicit TF_Base(QWidget *AOwner = nullptr);

    // Creates a screen and builds its controls (Construire runs once the object is complete).
    template <class T> static T *Creer(QWidget *AOwner = nullptr)
    {
        T *f = new T(AOwner);
        f->Construire();
        return f;
    }

    QVariant Param() const { return FParam; }

    virtual void Construire() {}
    // Keeps the parameter, then Rafraichir.
    virtual void Initialiser(const QVariant &AParam);
    virtual void Rafraichir() {}
    // Notification entry point: reloads what follows the table, once per pass. Every
    // listener runs even when one fails; the first failure is thrown afterwards.
    void RefreshFor(const QString &ATable) override;

    // Key of the page showing a screen: class name + ":" + the parameter as text.
    // A screen that must have one page whatever its parameter hides it with its own.
    static QString Cle(const QMetaObject &classe, const QVariant &AParam);

    // One listener per table for a query / for an action.
    void Ecouter(const QStringList &tables, TRequete *requete);
    void EcouterAction(const QStringList &tables, std::function<void()> action);
    const QVector<TEcoute> &Ecoutes() const { return FEcoutes; }

    // Sections showing « Modifications non enregistrées » (their captions); none by default.
    virtual QStringList SectionsNonEnregistrees() const { return {}; }
    // Saves those sections through the screen's own saves; false when one was refused
    // (it keeps its input and its mark).
    virtual bool EnregistrerSections() { return true; }
    // Before the screen's typed input is left (page closed, another user, quitting,
    // another archive): asks « Enregistrer / Ne pas enregistrer / Annuler » when some
    // section is unsaved. True when the caller may go on.
    bool AccepterAbandonSaisie(const QString &ATitre);

    void Geler();
    void Degeler();
    bool EstGele() const { return FGel > 0; }
    // Rafraichir with drawing frozen and the language forced to French, then the
    // screen's translation.
    void RafraichirFige();

protected:
    QVariant FParam;
    QVector<TEcoute> FEcoutes;

private:
    int FGel = 0;
};

// Class reference of a screen, used by the main window to create screens and find pages.
// Every screen class declares Q_OBJECT (its class name makes its key).
struct TF_BaseClass {
    const QMetaObject *Meta = nullptr;
    std::function<TF_Base *(QWidget *AOwner)> Creer;
    std::function<QString(const QVariant &AParam)> Cle;
    QString Nom() const { return Meta ? QString::fromLatin1(Meta->className()) : QString(); }
};

template <class T> TF_BaseClass ClasseEcran()
{
    TF_BaseClass c;
    c.Meta = &T::staticMetaObject;
    c.Creer = [](QWidget *AOwner) -> TF_Base * { return TF_Base::Creer<T>(AOwner); };
    c.Cle = [](const QVariant &AParam) { return T::Cle(T::staticMetaObject, AParam); };
    return c;
}
