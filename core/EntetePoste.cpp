#include "core/EntetePoste.h"
#include "data/JeuDonnees.h"
#include "base/DatesLangue.h"
#include "base/U_Langue.h"

#include <QLocale>
#include <QTime>

QString RequeteEntetePoste()
{
    return QStringLiteral(
        "SELECT c.date_operationnelle, p.libelle, c.equipe_code, e.chef_equipe, c.rotation_code, "
        "to_char(p.heure_debut, 'HH24:MI') AS debut, to_char(p.heure_fin, 'HH24:MI') AS fin, "
        "j.equipe_matin, j.equipe_apres_midi, j.equipe_nuit, j.equipe_repos "
        "FROM dbo.F_Contexte_Poste(dbo.F_Maintenant()) c "
        "JOIN dbo.postes p ON p.code = c.poste_code "
        "JOIN dbo.equipes e ON e.id = c.equipe_id "
        "CROSS JOIN LATERAL dbo.F_Planning_Jour(c.date_operationnelle) j");
}

namespace {
QString Texte(const TJeuDonnees &jeu, int ligne, const char *colonne)
{
    return jeu.Valeur(ligne, QString::fromLatin1(colonne)).toString().trimmed();
}
} // namespace

QDateTime FinDePoste(const QDate &jour, const QString &debut, const QString &fin)
{
    const QTime hDebut = QTime::fromString(debut.trimmed(), QStringLiteral("HH:mm"));
    const QTime hFin = QTime::fromString(fin.trimmed(), QStringLiteral("HH:mm"));
    QDateTime f(jour, hFin.isValid() ? hFin : QTime(0, 0));
    const QDateTime d(jour, hDebut.isValid() ? hDebut : QTime(0, 0));
    if (d >= f)
        f = f.addDays(1);
    return f;
}

TEntetePoste CalculerEntetePoste(const TJeuDonnees &jeu, int ligne)
{
    const QDate jour = jeu.Valeur(ligne, QStringLiteral("date_operationnelle")).toDate();
    const QString debut = Texte(jeu, ligne, "debut");
    const QString fin = Texte(jeu, ligne, "fin");
    const QString rotation = Texte(jeu, ligne, "rotation_code");

    TEntetePoste e;
    e.TextePoste = Traduire(QStringLiteral("Poste en cours :")) + QLatin1Char(' ') + Traduire(Texte(jeu, ligne, "libelle"))
                   + QStringLiteral(" (") + debut + QStringLiteral(" - ") + fin + QStringLiteral(")  -  ")
                   + Traduire(QStringLiteral("Équipe")) + QLatin1Char(' ') + Texte(jeu, ligne, "equipe_code")
                   + QStringLiteral("  -  ") + rotation + QStringLiteral("  -  ")
                   + DateEnLangue(jour, QStringLiteral("dddd dd/MM/yyyy"));
    e.TextePlanning = Traduire(QStringLiteral("Planning du jour")) + QStringLiteral(" (") + rotation + QStringLiteral(") :   ")
                      + Traduire(QStringLiteral("Matin")) + QLatin1Char(' ') + Texte(jeu, ligne, "equipe_matin")
                      + QStringLiteral("   -   ") + Traduire(QStringLiteral("Après-midi")) + QLatin1Char(' ')
                      + Texte(jeu, ligne, "equipe_apres_midi") + QStringLiteral("   -   ")
                      + Traduire(QStringLiteral("Nuit")) + QLatin1Char(' ') + Texte(jeu, ligne, "equipe_nuit")
                      + QStringLiteral("   -   ") + Traduire(QStringLiteral("Repos")) + QLatin1Char(' ')
                      + Texte(jeu, ligne, "equipe_repos") + QStringLiteral("        ")
                      + Traduire(QStringLiteral("Chef d'équipe du poste :")) + QLatin1Char(' ')
                      + Texte(jeu, ligne, "chef_equipe");
    e.FinPoste = FinDePoste(jour, debut, fin);
    return e;
}

bool TableEntetePoste(const QString &table)
{
    for (const char *t : {"rotations", "postes", "parametres", "equipes"})
        if (table.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool RafraichirEntetePour(const QString &table, const QDateTime &maintenant, const QDateTime &finPoste)
{
    if (TableEntetePoste(table))
        return true;
    if (table.compare(QLatin1String("dossiers_production"), Qt::CaseInsensitive) == 0)
        return !finPoste.isValid() || maintenant >= finPoste;
    return false;
}

int DelaiVerificationPoste(const QDateTime &maintenant, const QDateTime &finPoste)
{
    if (!maintenant.isValid() || !finPoste.isValid())
        return 60000;
    return int(qBound(qint64(1000), maintenant.msecsTo(finPoste) + 500, qint64(60000)));
}
