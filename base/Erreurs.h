#pragma once
// Errors raised by the client: one exception type whose kind tells how the error
// text is explained to the user (see MessageErreur).
#include <QString>
#include <stdexcept>

class EOrmizan : public std::runtime_error {
public:
    enum Genre {
        Autre,            // plain program error: message shown as is
        BaseDonnees,      // error reported by the server or the connection
        FichierCreation,  // a file could not be created
        FichierOuverture, // a file could not be opened
        Conversion,       // a typed value could not be read
        Interne,          // broken invariant, out of memory
        AbandonSilencieux // operation dropped on purpose: never shown
    };

    EOrmizan(Genre genre, const QString &message);

    Genre genre() const { return FGenre; }
    QString Message() const { return FMessage; }

private:
    Genre FGenre;
    QString FMessage;
};

// Error of the database connection or of a statement.
class EBaseDonnees : public EOrmizan {
public:
    // ServeurNonVerifie: the server answered but this workstation does not trust it (its
    // certificate, or no TLS at all): never a lost server to wait for or to retry.
    enum Nature { Serveur, ServeurParti, CommandeAnnulee, ServeurNonVerifie };
    EBaseDonnees(const QString &etatSql, const QString &messageServeur, const QString &messageComplet,
                 Nature nature = Serveur);

    QString EtatSql() const { return FEtat; }           // SQLSTATE, empty when none
    QString MessageServeur() const { return FServeur; } // the server's primary message
    Nature nature() const { return FNature; }

private:
    QString FEtat;
    QString FServeur;
    Nature FNature;
};

// Text shown to the user for any error: the server's text, preceded by advice
// when a rule recognises the error.
QString MessageErreur(const std::exception &e);
// Number of a refusal raised by the server's own procedures (50000-59999, carried
// as the SQLSTATE), else 0.
int CodeErreur(const std::exception &e);

// Application-wide handler of unhandled errors. The interface library plugs in the
// error box (or the self-test journal); until then texts go to the standard error.
#include <functional>
using TAfficheurErreur = std::function<void(const QString &texte)>;
void DefinirAfficheurErreur(TAfficheurErreur afficheur);
// Shows MessageErreur of the error through the handler; silent aborts show nothing.
void TraiterErreur(const std::exception &e);
