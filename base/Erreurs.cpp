#include "base/Erreurs.h"

#include <QStringList>
#include <array>
#include <new>
#include <cstdio>

EOrmizan::EOrmizan(Genre genre, const QString &message)
    : std::runtime_error(message.toStdString()), FGenre(genre), FMessage(message)
{
}

EBaseDonnees::EBaseDonnees(const QString &etatSql, const QString &messageServeur, const QString &messageComplet,
                           Nature nature)
    : EOrmizan(BaseDonnees, messageComplet.isEmpty() ? messageServeur : messageComplet),
      FEtat(etatSql), FServeur(messageServeur), FNature(nature)
{
}

int CodeErreur(const std::exception &e)
{
    // The server's own refusals carry numeric SQLSTATEs 50000-59999; PostgreSQL keeps
    // classes 53, 54, 55, 57 and 58 of that range for itself (57014 = cancelled...).
    const auto *b = dynamic_cast<const EBaseDonnees *>(&e);
    if (!b)
        return 0;
    bool ok = false;
    const int n = b->EtatSql().toInt(&ok);
    if (!ok || n < 50000 || n > 59999)
        return 0;
    const int classe = n / 1000;
    return (classe == 53 || classe == 54 || classe == 55 || classe == 57 || classe == 58) ? 0 : n;
}

namespace {

struct TRegle {
    QList<int> numeros;
    QStringList etats;   // PostgreSQL SQLSTATEs (a two-character entry is a class)
    QStringList aiguilles;
    const char *conseil;
};

bool EtatCorrespond(const QString &etat, const QStringList &etats)
{
    for (const QString &e : etats)
        if (!etat.isEmpty() && (e.size() == 2 ? etat.startsWith(e) : etat == e))
            return true;
    return false;
}

const QList<TRegle> &Regles()
{
    static const QList<TRegle> regles = {
        {{207, 208, 2812, 4121}, {"42P01", "42703", "42883"},
         {"Could not find stored procedure", "Invalid object name", "Invalid column name", "Cannot find either column"},
         "La base de données n'est pas à jour pour cette version du programme : un élément ajouté récemment n'y existe pas encore.\r\nQue faire : fermez le programme et reconnectez-vous. La mise à jour de la base vous sera proposée (une sauvegarde est faite avant)."},
        {{}, {"08", "57P01", "57P02", "57P03"},
         {"TCP Provider", "Communication link failure", "network-related", "Login timeout expired", "server was not found",
          "Named Pipes Provider", "SQL Server does not exist", "08S01", "08001"},
         "Le serveur PostgreSQL ne répond pas (réseau coupé, serveur éteint ou service arrêté).\r\nQue faire : vérifiez le câble ou le Wi-Fi et que l'ordinateur serveur est allumé, puis réessayez. Le programme se reconnecte dès que le serveur répond."},
        {{18456}, {"28P01", "28000"}, {"Login failed for user"},
         "Le compte PostgreSQL utilisé par le programme est refusé par le serveur.\r\nQue faire : sur l'écran de connexion, touche F11 pour vérifier le compte SQL (administrateur)."},
        {{4060}, {"3D000"}, {"Cannot open database"},
         "La base de données choisie n'existe pas sur ce serveur ou n'est pas accessible.\r\nQue faire : choisissez la bonne base dans la liste de l'écran de connexion."},
        {{1205}, {"40P01", "40001"}, {"deadlock"},
         "Le serveur traitait en même temps une autre opération sur les mêmes données.\r\nQue faire : refaites simplement l'opération."},
        {{}, {"57014"}, {"timeout expired", "Query timeout", "HYT00"},
         "L'opération a pris trop de temps (serveur très occupé ou réseau lent).\r\nQue faire : réessayez dans un instant ; si cela se répète, réduisez la période demandée."},
        {{2627, 2601}, {"23505"}, {"duplicate key", "Violation of UNIQUE KEY", "Violation of PRIMARY KEY"},
         "Cet enregistrement existe déjà (deux saisies identiques).\r\nQue faire : vérifiez la liste, l'enregistrement a peut-être déjà été fait par un autre poste."},
        {{547}, {"23503", "23514"},
         {"conflicted with the FOREIGN KEY", "conflicted with the REFERENCE", "conflicted with the CHECK"},
         "La base a refusé cette valeur : elle est hors des limites autorisées, ou des données liées existent déjà.\r\nQue faire : vérifiez les valeurs saisies (nombres négatifs, dates, produit)."},
        {{2628, 8115, 8152}, {"22003", "22001"}, {"Arithmetic overflow", "would be truncated", "String or binary data"},
         "Une valeur saisie est trop grande, ou un texte est trop long.\r\nQue faire : vérifiez les chiffres saisis (un zéro de trop ?) et raccourcissez les textes."},
        {{229, 230, 262}, {"42501"}, {"permission was denied"},
         "Le compte PostgreSQL du programme n'a pas les droits nécessaires sur la base.\r\nQue faire : contactez l'administrateur (compte SQL, touche F11 de l'écran de connexion)."},
        {{3201, 3013}, {}, {"BACKUP DATABASE is terminating", "Cannot open backup device", "pg_dump:"},
         "La sauvegarde de la base est impossible (disque plein ou dossier de sauvegarde inaccessible).\r\nQue faire : libérez de la place sur le disque du serveur, puis réessayez."},
        {{3609}, {}, {},
         "Le serveur a annulé l'opération à cause d'une règle de contrôle.\r\nQue faire : lisez le détail ci-dessous et corrigez la saisie."},
    };
    return regles;
}

const char *const CONSEIL_CREATION = "Le fichier ne peut pas être créé : il est peut-être ouvert dans un autre programme (Excel, lecteur PDF) ou le dossier est protégé.\r\nQue faire : fermez le fichier ou choisissez un autre nom ou dossier.";
const char *const CONSEIL_OUVERTURE = "Le fichier ne peut pas être ouvert : il n'existe plus ou il est utilisé par un autre programme.";
const char *const CONSEIL_CONVERSION = "Une valeur saisie n'est pas valide (nombre ou date mal écrit).\r\nQue faire : vérifiez le champ, par exemple 12,5 pour un nombre ou JJ/MM/AAAA pour une date.";
const char *const CONSEIL_INTERNE = "Erreur interne du programme.\r\nQue faire : fermez l'écran (ou le programme) et recommencez. Si l'erreur se répète, notez ce que vous faisiez et contactez QUELTA SOFT.";
const char *const CONSEIL_BASE = "Le serveur PostgreSQL a refusé l'opération.\r\nQue faire : réessayez ; si l'erreur se répète, transmettez le détail ci-dessous à QUELTA SOFT.";

// Keeps what follows the last "]" of a driver-prefixed message.
QString TexteServeur(const QString &brut)
{
    QString t = brut;
    if (t.contains(QLatin1Char(']'))
        && (t.startsWith(QLatin1Char('[')) || t.startsWith(QLatin1String("SQL state"), Qt::CaseInsensitive)
            || t.contains(QLatin1String("[SQL Server]"), Qt::CaseInsensitive)))
        t = t.mid(t.lastIndexOf(QLatin1Char(']')) + 1).trimmed();
    return t;
}

} // namespace

