#pragma once
// Fixture of the production file screen's tests: a database of their own cloned from the
// run's template, the accounts of each role created by the administrator's procedure,
// files created and filled through the server's procedures in a session (never by
// direct writes), and a second workstation.
#include "BaseTest.h"
#include "RepondeurModal.h"
#include "screens/Ecrans.h"
#include "screens/production/U_Dossier.h"
#include "ui/EditeursChamps.h"
#include "ui/Grille.h"
#include "ui/Messages.h"
#include "core/Requete.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

namespace EssaiDossier {

// Accounts of the tests (login, full name, role): shift chief, kiln operator, management.
inline void CreerComptes(TData1 &d)
{
    d.OuvrirSession(QStringLiteral("admin"), QStringLiteral("admin"));
    const QStringList comptes = {QStringLiteral("chef1|Chef Un|3"), QStringLiteral("four1|Four Un|2"),
                                 QStringLiteral("dir1|Direction Un|4")};
    for (const QString &c : comptes) {
        const QStringList p = c.split(QLatin1Char('|'));
        d.Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, :p0, :p1, :p2, true, 'essai')"),
                   {p.at(0), p.at(1), p.at(2).toInt()});
    }
    d.FermerSession();
}

inline void Session(TData1 &d, const QString &login)
{
    if (d.UserId != 0)
        d.FermerSession();
    d.OuvrirSession(login, login == QLatin1String("admin") ? QStringLiteral("admin") : QStringLiteral("essai"));
}

// A new file (one per call: the dates follow each other), created by the chief's session.
inline int NouveauDossier(TData1 &d)
{
    static int jour = 0;
    const QDate date = QDate(2026, 1, 1).addDays(jour++);
    return d.Valeur(QStringLiteral("SELECT id FROM dbo.P_Ouvrir_Dossier(:p0, 'M')"), {DateSQL(date)}).toInt();
}

inline void Fabrication(TData1 &d, int id, int ligne, int produit, int coupes, int claies, int butee = 50,
                        const QVariant &ordre = 1, const QVariant &heure = QVariant())
{
    d.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Fabrication(:p0, :p1, :p2, 100, 3600, :p3, :p4, :p5, NULL, :p6, :p7)"),
             {id, ligne, produit, claies, coupes, butee, ordre, heure});
}

inline void Sechage(TData1 &d, int id, int sechoir, int produit, int claies)
{
    d.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Sechage(:p0, :p1, :p2, :p3, NULL)"), {id, sechoir, produit, claies});
}

// Both lines and both dryers recorded: the file is READY (warnings remain for the
// unstacking lines and kilns).
inline void Completer(TData1 &d, int id)
{
    Fabrication(d, id, 1, 1, 1000, 320, 600);
    Fabrication(d, id, 2, 2, 1200, 390, 850);
    Sechage(d, id, 1, 1, 310);
    Sechage(d, id, 2, 2, 385);
}

inline int NbLignes(TData1 &d, const QString &sql, const TParametres &p)
{
    return d.Valeur(sql, p).toInt();
}

// An input dialog answered with values for its editors in order (text, memo, list by
// item text); empty values leave an editor as it is.
inline TRepondeur::TEtape Remplir(const QStringList &valeurs)
{
    return [valeurs](QWidget *w) {
        auto *f = qobject_cast<TDialogueForm *>(w);
        if (!f) {
            w->close();
            return;
        }
        for (int i = 0; i < f->Editeurs.size() && i < valeurs.size(); ++i) {
            QWidget *e = f->Editeurs.at(i);
            if (valeurs.at(i).isEmpty())
                continue;
            if (auto *l = qobject_cast<QLineEdit *>(e))
                l->setText(valeurs.at(i));
            else if (auto *m = qobject_cast<QPlainTextEdit *>(e))
                m->setPlainText(valeurs.at(i));
            else if (auto *c = qobject_cast<QComboBox *>(e))
                c->setCurrentIndex(c->findText(valeurs.at(i)));
        }
        f->Valider();
    };
}

// The screen on a file, at the size of a small workstation screen.
inline std::unique_ptr<TF_Dossier> Ecran(int id)
{
    std::unique_ptr<TF_Dossier> e(TF_Base::Creer<TF_Dossier>());
    e->resize(1366, 700);
    e->Initialiser(id);
    return e;
}

// Captured messages of the self-test mode for the time of a block.
struct TCapture {
    QStringList lignes;
    TCapture()
    {
        DefinirModeAutoTest(true, [this](const QString &l) { lignes << l; });
    }
    ~TCapture() { DefinirModeAutoTest(false); }
    QString Tout() const { return lignes.join(QLatin1Char('\n')); }
};

} // namespace EssaiDossier