QString MessageErreur(const std::exception &e)
{
    const auto *o = dynamic_cast<const EOrmizan *>(&e);
    const auto *b = dynamic_cast<const EBaseDonnees *>(&e);
    const QString complet = o ? o->Message() : QString::fromLocal8Bit(e.what());
    const QString serveur = TexteServeur(b && !b->MessageServeur().isEmpty() ? b->MessageServeur() : complet);
    const int numero = CodeErreur(e);
    if (numero >= 50000 && numero <= 59999)
        return serveur;
    // A refused server is explained by its own text (what may be happening, what to do).
    if (b && b->nature() == EBaseDonnees::ServeurNonVerifie)
        return complet;

    auto contient = [&](const QStringList &aiguilles) {
        for (const QString &a : aiguilles)
            if (serveur.contains(a, Qt::CaseInsensitive) || complet.contains(a, Qt::CaseInsensitive))
                return true;
        return false;
    };

    QString conseil;
    const QString etat = b ? b->EtatSql() : QString();
    for (int i = 0; i < Regles().size() && conseil.isEmpty(); ++i) {
        const TRegle &r = Regles().at(i);
        bool ok = (numero != 0 && r.numeros.contains(numero)) || EtatCorrespond(etat, r.etats) || contient(r.aiguilles);
        if (i == 1 && b && b->nature() == EBaseDonnees::ServeurParti)
            ok = true;
        if (i == 5 && b && b->nature() == EBaseDonnees::CommandeAnnulee)
            ok = true;
        if (ok)
            conseil = QString::fromUtf8(r.conseil);
    }
    if (conseil.isEmpty() && o) {
        switch (o->genre()) {
        case EOrmizan::FichierCreation: conseil = QString::fromUtf8(CONSEIL_CREATION); break;
        case EOrmizan::FichierOuverture: conseil = QString::fromUtf8(CONSEIL_OUVERTURE); break;
        case EOrmizan::Conversion: conseil = QString::fromUtf8(CONSEIL_CONVERSION); break;
        case EOrmizan::Interne: conseil = QString::fromUtf8(CONSEIL_INTERNE); break;
        case EOrmizan::BaseDonnees: conseil = QString::fromUtf8(CONSEIL_BASE); break;
        default: break;
        }
    }
    if (conseil.isEmpty() && !o && dynamic_cast<const std::bad_alloc *>(&e))
        conseil = QString::fromUtf8(CONSEIL_INTERNE);
    if (conseil.isEmpty())
        return serveur;
    return conseil + QStringLiteral("\r\n\r\nDétail technique : ") + serveur;
}

namespace {
TAfficheurErreur &Afficheur()
{
    static TAfficheurErreur afficheur;
    return afficheur;
}
} // namespace

void DefinirAfficheurErreur(TAfficheurErreur afficheur) { Afficheur() = std::move(afficheur); }

void TraiterErreur(const std::exception &e)
{
    if (const auto *o = dynamic_cast<const EOrmizan *>(&e); o && o->genre() == EOrmizan::AbandonSilencieux)
        return;
    const QString texte = MessageErreur(e);
    if (Afficheur())
        Afficheur()(texte);
    else
        fprintf(stderr, "%s\n", texte.toLocal8Bit().constData());
}
